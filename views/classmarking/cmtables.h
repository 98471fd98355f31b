// The lower tables of a class-marking page (markers of a result, every gene
// with the filter's reject reason, the experiments, the reorder list, the
// run information); the page's bottom bar and the filter threshold dialog
// come with them. The tables keep no data: each paint and each copy reads
// the page they belong to. A copy's text comes from the page's results
// (classmarker/cmresults.h), which also write the command line's files.
#pragma once

#include "classmarker/cmresults.h"
#include "graphics/table.h"
#include "views/classmarking/cmfilterdialog.h"
#include "views/classmarking/cmfooter.h"

#include <string>

class BHString;
class Display3;

class BHKSClassMarkerTable : public BHTable {
public:
    BHKSClassMarkerTable(int columns, int x, int y, int w, int h, Display3* owner);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    void FillHintHead(short column, char* hint) override;
    // Shows the raw-data window; 1.
    int DoubleClick(int x, int y) override;
    // The header and one line per marker row, rows numbered from 0.
    bool CopyText(BHString& out);
    void FillClipBoard();
    Display3* page;
};

class BHKSGeneTable : public BHTable {
public:
    BHKSGeneTable(int columns, int x, int y, int w, int h, Display3* owner);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    void FillHintHead(short column, char* hint) override;
    int DoubleClick(int x, int y) override;
    // Every gene of the page's instance, numbered from 1, with its reason.
    bool CopyText(BHString& out);
    void FillClipBoard();
    Display3* page;
};

class BHKSExpTable : public BHTable {
public:
    BHKSExpTable(int columns, int x, int y, int w, int h, Display3* owner);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    void FillHintHead(short column, char* hint) override;
    // The used experiments in display order; false (after the log line)
    // when a position lies in no class, and nothing is copied.
    bool CopyText(BHString& out);
    void FillClipBoard();
    Display3* page;
};

class BHKSTabInfoParamTable : public BHTable {
public:
    static constexpr int kRows = CMResults::kInfoRows;
    BHKSTabInfoParamTable(int columns, int x, int y, int w, int h, Display3* owner);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    void FillHintHead(short column, char* hint) override;
    // The label and the value text of row `line` (0 to 13).
    static const char* Label(int line);
    std::string Value(int line) const;
    Display3* page;
};

class BHKSReorderTable : public BHTable {
public:
    BHKSReorderTable(int columns, int x, int y, int w, int h, Display3* owner);
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    void FillHintHead(short column, char* hint) override;
    Display3* page;
};

