// The comparator's classifications to and from classification files, the
// host program's classification XML and list, and gene lists on the
// clipboard.
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/tagtext.h"
#include "model/distance/chipindi.h"
#include "treecompare/classexchange.h"
#include "treecompare/colschemetoclip.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"

#include <algorithm>

namespace {

constexpr uint32_t kReadingLog = 0x007F007F;
constexpr uint32_t kProblemLog = 0x0000007F;

// No current result counts as zero clusters, so the marker in addread then depends on the input's
// own group numbers.
uint32_t clustercount(const chipindi* current) { return current ? current->nbrgroups : 0; }

}  // namespace

// Gives a pointer into slots, not a copy. On null the user has already been told, so the callers
// just return.
const classstr* GraphComperator::selectedclassification()
{
    // The range tests come first because ColumnOf and slots are then used with selslot. A slot in
    // range must also stand in a column and hold items.
    if (selslot < 0 || selslot >= MAXCLASSIF || ColumnOf(selslot) < 0 || !slots[selslot].items) {
        message(-1, "Select a classification first.");
        return nullptr;
    }
    return &slots[selslot];
}

// Takes one group number per gene, rewrites the special values in place and stores the result as a
// new classification. Returns its slot, or the negative result of AddOneClassification. The vector
// is changed, so callers must not rely on NOGROUP or OUTLIERGROUP in it afterwards, and nameof is
// asked with the rewritten numbers.
int32_t GraphComperator::addread(std::vector<uint32_t>& groups, const std::string& name, char diskbased,
                                 chipindi* current,
                                 const std::function<const char*(uint32_t group, bool marker)>& nameof)
{
    // The marker lies above every group of the input, so that no group of
    // it joins the outlier cell and the outlier cell comes last.
    uint32_t marker = clustercount(current);
    // With groups 0, 2 and NOGROUP and a current result of two clusters, the marker starts at 2
    // and ends at 3. With five clusters it stays at 5. The two special values are skipped because
    // they are not group numbers.
    for (const uint32_t g : groups)
        if (g != NOGROUP && g != OUTLIERGROUP)
            marker = std::max(marker, g + 1);
    // Ungrouped genes and declared outliers become one group here and can't be told apart later.
    for (uint32_t& g : groups)
        if (g == NOGROUP || g == OUTLIERGROUP)
            g = marker;
    const int32_t slot = AddOneClassification(groups.data(), marker, uint32_t(groups.size()), diskbased,
                                              name.c_str(), 1, -1, nullptr, CLASSNOTEVALUATED, nullptr, nullptr);
    // Nothing was added, so the project is not marked as changed and no names are set.
    if (slot < 0)
        return slot;
    markunsaved();
    // Names follow the group numbers of the cells.
    const classstr& c = slots[slot];
    for (uint32_t k = 0; k < c.nbrgroups; ++k) {
        // The cell index k is not used as the group number, since numbers in the input may have
        // gaps. The first gene of the cell is looked up in groups instead, which serves for the
        // whole cell as its genes share one group.
        const uint32_t group = groups[c.items[c.cells[k].start].gene];
        // A null from nameof leaves the cell's name as AddOneClassification set it.
        if (const char* n = nameof(group, group == marker))
            SetCellName(slot, int(k), n);
    }
    return slot;
}

// ---- Gene lists --------------------------------------------------------------------------------

int32_t GraphComperator::addgroupedlist(const char* text, std::string& name, char ask, chipindi* current)
{
    // The value -2 is kept for text that gives no usable genes; CreateClassificationFromMemory
    // tests for exactly that value.
    if (!text)
        return -2;
    const geneindex ids(genecount);
    listread list;
    if (!readgroupedlist(text, ids, true, list)) {
        message(-1, "Error : The first line of the data in clipboard must be '>>NAMEOFTHEGROUP' followed by a list "
                    "genes (One ORF per line).");
        return -2;
    }
    if (list.matches == 0) {
        message(-1, "No valid data in clipboard.");
        return -2;
    }
    cwritef(LOGEMPHASIS, "Valid genes found : %d\n", int(list.matches));
    // Without ask, the caller's name is used as it stands; with it, "Clipboard" is the proposal
    // the user can change.
    if (ask) {
        name = "Clipboard";
        askname("Name of the classification :", name);
    }
    // A last group named "Unclassified" is the outlier cell.
    const bool unclassified = !list.overflow && list.last >= 0 && list.names[size_t(list.last)] == "Unclassified";
    // Moving these genes to OUTLIERGROUP lets addread join them with any genes left at NOGROUP. If
    // "Unclassified" is group 3, it no longer raises the marker, which can then itself become 3.
    if (unclassified)
        for (uint32_t& g : list.groups)
            if (g == uint32_t(list.last))
                g = OUTLIERGROUP;
    // The marker is tested before the names are indexed because it can equal a valid index, as in
    // the case above, or lie past the end. The returned pointers belong to list, which outlives
    // the call.
    return addread(list.groups, name, 0, current, [&](uint32_t group, bool marker) -> const char* {
        if (marker)
            return unclassified ? "Unclassified" : nullptr;
        return group < list.names.size() ? list.names[group].c_str() : nullptr;
    });
}

char GraphComperator::CreateClassificationFromMemory(const char* text, std::string& name, char ask, chipindi* current)
{
    return addgroupedlist(text, name, ask, current) == -2 ? 0 : 1;
}

char GraphComperator::HandlePaste(chipindi* current)
{
    ColSchemeToClip* chooser = new ColSchemeToClip("Choose clipboard format", 330, 230, dynamic_cast<chipindi*>(grindishown), 1);
    const int code = chooser->ShowDialog();
    delete chooser;
    // A cancelled dialog leaves before the clipboard is read.
    if (code == 0)
        return 0;
    std::string text;
    if (!fetchclipboard(text))
        return 0;
    std::string name;
    // Code 2 reads named groups; the other nonzero codes read a plain list of genes to mark.
    return code == 2 ? CreateClassificationFromMemory(text.c_str(), name, 1, current)
                     : CreateMarkedClassificationFromMemory(text.c_str(), name, current);
}

char GraphComperator::CreateMarkedClassificationFromMemory(const char* text, std::string& name, chipindi* current)
{
    const geneindex ids(genecount);
    std::vector<uint32_t> marks;
    const uint32_t count = readplainlist(text, ids, marks);
    if (count == 0) {
        message(-1, "No valid data in clipboard.");
        return 0;
    }
    // With every gene marked there would be a single group and nothing to tell apart.
    if (count == genecount) {
        message(-1, "All genes present in clipboard.\nNo work done.");
        return 0;
    }
    cwritef(LOGEMPHASIS, "Compatible genes in clipboard : %d\n", int(count));
    name = "Clipboard";
    askname("Name of the coloring scheme :", name);
    // Group 0 holds the genes that were not in the list; the marker's cell gets no name from here.
    addread(marks, name, 0, current, [](uint32_t group, bool marker) -> const char* {
        return marker ? nullptr : group == 0 ? "Other genes" : "Marked genes";
    });
    return 1;
}

// ---- Files --------------------------------------------------------------------------------------

bool GraphComperator::readkscfile(FILE* f, const std::string& path, chipindi* current)
{
    cwritef(kReadingLog, "Reading ksc classification in %s.\n", path.c_str());
    const geneindex ids(genecount);
    kscread file;
    readkscforcomparator(filetext(f), ids, file);
    addread(file.groups, path, 1, current, [&](uint32_t group, bool marker) -> const char* {
        // A cell takes the name of the first run of its number; the outlier
        // cell, when no run has its number, that of the first run of its genes.
        for (const kscread::run& r : file.runs)
            if (r.number == group)
                return r.name ? r.name->c_str() : nullptr;
        if (marker)
            for (const kscread::run& r : file.runs)
                if (r.outliers)
                    return r.name ? r.name->c_str() : nullptr;
        return nullptr;
    });
    // A ksc file never ends the batch in OpenSchemeFiles, whereas an xml file without its Classes
    // section does.
    return true;
}

bool GraphComperator::readxmlfile(FILE* f, const std::string& path, chipindi* current)
{
    cwritef(kReadingLog, "Reading xml classification in %s.\n", path.c_str());
    std::string name;
    BHString section;
    // A result of 0 means the section was found. The header only supplies the name, so its absence
    // is logged and reading goes on.
    if (OpenSectionTag(f, "Header", section, 0, 0) == 0) {
        bool closed = false;
        if (const auto n = xmlclassificationname(section.getText(), &closed))
            name = closed ? *n : "Unknown";
    } else {
        cwritef(kProblemLog, "Header section not found.\n");
    }
    if (OpenSectionTag(f, "Classes", section, 0, 0) != 0) {
        cwritef(kProblemLog, "Classes section not found.\n");
        message(-1, "Invalid file %s", path.c_str());
        return false;
    }
    int unclosed = 0;
    std::string list;
    // The values are turned into the text form addgroupedlist reads: class A with genes g1 and g2
    // becomes the lines >>A, g1 and g2. The rule for a last group named "Unclassified" therefore
    // holds for xml files too.
    for (const xmlvalue& v : xmlnamevalues(section.getText(), &unclosed)) {
        if (v.isclass)
            list += ">>";
        list.append(v.value);
        list += '\n';
    }
    for (int i = 0; i < unclosed; ++i)
        cwritef(loglevel::error, "Error while reading classif.\n");
    const int32_t slot = addgroupedlist(list.c_str(), name, 0, current);
    // addgroupedlist stores its classifications as not coming from disk, so the flag is set
    // afterwards, and only when a slot was really filled.
    if (slot >= 0)
        slots[slot].diskbased = 1;
    return true;
}

void GraphComperator::OpenSchemeFiles(chipindi* current)
{
    if (nbrclass >= MAXCLASSIF)
        return;
    // Only the free slots are offered, so a full comparator returns before the dialog opens.
    const unsigned room = unsigned(MAXCLASSIF - nbrclass);
    const std::string prompt = kv_format("Select up to %u classification files.", room);
    std::vector<std::string> paths;
    if (fname2readmul && fname2readmul(paths, char(room), prompt.c_str())) {
        for (const std::string& path : paths) {
            // An empty path ends the list; the files read before it stay loaded.
            if (path.empty())
                break;
            FILE* f = fopen(path.c_str(), "r");
            if (!f) {
                message(-1, "Can't open %s for reading.", path.c_str());
                break;
            }
            // The text ".ksc" anywhere in the path, not just at its end, selects the ksc reader;
            // other paths go to the xml reader.
            const bool goon = path.find(".ksc") != std::string::npos ? readkscfile(f, path, current)
                                                                       : readxmlfile(f, path, current);
            fclose(f);
            if (!goon)
                break;
        }
    }
    // The layout is done once after the whole batch, and also runs when the batch stopped early or
    // the dialog was cancelled.
    ManuOpt();
    Redraw(0);
}

void GraphComperator::SaveSelectedScheme()
{
    const classstr* c = selectedclassification();
    if (!c)
        return;
    std::string path = "*.ksc";
    if (!fname2write || !fname2write(path, ""))
        return;
    std::string text;
    char number[32];
    for (uint32_t k = 0; k < c->nbrgroups; ++k) {
        const classcell& cell = c->cells[k];
        const std::string label = comparatorcelllabel(*c, k);
        // The middle of the line is the same for each gene of a cell, so it is built once. Cell 2,
        // not an outlier, gives gene, 2, 1.0, 0 and label, separated by tabs. The longest numbers
        // need 28 characters, which fit in the buffer.
        snprintf(number, sizeof number, "\t%u\t1.0\t%d\t", k, int(cell.outlier));
        for (uint32_t i = cell.start; i < cell.start + cell.size; ++i)
            text.append(geneid(c->items[i].gene)).append(number).append(label) += '\n';
    }
    writetextfile(path, text);
}

void GraphComperator::CopySelected2Clipboard()
{
    const classstr* c = selectedclassification();
    if (!c)
        return;
    std::string text;
    for (uint32_t k = 0; k < c->nbrgroups; ++k) {
        const classcell& cell = c->cells[k];
        // This is the layout addgroupedlist reads, a ">>" line with the name and then one gene per
        // line, so a copied classification can be pasted back.
        text.append(">>").append(comparatorcelllabel(*c, k)) += '\n';
        for (uint32_t i = cell.start; i < cell.start + cell.size; ++i)
            text.append(geneid(c->items[i].gene)) += '\n';
    }
    if (txt2clipboard)
        txt2clipboard(text.c_str());
    message(-1, "Clipboard filled.");
}

void GraphComperator::SaveCurrent4Genespring()
{
    const classstr* c = selectedclassification();
    if (!c)
        return;
    std::string path = "*.gsc";
    if (!fname2write || !fname2write(path, ""))
        return;
    std::string text;
    char cell[32];
    for (uint32_t i = 0; i < c->nbritems; ++i) {
        const classitem& item = c->items[i];
        // Outlier genes get no line at all in this format.
        if (item.outlier)
            continue;
        // Cluster numbers are padded to two digits but not cut: 3 gives KS 03 and 100 gives KS
        // 100.
        snprintf(cell, sizeof cell, "\tKS %02u\n", item.cluster);
        text.append(geneid(item.gene)).append(cell);
    }
    writetextfile(path, text);
}
