// The comparator pane's right-click menu: on a cell, a classification, a
// link or empty space; and the pane saved as a picture.
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/population.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/criterion.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"
#include "views/curvesinspector.h"
#include "views/graphheader.h"
#include "views/viewhooks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The texts are also the commands: grpopupgraphcall compares them word for word, so a changed
// entry needs the same change there. A "-" is a separator, but it takes up an index like any other
// entry.
const char* const kCellMenu[] = {"Rename cell", "Rename classification", "-", "Incorporate Path on the right",
                                 "Align path on the right", "Tidy all on the right", "-",
                                 "Evaluate by current Clustering Criterion", "Save classification as GeneSpring File",
                                 "-", "Inspect gene list", "View profiles", "-", "Display in graphical windows", "-",
                                 "Save Image Area"};
const char* const kClassMenu[] = {"Rename classification", "-", "Incorporate Path on the right",
                                  "Tidy all on the right", "-", "Evaluate by current Clustering Criterion",
                                  "Save classification as GeneSpring File", "-", "Display in graphical windows", "-",
                                  "Save Image Area"};
const char* const kSpaceMenu[] = {"Save Image Area"};
// "View profiles" stands in the cell menu too; popuptarget tells the two apart when the command is
// run.
const char* const kLinkMenu[] = {"Inspect link gene list", "View profiles", "-", "Save Image Area"};

// The menu's items; "Tidy all on the right" only where a column lies on the right.
std::vector<const char*> menuof(int target, bool rightofit)
{
    // Leaving out an entry shifts those after it: in the classification menu "Evaluate by current
    // Clustering Criterion" moves from index 5 to 4. The menu must therefore be built from the
    // same target and selection when it is shown and when an item is chosen.
    std::vector<const char*> items;
    auto add = [&](const char* const* list, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (rightofit || std::strcmp(list[i], "Tidy all on the right") != 0)
                items.push_back(list[i]);
    };
    // Target 1 is a cell, 2 a classification, 3 empty space and 4 a link. Other values, such as
    // the 0 set when no menu applies, give an empty list.
    switch (target) {
    case 1: add(kCellMenu, std::size(kCellMenu)); break;
    case 2: add(kClassMenu, std::size(kClassMenu)); break;
    case 3: add(kSpaceMenu, std::size(kSpaceMenu)); break;
    case 4: add(kLinkMenu, std::size(kLinkMenu)); break;
    default: break;
    }
    return items;
}

constexpr const char* kLinkCaption = "List created from a classification link";

// Genes by ascending fit; no fit list when any fit is missing.
struct sortedgenes {
    // Parallel to fits: entry i of both belongs to the same gene.
    std::vector<uint32_t> genes;
    std::vector<float> fits;
    bool hasfits = false;
    void sort(std::vector<std::pair<double, uint32_t>>& pairs)
    {
        // A stable sort keeps genes of equal fit in the order they were collected.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        hasfits = true;
        // One missing fit clears hasfits for the whole list, yet the genes are all kept. The test
        // is made on the float value, the form in which the fit is stored.
        for (const auto& p : pairs) {
            genes.push_back(p.second);
            fits.push_back(float(p.first));
            if (float(p.first) == CLASSNOFIT)
                hasfits = false;
        }
    }
};

}  // namespace

// Selects what lies under the pointer and offers the menu for it. Returns 1 with a null-terminated
// list, or 0 when there is no menu, as in the header and in spreadsheet mode.
int GraphComperator::grpopupgraph(int x, int y, char** items, chipindi*)
{
    // Reset before the early returns, so that a later grpopupgraphcall finds an empty menu instead
    // of acting on an old target.
    popuptarget = 0;
    if (!items)
        return 0;
    items[0] = nullptr;
    if (y < HEADERHEIGHT || spreadsheet)
        return 0;
    FindClick(x, y, 0);
    // A right click selects but must not start a move: OkDrag accepts a drag in graphical mode
    // only while cellhit is set.
    cellhit = 0;
    if (selslot < 0) {
        // The link of an earlier click is forgotten first, otherwise it could be taken for a hit
        // here.
        selectedlink.link = -1;
        const char* hit = CheckClickOnLinks(x, y);
        popuptarget = hit && selectedlink.link >= 0 ? 4 : 3;
    } else {
        popuptarget = selcell < 0 ? 2 : 1;
    }
    // With three columns, a classification in column 1 has a column on its right and one in column
    // 2 has not.
    const std::vector<const char*> m = menuof(popuptarget, ColumnOf(selslot) < nbrclass - 1);
    // The entries point to string constants, so the caller must neither write to nor free them.
    // Its array needs room for 17 pointers: the 16 entries of the cell menu and the closing null.
    for (size_t i = 0; i < m.size(); ++i)
        items[i] = const_cast<char*>(m[i]);
    items[m.size()] = nullptr;
    return 1;
}

void GraphComperator::grpopupgraphcall(int item, chipindi* current)
{
    // Only the index comes back from the menu, so the same list is built again to find the
    // command's text.
    const std::vector<const char*> m = menuof(popuptarget, ColumnOf(selslot) < nbrclass - 1);
    if (item < 0 || size_t(item) >= m.size())
        return;
    const std::string command = m[size_t(item)];
    const bool onlink = popuptarget == 4;
    classstr* sel = selslot >= 0 ? &slots[selslot] : nullptr;
    // Guards the commands that work on one cell, since a classification can be selected without a
    // cell.
    const bool hascell = sel && selcell >= 0 && selcell < sel->nbrgroups;

    if (command == "Rename cell" && hascell) {
        char buffer[256];
        snprintf(buffer, sizeof buffer, "%s", sel->names[selcell] ? sel->names[selcell] : "Name");
        // A cell may be given an empty name, whereas the classification command below ignores an
        // empty one.
        if (gettextcb && gettextcb("New name for this cluster :", buffer, sizeof buffer)) {
            SetCellName(selslot, selcell, buffer);
            markunsaved();
            Redraw(0);
        }
    } else if (command == "Rename classification" && sel) {
        char buffer[256];
        snprintf(buffer, sizeof buffer, "%s", sel->name);
        if (gettextcb && gettextcb("New name for this classification :", buffer, sizeof buffer) && buffer[0]) {
            snprintf(sel->name, sizeof sel->name, "%s", buffer);
            markunsaved();
            ResetTable();
            Redraw(0);
        }
    } else if (command == "Incorporate Path on the right" && sel) {
        selectgrdevice(4);
        // Every column is spaced evenly first, then the columns to the right are arranged one
        // after another, each against its left neighbour. ManuOpt does the same starting from the
        // first column.
        for (int c = 0; c < nbrclass; ++c)
            EvenVertSpacing(order[size_t(c)]);
        TidyOnRight(selslot, 1);
        Redraw(0);
    } else if (command == "Align path on the right" && hascell) {
        selectgrdevice(4);
        AlignPath(selslot, selcell);
        Redraw(0);
    } else if (command == "Tidy all on the right" && sel) {
        selectgrdevice(4);
        // The 0 makes the tidying weigh the links on both sides of each column to the right,
        // repeating until no swap improves the layout. The columns up to the selected one stay
        // put.
        TidyOnRight(selslot, 0);
        Redraw(0);
    } else if (command == "Evaluate by current Clustering Criterion" && sel) {
        if (!clusteringcriterion::current().scoresclassifications())
            message(0, "Sorry, cannot evaluate in standard Gaussians.");
        else
            sel->evaluate(current, 1);
        Redraw(0);
    } else if (command == "Save classification as GeneSpring File") {
        // No test of sel is needed, as the method checks the selection itself and tells the user.
        SaveCurrent4Genespring();
    } else if ((command == "Inspect gene list" || command == "View profiles") && !onlink && hascell) {
        const classcell& cell = sel->cells[selcell];
        std::vector<std::pair<double, uint32_t>> pairs;
        pairs.reserve(cell.size);
        for (uint32_t i = 0; i < cell.size; ++i) {
            // The genes of a cell stand side by side in items, starting at cell.start.
            const classitem& it = sel->items[cell.start + i];
            pairs.emplace_back(double(it.fit), it.gene);
        }
        sortedgenes list;
        list.sort(pairs);
        const char* caption = sel->names[selcell];
        if (command == "Inspect gene list") {
            // Outlier cells are shown in a fixed colour instead of their own, and a null replaces
            // the fits when one is missing.
            viewhooks().ListInspector("Inspect Gene List", 500, 260, list.genes.data(), uint32_t(list.genes.size()),
                                      caption, cell.outlier ? 0x0000FFu : cell.colour, nullptr,
                                      list.hasfits ? list.fits.data() : nullptr);
        } else {
            cwritef(loglevel::note, "Inspect profiles\n");
            inspectprofiles("Profiles Inspector", list.genes.data(), uint32_t(list.genes.size()), caption);
        }
    } else if ((command == "Inspect link gene list" || command == "View profiles") && onlink) {
        const classstr* s = selectedlink.source;
        const classstr* t = selectedlink.target;
        if (!s || !t || selectedlink.sourcecell < 0 || selectedlink.link < 0)
            return;
        const classcell& cell = s->cells[selectedlink.sourcecell];
        // The link's count is the number of genes its two cells share, so i below runs through
        // them one at a time.
        const uint32_t count = cell.linkcounts[selectedlink.link];
        std::vector<std::pair<double, uint32_t>> pairs;
        pairs.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            int position = 0;
            // The position found is used as an index into the source's items, so the fits listed
            // are those of the source classification, not of the target.
            const long gene = FindXCommon(t, short(selectedlink.targetcell), s, short(selectedlink.sourcecell),
                                          int(i), &position);
            // A gene not found is left out rather than listed as a wrong one.
            if (gene < 0) {
                cwritef(loglevel::error, "Internal error\n");
                continue;
            }
            pairs.emplace_back(double(s->items[position].fit), uint32_t(gene));
        }
        sortedgenes list;
        list.sort(pairs);
        if (command == "Inspect link gene list")
            viewhooks().ListInspector("Inspect Gene List", 500, 260, list.genes.data(), uint32_t(list.genes.size()),
                                      kLinkCaption, cell.outlier ? 0x0000FFu : cell.colour, nullptr,
                                      list.hasfits ? list.fits.data() : nullptr);
        else
            inspectprofiles("Profiles Inspector", list.genes.data(), uint32_t(list.genes.size()), kLinkCaption);
    } else if (command == "Display in graphical windows" && sel) {
        // Replacing the population during a run would pull it from under the optimiser.
        if (ggastate && ggastate()) {
            message(0, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
            return;
        }
        if (!current || !current->pop)
            return;
        // The list bar goes back to its start because the population it scrolls through is about
        // to be replaced.
        if (gheader)
            gheader->listbar.thumbpos = 0;
        current->pop->createnewpop(sel, 0, 0);
    } else if (command == "Save Image Area") {
        SaveGrWinArea(current);
    }
}

void GraphComperator::SaveGrWinArea(chipindi*)
{
    if (GrOffScreenAlloc)
        GrOffScreenAlloc(4, 2050, 2250);
    int w = 900, h = 500;
    if (getsavegrwinareadata && getsavegrwinareadata(800, 2000, 400, 2000, &w, &h, "HowTo/HowToSaveImagesMac.htm")) {
        // The window size is borrowed for the picture and must be put back afterwards, as the
        // pane's layout depends on it.
        const int16_t keptw = winsizewclcmp, kepth = winsizehclcmp;
        // The margins make room for the frame and header that are cut off when saving. For 900 by
        // 500 the pane is drawn at 902 by 566, and the area saved runs from 1, 65 to 901, 565.
        winsizewclcmp = int16_t(w + 2);
        winsizehclcmp = int16_t(h + 66);
        selectgrdevice(4);
        imagemode = 1;
        repaint = 1;
        // The cell width has to be worked out again after each change of size and before the
        // redraw, here and after the size is restored.
        CaclCELLW();
        Redraw(0);
        if (savegrwinarea)
            savegrwinarea(4, 1, 65, winsizewclcmp - 1, winsizehclcmp - 1);
        winsizewclcmp = keptw;
        winsizehclcmp = kepth;
        // Image mode covers only the drawing that is saved, so the final redraw shows the pane in
        // its normal form.
        imagemode = 0;
        repaint = 1;
        CaclCELLW();
        if (GrOffScreenFree)
            GrOffScreenFree(4);
        Redraw(0);
        return;
    }
    // When the dialog is cancelled, the off-screen area taken at the start still has to be
    // released.
    if (GrOffScreenFree)
        GrOffScreenFree(4);
}
