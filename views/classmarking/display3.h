// One tab page of the class-marking window: the Master (page 0) shows the
// loaded data set with its classes, a result page what a run left (its
// markers stacked by class group and subgroup). The page owns its widgets
// and draws with the graph windows' primitives on window 0.
#pragma once

#include "classmarker/cmdata.h"
#include "classmarker/cmpage.h"
#include "model/data/dataset.h"

#include <cstdint>
#include <cstdio>
#include <string>

class ks3instance;
class ks3indi;
class population;
class BHButton;
class BHCheckBox;
class BHSlider;
class BHHScrollBar;
class BHWScrollBar;
class Render3D;
class ConvexHull3D;
class BHKSClassMarkerTable;
class BHKSGeneTable;
class BHKSExpTable;
class BHKSTabInfoParamTable;
class BHKSReorderTable;
class CMGraphFooter;
class BHString;
struct eigrestype;

// One experiment of a result page's 3-D view: its class group, its values
// of the marker rows (missing 1e30) and its coordinates on the PCA axes.
struct exp3dstr {
    int32_t exp;  // first: the depth orders read it through the pointer
    int32_t grp;
    float* vals;
    float* pcavals;
};
// Depth buffer of the 3-D view: the depth of a ball and its record.
struct zbufferexp {
    float z;
    exp3dstr* rec;
};

// Orderings of the 3-D view's depth records (markers: classmarker/cmpage.h).
int zexpascend(const void* a, const void* b);
int zexpbufferascend(const void* a, const void* b);

// row[j] becomes the old row[source[j]] for every j below n (n at most 513).
void ReorderData(float* row, const int32_t* source, int n);

class Display3 : public CMPage {
public:
    Display3(ks3instance* instance, population* pop, char id);
    ~Display3() override;
    Display3(const Display3&) = delete;
    Display3& operator=(const Display3&) = delete;

    // --- data model and construction ---
    void ExtractClassInfo(const uint32_t* classofsample);
    void SetHeadH() override;
    void PrepareDisplay(cmdtatype* data = nullptr);
    void PaintAll(char full);
    void CalcPosition();
    // Until the hand-off to the worker is built a run is not started.
    void PrepareData4Computation(char code);

    // --- operations shared with the other views ---
    void SetDispMode(PageView mode, char redraw);
    void UpdateSelectedColumn(int column, char redraw);
    // After a change of a filter setting: filters again, then the gene count,
    // the gene table and the filter view.
    void Refilter();
    int GetRealHeaderHeight() const;
    void ResetComponents();
    // Writes the page's layout to the log (classes, groups, markers).
    void PrintDisplay3D(unsigned attribute);
    void DisplayDragRect();
    void PaintYesNo(int x, int y, char yes);
    // A white value box with its text, and its hit test (all bounds strict).
    void PaintRectedString(int x, int y, int w, const char* text);
    static bool FocusRectedString(int x1, int y1, int w, int x, int y);
    // The two split buttons at the left end of the separator bar, with the
    // placards at both of its ends.
    void DisplaySplitButtons();
    // The grey panel behind the curves and the filter view, with bevel
    // stripes at both edges, from y1 to y2.
    void DrawPanel(int y1, int y2) const;
    void DisplayHeat03D();
    // The 3-D view; with writetext its scene text is appended to text.
    void DisplayHeat13D(char opaque, char writetext = 0, BHString* text = nullptr, char withnames = 0);
    // The 3-D view's records, bounds, depth buffer, hull object and PCA.
    void Prepare3dDisplay();
    // Principal axes over (at most 80 of) the marker rows; returns 0.
    int CalculatePCA();
    // Whether experiment u of the 3-D view is drawn (its class and itself used).
    bool SampleIsUsed3D(int u) const;
    // The marker row (or PCA axis) an axis choice reads: within the rows
    // there are, -1 when there are none (the stored choice stays).
    int Axis3D(int select) const;
    // The name of an axis: the row's gene, or "PCA %d [ %.1f %% ]".
    std::string AxisName3D(int row);
    // Whether experiment u carries the flag of its assigned class.
    bool FlagDrawn3D(int u) const;
    // Sample u as the 3-D web page names it: "class|sample".
    std::string SampleName3D(int u) const;
    // The axis dialog of the 3-D view; the header and view drawn again.
    void ChooseAxes3D();
    void Redraw3D();
    // The split button of the separator bar pressed at (x, y): 1, 2 or 0.
    int SplitButtonAt(int x, int y);
    // The marker rows of each class group as a classification file, to a
    // file the user names; 1 when written (CMResults::WriteKSC writes them).
    int SaveAsKSC(char withadditional);
    void DisplayInfo();
    const char* ProcessMouseDownHeat03D(int x, int y);
    const char* ProcessMouseDownHeat13D(int x, int y);

    // --- profile curves of a result page (mode 1) ---
    // plain: every profile in plain lines (the quick drawing while dragging).
    void DisplayCurves(char plain);
    // The validation strip and the control bar under the curves.
    void DisplayCurves2(char unused);
    void DrawOneProfile(unsigned long row, float scale, int top, int bottom, unsigned colour, char plain, char negate,
                        char highlight);
    // The marker row whose drawn profile passes under (x, y), or -1.
    long CheckAllProfiles(int x, int y);
    long CheckOneProfile(unsigned long row, float scale, int top, int bottom, unsigned colour, char negate, int x,
                         int y);
    const char* ProcessMouseDownCurves(int x, int y);
    // The largest value the plot shows (the shown group's in Full mode, the
    // tab's in Normal mode), its vertical scale and its band.
    float CurvesMax() const;
    float CurvesScale() const;
    int CurvesTop() const { return vframepos0 + 25; }
    int CurvesBottom() const { return vframepos1 - 130; }

    // --- filter view of the Master (mode 1) ---
    void DisplayFilter(char unused);
    void DrawOneProfileFilter(const float* values, float min, float max, int top, int bottom, unsigned colour,
                              char showthresholds);
    // Writes the filtered data of the used classes and experiments as a
    // data set, to a file the user names.
    void GenerateData4Clustering();
    // The same text, for a file or a benchmark; the number of genes written.
    uint32_t Data4ClusteringText(std::string& out) const;
    // The Master's line on why no run may start for want of classes; empty when one may.
    std::string TooFewClassesLine() const;

    // --- reorder mode of the Master ---
    void InitReorder();
    void SetCanApplyReorder();
    int IsReordered(int cls) const;
    int SwapExperiment(char up);
    void DisplayReorder(char dragging, int x, int y);
    int ReturnReorderClass(int x, int y, int* index, char* isclass);
    // The drop of a dragged class before place reorderslot.
    void DropReorderClass();
    void ApplyReorder();

    // --- drags and keys ---
    // 1 when a drag starts at the press (x, y); dragkind tells which.
    char ProcessMouseOkDrag(int x, int y);
    void ProcessMouseDrag(int x0, int y0, int x, int y);
    void ProcessMouseDrop(int x0, int y0, int x, int y);
    // modifiers: 2 shift, 8 control, 16 command. Always 0.
    int ProcessKeyDown(char key, char modifiers, int x, int y);
    // Feedback of a separator drag at mouse x (0 when the mouse left the band).
    int DisplayLeftDrag(int x);
    int DisplayRightDrag(int x);

    // --- context menu and the 3-D position text ---
    // Fills items (null-ended) for a press at (x, y); 1 when a menu was filled.
    int HandleRightClick(int x, int y, int win, char** items);
    void HandleRightClickCall(int x, int y, int win, int choice);
    // The clipboard text of the 3-D view's position.
    std::string PositionText() const;
    // Takes a position text; false (nothing changed) when it is not one.
    bool ApplyPositionText(const char* text);
    // Pictures of the views, drawn again off-screen at full size; the page
    // is left as it was. 0 when the user refused the clipping.
    int SaveResultHeatMap();
    int SaveResultCurves();
    // The 3-D picture dialog; its flat picture through SaveResult3DFlat.
    int SaveResult3D();
    int SaveResult3DFlat();

    // --- header and routing ---
    void DisplayHeader() override;
    const char* ProcessMouseDown(int x, int y);
    int ProcessMouseDownHeader(int x, int y);
    void Compute();
    void Train();
    const char* ProcessHint(int x, int y);
    const char* ProcessHintHeader(int x, int y);
    int ProcessWheel(int x, int y, int delta);
    int ProcessWheelHeader(int x, int y, int delta);
    int ProcessWheelHeat(int x, int y, int delta);
    void ReaimRenderer();

    // --- heat map ---
    void DisplayHeat0(int x, int y);
    void DisplayHeat1(char quick);
    void DisplayHorzSeparator1();
    void SetColorRect(int cls);
    void DisplayMaster(char quick);
    void DisplayHeatMasterSelection();
    void DisplayHeatSelection();
    // Colour of a result cell (marker row m, sample s) and of a Master cell.
    uint32_t MarkerCellColour(int m, int s) const;
    uint32_t MasterCellColour(uint32_t gene, int s) const;

    // --- class band and body presses ---
    const char* ProcessMouseDownHeat0(int x, int y);
    const char* ProcessMouseDownHeat1(int x, int y);
    const char* ProcessHintHeat0(int x, int y);
    const char* ProcessHintHeat1(int x, int y);
    void SetSelection(int cls);
    void SetSelectionValue(int cls, char what, char value);
    // The view buttons of a result page (" Heat", and with a run the others).
    void DrawViewButtons();
    bool PressViewButton(int x, int y);

    // --- lower table and frame ---
    void DisplayHeatTable();
    const char* ProcessMouseDownHeatTable(int x, int y);
    int SetViewHeight();
    int SetViewWidth();
    void SetGeneSelectionFromObj(unsigned long gene, char follow);
    void SetGeneSelection(long row, char follow);
    void ResizeFrameTo(int w, int h, char fast);
    void CheckFrame();
    bool GetExperimentAndClass(int x, int y, int* cls, int* sample) const;
    void DrawArrowCell(int group, int y, unsigned colour);

    // --- class groups ---
    void CheckLinks();
    int SplitClass(int cls);
    int JoinClass(int cls);
    void CopyHeader(const CMPage* src) override;
    void CopyBody(const Display3* src);
    void Copy(const Display3* src);

    // Genes of the page's instance.
    uint32_t GetNBROBJ() const;
    uint32_t GetInstNBROBJ() const { return GetNBROBJ(); }

    // Height of class group g in the stacked layout.
    int GroupHeight(int g) const;
    // Width of the heat map's name column: the preferred one, widened so that
    // no gene name of the data is cut (a cut ID reads as another one).
    int NameColumnWidth();

    // --- frame, run links and validation summary ---
    int32_t footerh = 20;
    int8_t rotmode = 0;
    CMGraphFooter* footer = nullptr;
    int32_t reordergrab = -1, reorderslot = -1;

    // --- per sample ---
    int32_t sampleorder[MAXPAGESAMPLES] = {};

    // --- view options and reorder state ---
    int8_t canapplyreorder = 0, canreinitreorder = 0;
    int32_t classorder[MAXPAGECLASSES] = {};
    int32_t pcanbrmarks = 0;
    int16_t* points3dxy = nullptr;

    // --- header widgets and 3-D view ---
    BHButton* filterbutton = nullptr;
    BHButton* reorderbutton = nullptr;
    BHButton* crossvalbutton = nullptr;
    BHButton* trainbutton = nullptr;
    int32_t dragdata[11] = {};
    float center3d[3] = {0, 0, 1.0f};
    float center3dstart[3] = {0, 0, 1.0f};
    eigrestype* pcaaxes = nullptr;  // nbrmarks records, pcanbrmarks filled
    ConvexHull3D* hull3d = nullptr;
    Render3D* render3d = nullptr;
    exp3dstr* points3d = nullptr;   // one per experiment once prepared
    zbufferexp* zbuffer3d = nullptr;
    int32_t points3dcount = 0;
    float dragangle[2] = {};
    float pcamaxintensity = 0, pcaminintensity = 0, pcahomot = 0, pcaabsmaxintensity = 0;
    BHCheckBox* showpointscb = nullptr;
    BHCheckBox* showhullscb = nullptr;
    BHCheckBox* showlegendcb = nullptr;
    BHCheckBox* showpcaaxiscb = nullptr;
    BHCheckBox* showaddmarkerscb = nullptr;
    BHCheckBox* showunusedcb = nullptr;
    BHCheckBox* uselogcb = nullptr;
    BHCheckBox* rejectnacb = nullptr;

    // --- display state, geometry and classes ---
    int32_t popupkind = 0;
    int32_t framew = 599, frameh = 899;
    float classpos[MAXPAGECLASSES + 1] = {};
    int8_t dragkind = 0;
    BHCheckBox* usedcb = nullptr;
    BHCheckBox* showassignedcb = nullptr;
    float samplepos[MAXPAGESAMPLES + 1] = {};
    float cellwidth = 12.0f;

    // --- run results and body widgets ---
    BHSlider* slidex = nullptr;
    BHSlider* slidey = nullptr;
    BHSlider* slidezoom = nullptr;
    BHKSClassMarkerTable* markertable = nullptr;
    BHKSExpTable* exptable = nullptr;
    BHKSReorderTable* reordertable = nullptr;
    BHKSTabInfoParamTable* infotable = nullptr;
    BHKSGeneTable* genestable = nullptr;
    int32_t dropparam = -1;
    int32_t splitterstart = 0;
    int8_t prepared3d = 0;
    BHHScrollBar* vscroll = nullptr;
    BHWScrollBar* hscroll = nullptr;

    // The widest gene name in bold, measured once per data set.
    int widestname = 0;
    const void* widestnamedata = nullptr;
    uint32_t widestnamecount = 0;


    cmpagecontrols controls() const override;

protected:
    void tabtaken(const cmpagecontrols& shown) override;

private:
    void free3d();
    // The parts of a press in the body (ProcessMouseDownHeat1).
    bool PressReorder(int x, int y, const char** answer);
    const char* PressMasterCell(int x, int y, int p);
    const char* PressFilterView(int x, int y);
    const char* PressStackedMarkers(int x, int y, int p);
    const char* PressMarkerRow(int32_t m, int sample);
    // The chosen axes of the 3-D view (-1: none) and its scale.
    struct Axes3D {
        bool pca;
        float scale;
        int ax[3];
        // An experiment's values on the axes (missing as they are), and their place in the cube.
        void Coords(const exp3dstr& e, float* c) const;
        void Place(const float* c, float* p) const;
    };
    // The parts of the 3-D view's drawing (DisplayHeat13D); out: the scene text, or null.
    void DrawAxes3D(Render3D& r, int yoff, const Axes3D& a, BHString* out, bool writetext);
    void DrawBalls3D(Render3D& r, int yoff, const Axes3D& a, BHString* out, char withnames);
    void DrawHulls3D(int yoff, const Axes3D& a, char opaque);
    void DrawLegend3D(BHString* out);
    // The parts of a press in the header (ProcessMouseDownHeader).
    bool PressSlider(int x, int y);
    bool CloseTab();
    // The parts of the class band's drawing (DisplayHeat0).
    void DrawClassColumns();
    void DrawValidationMarks();
    void DrawSelectedClassHead();
    void DrawBandControls(bool valid);
    void DrawLinks();
    void DrawLinkDrag(int x, int y);
    // Walks the stacked rows: the shared part of the result drawing and its
    // selection redraw. cells 0 redraws only the row marks.
    void DrawStacked(char quick, bool cells);
    // The row marks of one gene row (scheme tags, sign, label).
    void DrawRowMarks(uint32_t gene, int top, int markerindex);
    void MaximiseArrow(int which);
    // One step of a 3-D drag from the press by (dx, dy); the hint line and
    // the frame timing only while the mouse moves.
    void Drag3DStep(int dx, int dy, bool hint);
    void MakeLink();
    void SliderFollow(int kind, char quick);
    void SeparatorTarget(bool left, int x, int32_t* sample, int* border) const;
    int DisplaySeparatorDrag(bool left, int x);
    void DropSeparator(bool left);
    // The formatted entry of the sample menu.
    std::string sampleentry;
    // The hint shown over a greyed run button: why it is grey.
    std::string greyedhint;
    bool Busy() const;
};

// The raw-data pane of a clustering shown in the windows follows the gene.
void cmfollowgene(unsigned long gene);

// The busy message of the page's buttons.
extern const char* const kCMBusyMessage;
