// The barycentre graph of a solution: the experiments at equal angles on a
// circle, every gene at the barycentre of the experiment points weighted by
// its values above its smallest, in its cluster's colour.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"

#include <cstdint>
#include <vector>

class chipindi;

class BaryGraph : public GADialogWindow {
public:
    struct point {
        float x = 0, y = 0;
        uint32_t colour = 0;
        uint8_t unassigned = 0;
    };

    BaryGraph(const char* title, int width, int height);

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;

    // Builds the experiment and gene points of the solution; 0.
    int CreateGraphFromIndi(chipindi* solution);
    // experimentsonly leaves the genes out (a live resize).
    void PaintGraph(char experimentsonly);
    void DrawOnePoint(float x, float y, unsigned colour);

    BHButton closebutton;
    std::vector<point> experiments, genes;
    float scale = 300.0f;
    char translucent = 0;
    char showunassigned = 1;
};

// Opens "Barycenter graph", 800 x 800, on the solution and deletes it after it closes.
void openbarycentregraph(chipindi* solution);
