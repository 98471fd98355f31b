// The internet query list of the data set and the genes' annotations: each
// query is a URL template made of a prefix, a gene field between '<' and '>'
// and a suffix that may hold more '<field>' marks. Built with each prepared
// data set from the files in "Bin/" of the settings folder (after applying
// an update file found there): the annotation file replaces the loaded
// genes' descriptions and gives their GenBank accessions. Running a query
// hands the pieces of its URL to the platform, which encodes the gene
// values and opens only web addresses.
#pragma once

#include "datasets/annotfiles.h"

#include <cstdint>
#include <string>
#include <vector>

// One piece of a query URL: template text as written, or a gene value that
// must be percent-encoded.
struct urlpiece {
    std::string text;
    bool value = false;
};

// The web browser of the desktop shell; headless nothing opens.
class QueryBrowser {
public:
    virtual ~QueryBrowser() = default;
    // Opens the URL made of the pieces; false with the reason in `refusal`
    // when it is not a web address.
    virtual bool open(const std::vector<urlpiece>& pieces, std::string& refusal)
    {
        (void)pieces, (void)refusal;
        return true;
    }
};
QueryBrowser& querybrowser();
void setquerybrowser(QueryBrowser* browser);

class BHAnnotDB {
public:
    static constexpr int kMaxEngines = 20;  // the search panel adds no more

    // Reads the query list, applies an update file, reads the annotations
    // into the first `genes` loaded genes.
    BHAnnotDB(const char* exepath, int genes);
    // Offers to save a changed query list.
    ~BHAnnotDB();
    BHAnnotDB(const BHAnnotDB&) = delete;
    BHAnnotDB& operator=(const BHAnnotDB&) = delete;

    // Appends a query (its template checked as by UpdateEngine); 0.
    int AddAnEngine(const char* name, const char* urltemplate);
    // Replaces a query's template: 1 when accepted, 0 when refused or out of range.
    int UpdateEngine(int index, const char* urltemplate);
    // Removes a query (out of range: nothing); 0.
    int DelAnEngine(int index);
    // Lets the user choose the current query.
    void SelectCurEngine();
    // Opens the current query for a gene.
    void CurQueryDataBaseWith(int gene);
    // The URL pieces of query `engine` for a gene: false with a message text when it cannot be run.
    bool ComposeQuery(int engine, int gene, std::vector<urlpiece>& pieces, std::string& problem) const;

    // Writes the query list: 0 (a failure is logged and keeps the modified flag).
    int SaveWWWDB(const char* path);
    void OpenEnginesDatabase(const char* path);
    void Check4Update(const char* updatepath, const char* annotpath, const char* querypath);
    void GenerateEngineDB(int lines, const char* querypath, const std::string& section);
    void OpenDatabase(const char* annotpath);

    // The gene's GenBank accession, or null.
    const char* accession(uint32_t gene) const;
    int enginecount() const { return int(engines.size()); }
    // The template as the query table shows it ("" for a query without one).
    std::string templatetext(int index) const;

    std::string exepath;
    std::string querypath;  // "Bin/KSSearchDB.tsv" of the settings folder
    int genes;
    int annotlines = 0, annotmatches = 0;
    int current = 0;
    char modified = 0;
    std::vector<QueryEngine> engines;
    std::vector<std::string> accessions;  // empty: no annotation read
};
