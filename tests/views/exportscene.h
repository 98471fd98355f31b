// A clustering laid out in the cluster window for the picture exports: 12
// genes of 5 experiments in two clusters, window 0 of 800 x 600 with its
// separators at 300 and 400, the closest-clusters viewer of 400 x 300, a
// turned and shifted 3-D view and the colouring scheme's strip open.
#pragma once

#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "model/instance/chipinstance.h"
#include "views/clusterframe.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// What an export may change for its duration and must put back.
struct exportlayout {
    int16_t w, h;
    int32_t horz, vert;
    int16_t wclo, hclo;
    float dscreen, deltax, deltay, teta1, teta2, teta3, perspec;
    uint8_t strip;
    bool operator==(const exportlayout&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const exportlayout& l)
{
    return os << l.w << "x" << l.h << " separators " << l.horz << "," << l.vert << " viewer " << l.wclo << "x"
              << l.hclo << " 3-D " << l.dscreen << " " << l.deltax << " " << l.deltay << " " << l.teta1 << " "
              << l.teta2 << " " << l.teta3 << " " << l.perspec << " strip " << int(l.strip);
}

class ExportScene : public ClusterTest {
protected:
    ~ExportScene() override
    {
        grgroupshown = nullptr;
        grindishown = nullptr;
        PublishHTML3D::scriptedanswer = 1;
    }
    // Loaded and clustered in view mode DISPLAYHEAT, DISPLAY2D or DISPLAY3D;
    // the host's windows get their sizes from layout().
    chipindi& scene(DisplayMode mode2d)
    {
        load(clustereddata(12, 5, 2, 7), 2, "PARdisttype Euclidean distance\n");
        chipindi& y = classifiedmember(12, 2, false, [](uint32_t o) { return o % 2; });
        for (uint32_t p = 0; p < y.nbrgroups; ++p)
            y.infoat(p).visible = 1;
        viewmode(y, mode2d);
        chipinstance& ci = *y.chipinst();
        ci.selectx = 0, ci.selecty = 1, ci.selectz = 2;
        ci.showpca = 0, ci.showpoints = 1, ci.showunass = 1, ci.showhulls = 0, ci.selectedgene = -1;
        ci.teta1 = float(M_PI) + 0.4f, ci.teta2 = 0.3f, ci.teta3 = 0.0f, ci.perspec = 1.0f;
        ci.dscreen = 600.0f, ci.deltax = 40.0f, ci.deltay = 30.0f;
        y.colourstrip = 1;
        horzframepos = 300, vertframepos = 400;
        winsizew = 800, winsizeh = 600;
        winsizewclo = 400, winsizehclo = 300;
        views::resizeframeto(y, 800, 600);
        grindishown = &y;
        showcluster(y, y.groupat(0));
        return y;
    }
    static void viewmode(chipindi& y, DisplayMode mode2d)
    {
        y.chipinst()->mode2d = DisplayMode(mode2d);
        if (gheader)
            gheader->mode = DisplayMode(mode2d);
    }
    // Windows 0 and 1 of the current host at the scene's sizes, drawn on this thread.
    static void layout()
    {
        macApp->SetMainTask();
        macApp->SecWindow(0)->AllocateWH(800, 600);
        macApp->SecWindow(1)->AllocateWH(400, 300);
        selectgrdevice(0);
    }

public:
    static exportlayout current(const chipindi& x)
    {
        const chipinstance& ci = *x.chipinst();
        return {winsizew,  winsizeh,  horzframepos, vertframepos, winsizewclo, winsizehclo, ci.dscreen, ci.deltax,
                ci.deltay, ci.teta1, ci.teta2,      ci.teta3,     ci.perspec,  x.colourstrip};
    }
};
