/*
 * Cuts separated text into cells and works out what a table's lines and columns mean before its
 * values are taken. The cell cutter is the base: the line joiner, the header fit, the weighing of
 * last columns and the separator check walk lines with it. The fit and the weights are fed line by
 * line and asked for a verdict afterwards, so their answers hold for the lines added so far.
 * Number reading sorts a cell into value, missing, past the mark or unreadable, and the warning
 * functions turn the collected counts into text for the user.
 */
#include "model/data/csvcells.h"

#include "engine/clocale.h"
#include "model/data/datafilecheck.h"
#include "model/data/dataset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* find(const char* from, const char* end, char c)
{
    // The range is tested first, so an empty one gives null without a call to memchr.
    return from < end ? static_cast<const char*>(memchr(from, c, size_t(end - from))) : nullptr;
}

bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Cuts one cell at p without copying it: begin and end bound the raw text, and next is where the
// following cell starts, or null after the last. For "a""b",c the cell is a""b with doubled set,
// and next points at c. A separator at the very end gives next == end, which is one more, empty
// cell and not the end of the walk.
csvcell csvcellat(const char* p, const char* end, char sep, char quote)
{
    csvcell c;
    if (p < end && *p == quote) {
        c.quoted = true;
        c.begin = p + 1;
        const char* q = find(c.begin, end, quote);
        // Two quotes in a row stand for one character of the cell, so the search resumes after the
        // pair; the first quote without a twin closes the cell.
        while (q && q + 1 < end && q[1] == quote) {
            c.doubled = true;
            q = find(q + 2, end, quote);
        }
        // With no closing quote the rest of the range belongs to the cell, separators included.
        if (!q) {
            c.closed = false;
            c.end = end;
            return c;
        }
        c.end = q;
        // Whatever stands between the closing quote and the next separator is passed over and
        // belongs to no cell.
        const char* s = find(q + 1, end, sep);
        c.next = s ? s + 1 : nullptr;
        return c;
    }
    c.begin = p;
    const char* s = find(p, end, sep);
    c.end = s ? s : end;
    c.next = s ? s + 1 : nullptr;
    return c;
}

// Tells whether a quoted cell is still open at the line's end. x,"a,b is open, as its second cell
// begins with a quote that finds no partner; x,a"b is not, because a quote inside an unquoted cell
// opens nothing.
bool csvendsinquotes(const char* begin, const char* end, char sep, char quote)
{
    // Only a cell that starts before the line's last quote can be open.
    const char* last = begin < end ? static_cast<const char*>(memrchr(begin, quote, size_t(end - begin))) : nullptr;
    for (const char* p = begin; p && p <= last;) {
        const csvcell c = csvcellat(p, end, sep, quote);
        if (!c.closed)
            return true;
        p = c.next;
    }
    return false;
}

namespace {

// The first line break (LF or CR) at or after p, or end.
const char* breakat(const char* p, const char* end)
{
    const char* lf = find(p, end, '\n');
    const char* stop = lf ? lf : end;
    // The CR is sought only before the LF. In "a\r\nb" the result is the CR, so the line excludes
    // both characters of the break.
    const char* cr = find(p, stop, '\r');
    return cr ? cr : stop;
}

// Past the line break at p: CR LF, LF or CR.
const char* pastbreak(const char* p, const char* end)
{
    if (p < end && *p == '\r') {
        ++p;
        return p < end && *p == '\n' ? p + 1 : p;
    }
    return p < end && *p == '\n' ? p + 1 : p;
}

} // namespace

// Spaces, tabs, NULs and the 0x1a control character count as blank, and so does an empty range.
// The same test serves for lines, cells and header names.
bool csvblankline(const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\0' && *p != '\x1a')
            return false;
    return true;
}

// Finds the line to read as the header: past a UTF-8 byte order mark, then past blank lines and
// lines starting with ';'. If the text ends in a comment line with nothing after it, that line is
// returned. The count in comments is added to and not reset, and a returned comment line is not in
// it.
const char* csvheaderstart(const char* begin, const char* end, size_t* comments)
{
    const char* line = end - begin >= 3 && memcmp(begin, "\xEF\xBB\xBF", 3) == 0 ? begin + 3 : begin;
    for (;;) {
        if (line == end)
            return line;
        const char* b = breakat(line, end);
        const bool comment = *line == ';';
        if (!comment && !csvblankline(line, b))
            return line;
        if (b == end)
            return line;
        const char* next = b + 1;
        // Two different break characters in a row are one break (CR LF or LF CR), while two equal
        // ones are two breaks with an empty line between them.
        if (next < end && (*next == '\r' || *next == '\n') && *next != *b)
            ++next;
        // An empty line at the end is passed over too: nothing follows it.
        if (next == end)
            return comment ? line : next;
        if (comments && comment)
            ++*comments;
        line = next;
    }
}

// Decides whether a line counts as a gene's row: it must not be blank or a comment, and its first
// cell must hold something. A first cell with an unclosed quote counts as a name whatever it
// holds.
bool csvnamesgene(const char* begin, const char* end)
{
    if (csvblankline(begin, end) || csvcommentline({begin, size_t(end - begin)}))
        return false;
    const csvcell first = csvcellat(begin, end);
    return !first.closed || !csvblankline(first.begin, first.end);
}

// Sorts a cell for the column weights, trying the cheap test on the first character before any
// parsing. A number at or past the missing mark still counts as a number here, because the
// question is what the column holds and not which values can be used.
csvcellclass csvclasscell(const char* begin, const char* end)
{
    if (csvblankline(begin, end))
        return csvcellclass::blank;
    // Text at a look, as most descriptions are: no number nor missing mark begins so.
    const char* first = begin;
    // This needs no bound: the cell is not blank, so a character other than space or tab comes
    // before end.
    while (*first == ' ' || *first == '\t')
        ++first;
    // Setting bit 0x20 turns N into n and leaves digits, signs and the point as they are.
    const char c = char(*first | 0x20);
    if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != '.' && c != 'n')
        return csvcellclass::text;
    float v;
    switch (csvvalue(begin, end, v)) {
    case csvkind::value:
    case csvkind::pastmark:
        return csvcellclass::number;
    case csvkind::missing:
        return csvcellclass::missing;
    case csvkind::unreadable:
        break;
    }
    // A number of a table of decimal commas, or grouped, as the importers read it.
    for (const char decimal : {',', '.'})
        if (csvtablevalue(begin, end, decimal, v) != csvkind::unreadable)
            return csvcellclass::number;
    return csvcellclass::text;
}

// A blank cell raises none of the counts, so the shares worked out from them are shares of the
// filled cells.
void csvcolumnweight::add(csvcellclass c)
{
    numbers += c == csvcellclass::number;
    missing += c == csvcellclass::missing;
    text += c == csvcellclass::text;
}

// At most a quarter of the filled cells may be text. Three numbers and one text pass (4 <= 4), two
// numbers and one text do not (4 <= 3 fails), and a column with no filled cell fails as well.
bool csvcolumnweight::nottext() const
{
    const size_t filled = numbers + missing + text;
    return filled > 0 && text * 4 <= filled;
}

// Compares without regard to case or to spaces around the name, so " Description " matches and
// "Descriptions" does not, being one letter too long.
bool csvnamesdescriptions(std::string_view name)
{
    static constexpr char word[] = "description";
    size_t b = 0, e = name.size();
    while (b < e && name[b] == ' ')
        ++b;
    while (e > b && name[e - 1] == ' ')
        --e;
    if (e - b != sizeof word - 1)
        return false;
    for (size_t i = 0; i < e - b; ++i)
        if ((name[b + i] | 0x20) != word[i])
            return false;
    return true;
}

bool csvheaderfit::headerlastblank() const
{
    return !header.empty() && csvblankline(header.back().data(), header.back().data() + header.back().size());
}

// Tells whether further lines must still be cut in full. That is so before the first line, while
// the first line's cell count leaves a short header possible, and while an unnamed first column is
// followed by a second that has shown neither number nor text.
bool csvheaderfit::pending() const
{
    const size_t h = header.size();
    return lines == 0 || (h >= 1 && (firstcells == h + 1 || (firstlastblank && firstcells == named() + 2))) ||
           (indexfirst() && second.numbers + second.text == 0);
}

// The header has a blank name over the gene IDs and a second name that is not the descriptions',
// as in ,s1,s2: the form pandas writes for an unnamed index.
bool csvheaderfit::indexfirst() const
{
    return header.size() >= 2 && csvblankline(header[0].data(), header[0].data() + header[0].size()) &&
           !csvnamesdescriptions(header[1]);
}

// Takes one line's cell count and cell classes into the fit. The first line fixes firstcells and
// firstlastblank, which later lines do not change; the counts of lines with an extra cell then
// show whether most lines agree with it. Returns true while another line can still matter.
bool csvheaderfit::add(size_t cells, csvcellclass secondcell, csvcellclass beforelastcell, csvcellclass lastcell)
{
    const bool blank = lastcell == csvcellclass::blank;
    if (lines++ == 0)
        firstcells = cells, firstlastblank = blank;
    // One line with something in its last cell clears this for good.
    everylastblank &= blank;
    second.add(secondcell);
    if (cells == header.size() + 1) {
        ++onemore;
        last.add(lastcell);
    }
    if (blank && cells == named() + 2) {
        ++onemorenamed;
        beforelast.add(beforelastcell);
    }
    return pending() || weighcolumn;
}

bool csvheaderfit::add(const char* begin, const char* end, char sep, char quote)
{
    const auto classof = [](const csvcell& c) { return csvclasscell(c.begin, c.end); };
    // The form is settled here: firstcells is fixed, so the tests that use onemore and
    // onemorenamed already fail, and leaving those counts alone changes no verdict. The second
    // cell is still weighed because the descriptions are judged by it.
    if (lines > 0 && !pending()) {
        // Only the second cell is weighed now.
        const char* at = csvcellat(begin, end, sep, quote).next;
        second.add(at ? classof(csvcellat(at, end, sep, quote)) : csvcellclass::blank);
        ++lines;
        return weighcolumn;
    }
    const csvlinecut cut(begin, end, sep, quote);
    // Only cells 1, cells - 2 and cells - 1 are asked for.
    return add(cut.cells,
               [&](size_t k) { return classof(k == 1 ? cut.second : k + 1 == cut.cells ? cut.last : cut.beforelast); });
}

namespace {

// The separators in [p, end), eight bytes at a time: a byte of the word
// XOR the separator's pattern is zero where it is one.
size_t countseparators(const char* p, const char* end, char sep)
{
    constexpr uint64_t ones = 0x0101010101010101ull, lows = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t pattern = ones * static_cast<unsigned char>(sep);
    size_t n = 0;
    for (; end - p >= 8; p += 8) {
        // Copying through memcpy allows a read from any address, aligned or not.
        uint64_t w;
        memcpy(&w, p, 8);
        w ^= pattern;
        // The high bit of each byte set where the byte is not zero; the
        // multiplication sums those bits in the top byte.
        const uint64_t nonzero = ((((w & lows) + lows) | w) & ~lows) >> 7;
        n += 8 - size_t((nonzero * ones) >> 56);
    }
    for (; p < end; ++p)
        n += *p == sep;
    return n;
}

const char* lastof(const char* from, const char* end, char c)
{
    return from < end ? static_cast<const char*>(memrchr(from, c, size_t(end - from))) : nullptr;
}

} // namespace

// Finds a line's cell count with its second, second-last and last cells without cutting each cell
// of a wide line. In "a,b",c,d,e the quoted cell is cut by itself, two separators are counted in
// c,d,e, and the result is 4 cells with d and e at the end. Cells the line does not have stay
// empty at end and so class as blank.
csvlinecut::csvlinecut(const char* begin, const char* end, char sep, char quote)
    : second{end, end}, beforelast{end, end}, last{end, end}
{
    const csvcell first = csvcellat(begin, end, sep, quote);
    if (first.next)
        second = csvcellat(first.next, end, sep, quote);
    // Cell by cell up to the line's last quote; past it no cell is quoted.
    const char* lastquote = lastof(begin, end, quote);
    const char* at = begin;
    while (at && lastquote && at <= lastquote) {
        beforelast = last;
        last = csvcellat(at, end, sep, quote);
        ++cells;
        at = last.next;
    }
    // The last quoted cell was also the line's last, so count and cells are complete.
    if (!at)
        return;
    // The rest: a cell at `at` and one after each separator.
    const size_t seps = countseparators(at, end, sep);
    cells += seps + 1;
    const char* lastsep = seps ? lastof(at, end, sep) : nullptr;
    const auto plain = [](const char* b, const char* e) { return csvcell{b, e, e}; };
    // Just one cell follows the quoted part: the former last cell moves to second-last. In a line
    // without quotes that is the empty cell set at the start.
    if (!lastsep) {
        beforelast = last;
        last = plain(at, end);
        return;
    }
    last = plain(lastsep + 1, end);
    // With a single separator left, the second-last cell begins at `at`; otherwise it begins after
    // the separator before the last one.
    const char* before = seps >= 2 ? lastof(at, lastsep, sep) : nullptr;
    beforelast = plain(before ? before + 1 : at, lastsep);
}

// The header names the descriptions in its first cell, which happens when the gene ID column has
// no name, as in Description,s1,s2 over lines of four cells.
bool csvheaderfit::descriptionsfirst() const
{
    return header.size() >= 2 && csvnamesdescriptions(header[0]) && !csvnamesdescriptions(header[1]);
}

// The header is short because the lines hold one cell more: the names s1,s2 over g1,1.5,2.5 are 2
// against 3. The first line and more than half of the lines must agree, so a few ragged rows do
// not decide it.
bool csvheaderfit::shortbycells() const
{
    // A last column of text is notes after a full header, unless the header names the descriptions first.
    return !header.empty() && firstcells == header.size() + 1 && onemore * 2 > lines &&
           (last.nottext() || (last.text > 0 && descriptionsfirst()));
}

// The same shortage in lines that also end with a separator. With named() at 2, a line g1,1.5,2.5,
// has four cells, the last one blank, so the cell before it is the one weighed.
bool csvheaderfit::shortbyseparators() const
{
    return named() >= 1 && everylastblank && firstcells == named() + 2 && onemorenamed * 2 > lines &&
           beforelast.nottext();
}

// The lines have one cell more than the header and it is blank throughout, as in a,b over g1,5,
// which can be read in two ways: a full header with a separator ending each line, or a short
// header over an empty last column. The functions below settle which one is taken.
bool csvheaderfit::blanklastdoubt() const
{
    const size_t h = header.size();
    return h >= 2 && !headerlastblank() && everylastblank && firstcells == h + 1 && onemore * 2 > lines;
}

bool csvheaderfit::descriptionssecond() const
{
    return header.size() >= 2 && csvnamesdescriptions(header[1]) && !csvnamesdescriptions(header[0]);
}

bool csvheaderfit::blanklastshort() const
{
    // R and pandas read the header as short; the format's name of the
    // descriptions second says full; a second column of numbers would
    // otherwise be descriptions named as a sample (R's matrix, na = "").
    return blanklastdoubt() && !descriptionssecond() && (descriptionsfirst() || second.holdsnumbers());
}

// Without lines there is no evidence, so the header is taken as full.
bool csvheaderfit::shortheader() const
{
    if (lines == 0)
        return false;
    return shortbycells() || shortbyseparators() || blanklastshort();
}

// The doubtful case that nothing in the table settles; the header is then kept as full and the
// user gets a warning. blanklasttold is the opposite case, taken as short and explained in a note.
bool csvheaderfit::blanklastuntold() const
{
    // A header that names the descriptions second tells it is full.
    return lines > 0 && blanklastdoubt() && !shortheader() && !descriptionssecond();
}

bool csvheaderfit::blanklasttold() const
{
    // Where the header names the descriptions first, its own words tell.
    return lines > 0 && blanklastshort() && !descriptionsfirst();
}

bool csvheaderfit::separatorends() const
{
    return lines > 0 && (shortbyseparators() || (blanklastdoubt() && !shortheader()));
}

// Blank cells and missing marks do not count as content here, so a column of NA is empty too.
bool csvheaderfit::secondempty() const
{
    return lines > 0 && second.numbers + second.text == 0;
}

bool csvheaderfit::nodescriptions() const
{
    // A first sample without any value is a sample all the same, never the
    // descriptions: under a short header, or under pandas' unnamed index.
    if (shortheader())
        return (second.holdsnumbers() || secondempty()) && !csvnamesdescriptions(header[0]);
    return indexfirst() && secondempty();
}

// With a full header the second column is read as descriptions even if it holds numbers. This
// finds that case, unless the name itself says descriptions, so that descriptionswarning can tell
// the user.
bool csvheaderfit::numericdescriptions() const
{
    return !shortheader() && header.size() >= 2 && second.holdsnumbers() && !csvnamesdescriptions(header[1]);
}

namespace {

bool blanktext(const std::string& t) { return csvblankline(t.data(), t.data() + t.size()); }

} // namespace

// Chooses the columns at the end that may be left out. Columns 0 to 2 are the gene ID, the
// description and the first experiment, so first is at least 3. For g,d,s1,s2 and two blank names,
// first goes from 6 down to 4 and then to 3 to take in s2, which gives three weights.
csvtailcolumns::csvtailcolumns(std::vector<std::string> columns, bool nodescriptions)
    : names(std::move(columns)), shifted(nodescriptions)
{
    // The columns without a name at the end, and the last named one; never the first experiment.
    first = names.size();
    while (first > 3 && blanktext(names[first - 1]))
        --first;
    first = std::max<size_t>(first - (first > 3), 3);
    weights.resize(names.size() > first ? names.size() - first : 0);
}

// Takes over weights collected before the header's form was known. They are kept by line cell and
// are moved here to columns; a column whose cell was not weighed keeps zero counts.
csvtailcolumns::csvtailcolumns(std::vector<std::string> columns, bool nodescriptions, const csvtailcells& cells)
    : csvtailcolumns(std::move(columns), nodescriptions)
{
    if (weights.empty())
        return;
    lines = cells.lines;
    // Column c is line cell c - shifted.
    for (size_t c = first; c < names.size(); ++c)
        if (const size_t k = c - shifted; k >= cells.from && k - cells.from < cells.weights.size())
            weights[c - first] = cells.weights[k - cells.from];
}

// Works out the range of line cells to weigh while the header's form is still open. A header of 5
// names without blanks gives cell 4 if it is full and cell 5 if it is short, so from is 4, to is 6
// and two weights are kept.
csvtailcells::csvtailcells(const std::vector<std::string>& header)
{
    // Every reading the fit may take: a short header, a matrix, a blank last name gone.
    size_t to = 0;
    // The largest value lets the first reading set the minimum. If no reading has columns to
    // weigh, from stays above to, weights stays empty and add does nothing.
    from = size_t(-1);
    for (const bool isshort : {false, true})
        for (const bool matrix : {false, true})
            for (const bool popped : {false, true}) {
                if (popped && (header.empty() || !blanktext(header.back())))
                    continue;
                std::vector<std::string> names = header;
                if (popped)
                    names.pop_back();
                if (isshort)
                    names.insert(names.begin(), std::string());
                if (matrix)
                    names.insert(names.begin() + std::min<size_t>(1, names.size()), std::string());
                const csvtailcolumns tail(std::move(names), matrix);
                if (tail.weights.empty())
                    continue;
                // The description column put in for a matrix has no cell in the lines, so column
                // numbers are lowered by one to become line cells.
                from = std::min(from, tail.first - matrix);
                to = std::max(to, tail.names.size() - matrix);
            }
    if (from < to)
        weights.resize(to - from);
}

void csvtailcells::add(const char* begin, const char* end, char sep, char quote)
{
    if (weights.empty())
        return;
    ++lines;
    const size_t to = from + weights.size();
    const auto weigh = [&](size_t k, const char* b, const char* e) { weights[k - from].add(csvclasscell(b, e)); };
    // Cell by cell up to the line's last quote; past it no cell is quoted.
    const char* lastquote = lastof(begin, end, quote);
    const char* at = begin;
    size_t k = 0;
    // Cells before from are cut too, since a quoted one may hide separators, but they are not
    // weighed.
    for (; at && lastquote && at <= lastquote && k < to; ++k) {
        const csvcell c = csvcellat(at, end, sep, quote);
        if (k >= from)
            weigh(k, c.begin, c.end);
        at = c.next;
    }
    if (!at || k >= to)
        return;
    // The rest: cell k at `at` and one after each separator; those weighed
    // found from the nearer end of the line.
    const size_t cells = k + countseparators(at, end, sep) + 1;
    // A line can be shorter than the range; what it lacks is not weighed, though the line itself
    // has been counted.
    const size_t lo = std::max(from, k), hi = std::min(to, cells);
    if (lo >= hi)
        return;
    const auto nextsep = [&](const char* p) {
        const void* s = memchr(p, sep, size_t(end - p));
        return s ? static_cast<const char*>(s) : end;
    };
    // The walk starts from whichever end has fewer cells to skip. With 100 cells left and the last
    // two wanted, that is 0 from the back against 98 from the front.
    if (lo - k <= cells - hi) {
        // A separator is sure to be found here, because lo is below the line's cell count.
        for (; k < lo; ++k)
            at = nextsep(at) + 1;
        for (; k < hi; ++k) {
            const char* e = nextsep(at);
            weigh(k, at, e);
            at = e + 1;
        }
        return;
    }
    const char* e = end;
    for (size_t j = cells; j-- > lo;) {
        // Cell k starts at `at` and has no separator before it in this stretch; each later cell
        // begins after one.
        const char* b = j > k ? lastof(at, e, sep) + 1 : at;
        if (j < hi)
            weigh(j, b, e);
        e = b - 1;
    }
}

// Weighs a line once the columns are known, walking it from the start. If shifted is set the lines
// have no description cell, so the column steps from 0 to 2 and line cell 1 lands on the first
// experiment.
void csvtailcolumns::add(const char* begin, const char* end, char sep, char quote)
{
    if (weights.empty())
        return;
    ++lines;
    // Line cell k is column k + shifted (past the first).
    size_t column = 0;
    for (const char* at = begin; at && column < names.size(); column += column == 0 ? 1 + shifted : 1) {
        const csvcell c = csvcellat(at, end, sep, quote);
        if (column >= first)
            weights[column - first].add(csvclasscell(c.begin, c.end));
        at = c.next;
    }
}

// Judges one column at the end; c must be at least first. With 20 lines, 10 texts and 4 numbers,
// 40 > 14 and 16 < 20, so it is notes. A column without a name also goes when it holds no number.
bool csvtailcolumns::dropped(size_t c) const
{
    const csvcolumnweight& w = weights[c - first];
    // Notes: text in more than a quarter of the filled cells, numbers in fewer than a quarter of the lines.
    const size_t filled = w.numbers + w.missing + w.text;
    const bool notes = w.text * 4 > filled && w.numbers * 4 < lines;
    return notes || (blanktext(names[c]) && w.numbers == 0);
}

// Counts from the right and stops at the first column worth keeping, so a column of notes to the
// left of a kept one stays.
size_t csvtailcolumns::leftout() const
{
    size_t n = 0;
    while (n < weights.size() && dropped(names.size() - 1 - n))
        ++n;
    return n;
}

std::string csvtailcolumns::warning() const
{
    std::string named;
    size_t count = 0;
    for (size_t c = names.size() - leftout(); c < names.size(); ++c) {
        const csvcolumnweight& w = weights[c - first];
        // A column with neither name nor text loses the user nothing, so it goes without a word.
        if (blanktext(names[c]) && w.text == 0)
            continue;
        ++count;
        named += (named.empty() ? "" : ", ") +
                 (blanktext(names[c]) ? "column " + std::to_string(c + 1 - shifted) : names[c]);
    }
    if (count == 0)
        return {};
    return "*** Warning : " +
           (count == 1 ? std::string("1 column was left out, fewer than a quarter of its cells being numbers: ")
                       : std::to_string(count) + " columns were left out, fewer than a quarter of their cells being "
                                                 "numbers: ") +
           named + ".\n";
}

std::string csvshortheadernote()
{
    return "The header holds one cell fewer than the lines below it (as R's write.table writes it): its names were "
           "given to the last columns, the first column holding the gene IDs.\n";
}

// Gives the header as the readers need it, with one name for each column and blanks where the file
// has none. The names s1,s2 of a short header without descriptions become two blanks, s1 and s2.
// The questions are answered from header, which stays as it was, so changing the copy does not
// alter the later answers.
std::vector<std::string> csvheaderfit::columns() const
{
    std::vector<std::string> cells = header;
    if (shortheader())
        cells.insert(cells.begin(), std::string());
    // Inserting at place 1 needs a first cell: a short header has just been given one, and
    // otherwise indexfirst has required two names.
    if (nodescriptions())
        cells.insert(cells.begin() + 1, std::string());
    // blanklastdoubt needs a last name that is not blank, so the name dropped here is the one a
    // separator at the header's end produced in the shortbyseparators case.
    if (separatorends() && headerlastblank())
        cells.pop_back();
    return cells;
}

std::string csvheaderfit::note() const
{
    std::string text;
    if (shortheader())
        text = csvshortheadernote();
    if (nodescriptions() && second.holdsnumbers())
        text += "Every column the header names holds numbers, the first too: each is an experiment, and the genes "
                "have no description.\n";
    else if (nodescriptions())
        text += "The first column the header names after the gene IDs, \"" + header[!shortheader()] +
                "\", holds no value: it is an experiment without values, no description, and the genes have no "
                "description.\n";
    return text + blanklastnote();
}

std::string csvheaderfit::blanklastnote() const
{
    if (!blanklasttold())
        return {};
    return "The lines below the header end with a cell blank in every line, one cell more than the header: as R and "
           "pandas read such a table, the header was taken as one cell short, and its last name, \"" +
           header.back() + "\", was given to that blank column, which holds no value. Were the blank cell a "
           "separator ending each line, end the header with a separator too.\n";
}

std::string csvheaderfit::warnings(bool descriptions) const
{
    std::string text;
    if (blanklastuntold())
        text += "*** Warning : the lines below the header hold one cell more than it, blank in every line; it was "
                "taken for a separator ending the line, each name of the header staying over its own column (\"" +
                header.front() + "\" over the first column, \"" + header.back() +
                "\" over the one before the blank cell). Were the header one cell short (as R's write.table writes a "
                "table whose last column holds no value), each name would belong to the column after it: add a "
                "name for the first column at the header's start.\n";
    if (descriptions)
        text += descriptionswarning();
    return text;
}

std::string csvheaderfit::descriptionswarning() const
{
    if (!numericdescriptions())
        return {};
    return "*** Warning : the second column, \"" + header[1] +
           "\", holds numbers; it was read as the genes' descriptions, as a data file's second column is, and is no "
           "experiment.\n";
}

// Cells are counted from 0, and one past the line's last counts as blank.
bool csvcellblank(const char* begin, const char* end, size_t k, char sep, char quote)
{
    const char* at = begin < end || k == 0 ? begin : nullptr;
    for (size_t i = 0; at; ++i) {
        const csvcell c = csvcellat(at, end, sep, quote);
        if (i == k)
            return csvblankline(c.begin, c.end);
        at = c.next;
    }
    return true;
}

// Recognises a line that looks like the end of a quoted cell begun earlier: it has a quote inside
// a cell that does not start with one, as in rest of text",5.
bool csvquotetail(const char* begin, const char* end, char sep, char quote)
{
    if (!find(begin, end, quote))
        return false;
    for (const char* p = begin; p;) {
        const csvcell c = csvcellat(p, end, sep, quote);
        if (!c.quoted && find(c.begin, c.end, quote))
            return true;
        p = c.next;
    }
    return false;
}

namespace {

std::string firstcell(const char* begin, const char* end, char sep, char quote)
{
    return celltext(csvcellat(begin, end, sep, quote), quote);
}

// A line named in a warning: the header line, or the gene its first cell names.
std::string linename(const char* text, const char* begin, const char* end, char sep, char quote)
{
    return begin == text ? "the header line" : "gene " + firstcell(begin, end, sep, quote);
}

} // namespace

// Rewrites the text in place so that a quoted cell running over line breaks lies on one line, and
// returns the new end. Each break inside such a cell becomes one blank: g1,"a, a break, b",5
// becomes g1,"a b",5. The text never grows, so the write position w does not pass the reading. The
// offsets put in blanks refer to the rewritten text. If told is null nothing is reported and no
// line is dropped as a tail.
char* joinquotedlines(char* begin, char* end, char sep, char quote, csvjoins* told, std::vector<size_t>* blanks)
{
    if (!find(begin, end, quote))
        return end;
    char* w = begin;
    // Source and target may overlap, hence memmove; until the text first shrinks both are the same
    // place and nothing moves.
    const auto put = [&](const char* from, const char* to) {
        if (w != from)
            memmove(w, from, size_t(to - from));
        w += to - from;
    };
    size_t tailwindow = 0;  // lines left in which a quote left open on an earlier line may close
    for (const char* r = begin; r < end;) {
        const char* const le = breakat(r, end);
        const char* const next = pastbreak(le, end);
        const bool maybetail = tailwindow > 0;
        // The window shrinks by one for each line after an unclosed quote, until it runs out.
        tailwindow -= maybetail;
        if (told && maybetail && csvquotetail(r, le, sep, quote)) {
            // The rest of a cell whose start was read as a line of its own: no line of its own.
            if (told->tails++ == 0)
                told->firsttail = firstcell(r, le, sep, quote);
            tailwindow = 0;
            r = next;
            continue;
        }
        // Where the open quoted cell closes; the breaks before are characters of the cell meanwhile.
        const char* e = le;
        const char* n = next;
        bool closed = !csvendsinquotes(r, le, sep, quote);
        // Takes in one more line at a time, up to CSVQUOTEDLINES, and tests again from r. A line
        // that closes one cell and opens another therefore keeps the search going.
        for (size_t k = 0; !closed && k < CSVQUOTEDLINES && n < end; ++k) {
            e = breakat(n, end);
            n = pastbreak(e, end);
            closed = !csvendsinquotes(r, e, sep, quote);
        }
        if (!closed && told && told->unclosed++ == 0)
            told->firstunclosed = linename(begin, r, le, sep, quote);
        if (!closed)
            tailwindow = CSVQUOTETAILLINES;
        // Both an ordinary line and one whose quote finds no partner are passed on with their
        // break as they are. In the second case the following lines are read as lines of their
        // own, which is why the tail window was opened above.
        if (!closed || e == le) {
            put(r, next);
            r = next;
            continue;
        }
        // The names of the lines taken in must be read before the copying below, which may write
        // over them.
        if (told && told->joined++ == 0) {
            told->firstjoined = linename(begin, r, le, sep, quote);
            for (const char* t = next; t < e;) {
                const char* b = breakat(t, e);
                if (!told->firsttaken.empty())
                    told->firsttaken += ", ";
                told->firsttaken += firstcell(t, b, sep, quote);
                t = pastbreak(b, e);
            }
        }
        for (const char* p = r; p < e;) {
            const char* b = breakat(p, e);
            put(p, b);
            if (b < e) {
                p = pastbreak(b, e);  // before the blank goes over the break
                if (blanks)
                    blanks->push_back(size_t(w - begin));
                *w++ = ' ';
            } else {
                p = b;
            }
        }
        // The break after the closing line is kept, so the joined line still ends as a line.
        put(e, n);
        r = n;
    }
    return w;
}

namespace {

// Begins a warning with a count and its words: `one` for one ("1 line has"),
// else the number and `many` (" lines have").
std::string& warncount(std::string& text, size_t n, const char* one, const char* many)
{
    text += "*** Warning : ";
    return n == 1 ? text.append(one) : text.append(std::to_string(n)).append(many);
}

} // namespace

// Each kind with a count of zero adds nothing, so an empty result means there is nothing to tell.
std::string csvjoinwarnings(const csvjoins& joins)
{
    std::string text;
    if (joins.unclosed > 0)
        warncount(text, joins.unclosed, "1 line has a quote that is not closed; it was",
                  " lines have a quote that is not closed; they were")
            .append(" left out (the first: ").append(joins.firstunclosed).append(").\n");
    if (joins.tails > 0)
        warncount(text, joins.tails, "1 line that closes a quote left open on an earlier line was",
                  " lines that close a quote left open on an earlier line were")
            .append(" left out (the first begins with ").append(joins.firsttail).append(").\n");
    if (joins.joined > 0)
        warncount(text, joins.joined,
                  "1 line holds a quoted cell that runs on over line breaks; the lines that close it were joined to it",
                  " lines hold a quoted cell that runs on over line breaks; the lines that close it were joined to them")
            .append(" (the first: ").append(joins.firstjoined).append(", joined with the lines of ")
            .append(joins.firsttaken).append(").\n");
    return text;
}

// Writes the cell with doubled quotes made single and returns the length written. The caller
// provides room for cell.end - cell.begin bytes, the most it can need; no NUL is added.
size_t copycelltext(char* out, const csvcell& cell, char quote)
{
    char* w = out;
    for (const char* p = cell.begin; p < cell.end; ++p) {
        *w++ = *p;
        if (cell.doubled && *p == quote && p + 1 < cell.end && p[1] == quote)
            ++p;
    }
    return size_t(w - out);
}

void appendcelltext(std::string& out, const csvcell& cell, char quote)
{
    if (!cell.doubled) {
        out.append(cell.begin, size_t(cell.end - cell.begin));
        return;
    }
    const size_t at = out.size();
    // The raw length is an upper bound: room is made for it, the text is written, and the string
    // is cut to what was used.
    out.resize(at + size_t(cell.end - cell.begin));
    out.resize(at + copycelltext(out.data() + at, cell, quote));
}

std::string celltext(const csvcell& cell, char quote)
{
    std::string s;
    appendcelltext(s, cell, quote);
    return s;
}

bool csvneedsquotes(std::string_view text, char sep)
{
    for (const char c : text)
        if (c == '"' || c == sep || c == '\n' || c == '\r')
            return true;
    return false;
}

// Writes the text so that it stays one cell on one line: quotes are doubled and each break
// character becomes a blank, so CR LF gives two. run marks the start of the text not yet written,
// which lets plain stretches go out in one piece.
void appendquotedcell(std::string& out, std::string_view text)
{
    out += '"';
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '"' && c != '\n' && c != '\r')
            continue;
        out.append(text.data() + run, i - run);
        out += c == '"' ? "\"\"" : " ";
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void appendcsvcell(std::string& out, std::string_view text, char sep)
{
    if (csvneedsquotes(text, sep))
        appendquotedcell(out, text);
    else
        out.append(text);
}

namespace {

// The order counts: a line is credited to the first separator that yields a number, and the places
// match those of the counters in other.
constexpr char kOtherSeparators[] = {'\t', ';', ' '};

// The separator other than the comma that cuts a line of one comma cell
// into cells, one of them past the first a number; 0 for none.
char otherseparator(const char* begin, const char* end)
{
    for (const char sep : kOtherSeparators) {
        if (!find(begin, end, sep))
            continue;
        for (const char* at = csvcellat(begin, end, sep).next; at;) {
            const csvcell c = csvcellat(at, end, sep);
            float v;
            if (csvvalue(c.begin, c.end, v) == csvkind::value)
                return sep;
            at = c.next;
        }
    }
    return 0;
}

} // namespace

// Gathers evidence on whether the comma separates the cells, and returns false once the answer is
// settled. That is at once when the header has no comma but has tabs or semicolons, or at the
// first gene line when commas cut both it and the header. Otherwise the gene lines are counted for
// a majority.
bool csvseparatorweight::add(const char* begin, const char* end)
{
    const bool cut = csvcellat(begin, end).next != nullptr;
    if (lines++ == 0) {
        headercut = cut;
        const size_t tabs = size_t(std::count(begin, end, '\t')), semicolons = size_t(std::count(begin, end, ';'));
        if (!cut && tabs + semicolons > 0)
            header = tabs >= semicolons ? '\t' : ';';
        return !header;
    }
    if (!csvnamesgene(begin, end))
        return true;
    const bool first = genes++ == 0;
    if (cut) {
        ++commas;
        return !(headercut && first);
    }
    if (const char sep = otherseparator(begin, end))
        ++other[std::find(kOtherSeparators, kOtherSeparators + 3, sep) - kOtherSeparators];
    return true;
}

std::string csvseparatorweight::refusal(const std::string& path) const
{
    const size_t most = size_t(std::max_element(other, other + 3) - other);
    // other[most] is above zero whenever it is used, because the sum must exceed commas. An empty
    // result means the table is accepted.
    if (header || other[0] + other[1] + other[2] > commas)
        return notcommaseparated(path, header ? header : kOtherSeparators[most]);
    return {};
}

std::string csvseparatorrefusal(const std::string& path, const char* begin, const char* end)
{
    csvseparatorweight w;
    for (const char* line = begin; line < end;) {
        const char* le = breakat(line, end);
        if (!w.add(line, le))
            break;
        line = pastbreak(le, end);
    }
    return w.refusal(path);
}

// Reads one cell as a number with a decimal point, after trimming spaces and tabs. value is
// written only when the result is csvkind::value, so for the other kinds the caller keeps what it
// had.
csvkind csvvalue(const char* begin, const char* end, float& value)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    // The usual cell: finite, below the missing mark, -0 made 0.
    double plain;
    if (begin < end && csvplaindecimal(begin, end, plain) == end) {
        // Adding 0.0f turns -0 into 0 and changes no other number.
        value = float(plain) + 0.0f;
        return csvkind::value;
    }
    const size_t n = size_t(end - begin);
    const auto is = [&](std::string_view word) {
        if (n != word.size())
            return false;
        for (size_t i = 0; i < n; ++i)
            if ((begin[i] | 0x20) != word[i])
                return false;
        return true;
    };
    if (n == 0 || (n == 1 && (*begin == '.' || *begin == '-')) || is("na") || is("n/a"))
        return csvkind::missing;
    const char* p = begin;
    // from_chars takes no '+'; it reads "inf" and "nan", which no cell gets past the first character with.
    if (*p == '+' && ++p < end && (*p == '+' || *p == '-'))
        return csvkind::unreadable;
    if (p == end || !(isdigitchar(*p) || *p == '-' || *p == '.'))
        return csvkind::unreadable;
    double d;
    const auto r = std::from_chars(p, end, d, std::chars_format::general);
    // The number must reach the cell's end, so 12abc is unreadable and not 12.
    if (r.ec == std::errc::invalid_argument || r.ptr != end)
        return csvkind::unreadable;
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow becomes infinite (past the mark below), underflow 0, as strtod reads them.
        const std::string text(p, end);
        d = c_strtod(text.c_str(), nullptr);
    } else if (!std::isfinite(d)) {
        return csvkind::unreadable;  // "-inf", "-nan": words, no number
    }
    // A number at the missing-value mark or past it (overflow too) marks a missing value.
    if (!(std::fabs(d) < double(MISSINGVALUE) * 2))
        return csvkind::pastmark;
    const float f = float(d) + 0.0f;  // -0 is 0: written back, it must not read as another number
    if (!(std::fabs(f) < MISSINGVALUE))
        return csvkind::pastmark;
    value = f;
    return csvkind::value;
}

// Reads a cell whose decimal mark and digit grouping follow the table's habits, by rewriting it
// for csvvalue. With a decimal comma and othergroups set, 1.234,5 becomes 1234.5. number, if
// given, receives the rewritten text. Callers should go by the returned kind, since value may have
// been set before a stray point made the cell unreadable.
csvkind csvtablevalue(const char* begin, const char* end, char decimal, float& value, std::string* number,
                      bool othergroups)
{
    // The usual cell of a table of decimal points.
    double plain;
    if (decimal != ',' && begin < end && csvplaindecimal(begin, end, plain) == end) {
        value = float(plain) + 0.0f;
        if (number)
            number->assign(begin, end);
        return csvkind::value;
    }
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    // Besides blank and apostrophe, which are always taken as grouping marks, the point or comma
    // that is not the decimal mark counts when othergroups is set.
    const char other = othergroups ? decimal == ',' ? '.' : ',' : ' ';
    const auto ismark = [other](char c) { return c == other || c == ' ' || c == '\''; };
    const char* p = begin;
    while (p < end && !ismark(*p) && *p != ',' && *p != '.')
        ++p;
    if (p == end) {
        // Nothing to drop or to turn: the usual cell.
        const csvkind kind = csvvalue(begin, end, value);
        if (kind == csvkind::value && number)
            number->assign(begin, end);
        return kind;
    }
    // The number rewritten: no real number needs more.
    char text[128] = {};
    // A longer cell is refused before the copy, so the rewriting below cannot overrun text.
    if (end - begin >= ptrdiff_t(sizeof text))
        return csvkind::unreadable;
    // The digits before the decimal mark: grouped when the first group has
    // one to three digits and no leading zero ("0,123" groups nothing) and
    // every later one three, one kind of mark between.
    p = begin + (begin < end && (*begin == '+' || *begin == '-'));
    const char* const digits = p;
    char mark = 0;
    int group = 0;
    bool grouped = p < end && *p != '0';
    for (; p < end && grouped; ++p) {
        if (isdigitchar(*p)) {
            ++group;
        } else if (ismark(*p)) {
            // In 1,234.5 the first group has one digit and the next three, so it is grouped. In
            // 1,23 the last group has two digits, the mark stays in the text and csvvalue refuses
            // it.
            grouped = group >= 1 && group <= 3 && (!mark || (*p == mark && group == 3));
            mark = *p;
            group = 0;
        } else {
            break;
        }
    }
    grouped = grouped && mark && group == 3;
    // Otherwise nothing is dropped, and the one rule refuses the marks left;
    // a point left in a table of decimal commas ("0.75") too.
    size_t n = 0;
    bool point = false;
    for (const char* q = begin; q < end; ++q) {
        if (grouped && q >= digits && q < p && *q == mark)
            continue;
        // Notes a point that was not dropped as a grouping mark, for the check after the reading.
        point |= *q == '.';
        text[n++] = *q == decimal ? '.' : *q;
    }
    csvkind kind = csvvalue(text, text + n, value);
    if (kind == csvkind::value && decimal == ',' && point)
        kind = csvkind::unreadable;
    if (kind == csvkind::value && number)
        number->assign(text, n);
    return kind;
}

namespace {

// Counts cells of a kind, naming the first of them.
void addcells(uint32_t& count, std::string& first, uint32_t cells, std::string_view gene, std::string_view experiment)
{
    // The place is recorded while the count is still zero, so it must come before the addition; a
    // call with no cells leaves both alone.
    if (cells > 0 && count == 0)
        first.assign("gene ").append(gene).append(", experiment ").append(experiment);
    count += cells;
}

} // namespace

void csvreadcounts::addunreadable(uint32_t cells, std::string_view gene, std::string_view experiment)
{
    addcells(unreadable, firstunreadable, cells, gene, experiment);
}

void csvreadcounts::addpastmark(uint32_t cells, std::string_view gene, std::string_view experiment)
{
    addcells(pastmark, firstpastmark, cells, gene, experiment);
}

void csvreadcounts::addshort(std::string_view gene)
{
    if (shortrows++ == 0)
        firstshort.assign(gene);
}

void csvreadcounts::addlong(std::string_view gene)
{
    if (longrows++ == 0)
        firstlong.assign(gene);
}

// Puts the counts of one reading into words, one warning for each kind that occurred. The caller
// supplies what became of short rows, in shortfate for several rows and shortfateone for one,
// because that depends on the reader.
std::string csvcountwarnings(const csvreadcounts& counts, uint32_t experiments, const char* shortfate,
                             const char* shortfateone)
{
    std::string text;
    const std::string header = " the " + std::to_string(experiments) +
                               (experiments == 1 ? " experiment of the header; " : " experiments of the header; ");
    if (counts.unreadable > 0)
        warncount(text, counts.unreadable, "1 cell could not be read as a number and was taken as a missing value",
                  " cells could not be read as numbers and were taken as missing values")
            .append(" (the first: ").append(counts.firstunreadable).append(").\n");
    if (counts.pastmark > 0)
        warncount(text, counts.pastmark,
                  "1 cell holds a number of 1e30 or more in size, which marks a missing value, and was taken as one",
                  " cells hold numbers of 1e30 or more in size, which mark a missing value, and were taken as missing "
                  "values")
            .append(" (the first: ").append(counts.firstpastmark).append(").\n");
    if (counts.shortrows > 0)
        warncount(text, counts.shortrows, "1 row has", " rows have")
            .append(" fewer cells than").append(header).append(counts.shortrows == 1 ? shortfateone : shortfate)
            .append(" (the first: gene ").append(counts.firstshort).append(").\n");
    if (counts.longrows > 0)
        warncount(text, counts.longrows, "1 row has", " rows have")
            .append(" more cells than").append(header).append("the extra cells were ignored (the first: gene ")
            .append(counts.firstlong).append(").\n");
    if (counts.nonames > 0)
        warncount(text, counts.nonames, "1 line without a gene name (beginning with ';' or ',', or an empty name) was",
                  " lines without a gene name (beginning with ';' or ',', or an empty name) were")
            .append(" skipped.\n");
    return text;
}

std::string csvwidewarning(uint32_t experiments)
{
    // Up to MAXMEASURES experiments there is nothing to tell; beyond that the user is warned, and
    // the data set is left as it is.
    if (experiments <= MAXMEASURES)
        return {};
    char line[300];
    snprintf(line, sizeof line, "*** Warning : the data set holds %u experiments; the analyses read at most %u, so leave "
                                "some out (Exclude experiments in the project explorer) before a run.\n",
             experiments, MAXMEASURES);
    return line;
}
