// The two dialogs of a tree computation, in their least form until they are
// drawn: the progress dialog runs the computation at once when shown, and
// the measure chooser answers the pane's own measure (tests script it).
#pragma once

#include <cstdint>
#include <string>

class ExpTreeWindow;

// The progress dialog inside which the merge loop runs; Cancel stops it.
class ExpTreeUnderway {
public:
    ExpTreeUnderway(const char* title, int width, int height, ExpTreeWindow* pane);
    // Runs the computation (the first idle call); 1 once it is done.
    int ShowDialog();
    void SpendTime();
    // The progress bar and the elapsed time (nothing to draw yet).
    void PaintProgress() { ++paints; }
    // accepted 0 while the computation runs: the pane stops at its next merge.
    void ApplyChanges(int accepted);

    std::string title;
    int width, height;
    ExpTreeWindow* pane;
    uint8_t started = 0, done = 0;
    uint32_t start = 0;
    int paints = 0;
};

// The choice of the distance measure before a tree is built.
class ChooseTreeParam {
public:
    ChooseTreeParam(const char* title, int width, int height, ExpTreeWindow* pane);
    // 1 for Compute, 0 for Cancel.
    int ShowDialog();
    // 0 Euclidean, 1 Pearson, 2 Correlation, -1 none chosen.
    int GetCoeff() const { return measure; }

    std::string title;
    int width, height;
    ExpTreeWindow* pane;
    int measure;

    // What a test has the dialog answer, and the measure it leaves chosen
    // (-2: the pane's own).
    static inline int scriptedanswer = 1;
    static inline int scriptedmeasure = -2;
    static inline int shown = 0;
};
