/*
 * Runs an ordered list of gene filters over one dataset and keeps such lists as tagged text files,
 * the scenarios. The helpers at the top cut a scenario into sections and key=value lines; the
 * lister uses them to hide files that are not scenarios, the pipeline to check and load steps. The
 * dataset is read once into view. Preview then restores the working values and runs the steps in
 * order, leaving in stillvalid the marks by which FilteredText and GeneIndexes pick their genes.
 * Adding, removing or swapping steps resets the counts to -1 until the next Preview.
 */
#include "datasets/filterpipeline.h"

#include "engine/clocale.h"
#include "engine/configfolder.h"
#include "engine/numbertext.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "model/data/csvcells.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// An empty file counts as read: inserting an empty buffer marks the string stream as failed but
// not the input, so the result is true with an empty text.
bool readwhole(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream s;
    s << in.rdbuf();
    if (in.bad())
        return false;
    text = s.str();
    return true;
}

// A scenario's text read once (a pipe gives it only once), every CR LF and
// lone CR made an LF, as the dataset reader takes every line end.
bool readscenario(const char* path, std::string& text)
{
    if (!readwhole(path, text))
        return false;
    if (text.find('\r') == std::string::npos)
        return true;
    std::string lf;
    lf.reserve(text.size());
    // A CR before an LF is dropped and the LF copied on the next round; a CR elsewhere becomes an
    // LF. So "a\r\nb\rc" turns into "a\nb\nc".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            lf += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n')
            lf += '\n';
    }
    text.swap(lf);
    return true;
}

const char* skipblanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// The text of section `name` (its lines, each ended by LF), found by its
// opening tag from the file's start; false when it is missing or never closed.
// With comments, lines beginning with ';' are left out.
bool findsection(const std::string& file, const std::string& name, std::string& section, bool comments)
{
    // The closing '>' is part of the compared tag, so a search for FilterStep1 stops neither at
    // <FilterStep10> nor at <FilterStep1BHStr>.
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    size_t at = 0;
    bool inside = false;
    section.clear();
    while (at < file.size()) {
        size_t end = file.find('\n', at);
        if (end == std::string::npos)
            end = file.size();
        std::string line = file.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // For a last line without an LF this goes beyond the size and ends the loop.
        at = end + 1;
        const char* text = skipblanks(line.c_str());
        if (!inside) {
            // The whole tag line is consumed, so text after an opening tag on the same line is not
            // part of the section.
            inside = strncmp(text, open.c_str(), open.size()) == 0;
            continue;
        }
        if (strncmp(text, close.c_str(), close.size()) == 0)
            return true;
        // Looks at the raw first character: a ';' behind leading blanks does not make a comment.
        // An empty line gives the terminating zero here and is kept.
        if (comments && line[0] == ';')
            continue;
        section += line;
        section += '\n';
    }
    // On this path section may hold the lines gathered so far, so callers must go by the return
    // value.
    return false;
}

// The value of a line "key=value" of a section, up to its line end.
bool sectionvalue(const std::string& section, const char* key, std::string& value)
{
    const size_t n = strlen(key);
    for (size_t at = 0; at < section.size();) {
        size_t end = section.find('\n', at);
        if (end == std::string::npos)
            end = section.size();
        const char* line = skipblanks(section.c_str() + at);
        // The '=' must follow the key directly, and the first matching line wins. The value is
        // kept as written, blanks included, and may be empty with a true result.
        if (strncmp(line, key, n) == 0 && line[n] == '=') {
            value.assign(line + n + 1, section.c_str() + end);
            return true;
        }
        at = end + 1;
    }
    return false;
}

// A parameter as the scenario keeps it: three decimals when they read back as the same float.
std::string parametertext(float p)
{
    // 0.5 gives "0.500", which reads back unchanged. 0.0001 would give "0.000", so it is written
    // as "9.99999975e-05"; nine significant digits are enough to restore a finite float exactly.
    char b[64];
    snprintf(b, sizeof b, "%.3f", double(p));
    if (c_strtof(b, nullptr) != p)
        snprintf(b, sizeof b, "%.9g", double(p));
    return b;
}

void appendheader(std::string& out, const char* name, const char* description, uint32_t colour, int steps)
{
    out += "<FilterParameter>\n";
    out += std::string("Name=") + name + "\n";
    out += std::string("Description=") + description + "\n";
    // The colour is written as a signed number: 0xFF000000 becomes -16777216. parseheader casts it
    // back to the same 32 bits.
    out += "Color=" + std::to_string(int32_t(colour)) + "\n";
    out += "Steps=" + std::to_string(steps) + "\n";
    out += "</FilterParameter>\n";
}

} // namespace

std::string FilterScenarioFolder() { return configfolder() + "Filter/"; }

// --- the scenario lister ---

FilterBHDirProjectExplorer::FilterBHDirProjectExplorer(const char* folder, BHString* textlog)
    : BHDirExplorer(folder, textlog)
{
    // While the base constructor runs, virtual calls cannot reach this class's override, so the
    // scenario test is made here, once the base is complete.
    FinalizeStructure();
}

void FilterBHDirProjectExplorer::AllocateAndCompute()
{
    AllocateStructure();
    FillDirStructure();
    // Listed by name, so that the table's order does not depend on the file system.
    SortMembers([](const void* a, const void* b) {
        const DirMember* x = *static_cast<DirMember* const*>(a);
        const DirMember* y = *static_cast<DirMember* const*>(b);
        return x->name.compare(y->name);
    });
    FinalizeStructure();
}

void FilterBHDirProjectExplorer::DesallocateStructure() { BHDirExplorer::DesallocateStructure(); }
void FilterBHDirProjectExplorer::AllocateStructure() { BHDirExplorer::AllocateStructure(); }

void FilterBHDirProjectExplorer::FinalizeStructure()
{
    // Members already hidden are skipped, so a second run does not take the same file off
    // nbrvisiblefiles twice.
    for (int i = 0; i < nbrfilled && i < int(members.size()); ++i) {
        auto* m = static_cast<FilterDirProjectMember*>(members[size_t(i)]);
        if (m->isdir || !m->visible)
            continue;
        // The tests run from cheap to costly: the file is opened only if its extension is "fil"
        // and its path could be joined. A successful read also fills the member's name,
        // description, steps and colour.
        const char* ext = m->GetExtension();
        std::string p;
        const bool scenario = ext && !strcmp(ext, "fil") && MemberPath(path, m->name.c_str(), p) == PathJoin::ok &&
                              ReadFilterHeader(p.c_str(), *m);
        if (!scenario) {
            m->visible = 0;
            --nbrvisiblefiles;
        }
    }
}

namespace {
bool parseheader(const std::string& file, FilterDirProjectMember& m)
{
    // Only a missing FilterParameter section is a failure. An absent key leaves the member's field
    // as it was, and hasname and hasdescription tell an absent line from an empty value.
    std::string section, v;
    if (!findsection(file, "FilterParameter", section, true))
        return false;
    if ((m.hasname = sectionvalue(section, "Name", v)))
        m.filtername = v;
    if ((m.hasdescription = sectionvalue(section, "Description", v)))
        m.description = v;
    // The upper bound is one above the limit, so an oversized count still shows as too large
    // instead of passing for a full scenario. A negative count or a text without a number gives 0.
    if (sectionvalue(section, "Steps", v))
        m.steps = int(std::clamp(strtol(v.c_str(), nullptr, 10), 0L, long(FilterPipeline::kMaxSteps) + 1));
    if (sectionvalue(section, "Color", v))
        m.colour = uint32_t(strtoll(v.c_str(), nullptr, 10));
    return true;
}

// A parameter as a finite number (infinite as a float is not).
bool finiteparameter(const std::string& text, float& value)
{
    // Read as a double and then narrowed, so 1e39, finite as a double, becomes infinite as a float
    // and is refused. Blanks after the number are accepted, other text is not. value may already
    // be overwritten when the result is false.
    char* end = nullptr;
    const double d = c_strtod(text.c_str(), &end);
    if (end == text.c_str() || *skipblanks(end))
        return false;
    value = float(d);
    return std::isfinite(value);
}

// The kind whose id a "filterID" value holds (a signed decimal number); null when none.
const FilterClass* kindofid(const FilterPipeline& p, const std::string& value)
{
    char* end = nullptr;
    const long long id = strtoll(value.c_str(), &end, 10);
    if (end == value.c_str() || *skipblanks(end))
        return nullptr;
    // The comparison is made in 64 bits against the signed 32-bit id, so an id with all 32 bits
    // set is matched by -1 but not by 4294967295.
    for (int k = 0; k < p.nbrkinds; ++k)
        if (p.kinds[k] && int32_t(p.kinds[k]->id) == id)
            return p.kinds[k].get();
    return nullptr;
}

// What the file lacks to be a whole scenario of known kinds, as "section X: fault"; empty when whole.
std::string scenariofault(const std::string& file, const FilterPipeline& p)
{
    // Checks everything before a step is added, which lets AddOneFilterUser load without undoing
    // anything. The first fault found is the one reported.
    std::string section, v;
    if (!findsection(file, "FilterParameter", section, true))
        return "section FilterParameter: missing";
    char* end = nullptr;
    long steps = -1;
    if (sectionvalue(section, "Steps", v))
        steps = strtol(v.c_str(), &end, 10);
    // end stays null when there is no Steps line, and that test must come first because the others
    // read through it.
    if (!end || end == v.c_str() || *skipblanks(end) || steps < 0 || steps > FilterPipeline::kMaxSteps)
        return "section FilterParameter: Steps \"" + v + "\" is not a whole number from 0 to " +
               std::to_string(FilterPipeline::kMaxSteps);
    // Goes one number past the last step: with Steps=3, sections 0 to 2 must be present and
    // FilterStep3 must not. The bound includes kMaxSteps so that a scenario of the greatest length
    // gets this last check too.
    for (long i = 0; i <= FilterPipeline::kMaxSteps; ++i) {
        const std::string tag = "FilterStep" + std::to_string(i);
        const bool present = findsection(file, tag, section, true);
        if (i >= steps) {
            if (present)
                return "section " + tag + ": more step sections than Steps=" + std::to_string(steps);
            break;
        }
        if (!present)
            return "section " + tag + ": missing or not closed";
        if (!sectionvalue(section, "filterID", v))
            return "section " + tag + ": filterID missing";
        const FilterClass* kind = kindofid(p, v);
        if (!kind)
            return "section " + tag + ": filterID \"" + v + "\" names no filter kind";
        for (const char* key : {"Param0", "Param1"}) {
            float value = 0;
            // A parameter line may be missing; the step then keeps the value copied from its kind.
            if (!sectionvalue(section, key, v))
                continue;
            if (!finiteparameter(v, value))
                return "section " + tag + ": " + key + " \"" + v + "\" is not a finite number";
            // key[5] is the digit of "Param0" or "Param1"; only the first parameter has a range
            // test.
            if (key[5] == '0' && !FilterParameterInRange(kind->id, value))
                return "section " + tag + ": Param0 " + v + " is out of range for " + kind->name;
        }
        // The list may hold lines beginning with ';', so it is looked up without the comment rule.
        // Other kinds with a text may come without one.
        if (kind->IsGeneList() && !findsection(file, tag + "BHStr", section, false))
            return "section " + tag + "BHStr: the gene list is missing";
    }
    return {};
}
} // namespace

bool ReadFilterHeader(const char* path, FilterDirProjectMember& m)
{
    std::string file;
    return readscenario(path, file) && parseheader(file, m);
}

// --- the pipeline ---

FilterPipeline::FilterPipeline() { nbrkinds = MakeFilterKinds(kinds); }
FilterPipeline::~FilterPipeline() = default;

FilterStep* FilterPipeline::AppendStep(const FilterClass& kind)
{
    if (nbrsteps >= kMaxSteps) {
        InvalidateSteps();
        message(-1, "Too many filtering steps");
        return nullptr;
    }
    // Each step gets a FilterClass object of its own, so setting a step's parameters does not
    // alter the entry in kinds it was made from. The pipeline owns the step; the returned pointer
    // is good until the step is removed.
    auto step = std::make_unique<FilterStep>(this);
    step->kind = std::make_unique<FilterClass>();
    *step->kind = kind;
    steps[nbrsteps++] = std::move(step);
    InvalidateSteps();
    return steps[nbrsteps - 1].get();
}

int FilterPipeline::AddOneFilterStep(int k)
{
    // Returns 0 on success and 1 for an unknown kind or a full pipeline.
    if (k < 0 || k >= nbrkinds || !kinds[k])
        return 1;
    return AppendStep(*kinds[k]) ? 0 : 1;
}

void FilterPipeline::RemoveStep(int i)
{
    if (i < 0 || i >= nbrsteps)
        return;
    // Keeps the used slots contiguous from 0. Removing step 1 of three moves step 2 into slot 1
    // and empties slot 2; the reset matters when the last step is removed, since nothing is moved
    // then.
    for (int j = i; j + 1 < nbrsteps; ++j)
        steps[j] = std::move(steps[j + 1]);
    steps[--nbrsteps].reset();
    InvalidateSteps();
}

void FilterPipeline::SwapSteps(int i, int j)
{
    if (i < 0 || j < 0 || i >= nbrsteps || j >= nbrsteps)
        return;
    // Only the kinds change places; the FilterStep objects stay in their slots, so a pointer to a
    // step now sees the other filter.
    std::swap(steps[i]->kind, steps[j]->kind);
    InvalidateSteps();
}

void FilterPipeline::InvalidateSteps()
{
    // -1 means not computed, as distinct from 0 genes rejected. The stillvalid marks and working
    // values are left alone; Preview resets those.
    if (view)
        view->nbrrejected = -1;
    for (int i = 0; i < nbrsteps; ++i)
        steps[i]->rejected = -1;
}

int FilterPipeline::ReadDataset()
{
    // The file is read at most once per view. A failed read also leaves a view behind, with
    // readfailed set, so later calls return the same answer without trying again.
    if (view)
        return readfailed ? 1 : 0;
    view = std::make_unique<ExtDatasetInterpreter>();
    readfailed = view->FillFromPath(datasetpath.c_str(), 0) != 0;
    if (!readfailed) {
        view->PrepareAndFillValues();
        // What is written is what was read: what could not be read as it stands is told here.
        const std::string warnings = view->ReadWarnings();
        if (!warnings.empty())
            cwritef(loglevel::warning, "%s", warnings.c_str());
    }
    return readfailed ? 1 : 0;
}

int FilterPipeline::Preview(const std::function<void(int)>& progress)
{
    if (!view && ReadDataset() != 0)
        return 1;
    // Clears the old counts before the size check, so a dataset with fewer than two genes does not
    // keep the results of an earlier run.
    InvalidateSteps();
    if (view->nbrgenes < 2)
        return 1;
    // The read and working values are each one block, gene after gene.
    const size_t n = size_t(view->Experiments());
    const DatasetGene& first = view->genes[0];
    // Copies the block from the first gene's pointers: 3 genes of 4 experiments are 12 values. The
    // steps work on workvalues and stillvalid, so without this reset a second preview would filter
    // the output of the first.
    std::copy(first.readvalues, first.readvalues + n * size_t(view->nbrgenes), first.workvalues);
    for (DatasetGene& g : view->genes)
        g.stillvalid = g.valid;
    // Genes counted as empty at reading are part of the total, to which each step adds its own
    // rejections.
    int rejected = view->nbremptygenes;
    for (int i = 0; i < nbrsteps; ++i) {
        // Called before the step runs, with its index counted from 0.
        if (progress)
            progress(i);
        steps[i]->ExecuteFilter(*view);
        rejected += steps[i]->rejected;
    }
    view->nbrrejected = rejected;
    return 0;
}

// Returns the number of characters written, which FilteredText uses as the length to append.
int FormatFilterValue(float v, float largest, char* out) { return datavaluetext(v, largest, 4, out); }

void FilterPipeline::FilteredText(BHString& out) const
{
    if (!view || view->nbrlines == 0)
        return;
    const int exps = view->Experiments();
    const int kept = Kept();
    // Only an estimate that spares reallocations: 100 kept genes with 10 experiments ask for 100 *
    // (120 + 64) = 18400 characters beyond the header.
    out.reserve(size_t(view->LineEnd(0) - view->lines[0].start) + 2 +
                size_t(kept) * (size_t(exps) * 12 + 64));
    ExtractColumns(view->lines[0].start, 0, view->nbrheadercells, &out, nullptr);
    // The extracted header cells end with a comma, which would add an empty last column.
    if (out.length() > 0 && out.getText()[out.length() - 1] == ',')
        out.truncate(out.length() - 1);
    out.append("\n", 1);
    std::string line;
    char number[DATAVALUECHARS];
    for (const DatasetGene& g : view->genes) {
        if (!g.stillvalid)
            continue;
        line.clear();
        const char* id = g.line->firstcell ? g.line->firstcell : "";
        // The ID is written again as a CSV cell, while the second column is copied from the source
        // line together with its comma, so the values can follow directly.
        appendcsvcell(line, id);
        line += ',';
        out.append(line.data(), line.size());
        ExtractColumns(g.line->start, 1, 2, &out, nullptr);
        line.clear();
        // The largest magnitude in the row is passed along with each of its values. Values that
        // are not holdable are left out, or a missing mark would set the scale for the real
        // numbers.
        float largest = 0;
        for (int i = 0; i < exps; ++i)
            if (holdable(g.workvalues[i]))
                largest = std::max(largest, std::fabs(g.workvalues[i]));
        for (int i = 0; i < exps; ++i) {
            if (i)
                line += ',';
            const float v = g.workvalues[i];
            // The mark and beyond, or no number, is no cell a reader takes as a value.
            if (!holdable(v))
                line.append("NA", 2);
            else
                line.append(number, size_t(FormatFilterValue(v, largest, number)));
        }
        line += '\n';
        out.append(line.data(), line.size());
    }
}

std::vector<int> FilterPipeline::GeneIndexes(char rejected) const
{
    std::vector<int> list;
    if (!view)
        return list;
    // Both sides are reduced to true or false first: rejected = 0 collects the genes still valid,
    // any other value those filtered out. The result is in dataset order.
    for (int g = 0; g < view->nbrgenes; ++g)
        if ((view->genes[size_t(g)].stillvalid != 0) != (rejected != 0))
            list.push_back(g);
    return list;
}

std::string FilterPipeline::ListDescription(int g) const
{
    if (!view || g < 0 || g >= view->nbrgenes)
        return {};
    BHString cell;
    ExtractColumns(view->genes[size_t(g)].line->start, 1, 2, &cell, nullptr);
    // One character is just the comma of an empty cell.
    if (cell.length() <= 1)
        return {};
    // The cell as written, its comma aside, read back by the cell rule.
    const char* t = cell.getText();
    return celltext(csvcellat(t, t + cell.length() - 1));
}

void FilterPipeline::ListText(const std::vector<int>& genes, BHString& out) const
{
    // The indexes must be valid for the current view, as those from GeneIndexes are; they are not
    // checked here. Each gene gives one line of ID, tab and description.
    for (int g : genes) {
        const DatasetLine* l = view->genes[size_t(g)].line;
        out.append(l->firstcell ? l->firstcell : "");
        out.append("\t", 1);
        out.append(ListDescription(g).c_str());
        out.append("\n", 1);
    }
}

// --- scenarios ---

int FilterPipeline::SaveFilter(const std::string& folder, const char* name, const char* description, uint32_t colour)
{
    // A gene-list step without its list could not be told from a damaged file.
    for (int i = 0; i < nbrsteps; ++i)
        if (steps[i]->kind->IsGeneList() && !steps[i]->kind->text) {
            message(-1, "Step %d (%s) has no gene list: give it one before saving the filter.", i + 1,
                    steps[i]->kind->name);
            return 1;
        }
    std::string text;
    appendheader(text, name, description, colour, nbrsteps);
    for (int i = 0; i < nbrsteps; ++i) {
        const FilterClass& k = *steps[i]->kind;
        const std::string tag = "FilterStep" + std::to_string(i);
        text += "<" + tag + ">\n";
        text += "filterID=" + std::to_string(int32_t(k.id)) + "\n";
        text += "Param0=" + parametertext(k.param0) + "\n";
        text += "Param1=" + parametertext(k.param1) + "\n";
        text += "</" + tag + ">\n";
        // The text gets a section of its own because its lines may look like keys or comments. The
        // LF before the closing tag is an addition that AddOneFilterUser takes off again.
        if ((k.IsGeneList() || k.IsText()) && k.text) {
            text += "<" + tag + "BHStr>\n";
            text.append(k.text->getText() ? k.text->getText() : "", size_t(k.text->length()));
            text += "\n</" + tag + "BHStr>\n";
        }
    }
    // The first free number; an existing file, readable or not, is never written over.
    for (int n = 0; n < 1000; ++n) {
        const std::string path = folder + "Filter" + std::to_string(n) + ".fil";
        // O_EXCL makes the test for a free name and the creation one step, so a file made by
        // another process in between is not overwritten. Only "already exists" leads on to the
        // next number.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            message(-1, "Can't open %s for writing.", path.c_str());
            return 1;
        }
        bool ok = true;
        // write may take only part of the text, so the loop goes on from done. An interrupted call
        // is repeated; a result of 0 or another error ends the loop as a failure.
        for (size_t done = 0; ok && done < text.size();) {
            const ssize_t w = write(fd, text.data() + done, text.size() - done);
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += ok ? size_t(w) : 0;
        }
        // close stands on the left so that it runs even after a failed write, and its own error
        // counts as well. The incomplete file is then removed, which frees its number.
        ok = close(fd) == 0 && ok;
        if (!ok) {
            unlink(path.c_str());
            message(-1, "Can't open %s for writing.", path.c_str());
            return 1;
        }
        return 0;
    }
    message(-1, "No more filters available");
    return 1;
}

int FilterPipeline::AddOneFilterUser(const char* path, int* added, bool* complete)
{
    int count = 0;
    bool whole = false;
    std::string file;
    FilterDirProjectMember m;
    // Captures by reference, so the caller gets count and whole as they are at the moment of
    // return. Both output pointers may be null.
    const auto done = [&](int status) {
        if (added)
            *added = count;
        if (complete)
            *complete = whole;
        return status;
    };
    if (!readscenario(path, file)) {
        message(-1, "Can't open %s for reading.", path);
        return done(1);
    }
    // A damaged scenario is refused whole: run in part it would be another scenario.
    const std::string fault = scenariofault(file, *this);
    if (!fault.empty() || !parseheader(file, m)) {
        message(-1, "Can't decode %s (%s).", path, fault.c_str());
        return done(1);
    }
    whole = true;
    std::string section, v;
    for (int i = 0; i < m.steps; ++i) {
        const std::string tag = "FilterStep" + std::to_string(i);
        // Checked whole above: the section, its kind and its numbers are there.
        findsection(file, tag, section, true);
        sectionvalue(section, "filterID", v);
        FilterStep* step = AppendStep(*kindofid(*this, v));
        // The new steps follow those already present, so a whole scenario may still not fit. The
        // steps that did fit stay, and the status is 0 with complete false.
        if (!step) {
            whole = false;
            continue;
        }
        ++count;
        FilterClass& k = *step->kind;
        k.colour = m.colour;
        if (sectionvalue(section, "Param0", v))
            finiteparameter(v, k.param0);
        if (sectionvalue(section, "Param1", v))
            finiteparameter(v, k.param1);
        // A list line may begin with ';': the text is read without the comment rule.
        if ((k.IsGeneList() || k.IsText()) && findsection(file, tag + "BHStr", section, false)) {
            if (!k.text)
                k.text = std::make_unique<BHString>();
            k.text->reset();
            // Drops the LF that SaveFilter put before the closing tag: a text "a\nb" is stored as
            // "a\nb\n" and comes back as "a\nb".
            k.text->append(section.data(), section.empty() ? 0 : section.size() - 1);
        }
    }
    InvalidateSteps();
    return done(0);
}

int FilterPipeline::RewriteFilterHeader(const char* path, const char* name, const char* description, uint32_t colour,
                                        int steps)
{
    // Replaces everything up to the header's closing tag and copies the rest byte for byte, which
    // is why the file is read without converting its line ends. Returns 1 on success and 0 on
    // failure, the reverse of SaveFilter.
    std::string old;
    if (!readwhole(path, old)) {
        message(-1, "Can't open %s for reading.", path);
        return 0;
    }
    // The LF is added at the end only, so positions found in searched are valid in old as well.
    const std::string searched = old + "\n";
    size_t close = std::string::npos;
    for (size_t at = 0; at < searched.size();) {
        // Lines end at an LF or a CR, as the scenario is read.
        size_t end = searched.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = searched.size();
        if (strncmp(skipblanks(searched.c_str() + at), "</FilterParameter>", 18) == 0) {
            close = at;
            break;
        }
        at = end + 1;
    }
    // A damaged header leaves the file as it is: rewriting it would lose every step.
    if (close == std::string::npos) {
        message(-1, "Internal Error (FD-AC0)");
        return 0;
    }
    size_t rest = close;
    // Moves past the rest of the tag's line. Without a line end there, no step can follow the
    // header and the file is left alone.
    while (rest < old.size() && old[rest] != '\n' && old[rest] != '\r')
        ++rest;
    if (rest >= old.size()) {
        message(-1, "Internal Error (FD-AC1)");
        return 0;
    }
    // Takes the whole run of line ends, blank lines included, since appendheader ends the new
    // header with an LF of its own.
    while (rest < old.size() && (old[rest] == '\n' || old[rest] == '\r'))
        ++rest;
    if (rest >= old.size()) {
        message(-1, "Internal Error (FD-AC2)");
        return 0;
    }
    std::string text;
    appendheader(text, name, description, colour, steps);
    text.append(old, rest, std::string::npos);
    if (!writefileatomically(path, text.data(), text.size())) {
        message(-1, "Can't open %s for writing.", path);
        return 0;
    }
    return 1;
}
