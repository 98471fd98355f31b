// The colouring schemes and the classification comparator are built above
// the views: at start-up they install here what the cluster window reaches
// of them (the objects behind `colscheme` and `thegraphcomperator` are
// incomplete to the views). The defaults stand for a program without them:
// nothing is made, no scheme colours the genes, no event is taken. The
// cluster window's Scheme* and Compare* view hooks answer through these.
#pragma once

#include <cstdint>
#include <string>

class chipindi;
class chipinstance;
class population;
struct comparatorclass;

// Colouring schemes held at once.
constexpr int MAXCOLORSCHEMES = 6;

class SchemeHooks {
public:
    virtual ~SchemeHooks() = default;

    // --- life: made with a data set's preparation, freed with its release ---
    virtual void Make(chipinstance& inst, population* pop) { (void)inst, (void)pop; }
    virtual void Free() {}

    // --- what the views colour by ---
    // Colouring is enabled and a scheme is selected.
    virtual bool IsOn() { return false; }
    // The selected scheme marks genes (in) against the others.
    virtual bool IsInOut() { return false; }
    // Schemes held, and the selected one (-1 none).
    virtual int Count() { return 0; }
    virtual int Selected() { return -1; }
    // The selected scheme's group of every gene (whether or not colouring
    // is on), null without a selected scheme.
    virtual const int32_t* Groups() { return nullptr; }
    // The name of a group of the selected scheme, or null.
    virtual const char* GroupName(int32_t group) { (void)group; return nullptr; }
    // The text a gene's hover text ends with (empty while colouring is off).
    virtual std::string ObjectInfo(int gene) { (void)gene; return {}; }

    // --- the strip at the top right of window 0 ---
    // The part of the strip under a point: 0 none; 2, 5 and 6 carry a menu.
    virtual int Part(int x, int y) { (void)x, (void)y; return 0; }
    virtual void Paint() {}
    // 0 not taken, 1 taken, 2 taken and the gene table must be laid out again.
    virtual int Click(int x, int y, chipindi* shown) { (void)x, (void)y, (void)shown; return 0; }
    // 0 a drag of the group table starts, 1 not on the strip, 2 refused.
    virtual int OkDrag(int x, int y) { (void)x, (void)y; return 1; }
    virtual bool TableDragging() { return false; }
    virtual void TableDrag(int x0, int y0, int x, int y) { (void)x0, (void)y0, (void)x, (void)y; }
    virtual void TableDrop(int x0, int y0, int x, int y) { (void)x0, (void)y0, (void)x, (void)y; }
    // Whether the turn scrolled the group table.
    virtual bool Wheel(int x, int y, int delta) { (void)x, (void)y, (void)delta; return false; }
    virtual std::string Hint(int x, int y) { (void)x, (void)y; return {}; }
    // Opens (1) or closes (0) the strip.
    virtual void SetEnabled(char on) { (void)on; }
    // The strip is open and drawn (the scatter views then lay their grey grid behind it).
    virtual bool StripOpen() { return false; }
    // The open strip's width and the lowest row it covers (its tabs); 0 and 0 while closed.
    virtual int StripWidth() { return 0; }
    virtual int StripBottom() { return 0; }
    // The strip is drawn only while active (pictures leave it out); the
    // previous state.
    virtual char SetStripActive(char on) { (void)on; return 0; }
    // The strip's menu: rename and save the selected scheme.
    virtual void RenameSelected() {}
    virtual void SaveSelected() {}
    // A scheme made from a grouped gene list (">>" lines head the groups).
    virtual void CreateFromMemory(const std::string& text, const std::string& title) { (void)text, (void)title; }
};

class ComparatorHooks {
public:
    virtual ~ComparatorHooks() = default;

    // --- life: made once a data set is prepared, freed with its release ---
    virtual void Make(uint32_t genes) { (void)genes; }
    virtual void Free() {}

    // --- window 4 ---
    // After the preparation: the remembered size, everything to be redrawn.
    virtual void ResetDisplay(int width, int height) { (void)width, (void)height; }
    virtual void Resize(int width, int height, char fast) { (void)width, (void)height, (void)fast; }
    // Draws what changed; whether anything was drawn (then shown).
    virtual bool Display() { return false; }
    virtual const char* Click(chipindi* shown, int x, int y) { (void)shown, (void)x, (void)y; return nullptr; }
    virtual void Key(char key, char modifiers, int x, int y) { (void)key, (void)modifiers, (void)x, (void)y; }
    virtual const char* Hint(int x, int y) { (void)x, (void)y; return nullptr; }
    virtual int OkDrag(int x, int y) { (void)x, (void)y; return 0; }
    virtual void Drag(int x0, int y0, int x, int y) { (void)x0, (void)y0, (void)x, (void)y; }
    virtual void Drop(int x0, int y0, int x, int y) { (void)x0, (void)y0, (void)x, (void)y; }
    virtual void Wheel(int x, int y, int delta) { (void)x, (void)y, (void)delta; }
    // The right-click menu below the header: fills items (null-ended), 1
    // when a menu is offered; then the item chosen, counted from 0.
    virtual int PopupFill(int x, int y, char** items, chipindi* shown)
    {
        (void)x, (void)y, (void)shown;
        if (items)
            items[0] = nullptr;
        return 0;
    }
    virtual void PopupCall(int item, chipindi* shown) { (void)item, (void)shown; }

    // --- the stored classifications, as the host program's return file reads them ---
    virtual const comparatorclass* StoredClass(int i) { (void)i; return nullptr; }
};

// Never null; null puts the defaults back.
SchemeHooks& schemehooks();
void setschemehooks(SchemeHooks* hooks);
ComparatorHooks& comparatorhooks();
void setcomparatorhooks(ComparatorHooks* hooks);
