// Joining dataset files by gene ID: the experiments of every file side by
// side, each named after its file ("liver|A.csv"), the genes in ascending
// byte order of their IDs. The dataset merger dialog and the command line's
// --merge both run this.
#pragma once

#include "engine/bhstring.h"

#include <string>
#include <vector>

class DatasetInterpreter;

// Sorts a reader's lines after the header by gene ID, stably (a repeated ID
// keeps its file order); lines without an ID, and the closing entry, last.
void SortGeneLines(DatasetInterpreter& reader);

// Per file: its gene lines merged, and how many of them have an ID that
// another file holds too. Over all files: the IDs whose lines were paired by
// their order where that may join different genes (held a different number
// of times by the files that hold them, or paired lines whose descriptions
// differ), and the IDs that differ from another only by blanks around them
// (each once, beside the ID without blanks where a file holds it, else the
// first form met); the first few of each named, the latter with that twin.
struct MergeCounts {
    std::vector<int> genes, shared;
    int paired = 0, blanked = 0;
    std::vector<std::string> firstpaired, firstblanked;
};

// Merges loaded readers whose gene lines are sorted, in order: `names` are
// the file names the header's experiment cells take. Appends to `out`.
void MergeDatasetTexts(const std::vector<DatasetInterpreter*>& readers, const std::vector<std::string>& names,
                       BHString* out, MergeCounts* counts = nullptr);

// Reads the files and merges them, logging each step on `log` in the
// explorer's colour markup ("#255# 0 -> path"). 0 done; 1 when a file could
// not be read or is no data set (no header, no gene, a line whose cells do not
// match its header: "Error while decoding %s" told) or memory ran out; then
// nothing is in `out`. What the readers could not read, a repeated gene ID, a
// file sharing fewer than half of its genes with the others and more
// experiments than a run reads are warnings on the log, and in `warnings`
// (one a line, without colour marks) for a window to show. `caution` gets
// what the merge's status line must add: the IDs that may join different
// genes or differ only by blanks; empty when there are none.
int MergeDatasetFiles(const std::vector<std::string>& paths, BHString* out, BHString* log,
                      std::string* warnings = nullptr, std::string* caution = nullptr);

// A log of MergeDatasetFiles without its colour marks.
std::string WithoutColourMarks(const char* log);
