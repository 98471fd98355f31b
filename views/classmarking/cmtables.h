// The lower tables of a class-marking page, its bottom bar and the filter
// threshold dialog. The tables draw their lines from the page they belong
// to; the bottom bar and the dialog are the least the page needs of them.
#pragma once

#include "graphics/table.h"

#include <string>

class Display3;

class BHKSClassMarkerTable : public BHTable {
public:
    BHKSClassMarkerTable(int columns, int x, int y, int w, int h, Display3* page);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    // The markers as tab-separated text, also put on the clipboard.
    std::string FillClipBoard();
    Display3* page;
};

class BHKSGeneTable : public BHTable {
public:
    BHKSGeneTable(int columns, int x, int y, int w, int h, Display3* page);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    Display3* page;
};

class BHKSExpTable : public BHTable {
public:
    BHKSExpTable(int columns, int x, int y, int w, int h, Display3* page);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    std::string FillClipBoard();
    Display3* page;
};

class BHKSTabInfoParamTable : public BHTable {
public:
    BHKSTabInfoParamTable(int columns, int x, int y, int w, int h, Display3* page);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    Display3* page;
};

class BHKSReorderTable : public BHTable {
public:
    BHKSReorderTable(int columns, int x, int y, int w, int h, Display3* page);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    Display3* page;
};

// The page's bottom bar: its buttons are drawn and take no action yet.
class CMGraphFooter {
public:
    CMGraphFooter(int width, Display3* page);
    void Resize(int width, int height);
    void PaintAll();
    int HandleClick(int x, int y);
    const char* ProcessHint(int x, int y);
    void PerformIdle() {}
    bool PaintIdler(char) { return false; }
    int width, height = 0;
    Display3* page;
};

// The four filter thresholds. Headless there is no one to ask: it answers
// what a test scripts (cancel by default).
class ChooseFilterParam {
public:
    ChooseFilterParam(const char* title, int w, int h, Display3* page, float ceiling, float floor, float ratio,
                      float difference, int focus);
    int ShowDialog();
    float values[4];
    int focus;
    static inline int scriptedanswer = 0;
    static inline const float* scriptedvalues = nullptr;
};

// The contrast dialog of the heat map (views' own by default; tests replace
// it): shows it for the instance; the page repaints afterwards.
extern void (*cmcontrastdialog)(Display3* page);
