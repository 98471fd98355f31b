// The summaries of the explorer's selected file and the whole-file viewer.
// A summary is text, one row per line: "label#!#value", where either part
// may begin with a colour "#decimal#"; a row without "#!#" is a heading.
// Every problem of a file is told inside its summary in red (255).
#include "datasets/chipdb.h"

#include "engine/lineio.h"
#include "engine/report.h"
#include "engine/tagtext.h"
#include "graphics/gadialog.h"
#include "graphics/stddialogs.h"
#include "model/data/csvcells.h"
#include "model/data/datafilecheck.h"
#include "model/data/linereader.h"
#include "model/project/classsections.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace {

constexpr unsigned kRed = 255, kValue = 127;
// A class-marking project holds the master tab and nine result tabs at most.
constexpr int kMostResultTabs = 9;

using fileptr = std::unique_ptr<FILE, int (*)(FILE*)>;

fileptr openforreading(const char* path) { return fileptr(fopen(path, "r"), fclose); }

bool number(BHString& section, const char* key, int& out)
{
    const char* v = GetSectionValue(key, section);
    if (!v)
        return false;
    out = atoi(v);
    return true;
}

// "label#!##127#n", or "label#!##255#N/A" when the key is missing.
void numberrow(BHString* out, BHString& section, const char* key, const char* label)
{
    int n = 0;
    if (number(section, key, n))
        out->appendf("%s#!##%d#%d\n", label, kValue, n);
    else
        out->appendf("%s#!##%d#N/A\n", label, kRed);
}

void cantextractvalue(BHString* out, const char* key) { out->appendf("#255#Can't extract %s value.\n", key); }
void cantextractsection(BHString* out, const char* name) { out->appendf("#255#Can't extract %s section.\n", name); }
void cantopen(BHString* out, const char* path) { out->appendf("#255#Can't open %s for reading.\n", path); }

// A project's heading, then the file opened and its FileParam section read:
// null (the reason told) when either fails.
fileptr openprojectfile(const char* path, BHString* out, const char* heading, unsigned colour, BHString& section)
{
    out->appendf("#%d#%s\n", int(colour), heading);
    fileptr f = openforreading(path);
    if (!f) {
        cantopen(out, path);
        return f;
    }
    if (OpenSectionTag(f.get(), "FileParam", section, 0, 0) != 0) {
        cantextractsection(out, "FileParam");
        return fileptr(nullptr, fclose);
    }
    return f;
}

void notesrows(BHString* out, const DirProjectMember* file, unsigned colour)
{
    if (!file || !file->notes || !file->notes->getText())
        return;
    out->appendf("#%d#Project Notes\n", int(colour));
    out->append(file->notes->getText());
    out->append("\n");
}

// The result tab t as the next tab section behind the ones read: earlier tab
// sections are passed over, a later one ends the search (the tabs must follow
// each other in order), as does the data, which runs to the end of the file.
bool nexttabsection(FILE* f, int t, BHString& section)
{
    section.reset();
    const std::string start = "<Tab" + std::to_string(t) + ">";
    const std::string end = "</Tab" + std::to_string(t) + ">";
    std::string line;
    bool found = false;
    while (!found && rvgets(line, f)) {
        const char* p = line.c_str() + strspn(line.c_str(), " ");
        if (!strncmp(p, start.c_str(), start.size())) {
            found = true;
        } else if (!strncmp(p, "<RawData>", 9)) {
            return false;
        } else if (!strncmp(p, "<Tab", 4) && p[4] >= '0' && p[4] <= '9') {
            if (atoi(p + 4) > t)
                return false;
        }
    }
    if (!found)
        return false;
    while (rvgets(line, f)) {
        const char* p = line.c_str() + strspn(line.c_str(), " ");
        if (!strncmp(p, end.c_str(), end.size()))
            return true;
        section.append(line.data(), line.size());
        section.append("\n", 1);
    }
    return false;
}

} // namespace

void ChipDB::FillProjectInfo(const DirProjectMember* file)
{
    info.reset();
    infotable->background = 0xE0E0E0;
    for (BHButton* b : {&openproject, &filter, &editattributes, &exclude})
        b->style = ButtonStyle::disabled;
    std::string path;
    if (file && ListedPath(file, path)) {
        const char* code = file->typecode;
        if (!strcmp(code, "BKST")) {
            ExtractInfoFromKST(path.c_str(), &info);
            infotable->background = 0xC0C0FF;
        } else if (!strcmp(code, "BCSV")) {
            for (BHButton* b : {&openproject, &filter, &editattributes, &exclude})
                b->style = ButtonStyle::normal;
            openproject.label = "Open Dataset";
            openproject.measured = 0;
            ExtractInfoFromCSV(path.c_str(), &info);
            infotable->background = 0xC0FFFF;
        } else if (!strcmp(code, "BKSP") || !strcmp(code, "BKSG")) {
            openproject.style = ButtonStyle::normal;
            openproject.label = "Open Project";
            openproject.measured = 0;
            const bool ksp = code[2] == 'S' && code[3] == 'P';
            if (ksp)
                ExtractInfoFromKSP(path.c_str(), &info, file);
            else
                ExtractInfoFromKSG(path.c_str(), &info, file);
            infotable->background = ksp ? 0xE0FFE0 : 0xFFE0E0;
        } else {
            info.appendf("%s\n", file->name.c_str());
        }
    }
    infotable->PrepareInfoDisplay();
}

void ChipDB::ExtractInfoFromKST(const char* path, BHString* out)
{
    out->appendf("#%d#Tree File\n", kRed);
    fileptr f = openforreading(path);
    if (!f) {
        cantopen(out, path);
        return;
    }
    BHString section;
    if (OpenSectionTag(f.get(), "ExperimentTree", section, 0, 0) != 0) {
        cantextractsection(out, "ExperimentTree");
        return;
    }
    numberrow(out, section, "tnofgenes", "Genes");
    numberrow(out, section, "tnofmeasures", "Number of nodes");
    static const char* const distances[3] = {"Euclidean", "Pearson", "Correlation"};
    int d = 0;
    if (!number(section, "distancemeasure", d))
        out->appendf("Distance measure#!##%d#N/A\n", kRed);
    else if (d >= 0 && d <= 2)
        out->appendf("Distance measure#!##%d#%s\n", kValue, distances[d]);
    out->appendf("File Path#!#%s\n", path);
}

void ChipDB::ExtractInfoFromKSG(const char* path, BHString* out, const DirProjectMember* file)
{
    BHString section;
    fileptr f = openprojectfile(path, out, "Clustering Project", 0x800000, section);
    if (!f)
        return;
    numberrow(out, section, "NBROBJ", "Genes");
    numberrow(out, section, "rejecttotal", "Rejected genes");
    numberrow(out, section, "nbrmeasures", "Experiments");
    std::string text;
    int n = 0;
    if (sectionvalue(section, "algversion", text))
        out->appendf("Algorithm version#!#%s\n", text.c_str());
    else
        cantextractvalue(out, "algversion");
    if (number(section, "generation", n))
        out->appendf("Generation#!#%d\n", n);
    else
        cantextractvalue(out, "generation");
    if (number(section, "bestcopyage", n))
        out->appendf("Solution age#!#%d\n", n);
    else
        cantextractvalue(out, "bestcopyage");

    if (OpenSectionTag(f.get(), "BHGGAParam", section, 0, 0) != 0) {
        cantextractsection(out, "BHGGAParam");
        return;
    }
    static const char* const types[3] = {"Classic clustering", "Gaussian clustering", "Corelated Gaussian clustering"};
    if (!number(section, "clusteringtype", n))
        cantextractvalue(out, "clusteringtype");
    else if (n >= 0 && n <= 2)
        out->appendf("Clustering type#!#%s\n", types[n]);
    else
        out->appendf("#255#Clustering type unknown (%d)\n", n);
    if (number(section, "nbrofkmeans", n))
        out->appendf("Number of clusters#!#%d\n", n);
    else
        cantextractvalue(out, "nbrofkmeans");
    // A clustering project's distance codes are not a tree file's.
    static const char* const distances[3] = {"Pearson", "Correlation", "Euclidean"};
    if (!number(section, "disttype", n))
        cantextractvalue(out, "disttype");
    else if (n >= 0 && n <= 2)
        out->appendf("Distance Type#!#%s\n", distances[n]);
    else
        out->appendf("Distance Type#!#%d\n", n);
    if (!number(section, "logfirst", n))
        cantextractvalue(out, "logfirst");
    else if (n)
        out->appendf("Apply log#!##%d#%s\n", 0x8000, "Yes");
    else
        out->appendf("Apply log#!##%d#%s\n", 128, "No");
    out->appendf("File Path#!#%s\n", path);
    notesrows(out, file, 0x800000);
}

void ChipDB::ExtractInfoFromKSP(const char* path, BHString* out, const DirProjectMember* file)
{
    BHString section;
    fileptr f = openprojectfile(path, out, "ClassMarking Project", 0x8000, section);
    if (!f)
        return;
    numberrow(out, section, "NBROBJ", "Genes");
    numberrow(out, section, "nbrmeasures", "Experiments");
    // The value counts the master tab; a damaged one cannot ask for more tabs than a project holds.
    int tabs = 0;
    if (number(section, "curnbroftab", tabs)) {
        tabs = std::clamp(tabs - 1, 0, kMostResultTabs);
        out->appendf("Number of result tabs#!#%d\n", tabs);
    } else {
        cantextractvalue(out, "curnbroftab");
        tabs = 0;
    }
    for (int i = 1; i <= tabs; ++i) {
        if (const char* name = GetArrayMember("TabName", i, section, nullptr, nullptr, 0))
            out->appendf("Result %d name #!#%s\n", i, name);
        else
            out->appendf("#255#Can't extract %s %d value.\n", "TabName", i);
    }
    BHString tab;
    for (int i = 1; i <= tabs; ++i) {
        out->appendf("#%d#RESULT TAB %d\n", 0x007F00, i);
        if (!nexttabsection(f.get(), i, tab)) {
            out->appendf("#%d#N/A\n", kRed);
            continue;
        }
        std::string text;
        int n = 0;
        if (sectionvalue(tab, "algversion", text))
            out->appendf("Algorithm version#!#%s\n", text.c_str());
        numberrow(out, tab, "validgenes", "Valid Genes");
        // The window saves 2 for a cross-validation and 3 for a train-and-test run.
        if (number(tab, "tcTask", n) && (n == 2 || n == 3))
            out->appendf("Analysis#!##%d#%s\n", kValue, n == 3 ? "Train and Test" : "Cross-Validation");
        else if (number(tab, "tcTask", n))
            out->appendf("Analysis#!##%d#Unknown %d\n", kValue, n);
        else
            out->appendf("Analysis#!##%d#N/A\n", kRed);
        numberrow(out, tab, "maxmarks", "Markers per class");
        numberrow(out, tab, "minmarks", "Additional markers per class");
    }
    out->appendf("File Path#!#%s\n", path);
    notesrows(out, file, 0x8000);
}

void ChipDB::ExtractInfoFromCSV(const char* path, BHString* out)
{
    struct stat st;
    std::vector<long long> stamp;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode))
        stamp = {(long long)st.st_dev,       (long long)st.st_ino,        (long long)st.st_size,
                 (long long)st.st_mtim.tv_sec, (long long)st.st_mtim.tv_nsec, (long long)st.st_ctim.tv_sec,
                 (long long)st.st_ctim.tv_nsec};
    for (const KeptSummary& k : keptsummaries)
        if (!stamp.empty() && k.path == path && k.stamp == stamp) {
            out->append(k.text.data(), k.text.size());
            return;
        }
    BHString made;
    SummariseCSV(path, &made);
    const std::string text(made.getText() ? made.getText() : "", size_t(made.length()));
    out->append(text.data(), text.size());
    if (stamp.empty())
        return;
    // A few files are kept, the latest first.
    constexpr size_t kKept = 16;
    std::erase_if(keptsummaries, [path](const KeptSummary& k) { return k.path == path; });
    if (keptsummaries.size() >= kKept)
        keptsummaries.pop_back();
    keptsummaries.insert(keptsummaries.begin(), KeptSummary{path, std::move(stamp), text});
}

void ChipDB::SummariseCSV(const char* path, BHString* out)
{
    out->appendf("#%d#Input File\n", 0x4080);
    fileptr f = openforreading(path);
    if (!f) {
        cantopen(out, path);
        return;
    }
    // A file no reader reads says why instead (cut short, UTF-16, a table of tabs or semicolons).
    if (const std::string why = datafileopenrefusal(path, true); !why.empty()) {
        for (size_t at = 0; at < why.size();) {
            const size_t end = std::min(why.find('\n', at), why.size());
            out->appendf("#%d#%s\n", int(kRed), why.substr(at, end - at).c_str());
            at = end + 1;
        }
        return;
    }
    // The header: the attribute names, the description and the experiments,
    // past the comment lines above it as every reader reads it; a quoted cell
    // may run on over a few lines, each break a blank.
    linereader lines(f.get());
    std::string first;
    std::string_view line;
    if (lines.next(line)) {
        const size_t firstlength = line.size();
        // A quote never closed: the first line alone.
        if (!joinquotedrun(lines, line, first))
            first.resize(firstlength);
    }
    std::replace(first.begin(), first.end(), '\0', ' ');
    std::vector<std::string> cells;
    const char* const end = first.data() + first.size();
    for (const char* p = first.empty() ? nullptr : first.data(); p;) {
        // A comma at the line's end opens an empty last cell, as every reader has it.
        const csvcell c = csvcellat(p, end);
        cells.push_back(celltext(c));
        p = c.next;
    }
    // A header one cell short of its lines (R's write.table) names their last
    // columns; a matrix has no descriptions; a separator ending the lines
    // opens no column. A second column of numbers read as the descriptions is told.
    if (!cells.empty()) {
        // The columns at the lines' end that are no experiment (a separator
        // ending every line, a notes column), as the readers have them: weighed
        // in the pass that weighs the header.
        csvtailcells tailcells(cells);
        const csvheaderfit fit = weighheader(lines, std::move(cells), true, &tailcells);
        cells = fit.columns();
        if (fit.lines > 0) {
            const csvtailcolumns tail(cells, fit.nodescriptions(), tailcells);
            cells.resize(cells.size() - tail.leftout());
            if (const std::string told = tail.warning(); !told.empty())
                out->appendf("#%d#%s\n", int(kRed), told.substr(14, told.size() - 15).c_str());
        }
        if (fit.numericdescriptions())
            out->appendf("#%d#The second column, %s, holds numbers: it is read as the descriptions, no experiment.\n",
                         int(kRed), cells[1].c_str());
    }
    // A file without a header holds nothing a reader reads: said in the readers' words.
    if (cells.empty()) {
        out->appendf("#%d#%s holds no data.\n", int(kRed), path);
        out->appendf("File Path#!#%s\n", path);
        return;
    }
    // As the readers refuse it: fewer than three cells name no experiment (a note line above the header, say).
    if (cells.size() < 3)
        out->appendf("#%d#The first line must name the gene column, the description column and the experiments.\n",
                     int(kRed));
    else
        out->appendf("Experiments #!##%d#%d\n", kValue, int(cells.size()) - 2);
    for (size_t k = 0; k < cells.size(); ++k) {
        const bool empty = cells[k].empty();
        if (k == 0 && empty)
            out->appendf("Attributes #!##%d#N/A\n", kRed);
        else if (k == 0)
            out->appendf("Attributes #!#%s\n", cells[k].c_str());
        else if (k == 1 && empty)
            out->appendf("Description #!##%d#N/A\n", kRed);
        else if (k == 1)
            out->appendf("Description #!#%s\n", cells[k].c_str());
        else if (empty)
            out->appendf("Exp Name (%d)#!##%d#N/A\n", int(k - 1), kRed);
        else
            out->appendf("Exp Name (%d)#!#%s\n", int(k - 1), cells[k].c_str());
    }
    out->appendf("File Path#!#%s\n", path);
}

void ChipDB::ViewProjectASCII(const char* path)
{
    SetLogLineColor(0x7F7F00);
    log.appendf("View project ASCII %s\n", path);
    fileptr f = openforreading(path);
    if (!f) {
        message(-1, "Could not open %s for reading", path);
        return;
    }
    BHString text;
    char piece[1024];
    size_t got;
    while ((got = fread(piece, 1, 1023, f.get())) > 0)
        text.append(piece, got);
    text.append("\n");
    Outside([&] {
        auto* viewer = new BHStringViewer("View file as Text", width - 100, height - 100, &text);
        viewer->SetCanCopy(1);
        viewer->SetCanResize(1);
        viewer->SetMinSize(200, 200);
        viewer->ShowDialog();
        delete viewer;
        return 0;
    });
}
