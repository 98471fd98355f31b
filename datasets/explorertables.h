// The tables and the tab strip of the project explorer: the organisms of
// the root with their comments, the listed folder's files and sub-folders
// (date, extension, kind, size, notes; sorted by a header click), and the
// summary of the selected file drawn from the explorer's information text.
#pragma once

#include "graphics/tabcontrol.h"
#include "graphics/table.h"

#include <cstdint>
#include <vector>

class BHString;
class ChipDB;

// The explorer's tab strip: it draws on the current device (the explorer's
// dialog) instead of selecting a device of its own.
class BHDBTabControl : public BHTabControl {
public:
    BHDBTabControl(int tabs, int x, int y, int w, int h);
};

// Line n: the n-th visible organism of the root.
class OrganismTable : public BHTable {
public:
    OrganismTable(int columns, int x, int y, int w, int h, ChipDB* explorer);
    // With an organism selected: the Projects page; 1, else 0.
    int DoubleClick(int x, int y) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    ChipDB* explorer;
};

// Lines 0 to F-1 the visible files of the listed folder, then its sub-folders.
class ProjectsTable : public BHTable {
public:
    ProjectsTable(int columns, int x, int y, int w, int h, ChipDB* explorer);
    // The project type column as wide as its widest badge where the notes column can give the room.
    void Resize(int x, int y, int w, int h) override;
    // Opens a selected sub-folder (never a file); 1.
    int DoubleClick(int x, int y) override;
    // Sorts the listing by the column's key, keeping the selected file selected.
    void HandleClickOnHeader(int column, char flag) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    ChipDB* explorer;
};

// The summary: one row per line of the information text. A row holding
// "#!#" is a label and a value, each of which may begin with a colour
// "#decimal#"; a row without it is a heading drawn in bold.
class ProjectInfoTable : public BHTable {
public:
    static constexpr size_t kMostDrawn = 200;  // characters of a part drawn

    ProjectInfoTable(int columns, int x, int y, int w, int h, ChipDB* explorer, BHString* text);
    // Finds the rows of the text again.
    void PrepareInfoDisplay();
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    ChipDB* explorer;
    BHString* text;
    std::vector<size_t> linestarts;  // offsets into the text
    uint32_t background = 0xF0F0F0;
};
