// How a clustering solution is drawn and how it answers the graph windows'
// events: the model has no windows, so its solutions hand these operations
// to the display installed above it (the cluster views install theirs at
// start-up). The defaults answer as the engine's individual does: nothing
// drawn, no event taken.
#pragma once

class chipindi;
class ks2indi;

class DisplayHooks {
public:
    virtual ~DisplayHooks() = default;

    virtual int graphdisplay(chipindi& x, int n, char flag);
    virtual void graphstatusdisplay(chipindi& x, int n);
    // The mixture's own status display (its progress curves).
    virtual void mixturestatusdisplay(ks2indi& x, int n);
    virtual void grsetwinsize(chipindi& x, int width, int height, int device, char fast);
    virtual const char* grmousedn(chipindi& x, int px, int py, int window);
    virtual bool grmouseok4drag(chipindi& x, int px, int py, int window);
    virtual void grmousedrag(chipindi& x, int x0, int y0, int px, int py, int window);
    virtual void grmousedrop(chipindi& x, int x0, int y0, int px, int py, int window);
    virtual void grmousewheel(chipindi& x, int px, int py, int window, int delta);
    virtual void grkeydn(chipindi& x, char key, char modifiers, int px, int py, int window);
    virtual int cmdgrkeydn(chipindi& x, char key, char modifiers, int px, int py);
    virtual const char* grmousehint(chipindi& x, int px, int py, int window);
    virtual int grpopup(chipindi& x, int px, int py, int window, char** items);
    virtual void grpopupoptcall(chipindi& x, int px, int py, int window, int choice);
    virtual void spendtime(chipindi& x);
    // The expert menu's "Print a group": the group's member profiles drawn
    // in the current graph window.
    virtual void plotgroup(const chipindi& x, unsigned group);
};

// Never null; null puts the defaults back.
DisplayHooks& displayhooks();
void setdisplayhooks(DisplayHooks* hooks);
