// The switches of the class-marker method, the votes' scratch and the
// prediction strength. The method's operations are members of the
// class-marking individual (classmarker/ks3indi.h).
#pragma once

#include "classmarker/cmdata.h"
#include "engine/report.h"

#include <cstdint>

// Method switches (the run resets those the user does not choose).
extern uint32_t markersperclass;     // most markers per class or two-class set (20)
extern uint32_t minmarkersperclass;  // separators per pair of co-marked classes (1)
extern uint32_t minnbr2ndorder0;     // least two-class markers a class pair keeps (0)
extern uint8_t allownegs;            // lower genes may mark a class set (off)
extern uint8_t allowmultis;          // two-class markers and separators (on)
extern uint8_t normvote;             // marker rows normalised before voting (off)
extern uint8_t dokNN;                // classify by the 5 nearest samples (off)
extern uint8_t targetinSNcalc;       // the sample under test joins either side of the score (on)
extern uint8_t doublemarking;        // classify by the double-marking vote (off)

// The votes' tables, owned by whoever votes (one per task) and grown when a
// vote needs more; a vote never allocates while they suffice.
struct cmvotework {
    cmvotework() = default;
    ~cmvotework();
    cmvotework(const cmvotework&) = delete;
    cmvotework& operator=(const cmvotework&) = delete;

    // Room for `classes` classes; false when memory runs out.
    bool reserve(uint32_t classes);

    double* sums = nullptr;        // per class
    uint8_t* marked = nullptr;     // per class
    uint32_t* counts = nullptr;    // per class
    uint32_t* paircount = nullptr;  // per ordered class pair
    int32_t* pairwinner = nullptr;  // per ordered class pair
    uint32_t classcap = 0;
};

// Prediction strength of class `target` among n class votes; `best` gets
// the strongest other class (NOCLASS for none). Also the result.
double getPS(double& ps, const double* votes, uint32_t n, uint32_t target, uint32_t& best);

// The score of a cross-validation: `right` of `used` samples classified
// right, P the sum of their strengths, Q that of the wrong ones.
double crossvalscore(uint32_t right, uint32_t used, double P, double Q);

// Log colours of the analysis (0x00BBGGRR, style flags in the top byte).
constexpr uint32_t CMLOGHEAD = 0x007F7F00;    // teal
constexpr uint32_t CMLOGRIGHT = 0x00007F00;   // green
constexpr uint32_t CMLOGWRONG = 0x007F007F;   // purple
constexpr uint32_t CMLOGRESULT = 0x01000000;  // black, flag 1
constexpr uint32_t CMLOGREFINE = 0x017F8000;  // blue-green, flag 1
