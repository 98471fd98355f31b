/*
 * Sorts table cells into number, empty or text, and picks the run of lines that holds the most
 * cells.
 */
#include "model/data/tableruns.h"

#include "model/data/csvcells.h"

bool guessnumber(const char* s, const char* e, char decimal)
{
    if (s >= e)
        return false;
    // While this holds the cell is never parsed, so 2024-01-05 counts as a number too.
    bool plain = true;
    for (const char* p = s; p < e; ++p) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == decimal)
            continue;
        // Only marks that group digits may follow; a letter ends the look.
        if (c != ',' && c != ' ' && c != '\'' && c != '+')
            return false;
        plain = false;
    }
    float v;
    return plain || csvtablevalue(s, e, decimal, v) == csvkind::value;
}

runcell guesscell(const char* begin, const char* end)
{
    // With the comma as decimal mark, both "1.5" and "1,5" pass.
    if (guessnumber(begin, end, ','))
        return runcell::number;
    float v;
    return csvvalue(begin, end, v) == csvkind::missing ? runcell::empty : runcell::text;
}

int heaviestrun(const std::vector<tablerun>& runs)
{
    int best = -1;
    long bestweight = 0;
    for (size_t g = 0; g < runs.size(); ++g) {
        const long count = runs[g].last - runs[g].first + 1;
        const int cells = runs[g].cells;
        // A lone run wins at any width; among several, those of two cells or fewer weigh 0 and
        // cannot win, leaving -1 if all are. Ten lines of 3 cells (30) beat four of 6 (24); a tie
        // keeps the earlier run.
        const long weight = runs.size() == 1 ? 1 : cells > 2 ? count * cells : 0;
        if (weight > bestweight)
            best = int(g), bestweight = weight;
    }
    return best;
}
