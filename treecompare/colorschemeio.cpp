// The colouring schemes to and from classification files, the host
// program's classification XML and gene lists on the clipboard.
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/tagtext.h"
#include "model/distance/chipindi.h"
#include "treecompare/classexchange.h"
#include "treecompare/colorscheme.h"
#include "treecompare/colschemetoclip.h"
#include "views/clusterwindow.h"

#include <algorithm>

namespace {

constexpr uint32_t kReadingLog = 0x007F007F;
constexpr uint32_t kProblemLog = 0x0000007F;

// Names as the model takes them: a null entry is "Unclassified".
std::vector<const char*> namepointers(const std::vector<std::optional<std::string>>& names)
{
    // The pointers lead into the strings of `names`, so that vector must stay alive and unchanged
    // until the scheme has been added.
    std::vector<const char*> p;
    for (const auto& n : names)
        p.push_back(n ? n->c_str() : nullptr);
    return p;
}

}  // namespace

// Reads the text as a grouped list, refuses it when malformed or without a known gene, settles the
// name, numbers the unlisted genes and only then adds the scheme. Returns 1 when a scheme was
// added and 0 otherwise; a null text is refused without a message.
char ColorScheme::CreateColorSchemeFromMemory(const char* text, const char* name, char ask)
{
    if (!text)
        return 0;
    const geneindex ids{uint32_t(genes())};
    listread list;
    if (!readgroupedlist(text, ids, false, list)) {
        message(-1, "Error : The first line of the data in clipboard must be '>>NAMEOFTHEGROUP' followed by a list "
                    "genes (One ORF per line).");
        return 0;
    }
    if (list.matches == 0) {
        message(-1, "No valid data in clipboard.");
        return 0;
    }
    // Only the Clipboard command reads the clipboard; other callers hand over their own lists.
    cwritef(LOGEMPHASIS, ask ? "Valid genes in clipboard : %d\n" : "Valid genes found : %d\n", int(list.matches));
    // When asking, the caller's name is dropped and "Clipboard" stands in the question as the
    // starting text.
    std::string title = name ? name : "";
    if (ask) {
        title = "Clipboard";
        askname("Name of the coloring scheme :", title);
    }
    // The genes not listed make one group after the last header's.
    for (uint32_t& g : list.groups)
        if (g == NOGROUP)
            g = uint32_t(list.last + 1);
    // These point into list.names, which lives to the end of the function. The group of unlisted
    // genes has no entry here, so the number of names is passed along and AddOneColorScheme can
    // tell that the array is shorter than the groups.
    std::vector<const char*> names;
    for (const std::string& n : list.names)
        names.push_back(n.c_str());
    // After an overflow the names are left out altogether and the scheme is added with its groups
    // alone.
    AddOneColorScheme(list.groups.data(), title.c_str(), list.overflow ? nullptr : names.data(), 0,
                      int(names.size()));
    markunsaved();
    return 1;
}

// Asks for the kind of list first and fetches the clipboard only after a choice, so cancelling
// touches nothing.
void ColorScheme::HandleClipboard()
{
    // The cast gives null when the shown solution is not a chipindi; the dialog merely stores the
    // pointer. The final 0 picks the wording for colouring schemes.
    ColSchemeToClip* chooser = new ColSchemeToClip("Choose clipboard format", 300, 230, dynamic_cast<chipindi*>(grindishown), 0);
    const int code = chooser->ShowDialog();
    delete chooser;
    if (code == 0)
        return;
    std::string text;
    if (!fetchclipboard(text))
        return;
    // Code 2 is the grouped list; the other remaining code, 1, is the plain one. Both readers show
    // their own messages, so their results are not needed here.
    if (code == 2)
        CreateColorSchemeFromMemory(text.c_str(), "", 1);
    else
        CreateMarkedSchemeFromMemory(text.c_str());
}

char ColorScheme::CreateMarkedSchemeFromMemory(const char* text)
{
    const geneindex ids{uint32_t(genes())};
    std::vector<uint32_t> marks;
    const uint32_t count = readplainlist(text, ids, marks);
    if (count == 0) {
        message(-1, "No valid data in clipboard.");
        return 0;
    }
    // With every gene listed, the group of other genes would be empty and the scheme would
    // separate nothing.
    if (count == ids.size()) {
        message(-1, "All genes present in clipboard.\nNo work done.");
        return 0;
    }
    cwritef(LOGEMPHASIS, "Compatible genes in clipboard : %d\n", int(count));
    std::string name = "Clipboard";
    askname("Name of the coloring scheme :", name);
    // The marks serve directly as group numbers: 0 is named "Other genes" and 1 "Marked genes", so
    // the order of the names matters. The last argument of the call sets the scheme's marked flag,
    // which SchemeIsInOut reports.
    const char* const names[] = {"Other genes", "Marked genes", nullptr};
    AddOneColorScheme(marks.data(), name.c_str(), names, 1);
    markunsaved();
    return 1;
}

// ---- Files --------------------------------------------------------------------------------------

namespace {

// One classification file as a scheme: its group runs.
bool readksc(ColorScheme& c, FILE* f, const std::string& path, uint32_t genes)
{
    cwritef(kReadingLog, "Reading ksc classification in %s.\n", path.c_str());
    const geneindex ids(genes);
    kscread file;
    readkscforschemes(filetext(f), ids, file);
    // The genes the file does not name make one group after every run.
    const uint32_t rest = uint32_t(std::max({file.highest, file.lastrun, 0}) + 1);
    // `rest` lies one above the highest group number and the last run, so it meets no group of the
    // file: highest 4 and last run 2 give 5. If both are negative, the 0 in the maximum makes it
    // 1.
    for (uint32_t& g : file.groups)
        if (g == NOGROUP)
            g = rest;
    std::vector<std::optional<std::string>> names;
    for (const kscread::run& r : file.runs)
        names.push_back(r.name);
    // Without overflow every group without a run of its own is "Unclassified".
    std::vector<const char*> p = namepointers(names);
    // The added null entry is the one that reads "Unclassified": three runs give four entries.
    p.push_back(nullptr);
    c.AddOneColorScheme(file.groups.data(), filepart(path).c_str(), file.overflow ? nullptr : p.data(), 0,
                        int(p.size()));
    markunsaved();
    return true;
}

// One host-program classification XML as a scheme: its classes.
bool readxml(ColorScheme& c, FILE* f, const std::string& path, uint32_t genes)
{
    cwritef(kReadingLog, "Reading xml classification in %s.\n", path.c_str());
    // The file name is the fallback; it is replaced only when the header holds a name whose tag is
    // closed. A missing header is logged and reading goes on, whereas a file without any class is
    // refused below.
    std::string name = filepart(path);
    BHString section;
    if (OpenSectionTag(f, "Header", section, 0, 0) == 0) {
        bool closed = false;
        if (const auto n = xmlclassificationname(section.getText(), &closed); n && closed)
            name = *n;
    } else {
        cwritef(kProblemLog, "Header section not found.\n");
    }
    std::vector<xmlvalue> values;
    int unclosed = 0;
    if (OpenSectionTag(f, "Classes", section, 0, 0) == 0)
        values = xmlnamevalues(section.getText(), &unclosed);
    else
        cwritef(kProblemLog, "Classes section not found.\n");
    // This count is both the test for a usable file and, further down, the number of the group for
    // genes without a class.
    const uint32_t classes = uint32_t(std::count_if(values.begin(), values.end(), [](const xmlvalue& v) { return v.isclass; }));
    if (classes == 0) {
        message(-1, "File %s is not a valid classification file.", path.c_str());
        return false;
    }
    // Unclosed entries are only logged, one line for each; the values that were read are still
    // used.
    for (int i = 0; i < unclosed; ++i)
        cwritef(loglevel::error, "Error while reading classif.\n");
    // The class names, then "Unclassified" for the genes of no class.
    std::vector<std::optional<std::string>> names;
    const geneindex ids(genes);
    std::vector<uint32_t> groups(genes, NOGROUP);
    int32_t current = -1;
    // Entries are taken in file order: a class opens the next group and the genes after it belong
    // there until another class follows. The entries class A, g1, g2, class B, g3 put g1 and g2 in
    // group 0 and g3 in group 1. Genes before the first class and unknown identifiers are skipped;
    // a gene listed twice ends in its last class.
    for (const xmlvalue& v : values) {
        if (v.isclass) {
            names.emplace_back(std::string(v.value));
            ++current;
        } else if (const int32_t gene = ids.find(v.value); gene >= 0 && current >= 0) {
            groups[size_t(gene)] = uint32_t(current);
        }
    }
    // Classes took the indices 0 to classes - 1, so this null name lands at index `classes`, the
    // number given next to the genes without a class.
    names.emplace_back(std::nullopt);
    for (uint32_t& g : groups)
        if (g == NOGROUP)
            g = classes;
    const std::vector<const char*> p = namepointers(names);
    c.AddOneColorScheme(groups.data(), name.c_str(), p.data(), 0, int(p.size()));
    markunsaved();
    return true;
}

}  // namespace

// Adds the chosen files one after another and stops at the first that can't be opened or is
// refused; schemes added before that stay.
void ColorScheme::HandleOpen()
{
    if (nbrschemes >= MAXSCHEMES) {
        message(-1, "Delete a previous classification first");
        return;
    }
    const unsigned room = unsigned(MAXSCHEMES - nbrschemes);
    const std::string prompt = kv_format("Select up to %u color scheme files.", room);
    std::vector<std::string> paths;
    // The file chooser is a callback that may not be set, so it is tested before the call. Without
    // it, or when it returns false, nothing happens.
    if (!fname2readmul || !fname2readmul(paths, char(room), prompt.c_str()))
        return;
    for (const std::string& path : paths) {
        // Each file read adds a scheme, so the limit is tested again here and holds even if more
        // paths come back than there is room for.
        if (path.empty() || nbrschemes >= MAXSCHEMES)
            break;
        FILE* f = fopen(path.c_str(), "r");
        if (!f) {
            message(-1, "Can't open %s for reading.", path.c_str());
            break;
        }
        const bool goon = path.find(".ksc") != std::string::npos ? readksc(*this, f, path, uint32_t(genes()))
                                                                   : readxml(*this, f, path, uint32_t(genes()));
        // Closed before the result is looked at, so the file is released on both outcomes. Of the
        // two readers only readxml can return false and end the loop.
        fclose(f);
        if (!goon)
            break;
    }
}

namespace {

// The genes of a scheme by group (data-set order within a group).
std::vector<colschstrval> sortedpairs(const ColorScheme::scheme& s)
{
    // The comparison looks at the group alone, so the sort must be stable to keep genes of one
    // group in data-set order. Stored groups {1, 0, 1} give the pairs (1,0), (0,1), (2,1) as gene
    // and group.
    std::vector<colschstrval> pairs(s.stored.size());
    for (size_t g = 0; g < s.stored.size(); ++g)
        pairs[g] = {uint32_t(g), uint32_t(s.stored[g])};
    std::stable_sort(pairs.begin(), pairs.end(), colschstrvalup);
    return pairs;
}

// Gives an empty string for a group past the names, so the writers can append the result
// unchecked. The pointer belongs to the scheme's own string.
const char* groupname(const ColorScheme::scheme& s, uint32_t group)
{
    return group < s.groupnames.size() ? s.groupnames[group].c_str() : "";
}

}  // namespace

void ColorScheme::HandleSave(int index)
{
    if (index < 0 || index >= nbrschemes)
        return;
    const scheme& s = schemes[index];
    const auto u = std::find(s.groupnames.begin(), s.groupnames.end(), std::string("Unclassified"));
    // Only the first group called "Unclassified" is remembered; its genes get a 1 in the fourth
    // field below, the others a 0.
    const uint32_t unclassified = u == s.groupnames.end() ? NOGROUP : uint32_t(u - s.groupnames.begin());
    std::string path = "*.ksc";
    if (!fname2write || !fname2write(path, "ksc"))
        return;
    std::string text;
    char fields[48];
    for (const colschstrval& p : sortedpairs(s)) {
        // One line a gene: identifier, group, 1.0, unclassified flag and group name, separated by
        // tabs. Gene X in group 2 named Ribosome gives X, 2, 1.0, 0, Ribosome. The buffer holds
        // just the numeric fields; identifier and name are appended to the string, so their length
        // is not bounded by it.
        snprintf(fields, sizeof fields, "\t%d\t1.0\t%d\t", int(p.group), p.group == unclassified ? 1 : 0);
        text.append(geneid(p.gene)).append(fields).append(groupname(s, p.group)) += '\n';
    }
    writetextfile(path, text);
}

void ColorScheme::HandleCopy2Clipboard(int index)
{
    if (index < 0 || index >= nbrschemes)
        return;
    const scheme& s = schemes[index];
    std::string text;
    uint32_t group = NOGROUP;
    // The pairs come sorted by group, so each group is one unbroken run and gets a single ">>"
    // header when the number changes. This is the grouped form that CreateColorSchemeFromMemory
    // reads back.
    for (const colschstrval& p : sortedpairs(s)) {
        if (p.group != group) {
            group = p.group;
            text.append(">>").append(groupname(s, group)) += '\n';
        }
        text.append(geneid(p.gene)) += '\n';
    }
    cwritef(LOGDARKGREEN, "Clipboard size %d bytes.\n", int(text.size()));
    if (txt2clipboard)
        txt2clipboard(text.c_str());
}
