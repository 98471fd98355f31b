// A solution for the publishing tests: three shown clusters of 4, 3 and 2
// genes and an outlier group of 1 by default, six experiments with
// separators before the third and the fifth, one colouring scheme of three
// groups, window 0 of 800 x 600 and a dialog host on a script; the image
// save hook keeps every pixel of what it was given.
#pragma once

#include "fixedpublishprefs.h"

#include "dialogscope.h"
#include "exportscene.h"
#include "grtesthost.h"

#include "graphics/grpixels.h"
#include "model/instance/chipcore.h"
#include "publish/heatmappublish.h"
#include "publish/publishprefs.h"
#include "treecompare/colorscheme.h"
#include "views/drawhelp.h"
#include "views/rawpane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>


inline publishprefs testprefs;

// The image the save hook found: its size and every pixel.
struct savedpicture {
    int w = 0, h = 0;
    std::vector<uint16_t> pixels;
    uint16_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};
inline std::vector<savedpicture> pictures;
inline GraphTestHost* graphs = nullptr;

inline int recordsave(char window, int x1, int y1, int x2, int y2)
{
    savedpicture p{x2 - x1, y2 - y1, {}};
    SecWin& win = graphs->win(window);
    win.FlushBuffer();
    auto lock = win.LockImage();
    EXPECT_GE(lock.image().width(), x2);
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            p.pixels.push_back(lock.image().pixel(x, y));
    pictures.push_back(std::move(p));
    return 1;
}

class PublishTest : public ClusterTest {
protected:
    PublishTest()
    {
        testprefs = publishprefs();
        static FixedPublishPrefs fixed;
        fixed.object = &testprefs;
        setpublishprefshooks(&fixed);
        pictures.clear();
        graphs = &g;
        savegrwinarea = recordsave;
        maxcolvalue = 3.5f;
        invmaxcolvalue = 2.0f;
        for (int i = 0; i < 15; ++i)
            genexpcolor[i] = 0x010000u * uint32_t(i * 16) + 0x000010u;
        NAcolor = 0x808080;
    }
    ~PublishTest() override
    {
        setpublishprefshooks(nullptr);
        savegrwinarea = kept;
        if (scheme)
            colscheme = keptscheme;
        if (raw)
            rawwin = keptraw;
        graphs = nullptr;
    }
    // The solution; genes of cluster sizes `sizes`, the last group the outliers.
    chipindi& solution(std::vector<uint32_t> sizes = {4, 3, 2, 1}, uint32_t measures = 6, bool schemes = true)
    {
        uint32_t genes = 0;
        for (uint32_t s : sizes)
            genes += s;
        load(clustereddata(genes, measures, uint32_t(sizes.size()), 7), uint32_t(sizes.size()),
             "PARdisttype Euclidean distance\n");
        std::vector<uint32_t> of;
        for (uint32_t c = 0; c < sizes.size(); ++c)
            for (uint32_t k = 0; k < sizes[c]; ++k)
                of.push_back(c);
        chipindi& y = classifiedmember(genes, uint16_t(sizes.size()), true, [of](uint32_t o) { return of[o]; });
        for (uint32_t p = 0; p < y.nbrgroups; ++p)
            y.infoat(p).visible = 1;
        if (!rawwin) {
            raw = std::make_unique<RawWindow>(1);
            rawwin = raw.get();
        }
        rawwin->table.nattrib = 1, rawwin->table.chosen = 0;
        std::fill(std::begin(rawwin->table.separators), std::end(rawwin->table.separators), 0);
        rawwin->table.separators[2] = rawwin->table.separators[4] = 1;
        if (!colscheme) {
            scheme = std::make_unique<ColorScheme>(y.chipinst(), currentpopulation);
            colscheme = scheme.get();
        }
        if (schemes) {
            colscheme->redrawonadd = 0;
            std::vector<uint32_t> groups(genes);
            for (uint32_t o = 0; o < genes; ++o)
                groups[o] = o % 3;
            const char* names[] = {"liver", "lung", "skin"};
            colscheme->AddOneColorScheme(groups.data(), "Tissue", names, 0, 3);
        }
        g.SetMainTask();
        g.win(0).AllocateWH(800, 600);
        selectgrdevice(0);
        return y;
    }
    // The dialog's summary: clusters, genes, width and height.
    static std::vector<int> summary(const KSSaveHeatMap& d)
    {
        return {d.view.nbrclusters, d.view.nbrgenes, d.view.totalwidth, d.view.totalheight};
    }

    GraphTestHost g;
    DialogScope dialogs{g};
    std::unique_ptr<RawWindow> raw;
    std::unique_ptr<ColorScheme> scheme;
    decltype(savegrwinarea) kept = savegrwinarea;
    ColorScheme* keptscheme = colscheme;
    RawWindow* keptraw = rawwin;
};

