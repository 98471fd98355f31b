// The readers of the classification exchange formats (see classexchange.h).
#include "treecompare/classexchange.h"

#include "engine/callbacks.h"
#include "engine/lineio.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/distance/classstr.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

uint64_t hashof(std::string_view s)
{
    // Each byte is mixed in by xor and then multiplied, as in FNV-1a. The cast to uint8_t gives
    // bytes above 127 the same hash whether char is signed or not.
    uint64_t h = 1469598103934665603ull;
    for (const char c : s) {
        h ^= uint8_t(c);
        h *= 1099511628211ull;
    }
    // The table index is cut from the low bits, so the high bits are folded down into them.
    return h ^ (h >> 29);
}

const char* nameof(uint32_t gene)
{
    // Gives null for a missing table, a number out of range, an empty entry or a gene without a
    // name, so callers need just one test.
    const genexptype* g = objdata && gene < MAXOBJDATA ? objdata[gene] : nullptr;
    return g ? g->name : nullptr;
}

// The decimal value at the start of a field as atoi reads it (leading
// blanks, a sign, digits), held within the range of an int.
long long leadingint(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        // Held at INT_MAX + 1 so that long digit strings cannot overflow, while a negative number
        // can still reach INT_MIN. "99999999999" stops at 2147483648 and is clamped to 2147483647
        // below; with a minus sign it gives -2147483648.
        v = std::min<long long>(v * 10 + (*p - '0'), 1ll + INT_MAX);
        ++p;
    }
    // A field without digits ends up here with 0, so an empty number field reads as group 0 and an
    // empty outlier field as no outlier.
    return std::clamp<long long>(negative ? -v : v, INT_MIN, INT_MAX);
}

// A line's fields: the ID before the first tab, then the text after each
// further tab (npos when there is none).
struct kscline {
    // A view into the line passed to the constructor, so it is valid only while that string lives
    // unchanged.
    std::string_view id;
    size_t tabs[4] = {std::string::npos, std::string::npos, std::string::npos, std::string::npos};
    explicit kscline(const std::string& line)
    {
        size_t at = line.find('\t');
        if (at == std::string::npos)
            return;
        id = std::string_view(line).substr(0, at);
        tabs[0] = at;
        // Stops at the first missing tab, so a tab that is present implies the ones before it.
        // Callers may therefore test the fourth alone before reading a name.
        for (int k = 1; k < 4 && at != std::string::npos; ++k)
            tabs[k] = at = line.find('\t', at + 1);
    }
    bool hastab(int k) const { return tabs[k] != std::string::npos; }
};

// The run name of a line with a name field (after its fourth tab).
std::string runname(const std::string& line, const kscline& l, int32_t run)
{
    // The caller must have checked the fourth tab. The name runs to the end of the line, further
    // tabs included; an empty one is made from the run's index, so run 0 becomes "Cluster 1".
    std::string name = line.substr(l.tabs[3] + 1);
    return name.empty() ? kv_format("Cluster %d", int(run + 1)) : name;
}

// Runs the lines of a text (CR, LF or either pair; ';' lines skipped) that
// have a tab and begin with the ID of a gene: f(line, its fields, the gene).
template <class F>
void eachgeneline(const std::string& text, const geneindex& ids, F f)
{
    const char* cursor = text.c_str();
    std::string line;
    while (rvgets(line, &cursor)) {
        // Built anew for each line, since it points into the string that the next read overwrites.
        // What f wants to keep, it must copy.
        const kscline l(line);
        if (!l.hastab(0))
            continue;
        const int32_t gene = ids.find(l.id);
        if (gene >= 0)
            f(line, l, size_t(gene));
    }
}

}  // namespace

// ---- The gene index ------------------------------------------------------------------------

geneindex::geneindex(uint32_t genes) : count(genes)
{
    // The size is a power of two, so a mask can replace the remainder, and at least twice the
    // number of genes, so a probe always meets an empty slot. For 24 genes it goes 16, 32, 64.
    uint32_t size = 16;
    while (size < 2 * genes)
        size *= 2;
    mask = size - 1;
    // A slot holds the gene's number plus one, which leaves 0 free to mean empty.
    slots.assign(size, 0);
    for (uint32_t g = 0; g < genes; ++g) {
        const char* name = nameof(g);
        if (!name)
            continue;
        const std::string_view id(name);
        uint32_t h = uint32_t(hashof(id)) & mask;
        // The first gene of a name keeps it.
        bool taken = false;
        // Walks on from the hashed slot until a free one or the same name turns up. The step after
        // a match does no harm, because h is not used once taken is set.
        while (slots[h] && !taken) {
            taken = id == nameof(slots[h] - 1);
            h = (h + 1) & mask;
        }
        if (!taken)
            slots[h] = g + 1;
    }
}

// Probes in the same order as the constructor and gives up at the first empty slot. The table
// holds gene numbers, not names, so objdata must keep the same names as long as the index is in
// use.
int32_t geneindex::find(std::string_view id) const
{
    for (uint32_t h = uint32_t(hashof(id)) & mask; slots[h]; h = (h + 1) & mask)
        if (id == nameof(slots[h] - 1))
            return int32_t(slots[h] - 1);
    return -1;
}

// ---- Gene lists --------------------------------------------------------------------------------

bool readgroupedlist(const char* text, const geneindex& ids, bool renameempty, listread& out)
{
    // Reset before the checks, so a text that is refused leaves an empty result and not the one
    // from an earlier call.
    out = listread{};
    if (!text || strncmp(text, ">>", 2) != 0)
        return false;
    out.groups.assign(ids.size(), NOGROUP);
    uint32_t members = 0;
    eachtoken(text, [&](std::string_view t) {
        // After the first heading a token is tried as a gene before it is tried as a heading, so a
        // gene whose ID begins with ">>" is still found. A gene listed twice stays in its first
        // group.
        if (out.last >= 0) {
            const int32_t gene = ids.find(t);
            if (gene >= 0 && out.groups[gene] == NOGROUP) {
                out.groups[gene] = uint32_t(out.last);
                ++members, ++out.matches;
                return;
            }
        }
        if (t.size() < 2 || t[0] != '>' || t[1] != '>')
            return;
        const std::string name = t.size() > 2 ? std::string(t.substr(2)) : std::string("No Name");
        // With renameempty, a heading that follows a group without genes renames that group. The
        // tokens >>A, >>B, g1 then give one group B; without the flag they give an empty A and
        // then B. Unknown IDs do not count as members.
        if (renameempty && out.last >= 0 && members == 0) {
            // Past the limit, names no longer has an entry for each group, so indexing it with
            // last would run outside the vector.
            if (!out.overflow)
                out.names[size_t(out.last)] = name;
            return;
        }
        // Groups go on being numbered after the limit and genes are still assigned to them; it is
        // just the names that stop.
        ++out.last;
        members = 0;
        if (out.last >= MAXREADNAMES)
            out.overflow = true;
        else
            out.names.push_back(name);
    });
    // Names are given up as a whole, so the caller gets either one for each group or none.
    if (out.overflow)
        out.names.clear();
    return true;
}

// Returns the number of different genes found; a repeated ID counts once and an unknown one is
// skipped. The marks are sized and zeroed even when the text is null.
uint32_t readplainlist(const char* text, const geneindex& ids, std::vector<uint32_t>& marks)
{
    marks.assign(ids.size(), 0);
    uint32_t count = 0;
    if (!text)
        return 0;
    eachtoken(text, [&](std::string_view t) {
        const int32_t gene = ids.find(t);
        if (gene >= 0 && !marks[size_t(gene)]) {
            marks[size_t(gene)] = 1;
            ++count;
        }
    });
    return count;
}

// ---- Classification files ------------------------------------------------------------------------

std::string filetext(FILE* f)
{
    std::string text;
    if (!f)
        return text;
    char buffer[65536];
    size_t n;
    // Reads from the file's current position until fread returns nothing, which happens at the end
    // and also on an error. The file stays open for the caller to close.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}

// Genes receive the group number written in the file, or OUTLIERGROUP, while readkscforschemes()
// gives them the index of their run. Runs are kept beside the groups for their names and outlier
// flags.
void readkscforcomparator(const std::string& text, const geneindex& ids, kscread& out)
{
    out = kscread{};
    out.groups.assign(ids.size(), NOGROUP);
    std::optional<uint32_t> current;
    eachgeneline(text, ids, [&](const std::string& line, const kscline& l, size_t gene) {
        const long long number = leadingint(line.c_str() + l.tabs[0] + 1);
        // Such a line is passed over entirely: it neither assigns the gene nor ends the current
        // run.
        if (number < 0 || number > MAXKSCGROUP)
            return;
        out.groups[gene] = uint32_t(number);
        // A short line still assigns its gene, as done just above, but it has no outlier field and
        // so takes no part in the runs.
        if (!l.hastab(1) || !l.hastab(2))
            return;
        const bool outlier = leadingint(line.c_str() + l.tabs[2] + 1) != 0;
        if (outlier)
            out.groups[gene] = OUTLIERGROUP;
        // A run is a stretch of lines with the same number, so the numbers 5, 5, 2, 5 make three
        // runs and 5 occurs twice. The name comes from the first line of each.
        if (!current || *current != uint32_t(number)) {
            current = uint32_t(number);
            ++out.lastrun;
            kscread::run r{uint32_t(number), std::nullopt};
            if (l.hastab(3))
                r.name = runname(line, l, out.lastrun);
            out.runs.push_back(std::move(r));
        }
        // One outlier line anywhere in the run is enough. A run surely exists here, because the
        // block above opens one when there is none.
        if (outlier)
            out.runs.back().outliers = true;
    });
}

void readkscforschemes(const std::string& text, const geneindex& ids, kscread& out)
{
    out = kscread{};
    out.groups.assign(ids.size(), NOGROUP);
    std::optional<uint32_t> current;
    bool start = false;
    eachgeneline(text, ids, [&](const std::string& line, const kscline& l, size_t gene) {
        // Taken as unsigned: a negative number is far above the limit.
        const uint32_t number = uint32_t(int32_t(leadingint(line.c_str() + l.tabs[0] + 1)));
        // Checked before the limit, so a number that is too high also opens a run and uses up an
        // index, though its genes stay in NOGROUP.
        if (!current || *current != number) {
            current = number;
            ++out.lastrun;
            out.runs.push_back({number, std::nullopt});
            start = true;
        }
        if (number > MAXKSCGROUP)
            return;
        // The run's index, not the file's number, is stored: a number that returns after another
        // one becomes a separate group.
        out.groups[gene] = uint32_t(out.lastrun);
        // Can stay below lastrun when the text ends in runs whose numbers are over the limit, as
        // those never get here.
        out.highest = std::max(out.highest, out.lastrun);
        if (!l.hastab(1) || !l.hastab(2)) {
            // Only the first line of a run can name it. If that line is short, the run stays
            // unnamed even when later lines carry a name.
            start = false;
            return;
        }
        if (!start)
            return;
        start = false;
        if (out.lastrun >= MAXREADNAMES)
            out.overflow = true;
        if (!out.overflow)
            out.runs.back().name = l.hastab(3) ? runname(line, l, out.lastrun) : kv_format("Cluster %d", int(out.lastrun + 1));
    });
    // After an overflow the names given so far are dropped as well, while the runs and the genes'
    // groups remain.
    if (out.overflow)
        for (kscread::run& r : out.runs)
            r.name.reset();
}

// ---- The host program's classification XML ---------------------------------------------------------

std::vector<xmlvalue> xmlnamevalues(std::string_view section, int* unclosed)
{
    static constexpr std::string_view key = "name=\"";
    std::vector<xmlvalue> values;
    int open = 0;
    // The search resumes one character after the key, not after the value, so values can overlap:
    // name="a name="b" yields both the text a name= and the text b.
    for (size_t at = section.find(key); at != std::string_view::npos; at = section.find(key, at + 1)) {
        const size_t start = at + key.size();
        const size_t end = section.find('"', start);
        if (end == std::string_view::npos) {
            // This can happen only for the last key, since a later one would bring a quote that
            // closes this value.
            ++open;
            continue;
        }
        // The flag looks at the letter two places before the key, the end of the word in front of
        // it: set for <Class name=, not for <Gene name=. The length test keeps the index inside
        // the section. The value is a view, so the section's text must outlive it.
        values.push_back({section.substr(start, end - start), at >= 2 && section[at - 2] == 's'});
    }
    if (unclosed)
        *unclosed = open;
    return values;
}

// Three outcomes: no opening tag gives nullopt, an opening tag without its end gives an empty
// string, and a complete pair gives the text between. An empty name looks like the second case, so
// closed is what tells them apart.
std::optional<std::string> xmlclassificationname(std::string_view header, bool* closed)
{
    const size_t open = header.find("<Name>");
    if (closed)
        *closed = false;
    if (open == std::string_view::npos)
        return std::nullopt;
    const size_t start = open + 6, end = header.find("</Name>", start);
    if (end == std::string_view::npos)
        return std::string();
    if (closed)
        *closed = true;
    return std::string(header.substr(start, end - start));
}

// ---- Labels ----------------------------------------------------------------------------------------

std::string comparatorcelllabel(const classstr& c, uint32_t cell)
{
    if (cell >= c.nbrgroups)
        return std::string();
    const classcell& k = c.cells[cell];
    // Tested before the name, so an outlier cell reads "Unclassified" even if it has a name. A
    // named cell of 12 genes gives, for example, "abc (size 12)".
    if (k.outlier)
        return "Unclassified";
    if (c.names[cell])
        return kv_format("%s (size %d)", c.names[cell], int(k.size));
    return kv_format("Size %d", int(k.size));
}

// ---- Shared steps ------------------------------------------------------------------------------------

const char* geneid(uint32_t gene)
{
    // Turns a missing name into an empty string, so callers can print or compare the result
    // without a null test.
    const char* n = nameof(gene);
    return n ? n : "";
}

void askname(const char* prompt, std::string& name)
{
    char answer[256];
    // The current name is offered as the default, cut to 255 characters. It is replaced only when
    // the callback reports success; on cancel, or with no callback installed, name stays as it
    // was.
    snprintf(answer, sizeof answer, "%s", name.c_str());
    if (gettextcb && gettextcb(prompt, answer, sizeof answer))
        name = answer;
}

bool fetchclipboard(std::string& text)
{
    // The clipboard is read into a buffer of this size; a text that fills
    // it is refused rather than cut.
    constexpr long kBytes = 1000000;
    std::vector<char> buffer(size_t(kBytes) + 1, 0);
    // Without a callback the length is set to the refusal limit, so that case takes the same path
    // as a full buffer and shows the message.
    const long got = clipboard2txt ? clipboard2txt(buffer.data(), kBytes) : kBytes - 1;
    if (got < 0 || got >= kBytes - 1) {
        message(-1, "Too many or no data in clipboard");
        return false;
    }
    // Ends at the first zero byte or at the reported length, whichever comes first; the buffer
    // starts out zeroed.
    text.assign(buffer.data(), strnlen(buffer.data(), size_t(got)));
    return true;
}

bool writetextfile(const std::string& path, const std::string& text)
{
    // The user is told about a failure here, so a caller needs to act on the result but not report
    // it again.
    if (writefileatomically(path.c_str(), text.data(), text.size()))
        return true;
    message(-1, "Can't open %s for writing.", path.c_str());
    return false;
}

std::string filepart(const std::string& path)
{
    // Both "/" and ":" count as separators, whichever comes last: "disk:lists/a.ksc" gives
    // "a.ksc". A path that ends in a separator gives an empty string.
    const size_t cut = path.find_last_of("/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
