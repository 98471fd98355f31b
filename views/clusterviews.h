// The cluster window's own views, panes and dialogs behind ClusterViewHooks:
// installed with the cluster views (views::installclusterviews); tests
// derive from it to script some answers and keep the rest real.
#pragma once

#include "views/viewhooks.h"

// Declares the cluster window's answers to the calls that other views make through viewhooks(),
// such as those of the tool bar's cluster list. Every member overrides a virtual function of
// ClusterViewHooks, so a changed signature has to be changed in both classes or the override no
// longer compiles.
class ClusterViews : public ClusterViewHooks {
public:
    void Display2D(chipindi* indi, int sx, int sy, char fast) override;
    void Display3D(chipindi* indi, int sx, int sy, int sz, char fast) override;
    void DisplayStripMove(chipindi* indi) override;
    void BestPointOfView(chipindi* indi, char flag) override;
    int ChooseContrast(const char* title, int w, int h, chipindi* indi, chipinstance* inst) override;
    int ChooseAxis(viewchoice& choice) override;
    int ChooseHullMode(viewchoice& choice) override;
    // The cluster list passes a null name for an unnamed cluster and a null info for the
    // unassigned genes. No default is declared here for fits, so a call on ClusterViews itself
    // must give all nine arguments.
    void ListInspector(const char* title, int w, int h, const uint32_t* genes, uint32_t n, const char* name, uint32_t colour, chipinfo* info, const float* fits) override;
    // genes holds n gene indices; name may be null here too.
    void CurvesInspector(const char* title, int w, int h, const uint32_t* genes, uint32_t n, const char* name) override;
    // group is the cluster number, not its position in the list. The cluster list passes -1 as
    // gene when it sends a whole cluster.
    void SendOneGroup2Closest(chipindi* indi, uint32_t group, int gene) override;
    const char* ClosestClick(chipindi* indi, int x, int y) override;
    void ClosestKey(chipindi* indi, char key, char modifiers, int x, int y) override;
    const char* ClosestHint(chipindi* indi, int x, int y) override;
    void ClosestWheel(chipindi* indi, int x, int y, int delta) override;
    const char* RawClick(int x, int y) override;
    void RawKey(char key, char modifiers, int x, int y) override;
    const char* RawHint(int x, int y) override;
    int RawOkDrag(int x, int y) override;
    void RawDrag(int x0, int y0, int x, int y) override;
    void RawDrop(int x0, int y0, int x, int y) override;
    // Returns nothing, unlike SchemeWheel and PanelWheel, so the caller cannot learn from it
    // whether the wheel was used.
    void RawWheel(int x, int y, int delta) override;
    int SchemeClick(int x, int y, chipindi* indi) override;
    int SchemeOkDrag(int x, int y) override;
    bool SchemeTableDragging() override;
    void SchemeTableDrag(int x0, int y0, int x, int y) override;
    void SchemeTableDrop(int x0, int y0, int x, int y) override;
    bool SchemeWheel(int x, int y, int delta) override;
    // Returned by value, so the caller owns the text, unlike the hints that answer a const char*.
    std::string SchemeHint(int x, int y) override;
    // Together with the scheme being on, this decides whether the cluster list adds the count of
    // marked genes to a cluster's size.
    bool SchemeIsInOut() override;
    // The cluster list sends a line starting with ">>" for each cluster, followed by its gene
    // names one per line, and then calls SetSchemeEnabled(1).
    void CreateSchemeFromMemory(const std::string& text, const std::string& title) override;
    void SetSchemeEnabled(char on) override;
    // Both arrays hold indices, n genes and m measures. The caller's arrays are local vectors that
    // end soon after the call.
    void TreeFromGenes(const uint32_t* genes, uint32_t n, const uint32_t* experiments, uint32_t m) override;
    void TreeFromClustering(chipindi* indi, char offerfull) override;
    const char* TreeClick(int x, int y) override;
    const char* TreeHint(int x, int y) override;
    int TreeOkDrag(int x, int y) override;
    void TreeDrag(int x0, int y0, int x, int y) override;
    void TreeDrop(int x0, int y0, int x, int y) override;
    void TreeWheel(int x, int y, int delta) override;
    void TreePaintHeat() override;
    const char* CompareClick(chipindi* indi, int x, int y) override;
    void CompareKey(char key, char modifiers, int x, int y) override;
    const char* CompareHint(int x, int y) override;
    int CompareOkDrag(int x, int y) override;
    void CompareDrag(int x0, int y0, int x, int y) override;
    void CompareDrop(int x0, int y0, int x, int y) override;
    void CompareWheel(int x, int y, int delta) override;
    void NotesMouseDown(int x, int y, char modifiers) override;
    int NotesOkDrag(int x, int y, char modifiers) override;
    void NotesDrag(int x0, int y0, int x, int y) override;
    void NotesDrop(int x0, int y0, int x, int y) override;
    void NotesWheel(int x, int y, int delta) override;
    void NotesKey(char key, char modifiers, int x, int y) override;
    // The Panel functions take the window number first, so one set of them can serve several
    // windows.
    int PanelClick(int window, int x, int y) override;
    int PanelKey(int window, char key, char modifiers, int x, int y) override;
    const char* PanelHint(int window, int x, int y) override;
    int PanelOkDrag(int window, int x, int y) override;
    void PanelDrag(int window, int x0, int y0, int x, int y) override;
    void PanelDrop(int window, int x0, int y0, int x, int y) override;
    int PanelWheel(int window, int x, int y, int delta) override;
    int SearchIdle(int* x1, int* y1, int* x2, int* y2) override;
};
