// One page of a class-marking run as data: the results (CMResults), what a
// run reads of it, the settings a project keeps for it and its part of the
// project file. The window's page derives from it and draws it; what only
// the window has (its controls, its frame) it answers through the virtual
// operations below.
#pragma once

#include "classmarker/cmresults.h"
#include "classmarker/cmwindow.h"

#include <cstdint>
#include <cstdio>
#include <string>

// What a page shows in its body; a project file keeps the number, and one of
// a later version (another number) is kept as it is.
enum class PageView : int8_t {
    Heat = 0,
    Curves = 1,  // a result's curves
    Filter = 1,  // the Master's filter view, in the same place
    Votes = 2,   // the heat map coloured by the votes
    Space3D = 3,
    Info = 4,
};

// The table under a page's body; a project file keeps the number.
enum class PageTable : int8_t {
    Genes = 0,    // the Master's genes
    Markers = 0,  // a result's markers, in the same place
    Experiments = 1,
    Reorder = 2,  // the samples of the class being reordered
};

class ks3instance;
class ks3indi;
class population;
class CMPages;
struct ksptab;

constexpr uint32_t MAXRUNCLASSES = 128;
constexpr int CMPAGES = 10;

// What the page's controls show: the heat map's cell sizes and the 3-D
// view's and the body's check boxes.
struct cmpagecontrols {
    float cellwidth = 12, cellheight = 12;
    int pca = 0, points = 1, hulls = 0, legend = 1, assigned = 0, unused = 1;
};

// Markers in the order a page stacks them: by class slots, class markers
// before separators, score descending.
int markersascend(const void* a, const void* b);

class CMPage : public CMRunPage, public CMResults {
public:
    CMPage(ks3instance* instance, population* pop);
    ~CMPage() override;
    CMPage(const CMPage&) = delete;
    CMPage& operator=(const CMPage&) = delete;

    // --- the window's part ---
    // The header's height and what sits below it follow the links and the
    // validation strip.
    virtual void SetHeadH() = 0;
    // The Master's classes, states and view settings, before a run; a
    // window's page also takes what its widgets show.
    virtual void CopyHeader(const CMPage* src);
    // What the controls show; without controls, the settings kept.
    virtual cmpagecontrols controls() const;
    // The header drawn again (its buttons follow cantrain and cancompute).
    virtual void DisplayHeader() = 0;

    // --- where the page's parts sit: the window draws them there, and a
    // page without a window saves the same places ---
    // The header's height follows the link lines beyond a result page's own,
    // the validation strip and the assigned-class strip; the body starts
    // below it.
    void placeheader(bool assignedshown);
    // The body ends at least 186 below its start and 142 above the frame's
    // foot (a frame 0 high without a window).
    void placebody(int32_t frameh);
    // Each sample's and each class's left edge in the heat map, columns
    // from `left`, classes not in use taking no room unless shown.
    void columnpositions(float left, float cellwidth, bool showunused, float* samplepos, float* classpos) const;
    // The middle of the selected class's columns, 0 when none is selected.
    int32_t selectedmiddle(const float* classpos) const;
    // All of them as the window places a page it shows, without a window:
    // a frame 0 high, the columns and the table unscrolled; the class
    // names the shown table's rows look up are looked up too.
    void placeparts(const cmpagecontrols& shown);

    // --- the data a page takes ---
    // The Master takes the class of each sample (samples of a class in a
    // row) and the value range of the filtered data; false, with a log line,
    // when the layout exceeds a page (it then stays as it was).
    bool takeclasses(const uint32_t* classofsample);
    // Classes of one name that stand apart (a file whose columns are not
    // grouped by class) are one class: their parts are linked.
    void linkreturningclasses();
    // A finished run's markers, stacked by class group and subgroup, their
    // rows of values and the samples shown.
    void takemarkers();
    // The rest of the finished run (the hand-off record of classmarker/cmrun.h).
    void takerun(int code);
    // Links left with fewer than two classes are dissolved; true when one was.
    bool droplonelinks();

    // --- a run ---
    // The run classes and training marks of the page's classes, links and states.
    void PrepareRunClasses();
    // Whether a cross-validation and a train-and-test may start; the header
    // is drawn again when that changed and redraw is set.
    void UpdateCanTrainCanCompute(char redraw);
    // Why no run may start for want of classes (what to do included); empty
    // when the page has two run classes or more.
    std::string WhyTooFewClasses() const;
    // The run classes (a link counting once), the training ones among them,
    // and the first used class.
    int32_t RunClasses(int32_t* trainclasses, int32_t* first) const;
    // What a finished run left for the page.
    void PutCrossValidation(const uint8_t* tags, const double* values, const uint32_t* assigned, int task,
                            double quality, uint32_t minmarks, uint32_t maxmarks, char allownegs, char allowmultis,
                            char stoprefineonok, char didrefine, char logused, char nasallowed, float ceiling,
                            float floor, float mindiff, float minratio, char knn);
    void CalcClassGrpMax();
    void PrepareMultiClassGroups();
    // Samples without variance are set aside, and come back when they have it again.
    void CorrectMayBeUsedSample();
    // The Master's count of the genes the filter keeps.
    void CountValidGenes();

    // --- the page in a class-marking project (classmarker/kspfile.cpp) ---
    // Writes section "Tab<ID>".
    void SaveTab(FILE* stream);
    // Takes a section read and checked whole.
    void TakeTab(const ksptab& tab);

    // --- what a run reads of the page ---
    ks3indi* runsolution() override { return cmindi; }
    int32_t* runclasses() override { return runclass; }
    const int8_t* samplesshown() override { return ispersonvisible; }
    const int8_t* samplestraining() override { return runtrain; }
    std::string sampleclassname(uint32_t sample) override;

    // The container the page belongs to, null while none holds it.
    CMPages* container = nullptr;

    // --- the run's summary ---
    float maxvalidation = 0, minvalidation = 0, avgvalidation = 0;
    int32_t maxnbrsubgroups = 0;
    int8_t hasvalidationtag = 0;
    float clagrpmax[MAXPAGESAMPLES] = {};
    float** marksdata = nullptr;
    float marksabsmax = 1.0f;
    int8_t newmarkersok = 0;

    // --- per sample and class: the run's input ---
    int32_t runclass[MAXPAGESAMPLES] = {};
    int8_t runtrain[MAXPAGESAMPLES] = {};
    int32_t classrunindex[MAXPAGECLASSES] = {};
    int32_t noflinklines = 0;
    // Set aside by the filter alone (no variance left), not by the user: a
    // filter that gives them variance again brings them back.
    int8_t novarianceaside[MAXPAGESAMPLES] = {};
    int8_t cantrain = 0, cancompute = 0;
    int8_t reordermode = 0;
    int32_t selclass = -1;
    ks3indi* cmindi = nullptr;
    population* pop = nullptr;
    ks3instance* cminstance = nullptr;
    // Per gene of the instance (genecount of them): the first class of its marker, -1 none.
    int32_t* geneclass = nullptr;
    uint32_t genecount = 0;

    // --- view settings a project keeps ---
    float groupmagnifier = 1.0f;
    int8_t curvemode = 0;
    PageTable tablemode = PageTable::Genes;
    PageView dispmode = PageView::Heat;
    int32_t curshownclagrp = 0;
    int32_t curshownsubgroup = -1;
    int8_t maxminstate = 0;
    int32_t oldvertpos = 500;
    int32_t heatsizey = 12;
    float slidexvalue = 12.0f;
    int32_t draglink = 0;
    int32_t selax = 0;
    int32_t droptarget = -1;
    int32_t popupparam0 = 0;
    int32_t headh = 37;
    int32_t vframepos0 = 129;
    int32_t vframepos1 = 500;
    int8_t hullsstate = 0, pointsstate = 1, legendstate = 1, pcastate = 0;
    float dscreen = 600.0f;
    float teta1 = 3.1415927f, teta2 = 0, teta3 = 0;
    int32_t selectx = 0, selecty = 1, selectz = 2;
    float normaxintensity = 0, norminintensity = 0, norhomot = 0, norabsmaxintensity = 0;

protected:
    void freeclassgroups();
    void freemarkers();
    // After TakeTab set the data: the controls take what the file held
    // (the page's own settings, and the two check boxes kept only by the
    // controls, -1 when the file lacks them), then the layout follows.
    virtual void tabtaken(const cmpagecontrols& shown) = 0;

private:
    // The parts of the page's section, in the order SaveTab writes them.
    void savesettings(FILE* f, const cmpagecontrols& shown) const;
    void saverunfilter(FILE* f) const;
    void saveview(FILE* f, const cmpagecontrols& shown) const;
    void savesamplearrays(FILE* f, const std::string& sec) const;
    void savemarkers(FILE* f, const std::string& sec) const;
    void saveclassgroups(FILE* f, const std::string& sec) const;
};
