// The files of the gene annotations and the internet queries, kept in
// "Bin/" of the settings folder: the query list "KSSearchDB.tsv" (a name, a
// tab and a URL template per line), the annotation file "KSAnnotDB.tsv"
// (tab-separated: ID, -, description, GenBank accession) and the update
// file "GSComTMPAnnot1.ann" the host program may leave beside them.
#pragma once

#include <string>
#include <vector>

// One query: its URL template is prefix '<' field '>' suffix, the suffix
// possibly holding more '<field>' marks.
struct QueryEngine {
    std::string name, field, prefix, suffix;
    bool complete = false;  // a template was accepted: field, prefix and suffix hold it
};

constexpr size_t kAnnotCellMax = 1023;     // characters kept of a cell
constexpr size_t kAnnotDescriptionMax = 199;
constexpr size_t kQueryUrlMax = 1023;      // a longer query address is refused

// Cuts a template at its first '<' and the first '>' after it; false (query
// unchanged) when either is missing.
bool SplitQueryTemplate(const std::string& urltemplate, QueryEngine& q);

// The queries of the list up to its first empty line (';' lines skipped,
// malformed lines left out); the number of lines read, or -1 when the file
// cannot be read.
int ReadQueryList(const std::string& path, std::vector<QueryEngine>& engines);
// Writes one "name\tprefix<field>suffix" line per query that has a template,
// through a temporary file; false (file untouched) when it cannot.
bool WriteQueryList(const std::string& path, const std::vector<QueryEngine>& engines);

// The cells of one tab-separated line, each cut to kAnnotCellMax; a tab
// before the line's end opens no cell.
std::vector<std::string> AnnotCells(const std::string& line);

// The annotation file's lines up to its first empty one, as cells; the
// number of lines of the whole file, or -1 when it cannot be read.
int ReadAnnotationFile(const std::string& path, std::vector<std::vector<std::string>>& lines);

// Pairs lines with genes by ID (byte comparison): for each line the gene
// index or -1. Each ID and each gene name is paired at most once, the first
// line with the first gene of that name.
std::vector<int> PairAnnotations(const std::vector<std::string>& ids, const std::vector<const char*>& names);

// The two sections of an update file (each null text when absent): the
// hyperlinks, one 'name:template' per line, and the host program's table.
struct AnnotUpdate {
    bool hyperlinks = false, mapped = false;
    std::string links, table;
};
// Reads the update file: false when there is none.
bool ReadAnnotUpdate(const std::string& path, AnnotUpdate& update);
// The annotation file's text of the host program's table: cells 0, 1, 4
// and 9 of each line up to the first empty one, each followed by a tab.
std::string AnnotTableText(const std::string& table, int* lines = nullptr);
