// The experiment tree: the columns of the loaded data set (or the clusters
// of a solution, or its genes) arranged in an agglomerative tree, laid out
// for drawing, and stored in tree files and project files. It lives in the
// tree pane ExpTreeWindow of graph window 5 (the global `treewin`).
#pragma once

#include "graphics/buttons.h"
#include "graphics/slider.h"
#include "graphics/view.h"
#include "model/project/exptreedata.h"
#include "treecompare/exptreemerge.h"
#include "views/clusterpanes.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class chipindi;
class ExpTreeUnderway;

class ExpTreeWindow;

// The three views of the pane, stacked under its header band: the
// dendrogram, the heat map of the leaf profiles with the gene names and
// descriptions, and the leaf labels. Their content scrolls; the label
// view's horizontal bar moves the other two along.
class ExpTreeHeaderView : public BHView {
public:
    ExpTreeHeaderView(ExpTreeWindow* pane, int x, int y, int w, int h) : BHView(x, y, w, h), pane(pane) {}
    void PaintComponent(int x, int y, int w, int h, int scrollX, int scrollY, char fast) override;
    ExpTreeWindow* pane;
};

class ExpTreeHeatView : public BHView {
public:
    ExpTreeHeatView(ExpTreeWindow* pane, int x, int y, int w, int h) : BHView(x, y, w, h), pane(pane) {}
    void PaintComponent(int x, int y, int w, int h, int scrollX, int scrollY, char fast) override;
    ExpTreeWindow* pane;
};

class ExpTreeNameView : public BHView {
public:
    ExpTreeNameView(ExpTreeWindow* pane, int x, int y, int w, int h) : BHView(x, y, w, h), pane(pane) {}
    void PaintComponent(int x, int y, int w, int h, int scrollX, int scrollY, char fast) override;
    ExpTreeWindow* pane;
};

// The colour entry (0 to 14 of genexpcolor) of a heat-map value under the
// contrast in force, or -1 for a missing value.
int treeheatentry(float value);
uint32_t treeheatcolour(float value);

class ExpTreeWindow : public ExpTreePane, public ExpTree {
public:
    explicit ExpTreeWindow(int device);
    ~ExpTreeWindow() override;

    // --- the pane in graph window 5 ---
    // Stores the boxes, the measure, the sliders and the separators in the preferences.
    void FillPreferences();
    const char* ProcessClick(int x, int y) override;
    int OkDrag(int x, int y) override;
    int ProcessDrag(int x0, int y0, int x, int y) override;
    int ProcessDrop(int x0, int y0, int x, int y) override;
    const char* ProcessHint(int x, int y) override;
    int HandWheelDelta(int x, int y, int delta) override;
    void PaintHeat() override;
    // Applies the separator limits; the number of corrections (the third counts 2).
    int CheckOverHang();
    // The label view's content height: the boxes, the class and the experiment names.
    int labelsheight() const;
    // Places the widgets of the header band for the pane's width.
    void ResizeComponents();
    void PaintHeader(char fast);
    void PaintFooter(char fast);
    void DisplayHorzSeparator(int y);
    // The width of the views' content: the heat map and its gene columns.
    int ContentWidth() const;

    // --- the pane as the cluster window and the project files reach it ---
    int ProcessOpenTreeFromFile(FILE* f) override;
    int ProcessSaveTree2File(FILE* f) override;
    void ResizeFrameTo(int w, int h, char fast, char paint) override;
    void PaintAll(char fast) override;
    int GetAllData(char ask) override;
    int CreateTreeFromObjData(int genes, int measures, const uint32_t* geneindices, const uint32_t* measureindices,
                              char ask) override;
    int CreateTreeFromClustering(chipindi* solution, char ask, char offerfull) override;

    // --- builders ---
    // The current result tab of the class-marking window.
    int CreateTreeFromCMResult(char ask);

    // --- computation ---
    // The merge loop, with the progress dialog or directly; a cancelled or
    // failed computation leaves no tree.
    void ComputeTree(char withdialog);
    void RealComputeTree();
    // One merge: 1, or 0 when no pair was found or the node array is full.
    char AddOneNode();
    // The distance of two nodes under the current measure.
    float CalcNodeDist(const ExpTreeNode* a, const ExpTreeNode* b);
    void FillNodeValues(const ExpTreeNode* a, const ExpTreeNode* b, ExpTreeNode* merged) const;
    // The records of the tree (capacity nodes, G gene texts); false when out of memory.
    bool AllocateTree();
    void DesallocateTree();
    void UpdateProgress();

    // --- layout ---
    void ComputeTreePositions(char withorder);
    void SeparateThisNode(ExpTreeNode* node, int first, int end);
    void MarkAllChildrensRight(ExpTreeNode* node);
    // The views' sizes after a computation or a loading.
    void CalcAllViewSize();

    // --- tree file ---
    int LoadOrfsFromFile(FILE* f);

    // --- state ---
    int32_t roots = 0;
    int32_t mergecounter = 1;
    uint8_t distancemeasure = 0;   // TREEEUCLIDEAN, TREEPEARSON, TREECORRELATION
    uint64_t cachehits = 0, cachemisses = 0;
    uint32_t lastprogress = 0;     // ticks (1/60 s)
    uint32_t elapsed = 0;
    uint8_t abortflag = 0;
    uint8_t computing = 0;
    int32_t heatcellwidth = 24;    // pixels per leaf column
    float treeheight = 200.0f;     // pixels of the dendrogram
    int32_t fishselected = -1, fishroot = -1;  // the circular view's selection and root
    ExpTreeUnderway* underway = nullptr;       // the progress dialog while it is shown

    // --- the pane's layout and settings ---
    int firstsep = 200;         // height of the dendrogram view
    int secondsep = 200;        // height of the label band, from the bottom edge
    int heatcellheight = 8;     // pixels per gene row
    uint8_t showgrid = 1, showexpnames = 1, showclassnames = 1, showgenenames = 1, showgenedescs = 1;
    int genenamewidth = 100, genedescwidth = 200;
    int expnameheight = 200, classheight = 100;
    int columnx[3] = {200, 450, 700};
    int dragmode = 0;           // 0 none, 1 first separator, 2 second separator
    int dragslider = -1;        // the slider being dragged, or -1
    int dragview = -1;          // the view whose bar is dragged: 0 labels, 1 dendrogram, 2 heat map
    char whiteframes = 0;       // the bitmap dialog is open: the views' frames are white

    ExpTreeHeaderView headerview;
    ExpTreeHeatView heatview;
    ExpTreeNameView nameview;
    BHButton getalldata, savetree, loadtree, fisheye, publishtree;
    // Heat X, Heat Y, Tree H., experiment height, class height, gene name width, description width.
    BHSlider heatx, heaty, treeh, expheight, classheightslider, genenameslider, genedescslider;
    BHSlider* sliders[7];
    // Class Names, Experiments, Show grid, Gene Names, Gene Descriptions.
    BHCheckBox classnamesbox, experimentsbox, gridbox, genenamesbox, genedescsbox;
    BHCheckBox* boxes[5];

private:
    // A typed value for slider s (a press on its value box).
    void askslidervalue(int s);
    // A press on the dendrogram: the node text, or null.
    const char* nodeinfo(int x, int y);
    // The dendrogram and heat views follow the label view's horizontal position.
    void followlabels();
    // The views' frames in the colour the bitmap dialog wants.
    void setframes();
    // One slider moved (drag, drop or wheel): what follows it.
    void slidermoved(int s, char fast, bool drop);
    // Separator `mode` (1 or 2) dragged to y: the limits, the views placed and repainted.
    void separatorsmoved(int mode, int y, char fast, bool drop);
    std::string clicktext;

    // Asks the measure when ask is set: false when the dialog was cancelled.
    bool askmeasure(char ask);
    // Frees the tree and makes room for L leaves of G values: false (no
    // tree, the user told) when out of memory.
    bool newtree(int32_t leaves, int32_t genes);
    // A tree the user built (not cancelled) is work the project keeps.
    void treebuilt();
    // The row labels of gene slot `slot`: the name and description of a gene of the data set.
    void genetexts(int32_t slot, uint32_t gene);
    // Whether a tree of that size can be computed; else a message.
    bool roomfor(uint32_t leaves, uint32_t genes);
    std::unique_ptr<treemerger> merger;
};

// The pane, when the tree pane of the cluster window is one.
ExpTreeWindow* exptreewindow();

// The experiment tree's parts of the program: the pane the cluster window
// makes and its sections of a clustering project.
void installexperimenttree();
