// The information panel of graph window 8: the "General" tab shows the data
// file, the gene and column counts and the analysis parameters, with
// buttons that open the PCA axes window and copy a description of the
// clustering; the "Advanced" tab shows the annotation database, the web
// queries and the state of the genetic algorithm. It reads everything again
// at each paint and changes nothing in the run.
#pragma once

#include "graphics/buttons.h"
#include "graphics/tabcontrol.h"

#include <cstdint>
#include <memory>

class chipinstance;
class population;

class BHKSTabControl : public BHTabControl {
public:
    BHKSTabControl(char device, int tabs, int x, int y, int width, int height);
    ~BHKSTabControl() override;

    void AttachInstance(chipinstance* inst, population* pop) { this->inst = inst, this->pop = pop; }
    // A changed number of clusters asked for redraws everything.
    void Paint(char full) override;
    void PaintOneTab(int tab, int x, int y, int w, int h, char full) override;
    char CheckOneTab(int tab, int x, int y, int w, int h, int px, int py) override;
    char HandleKeyDownOneTab(int tab, char key, char modifiers, int px, int py) override;
    const char* TitleHint(int tab) override;
    const char* ProcessHintOneTab(int tab, int px, int py) override;

    chipinstance* inst = nullptr;
    population* pop = nullptr;
    int32_t announced = 0;
    std::unique_ptr<BHButton> pcabutton, copybutton;
    int32_t shownclusters = -1;

private:
    void paintgeneral(int x0, int y0, int w);
    void paintadvanced(int x0, int y0, int w);
    void copyinfo();
};

// The YES / NO badge of an option: 40 x 16 at (x, y).
void PaintYesNo(int x, int y, char yes);
