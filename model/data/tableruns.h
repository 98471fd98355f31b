// The runs of a pasted or imported table's lines, by which the data
// importer's Auto guess finds its block of numbers and the clipboard import
// the table's header, so that both pass over the same lines above a table.
//
// A run is lines of one cell count, one after another. A line whose quote is
// never closed stays in the run it interrupts; so do lines short of trailing
// cells that the run goes on after (an export that leaves empty last cells
// out, a gene without values), where each holds numbers in the run's columns,
// or holds an ID and, in two cells or more, nothing but texts where the lines
// around hold texts and missing values, those lines holding numbers in a
// column past its cells: a gene line without values. Any other line (a
// one-cell title, a note, a line of names) ends the run.
#pragma once

#include <vector>

// What a cell holds, to the runs.
enum class runcell : unsigned char { empty, number, text };

// Auto guess's test of a number: digits, '-' and '.' only, not empty;
// `decimal` too in a table whose decimal mark it is, and a number whose
// digits are grouped in thousands under that mark ("-1,457.690").
bool guessnumber(const char* begin, const char* end, char decimal);

// A cell's text (its quotes gone) to the runs: a number by guessnumber, a
// comma where it may be decimal; empty when blank or a missing mark ("NA");
// else a text.
runcell guesscell(const char* begin, const char* end);

struct tablerun {
    int first = 0, last = 0;  // lines
    int cells = 0;            // of its lines
};

// The most lines in a row short of trailing cells that a run takes in, so
// that finding the runs stays linear.
constexpr int RUNSHORTLINES = 64;

namespace tablerundetail {

// Whether line l, short of the run's cells, holds numbers in the run's
// columns or is a gene without values, as the lines before and after it
// (the run's) have them.
template <class Lines>
bool shortlinefits(const Lines& lines, int l, int before, int after)
{
    const int cells = lines.cells(l);
    const auto kind = [&lines](int x, int k) { return k < lines.cells(x) ? lines.kind(x, k) : runcell::empty; };
    for (int k = 0; k < cells; ++k)
        if (kind(l, k) == runcell::number && (kind(before, k) == runcell::number || kind(after, k) == runcell::number))
            return true;
    if (cells < 2 || kind(l, 0) == runcell::empty)
        return false;
    for (int k = 0; k < cells; ++k) {
        const runcell c = kind(l, k);
        if (c != runcell::empty && c != kind(before, k) && c != kind(after, k))
            return false;
    }
    // Between gene lines: the lines around it hold numbers in one column at
    // least (not a note over a second table's header).
    for (int k = cells; k < lines.cells(before); ++k)
        if (kind(before, k) == runcell::number && kind(after, k) == runcell::number)
            return true;
    return false;
}

} // namespace tablerundetail

// The runs of n lines, in order. Lines: int cells(int line) const, bool
// open(int line) const (its quote is never closed), runcell kind(int line,
// int cell) const (asked only of the lines short of their run's cells).
template <class Lines>
std::vector<tablerun> tableruns(const Lines& lines, int n)
{
    std::vector<tablerun> runs;
    if (n <= 0)
        return runs;
    runs.push_back({0, 0, lines.cells(0)});
    for (int i = 0; i < n;) {
        const int cells = lines.cells(i);
        const bool open = lines.open(i);
        int through = i + 1;  // the lines that stay in the run
        bool inside = false;
        if (i > 0 && !open && cells < runs.back().cells) {
            int j = i;
            while (j < n && j - i < RUNSHORTLINES && lines.cells(j) < runs.back().cells)
                ++j;
            inside = j < n && lines.cells(j) == runs.back().cells;
            for (int k = i; k < j && inside; ++k)
                inside = tablerundetail::shortlinefits(lines, k, i - 1, j);
            if (inside)
                through = j;
        }
        if (!inside && i > 0 && !open && cells != runs.back().cells)
            runs.push_back({i, i, cells});
        runs.back().last = through - 1;
        i = through;
    }
    return runs;
}

// The run that weighs most, the first of equals: lines times cells where
// its lines hold more than 2 cells, 1 for the one run of a table; -1 when
// none weighs.
int heaviestrun(const std::vector<tablerun>& runs);
