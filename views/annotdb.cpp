// The in-memory query list and the composition of a query's URL.
#include "views/annotdb.h"

#include "engine/report.h"
#include "model/data/dataset.h"

#include <cstring>

// Hook that hands the finished pieces to whatever opens them. It starts null, and
// CurQueryDataBaseWith then does nothing with the composed query. An implementation returns false
// to decline and puts the text to show the user in refusal.
bool (*openqueryurl)(const std::vector<urlpiece>& pieces, std::string& refusal) = nullptr;

namespace {

// Only A to Z change, whatever the locale; other bytes pass through untouched.
std::string lowered(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

BHAnnotDB::BHAnnotDB(const char* path, int genes_) : exepath(path ? path : ""), genes(genes_) {}

// The entry is appended before its template is parsed, because UpdateEngine needs a valid index. A
// refused template therefore still leaves the named entry in the list. Names are cut to 255
// characters.
int BHAnnotDB::AddAnEngine(const char* name, const char* urltemplate)
{
    modified = 1;
    QueryEngine q;
    q.name = std::string(name ? name : "").substr(0, 255);
    engines.push_back(q);
    UpdateEngine(int(engines.size()) - 1, urltemplate);
    return 0;
}

// Splits the template at its first '<' and the next '>': "httpA<genbank>B" gives prefix "httpA",
// field "genbank" and suffix "B". Further <fields> stay unparsed in the suffix until ComposeQuery.
// The checks come before the assignments, so a refused template leaves the engine's earlier parts
// as they were.
int BHAnnotDB::UpdateEngine(int index, const char* urltemplate)
{
    if (index < 0 || index >= int(engines.size()))
        return 0;
    modified = 1;
    const std::string t = urltemplate ? urltemplate : "";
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
    QueryEngine& q = engines[size_t(index)];
    q.prefix = t.substr(0, open);
    q.field = t.substr(open + 1, close - open - 1);
    q.suffix = t.substr(close + 1);
    q.complete = true;
    return 1;
}

// Later engines move down one place: after index 1 is deleted, the former 2 answers to 1.
int BHAnnotDB::DelAnEngine(int index)
{
    if (index < 0 || index >= int(engines.size()))
        return 0;
    modified = 1;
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
    // One slot more than the engines, for the Cancel row.
    menulist list = newmenudyn("Choose the database to query", "", uint16_t(n + 1));
    if (!list)
        return;
    for (int i = 0; i < n; ++i)
        pushonemenu(list, uint16_t(i), engines[size_t(i)].name.c_str());
    pushonemenu(list, uint16_t(n), "Cancel");
    const int choice = menu(list);
    freemenu(list);
    // Cancel returns n, which fails this range test like any other value outside the list, so the
    // current engine stays.
    if (choice >= 0 && choice < n)
        current = choice;
}

// Missing and empty accessions both give null, so callers need a single test. The pointer refers
// to the stored string and lasts only while that string is unchanged.
const char* BHAnnotDB::accession(uint32_t gene) const
{
    if (gene >= accessions.size() || accessions[gene].empty())
        return nullptr;
    return accessions[gene].c_str();
}

// The reverse of UpdateEngine's split; an incomplete engine or a bad index gives an empty string.
std::string BHAnnotDB::templatetext(int index) const
{
    if (index < 0 || index >= enginecount() || !engines[size_t(index)].complete)
        return {};
    const QueryEngine& q = engines[size_t(index)];
    return q.prefix + "<" + q.field + ">" + q.suffix;
}

// Builds the URL as ordered pieces, each flagged true when its text comes from the gene and false
// when it is literal template text. On failure pieces stays empty; problem is set only when there
// is something to tell the user, so a bad index or an empty gene slot fails silently.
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
    // The suffix is expanded first, into its own list, so that a malformed field or a missing
    // accession is found before anything reaches pieces. A suffix "&o=<name>&x" becomes "&o="
    // literal, the gene's name flagged, then "&x" literal.
    std::vector<urlpiece> tail;
    size_t at = 0;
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
            tail.push_back({acc ? acc : "", true});
        } else {
            tail.push_back({name, true});
        }
        at = close + 1;
    }
    tail.push_back({q.suffix.substr(at), false});
    // This test must precede the use of acc below: it guarantees a non-null pointer when the main
    // field is genbank.
    if (needsaccession && !acc) {
        problem = "No GenBank accession number defined for this gene.";
        return false;
    }
    pieces.push_back({q.prefix, false});
    pieces.push_back({lowered(q.field) == "genbank" ? acc : name, true});
    // Empty literals, such as the gap between two adjacent fields, are dropped here.
    for (urlpiece& p : tail)
        if (!p.text.empty())
            pieces.push_back(std::move(p));
    return true;
}

void BHAnnotDB::CurQueryDataBaseWith(int gene)
{
    if (engines.empty())
        return;
    // The current index may lie past the end after deletions, so it falls back to the first
    // engine.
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
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    if (openqueryurl && !openqueryurl(pieces, refusal))
        message(0, "%s", refusal.c_str());
}
