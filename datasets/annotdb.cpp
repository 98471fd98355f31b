// The in-memory query list and the composition of a query's URL.
#include "datasets/annotdb.h"

#include "engine/seam.h"
#include "engine/configfolder.h"
#include "engine/lineio.h"
#include "engine/safefile.h"
#include "engine/report.h"
#include "model/data/dataset.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {
constinit Seam<QueryBrowser> browserseam("query browser");
// Enrolment is given a reference to browserseam, which constinit guarantees is already initialised
// before dynamic initialisers run in any file.
const SeamEnrolment browserseamenrolment(browserseam);
} // namespace

QueryBrowser& querybrowser() { return browserseam.get(); }
// The browser set here receives the pieces that CurQueryDataBaseWith composes.
void setquerybrowser(QueryBrowser* browser) { browserseam.set(browser); }

namespace {

// Only ASCII capitals change, whatever the locale, so "GenBank" becomes "genbank" and the bytes of
// a UTF-8 character pass through untouched.
std::string lowered(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

// Log colours of the annotation lines.
constexpr uint32_t kGreen = 0x00007F00, kBoldTeal = 0x017F7F00, kBoldGreen = 0x01007F00, kTeal = 0x007F7F00,
                   kBoldRed = 0x0100007F, kBoldBlue = 0x017F0000, kRed = 0x0000007F;

// The steady clock never goes backwards, so a change of the system time can't distort the logged
// durations.
double secondssince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The order of the three calls matters. The query list is loaded first because the update merges
// its queries into that list, and the annotation table is opened last so that it reads the table
// the update may just have replaced. Without a settings folder nothing is loaded and querypath
// stays empty, which also keeps the destructor from saving.
BHAnnotDB::BHAnnotDB(const char* path, int genes_) : exepath(path ? path : ""), genes(genes_)
{
    // The files lie in the settings folder: the program's own folder may be
    // read-only, and no update file is ever read or deleted elsewhere.
    const std::string folder = configfolder();
    cwritef(kGreen, "App path %s\n", folder.c_str());
    if (folder.empty())
        return;
    const std::string update = folder + "GSComTMPAnnot1.ann";
    const std::string annot = folder + "Bin/KSAnnotDB.tsv";
    querypath = folder + "Bin/KSSearchDB.tsv";
    OpenEnginesDatabase(querypath.c_str());
    Check4Update(update.c_str(), annot.c_str(), querypath.c_str());
    OpenDatabase(annot.c_str());
}

BHAnnotDB::~BHAnnotDB()
{
    // A successful SaveWWWDB clears modified, so the question appears only while changes remain
    // unwritten.
    if (!modified || querypath.empty())
        return;
    if (yesno(0, "You modified your Internet queries.\nUpdate the query database ?")) {
        cwritef(kBoldGreen, "Updating search engine DB...\n");
        SaveWWWDB(querypath.c_str());
    } else {
        cwritef(kBoldRed, "Discarding search engine DB updates...\n");
    }
}

void BHAnnotDB::OpenEnginesDatabase(const char* path)
{
    cwritef(kBoldTeal, "Opening search engine list :%s.\n", path);
    if (ReadQueryList(path, engines) < 0)
        cwritef(kBoldGreen, "No database found.\n");
}

void BHAnnotDB::Check4Update(const char* updatepath, const char* annotpath, const char* querypath_)
{
    const auto t0 = std::chrono::steady_clock::now();
    cwritef(kGreen, "Checking DB update %s\n", updatepath);
    AnnotUpdate update;
    if (!ReadAnnotUpdate(updatepath, update)) {
        cwritef(kBoldGreen, "No synchs necessary.\n");
        return;
    }
    cwritef(kBoldRed, "Update found.\n");
    if (update.hyperlinks) {
        cwritef(kBoldBlue, "HYPERLINKS section\n");
        const int lines = int(std::count(update.links.begin(), update.links.end(), '\n'));
        cwritef(kBoldBlue, "Possible engines   %d.\n", lines);
        // The merge comes before the table is written, and its outcome has no effect on the steps
        // below.
        GenerateEngineDB(lines, querypath_, update.links);
    } else {
        cwritef(kRed, "HYPERLINKS section not found.\n");
    }
    if (update.mapped) {
        cwritef(kBoldBlue, "MAPPED_FILE section\n");
        cwritef(kBoldGreen, "Max lines in update : %d\n",
                int(std::count(update.table.begin(), update.table.end(), '\n')));
        const std::string text = AnnotTableText(update.table);
        // A new file replaces the old one whole, or the update waits.
        std::string bin = annotpath;
        // Cuts the path after its last slash, so "/a/Bin/t.tsv" leaves "/a/Bin/". Without a slash,
        // npos + 1 wraps to 0 and bin becomes empty.
        bin.resize(bin.rfind('/') + 1);
        // The settings folder has to exist first, since mkdir creates one level only. Its result
        // is ignored because the folder usually exists already; a real failure shows up in the
        // write below.
        makeconfigfolder();
        mkdir(bin.c_str(), 0755);
        if (!writefileatomically(annotpath, text.data(), text.size())) {
            cwritef(kBoldGreen, "Unable to open database for writing.\n");
            // Returning here skips the removal below, so the update file is still there for the
            // next start.
            return;
        }
    } else {
        cwritef(loglevel::note, "MAPPED_FILE section not found.\n");
    }
    // Removing the file keeps the same update from being applied again at the next start. This
    // point is also reached when a section was absent or the user declined the queries.
    if (remove(updatepath) == 0)
        cwritef(kBoldGreen, "Update file deleted.\n");
    else
        cwritef(kBoldGreen, "Unable to unlink update file.\n");
    cwritef(kBoldGreen, "DB Update           : %.1f secs\n", secondssince(t0));
}

void BHAnnotDB::GenerateEngineDB(int, const char* querypath_, const std::string& section)
{
    cwritef(kBoldBlue, "Search engine path %s.\n", querypath_);
    // With an empty list there is nothing of the user's to alter, so the queries are merged
    // without asking.
    if (!engines.empty() &&
        !yesno("GenInfo/GenInfoAnnotations.htm", "Your gene annotations have been updated.\nThe update also contains "
                                                 "Internet queries.\n\nUpdate your Kestrivale Internet queries ?")) {
        cwritef(kBoldRed, "Skipping engine database update.\n");
        return;
    }
    cwritef(kBoldBlue, "Synchronizing.\n");
    int valid = 0;
    const char* cursor = section.c_str();
    // The section ends at its first empty line or at the end of the text.
    for (std::string line; rvgets(line, &cursor) && !line.empty();) {
        const std::string cell = line.substr(0, line.find('\t'));
        const size_t colon = cell.find(':');
        if (colon == std::string::npos || colon + 1 == cell.size())
            continue;
        ++valid;
        bool known = false;
        // An engine counts as known when its rebuilt name and template equal the cell exactly.
        // Engines added earlier in this loop are compared too, so a complete one repeated in the
        // section is added once.
        for (const QueryEngine& q : engines)
            known = known || (q.complete && q.name + ":" + q.prefix + "<" + q.field + ">" + q.suffix == cell);
        if (!known)
            AddAnEngine(cell.substr(0, colon).c_str(), cell.substr(colon + 1).c_str());
    }
    cwritef(kBoldBlue, "Valid engines      %d.\n", valid);
    SaveWWWDB(querypath_);
}

void BHAnnotDB::OpenDatabase(const char* annotpath)
{
    const auto t0 = std::chrono::steady_clock::now();
    cwritef(kBoldTeal, "Opening database :%s.\n", annotpath);
    std::vector<std::vector<std::string>> lines;
    const int total = ReadAnnotationFile(annotpath, lines);
    if (total < 0) {
        cwritef(kBoldGreen, "No database found.\n");
        return;
    }
    cwritef(kTeal, "Max possible records  %d\n", total);
    // The lower bound turns a negative gene count into 0. The minimum of the slots is taken while
    // both are unsigned, before the conversion to int.
    const int n = std::max(0, std::min<int>(genes, int(std::min<uint32_t>(objdataslots, MAXOBJDATA))));
    // Sized by genes rather than n, so it covers each index below n. The clamp keeps a negative
    // count from becoming a huge size_t.
    accessions.assign(size_t(std::max(genes, 0)), std::string());
    std::vector<std::string> ids;
    ids.reserve(lines.size());
    for (const auto& cells : lines)
        ids.push_back(cells.empty() ? std::string() : cells[0]);
    std::vector<const char*> names(size_t(n), nullptr);
    // A missing gene leaves a null entry instead of being left out, so a position in names is
    // always the gene's index.
    for (int g = 0; g < n; ++g)
        names[size_t(g)] = objdata && objdata[g] ? objdata[g]->name : nullptr;
    // The result runs parallel to lines: pair[i] is the gene for line i, or negative when none
    // matched.
    const std::vector<int> pair = PairAnnotations(ids, names);
    annotlines = int(lines.size());
    annotmatches = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int g = pair[i];
        if (g < 0 || !objdata[g])
            continue;
        ++annotmatches;
        const std::vector<std::string>& cells = lines[i];
        const std::string description =
            cells.size() < 3 ? std::string("No description") : cells[2].substr(0, kAnnotDescriptionMax);
        // The old description is released only once the copy exists, so a failed allocation leaves
        // the gene as it was.
        if (char* copy = kv_strdup(description.c_str())) {
            releasegenepart(objdata[g]->description);
            objdata[g]->description = copy;
        }
        // The accession is the fourth cell. A line of three cells sets a description only, and the
        // gene keeps its empty accession.
        if (cells.size() > 3)
            accessions[size_t(g)] = cells[3];
    }
    cwritef(kTeal, "DB data mismatches    %d / %d\n", annotlines - annotmatches, annotlines);
    cwritef(kTeal, "DB data matches       %d / %d\n", annotmatches, genes);
    cwritef(kTeal, "DB Search             %.1f secs\n", secondssince(t0));
}

// Both outcomes return 0; success shows in modified, which is cleared only after the list has been
// written.
int BHAnnotDB::SaveWWWDB(const char* path)
{
    cwritef(kBoldGreen, "Path %s\n", path);
    std::string bin = path;
    bin.resize(bin.rfind('/') == std::string::npos ? 0 : bin.rfind('/') + 1);
    makeconfigfolder();
    if (!bin.empty())
        mkdir(bin.c_str(), 0755);
    if (!WriteQueryList(path, engines)) {
        cwritef(loglevel::error, "Unable to open search engine list for writing.\n");
        return 0;
    }
    modified = 0;
    return 0;
}

int BHAnnotDB::AddAnEngine(const char* name, const char* urltemplate)
{
    modified = 1;
    QueryEngine q;
    q.name = std::string(name ? name : "").substr(0, 255);
    engines.push_back(q);
    // The entry is pushed first because UpdateEngine addresses it by index.
    UpdateEngine(int(engines.size()) - 1, urltemplate);
    return 0;
}

// Returns 1 only when the template was accepted. The checks run before the split, so a refused
// template leaves the entry's existing text alone.
int BHAnnotDB::UpdateEngine(int index, const char* urltemplate)
{
    if (index < 0 || index >= int(engines.size()))
        return 0;
    modified = 1;
    const std::string t = urltemplate ? urltemplate : "";
    // The comparison is case-sensitive; "https" passes, while "HTTP" or a text shorter than four
    // characters is refused.
    if (t.compare(0, 4, "http") != 0) {
        message(0, "Query should begin with \"http\"");
        return 0;
    }
    const size_t open = t.find('<');
    if (open == std::string::npos) {
        message(0, "No '<' character found before ID");
        return 0;
    }
    const size_t close = t.find('>', open);
    if (close == std::string::npos) {
        message(0, "No '>' character found after ID");
        return 0;
    }
    SplitQueryTemplate(t, engines[size_t(index)]);
    return 1;
}

int BHAnnotDB::DelAnEngine(int index)
{
    if (index < 0 || index >= int(engines.size()))
        return 0;
    modified = 1;
    // Later entries move down one place, so an index taken before the call may now name another
    // query.
    engines.erase(engines.begin() + index);
    return 0;
}

void BHAnnotDB::SelectCurEngine()
{
    const int n = enginecount();
    if (n == 0) {
        message(0, "No database query defined\n");
        return;
    }
    if (n == 1) {
        current = 0;
        return;
    }
    // One more than the engine count, to leave room for Cancel.
    menulist list = newmenudyn("Choose the database to query", "", uint16_t(n + 1));
    if (!list)
        return;
    for (int i = 0; i < n; ++i)
        pushonemenu(list, uint16_t(i), engines[size_t(i)].name.c_str());
    // Cancel takes the number n, just past the engines. With three engines they are 0 to 2 and
    // Cancel is 3, which the range test below rejects, leaving current unchanged.
    pushonemenu(list, uint16_t(n), "Cancel");
    const int choice = menu(list);
    freemenu(list);
    if (choice >= 0 && choice < n)
        current = choice;
}

// The pointer refers to the stored string, so it must not be kept beyond this object or a reload
// of the table. An empty accession is reported as null.
const char* BHAnnotDB::accession(uint32_t gene) const
{
    if (gene >= accessions.size() || accessions[gene].empty())
        return nullptr;
    return accessions[gene].c_str();
}

std::string BHAnnotDB::templatetext(int index) const
{
    if (index < 0 || index >= enginecount() || !engines[size_t(index)].complete)
        return {};
    const QueryEngine& q = engines[size_t(index)];
    return q.prefix + "<" + q.field + ">" + q.suffix;
}

bool BHAnnotDB::ComposeQuery(int engine, int gene, std::vector<urlpiece>& pieces, std::string& problem) const
{
    pieces.clear();
    problem.clear();
    if (engine < 0 || engine >= enginecount() || gene < 0 || !objdata || uint32_t(gene) >= objdataslots ||
        !objdata[gene])
        return false;
    const QueryEngine& q = engines[size_t(engine)];
    if (!q.complete) {
        problem = "Cannot decode your request\n";
        return false;
    }
    const char* name = objdata[gene]->name ? objdata[gene]->name : "";
    const char* acc = accession(uint32_t(gene));
    bool needsaccession = lowered(q.field) == "genbank";
    std::vector<urlpiece> tail;
    size_t at = 0;
    // Each pass takes the plain text up to the next '<' and then the field, and at moves past its
    // '>'.
    while (at < q.suffix.size()) {
        const size_t open = q.suffix.find('<', at);
        if (open == std::string::npos)
            break;
        const size_t close = q.suffix.find('>', open);
        if (close == std::string::npos) {
            problem = "Cannot decode your request\n";
            return false;
        }
        tail.push_back({q.suffix.substr(at, open - at), false});
        const std::string field = q.suffix.substr(open + 1, close - open - 1);
        if (field == "genbank") {
            needsaccession = true;
            // A missing accession is stored as empty text for now, because a std::string can't be
            // built from null; the query is refused after the loop.
            tail.push_back({acc ? acc : "", true});
        } else {
            tail.push_back({name, true});
        }
        at = close + 1;
    }
    // When the suffix ends with a field, at equals its size and substr yields an empty piece,
    // which is dropped below.
    tail.push_back({q.suffix.substr(at), false});
    if (needsaccession && !acc) {
        problem = "No GenBank accession number defined for this gene.";
        return false;
    }
    pieces.push_back({q.prefix, false});
    // For a genbank field acc can't be null here, since that case has already returned.
    pieces.push_back({lowered(q.field) == "genbank" ? acc : name, true});
    for (urlpiece& p : tail)
        if (!p.text.empty())
            pieces.push_back(std::move(p));
    // A longer address is refused, never cut into another one.
    size_t length = 0;
    for (const urlpiece& p : pieces)
        length += p.text.size();
    if (length > kQueryUrlMax) {
        pieces.clear();
        problem = "The address of this query is longer than 1,023 characters.";
        return false;
    }
    return true;
}

void BHAnnotDB::CurQueryDataBaseWith(int gene)
{
    if (engines.empty())
        return;
    // A selection that no longer fits the list falls back to the first engine.
    if (current < 0 || current >= enginecount())
        current = 0;
    std::vector<urlpiece> pieces;
    std::string problem;
    if (!ComposeQuery(current, gene, pieces, problem)) {
        if (!problem.empty())
            message(0, "%s", problem.c_str());
        return;
    }
    std::string refusal;
    // Passed as an argument rather than as the format, so a percent sign in the text, as in "%20",
    // isn't read as a conversion.
    if (!querybrowser().open(pieces, refusal))
        message(0, "%s", refusal.c_str());
}
