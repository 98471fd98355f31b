// The bottom bar of the cluster window: buttons that open the gene search,
// the progress monitor and the preferences and publish the view, three
// lamps with a label for the run state, and the gene and cluster counts.
#pragma once

#include "graphics/buttons.h"

#include <cstdint>

class chipindi;

namespace views {
// The run state a bottom bar shows: 0 waiting, 1 stopping, 2 running.
int runstate();
// The three lamps of the run state at the right end of a bar (right, bottom
// the bar's bottom-right corner); the lit one blinks with the idle count
// while stopping or running. ringfill: the middle ring takes the lamp's
// colour instead of grey.
void paintrunlamps(int right, int bottom, int state, int idlecount, bool ringfill);
// The labelled box of the run state left of the lamps.
void paintrunlabel(int right, int bottom, int state);
} // namespace views

class GraphFooter {
public:
    explicit GraphFooter(int width);
    int GetHeight() const { return 20; }
    void PaintAll(chipindi* solution);
    void PerformIdle() { ++idlecounter; }
    // Draws the lamps (and the label) when due; 1 when the lamps were drawn.
    // With idle 0 it draws everything, the counts too.
    char PaintIdler(chipindi* solution, char idle);
    // Presses on the buttons; 0.
    int HandleClick(chipindi* solution, int x, int y);
    // The hint of the button under the mouse, or null.
    const char* ProcessHint(int x, int y);

    int32_t idlecounter = 0;
    int32_t width;
    int32_t laststate = -1;  // the run state the label shows
    BHButton find, progress, preferences, publish;
};
