// The class-marking analysis's solution, fitness and cluster statistics.
// The program makes every run's objects from these classes; outside the
// class-marker mode they are the Gaussian-mixture clustering's own, and the
// class-marker analysis gives them its behaviour in that mode (the method's
// files: signoise.cpp, markerchoice.cpp, vote.cpp, crossval.cpp, cmindividual.cpp).
#pragma once

#include "model/mixture/ks2indi.h"
#include "model/mixture/ks2info.h"

#include <cstdint>

class cmdtatype;
struct markertype;
struct cmvotework;

// Statistics of a class-marking cluster: nothing beyond the mixture's.
class ks3info : public ks2info {
public:
    ks3info() = default;
    groupinfo* newone() override;
    void cleanit() override;
};

// Outside the class-marker mode it orders values as ks2fitness; in that
// mode the larger value is the better one.
class ks3fitness : public ks2fitness {
public:
    ks3fitness() = default;
    ks3fitness(const ks3fitness&) = default;
    ks3fitness& operator=(const ks3fitness& other)
    {
        value = other.value;
        return *this;
    }
    using ks2fitness::operator=;

    FITTYPE* newone() override;
    bool operator<(const FITTYPE& other) const override;
    bool operator>(const FITTYPE& other) const override;
};

class ks3indi : public ks2indi {
public:
    ks3indi();
    ks3indi(const ks3indi&) = delete;
    using ks2indi::operator=;
    ks3indi& operator=(const ks3indi& source)
    {
        ks2indi::operator=(source);
        return *this;
    }

    individual* newone() override;
    void cleanit() override;
    void localassign(const individual& source) override;
    // In the class-marker mode: the class-marking window's save dialog
    // (cmsavedialog); false, the dialog has done the saving.
    bool beforesavesolution() override;
    // Without a project path it opens the save dialog too.
    bool savesolutiondirect() override;
    int userfunc() override;

    // --- class-marker mode (classmarker/cmindividual.cpp) ---
    // 1.0 once initialised, 0.0 before; the mixture's cost otherwise.
    FITTYPE* costf() override;
    // Hands the class layout to the window and loads the project named by
    // the instance; always 1. The clustering's initialisation otherwise.
    bool initindi(int mode) override;
    // Request 0: the Master page takes the class array `data`; request 1:
    // the tab container loads the project file named by `data` (0 loaded).
    int grsynchronizecall(int request, void* data) override;
    void postpopinitmessage() override;
    // Drawn as the clustering's solution is; in the class-marker mode the
    // analysis's window then has its current page shown.
    int graphdisplay(int n, char flag) override;
    // Window 0 is the class-marking window: presses, hints and the wheel go
    // to its current page.
    const char* grmousedn(int x, int y, int window) override;
    const char* grmousehint(int x, int y, int window) override;
    void grmousewheel(int x, int y, int window, int delta) override;
    // Drags, keys and the context menu of window 0 go to the tab container.
    bool grmouseok4drag(int x, int y, int window) override;
    void grmousedrag(int x0, int y0, int x, int y, int window) override;
    void grmousedrop(int x0, int y0, int x, int y, int window) override;
    void grkeydn(char key, char modifiers, int x, int y, int window) override;
    int grpopup(int x, int y, int window, char** items) override;
    void grpopupoptcall(int x, int y, int window, int choice) override;

    // --- signal-to-noise score (classmarker/signoise.cpp) ---
    // Class arguments: `nclasses` classes and a class per sample (null: att2class
    // with nbrclasses; NOCLASS = the sample takes no part), an optional mask
    // (one byte per sample, 0 = left out) and an optional target (the values of
    // a sample under test, indexed by gene). A class set holds one byte per
    // class: positive inside, 0 outside, negative ignored.
    //
    // The score of `gene` for the class set on the matrix (`row` its row, or
    // NOROW to search), -1.0 when it cannot be scored; fills the statistics
    // fields of `stats` and its negative flag.
    double getsignoise(cmdtatype* dta, uint32_t gene, uint32_t row, const signed char* classset, markertype& stats,
                       uint32_t nclasses, const uint32_t* sampleclass, const char* samplemask, const float* target);
    // The same on the loaded data set, from the per-class cache where the
    // class array and mask leave a class untouched.
    double getsignoise(uint32_t gene, const signed char* classset, markertype& stats, uint32_t nclasses,
                       const uint32_t* sampleclass, const char* samplemask, const float* target);

    // --- marker choice (classmarker/markerchoice.cpp) ---
    // Chooses the markers, reduces `dta` to one row per marker (in marker
    // order) and stores the new list (array new) through `out`; the count, 0
    // on failure or when none is found (`out` then null, `dta` unchanged).
    uint32_t getmarkers(cmdtatype* dta, markertype** out, uint32_t nclasses, const uint32_t* sampleclass,
                        const char* samplemask, const float* target);
    // The same choice on `from`, left as it is; `dta` becomes the reduced
    // matrix, as a copy of `from` reduced by the form above would be.
    uint32_t getmarkers(const cmdtatype* from, cmdtatype* dta, markertype** out, uint32_t nclasses,
                        const uint32_t* sampleclass, const char* samplemask, const float* target);

    // --- votes (classmarker/vote.cpp) ---
    // The weighted vote of a sample whose marker values are x (one per marker
    // row of `dta`; with a null `dta`, x is indexed by gene and the vote of the
    // loaded data is used): the winning class, -1 when it cannot classify.
    // `votes` (nclasses, may be null) receives the class sums. With classa,
    // classb or sample given (not NOCLASS) the call records the markers' votes
    // instead and answers -1; with paira and pairb it is the separators'
    // sub-vote of that pair. `sampleclass` is not read. `work` is the caller's
    // scratch (null: a temporary one).
    int32_t execvote(cmdtatype* dta, markertype* m, uint32_t n, const float* x, uint32_t nclasses, double* votes,
                     uint32_t classa, uint32_t classb, uint32_t sample, const uint32_t* sampleclass, uint32_t paira,
                     uint32_t pairb, cmvotework* work = nullptr);
    // The class of the 5 nearest samples of the mask (by the markers' rows of
    // `dta`); `votes` receives the sums of inverse distances.
    int32_t kNNvote(cmdtatype* dta, const markertype* m, uint32_t n, uint32_t sample, uint32_t nclasses,
                    const uint32_t* sampleclass, const char* samplemask, double* votes, cmvotework* work = nullptr);
    // The vote of the sample given each class in turn (no command uses it).
    int32_t doublemarkvote(uint32_t sample, uint32_t nclasses, const uint32_t* sampleclass, char* samplemask,
                           double* votes);
    // Re-classifies every sample with the markers on the loaded data; with
    // crossval the leave-one-out score instead (crossvalidate's mode 1: the
    // markers re-scored without each hidden sample).
    double evalmarkers(markertype* m, uint32_t n, const uint32_t* sampleclass, char* success, char verbose,
                       char crossval, double* ps);
    // Leave-one-out cross-validation (mode 0 markers re-made every turn, 1
    // re-scored without the hidden sample, 2 re-scored keeping the scores,
    // 3 the given ones; `nokeepmarks` forces 0). Null markers: the global
    // ones; null `sampleclass`: att2class with nbrclasses; null `used`: every
    // sample; null `dta`: the loaded data. The per-sample outputs are
    // optional. The score: successes + mean right strength - mean wrong one.
    double crossvalidate(char mode, markertype* m, uint32_t n, char, uint32_t nclasses, const uint32_t* sampleclass,
                         char* success, char verbose, const char* used, char accumulate, double* ps,
                         uint32_t* winners, cmdtatype* dta, cmvotework* work = nullptr);
    // Disables, weakest vote first, each marker whose removal keeps the
    // cross-validation's precision, while its class keeps more than
    // minmarkersperclass; the enabled markers end up first and their count is
    // the result. The caller's per-sample arrays (optional) get the outcome of
    // the last removal. No command uses it.
    uint32_t refinemarkers(markertype* m, uint32_t n, uint32_t nclasses, const uint32_t* sampleclass, char* used,
                           char* success, double* ps, uint32_t* winners);
    // Markers stable when each sample is left out in turn (no command uses it).
    uint32_t getstablemarkers(markertype** out, uint32_t nclasses, const uint32_t* sampleclass, char* used,
                              const float* target);

    // Set by initindi in class-marker mode.
    uint8_t markerflag = 0;
    // How the last cross-validation ended: stopped before its last sample
    // after `done` of its `used` samples.
    struct xvalend {
        bool stopped = false;
        uint32_t done = 0, used = 0;
    } lastxval;
};

// Creators for the engine's bootstrap.
groupinfo* newks3info();
void freeks3info(groupinfo* info);
FITTYPE* newks3fitness();
individual* newks3indi();
