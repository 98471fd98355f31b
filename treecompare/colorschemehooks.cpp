// What the cluster window reaches of the colouring schemes, installed at
// start-up: the manager made and freed with each data set, its colours, its
// strip and its project sections.
#include "model/data/dataset.h"
#include "model/instance/chipinstance.h"
#include "model/project/ksgproject.h"
#include "treecompare/colorscheme.h"
#include "views/clusterwindow.h"
#include "views/panehooks.h"

#include <vector>

namespace {

// Holds no state of its own: the methods work on the global `colscheme`, and while that is null
// they answer with a neutral value (0, -1, null, an empty string), so the cluster window can call
// them with no data set loaded.
class ColorSchemeHooks : public SchemeHooks {
public:
    void Make(chipinstance& inst, population* pop) override
    {
        // The next line overwrites the global pointer, so the manager of the previous data set has
        // to be freed first or it would leak.
        Free();
        colscheme = new ColorScheme(&inst, pop);
        if (nbrgsp == 0 || !gspclassif)
            return;
        // The host program's classification becomes the scheme "GeneSpring".
        const uint32_t genes = inst.NBROBJ;
        // Genes that no classification row names keep uint32_t(-1), which AddOneColorScheme
        // gathers into one more group after all others.
        std::vector<uint32_t> classes(genes ? genes : 1, uint32_t(-1));
        // Rows with a negative gene index or one past the instance's genes are skipped. When two
        // rows name the same gene, the later one wins.
        for (uint32_t r = 0; r < nbrgsp && r < MAXOBJDATA; ++r) {
            const gspclasstype& c = gspclassif[r];
            if (c.geneindex >= 0 && uint32_t(c.geneindex) < genes)
                classes[uint32_t(c.geneindex)] = uint32_t(c.classnr);
        }
        colscheme->AddOneColorScheme(classes.data(), "GeneSpring", gspgnames, 0, int(gspnofclasses));
    }
    void Free() override
    {
        // The global is cleared before the delete, so code that looks at `colscheme` meanwhile
        // finds null and not a half-destroyed manager. With no manager the delete of null does
        // nothing.
        ColorScheme* gone = colscheme;
        colscheme = nullptr;
        delete gone;
    }
    bool IsOn() override { return colscheme && colscheme->SchemeIsOn(); }
    bool IsInOut() override { return colscheme && colscheme->SchemeIsInOut(); }
    int Count() override { return colscheme ? colscheme->nbrschemes : 0; }
    int Selected() override { return colscheme ? colscheme->curscheme : -1; }
    const int32_t* Groups() override { return colscheme ? colscheme->GetCurSchemePtr() : nullptr; }
    const char* GroupName(int32_t group) override { return colscheme ? colscheme->GroupName(group) : nullptr; }
    // GetObjectInfo's text lasts only until its next call; returning a std::string gives the
    // caller a copy of its own.
    std::string ObjectInfo(int gene) override { return colscheme ? colscheme->GetObjectInfo(gene) : std::string(); }
    int Part(int x, int y) override { return colscheme ? colscheme->GetColoringSchemePart(x, y) : 0; }
    void Paint() override
    {
        if (colscheme)
            colscheme->PaintStrip();
    }
    int Click(int x, int y, chipindi* shown) override
    {
        return colscheme ? colscheme->CheckClick(short(x), short(y), shown) : 0;
    }
    // Without a manager the answer is 1, the code for a point that is not on the open strip, so no
    // table drag can start.
    int OkDrag(int x, int y) override { return colscheme ? colscheme->OkColorDrag(x, y) : 1; }
    bool TableDragging() override { return colscheme && colscheme->tabledrag; }
    void TableDrag(int x0, int y0, int x, int y) override
    {
        if (colscheme)
            colscheme->ProcessTableDrag(x0, y0, x, y);
    }
    void TableDrop(int x0, int y0, int x, int y) override
    {
        if (colscheme)
            colscheme->ProcessTableDrop(x0, y0, x, y);
    }
    bool Wheel(int x, int y, int delta) override { return colscheme && colscheme->HandWheelDelta(x, y, delta); }
    std::string Hint(int x, int y) override
    {
        // The buffer starts empty, so without a manager the hint is empty; the return copies it
        // out before the array goes out of scope.
        char hint[600] = "";
        if (colscheme)
            colscheme->HandleHintinColScheme(x, y, hint, sizeof hint);
        return hint;
    }
    void SetEnabled(char on) override
    {
        if (colscheme)
            colscheme->SetEnabled(on);
    }
    // The strip takes room only when colouring is allowed, the strip is drawn and it is open.
    // StripWidth and StripBottom rest on this test and give 0 otherwise, so switching off
    // stripactive for a picture also releases the space.
    bool StripOpen() override
    {
        return colscheme && colscheme->enabled && colscheme->stripactive && colscheme->stripenabled;
    }
    int StripWidth() override { return StripOpen() ? ColorScheme::STRIPWIDTH : 0; }
    int StripBottom() override { return StripOpen() ? colscheme->stripbottom() : 0; }
    // Returns the former setting so that the caller can put it back after its picture.
    char SetStripActive(char on) override
    {
        if (!colscheme)
            return 0;
        const char was = colscheme->stripactive;
        colscheme->stripactive = on;
        return was;
    }
    void RenameSelected() override
    {
        if (colscheme)
            colscheme->RenameSelected();
    }
    void SaveSelected() override
    {
        if (colscheme && colscheme->curscheme >= 0 && colscheme->curscheme < colscheme->nbrschemes)
            colscheme->HandleSave(colscheme->curscheme);
    }
    void CreateFromMemory(const std::string& text, const std::string& title) override
    {
        // With ask at 0 the title is taken as it stands and no name is asked.
        if (colscheme)
            colscheme->CreateColorSchemeFromMemory(text.c_str(), title.c_str(), 0);
    }
};

// installcolorschemes hands out this object's address, so it must have static lifetime.
ColorSchemeHooks hooks;

}  // namespace

void installcolorschemes()
{
    struct Sections : PaneSections {
        bool takes() override { return colscheme != nullptr; }
        void save(FILE* stream) override { savecolorschemesections(stream); }
        void open(FILE* stream, BHString& section) override { opencolorschemesections(stream, section); }
    };
    // Static because setschemesections is given its address, which must stay valid after this
    // function returns.
    static Sections sections;
    setschemehooks(&hooks);
    setschemesections(&sections);
}
