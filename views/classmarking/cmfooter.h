// The bottom bar of a class-marking page: buttons for the gene search, the
// preferences, the experiment tree and the publish dialog, and the run-state
// indicator (three lamps and a labelled box) that the idle pass animates on
// the current page.
#pragma once

#include <cstdint>

class BHButton;
class Display3;

class CMGraphFooter {
public:
    CMGraphFooter(int width, Display3* page);
    ~CMGraphFooter();
    CMGraphFooter(const CMGraphFooter&) = delete;
    CMGraphFooter& operator=(const CMGraphFooter&) = delete;

    int GetHeight() const { return 20; }
    // The page's width and height: the bar lies along the bottom edge.
    void Resize(int width, int height)
    {
        footerwidth = width;
        footerbottom = height;
    }
    void PaintAll();
    void PerformIdle() { ++idlecount; }
    // Draws the indicator when due (always unless idle, while waiting only
    // when the state changed); 1 when it drew.
    char PaintIdler(char idle);
    // Acts on a press on a button; 0, the page goes on with the press.
    char HandleClick(int x, int y);
    const char* ProcessHint(int x, int y);

    int32_t idlecount = 0;
    int32_t footerwidth = 400;
    int32_t laststate = -1;  // the state painted last: 0 waiting, 1 stopping, 2 running
    int32_t footerbottom = 300;
    BHButton* findbutton = nullptr;
    BHButton* prefbutton = nullptr;
    BHButton* publishbutton = nullptr;
    BHButton* treebutton = nullptr;
    Display3* display = nullptr;
};
