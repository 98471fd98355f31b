// What the cluster window and the project reach of the comparator, installed
// at start-up: the comparator made once a data set is prepared and freed
// with its release, graph window 4's events, the stored classifications the
// host program's return file reads and the project's sections and settings.
#include "engine/callbacks.h"
#include "model/hooks/windowhooks.h"
#include "model/project/ksgproject.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"
#include "views/panehooks.h"

namespace {

// Window events can arrive while no comparator exists, so the methods test thegraphcomperator and
// then do nothing or report nothing.
class ComparatorPaneHooks : public ComparatorHooks {
public:
    void Make(uint32_t genes) override
    {
        // A second call keeps the existing comparator, whatever gene count it is given; Free must
        // come first for a new one.
        if (!thegraphcomperator)
            thegraphcomperator = new GraphComperator(int(genes));
    }
    void Free() override
    {
        // The global is cleared before the delete, so that code run by the destructor finds no
        // comparator instead of one half destroyed.
        GraphComperator* gone = thegraphcomperator;
        thegraphcomperator = nullptr;
        delete gone;
    }
    void ResetDisplay(int width, int height) override
    {
        if (!thegraphcomperator)
            return;
        thegraphcomperator->ResizeFrameTo(width, height, 0);
        thegraphcomperator->repaint = 1;
    }
    void Resize(int width, int height, char fast) override
    {
        if (thegraphcomperator)
            thegraphcomperator->ResizeFrameTo(width, height, fast);
    }
    bool Display() override
    {
        // Returns true only when something was painted. The flag is cleared last, so a repaint
        // request made during the painting itself does not cause another round.
        GraphComperator* c = thegraphcomperator;
        if (!c || !c->repaint)
            return false;
        c->PaintBody(0);
        c->PaintHeader();
        c->repaint = 0;
        return true;
    }
    const char* Click(chipindi* shown, int x, int y) override
    {
        return thegraphcomperator ? thegraphcomperator->CheckClickOnClassification(x, y, shown) : nullptr;
    }
    void Key(char key, char modifiers, int x, int y) override
    {
        if (thegraphcomperator)
            thegraphcomperator->HandleKeyDown(key, modifiers, x, y);
    }
    const char* Hint(int x, int y) override
    {
        // The text lives in a static buffer, so the returned pointer is good only until the next
        // call, which overwrites it.
        static char hint[600];
        hint[0] = 0;
        if (thegraphcomperator)
            thegraphcomperator->HandleHintinComperator(x, y, hint, sizeof hint);
        return hint[0] ? hint : nullptr;
    }
    // The slider's thumb in the header; a cell pressed in graphical mode;
    // the table's drags in spreadsheet mode.
    int OkDrag(int x, int y) override
    {
        GraphComperator* c = thegraphcomperator;
        if (!c)
            return 0;
        // The header is tested first because the slider lies there in both modes. Below it, the
        // graphical mode accepts a drag only when a press has hit a cell and that cell is still
        // selected.
        if (y < GraphComperator::HEADERHEIGHT)
            return c->slider.OkDrag(x, y);
        if (c->spreadsheet)
            return c->OkTableDrag(x, y);
        return c->cellhit && c->selslot >= 0 && c->selcell >= 0;
    }
    void Drag(int x0, int y0, int x, int y) override
    {
        GraphComperator* c = thegraphcomperator;
        if (!c)
            return;
        // The slider's own flag decides here, not y, so a thumb drag goes on when the pointer
        // leaves the header.
        if (c->slider.dragging) {
            // Only the slider is redrawn while it moves; the fit limit and the rest of the pane
            // follow in Drop.
            if (c->slider.ProcessDrag(x0, y0, x, y)) {
                selectgrdevice(4);
                c->slider.PaintBody();
                repaint();
            }
        } else if (c->spreadsheet) {
            c->ProcessTableDrag(x0, y0, x, y);
        } else {
            c->SetSelectedGrpPos(y, 1);
        }
    }
    void Drop(int x0, int y0, int x, int y) override
    {
        GraphComperator* c = thegraphcomperator;
        if (!c)
            return;
        if (c->slider.dragging) {
            c->slider.ProcessDrop(x0, y0, x, y);
            // The new limit takes effect here, before the redraw that uses it.
            c->lowfit = c->slider.value;
            c->Redraw(0);
        } else if (c->spreadsheet) {
            c->ProcessTableDrop(x0, y0, x, y);
        } else {
            // The 0 marks the end of the move, where Drag passes 1 for each step on the way.
            c->SetSelectedGrpPos(y, 0);
        }
    }
    void Wheel(int, int, int delta) override
    {
        if (thegraphcomperator && thegraphcomperator->spreadsheet)
            thegraphcomperator->HandWheelTableDelta(delta);
    }
    int PopupFill(int x, int y, char** items, chipindi* shown) override
    {
        // The list is emptied first, so the caller finds a terminated list even without a
        // comparator.
        if (items)
            items[0] = nullptr;
        return thegraphcomperator ? thegraphcomperator->grpopupgraph(x, y, items, shown) : 0;
    }
    void PopupCall(int item, chipindi* shown) override
    {
        if (thegraphcomperator)
            thegraphcomperator->grpopupgraphcall(item, shown);
    }
    // The items of stored classification i, by cell then gene, with their
    // cell as class number; the outlier cell's are excluded.
    const comparatorclass* StoredClass(int i) override
    {
        // Fills the one shared buffer and returns its address: a second call replaces the first
        // result, so a caller needing two classifications must copy. An index out of range or an
        // empty slot gives null.
        const GraphComperator* c = thegraphcomperator;
        if (!c || i < 0 || i >= GraphComperator::MAXCLASSIF || !c->slots[i].items)
            return nullptr;
        const classstr& s = c->slots[i];
        stored.name = s.name;
        stored.cells.clear();
        stored.cells.reserve(s.nbritems);
        for (uint32_t k = 0; k < s.nbritems; ++k)
            stored.cells.push_back({s.items[k].gene, s.items[k].cluster, s.items[k].outlier});
        return &stored;
    }

private:
    // Owned here so that StoredClass can return a pointer that outlives its call.
    comparatorclass stored;
};

ComparatorPaneHooks hooks;

// Without a comparator both outputs keep the values the caller put in them.
void comparesettings(signed char* shownoise, float* filter)
{
    if (!thegraphcomperator)
        return;
    *shownoise = static_cast<signed char>(thegraphcomperator->showoutliers);
    *filter = thegraphcomperator->lowfit;
}

void setcomparesettings(signed char shownoise, float filter)
{
    GraphComperator* c = thegraphcomperator;
    if (!c)
        return;
    // Each setting is held twice, as the value used and as the state of its control in the header.
    // Both are set together, or the control would show something other than what is applied.
    c->showoutliers = shownoise;
    c->outliercheck.state = shownoise;
    c->lowfit = filter;
    c->slider.value = filter;
    c->repaint = 1;
}

}  // namespace

void installcomparator()
{
    struct Sections : ComparatorSections {
        bool takes() override { return thegraphcomperator != nullptr; }
        void save(FILE* stream) override { saveclasscomparesections(stream); }
        void open(FILE* stream, BHString& section) override { openclasscomparesections(stream, section); }
        void settings(signed char* shownoise, float* filter) override { comparesettings(shownoise, filter); }
        void setsettings(signed char shownoise, float filter) override { setcomparesettings(shownoise, filter); }
    };
    // Static because its address is handed over below and must stay valid after this function
    // returns.
    static Sections sections;
    setcomparatorhooks(&hooks);
    setcomparatorsections(&sections);
}
