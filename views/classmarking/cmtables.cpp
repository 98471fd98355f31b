// The lower tables of a class-marking page, its bottom bar and the filter
// threshold dialog.
#include "views/classmarking/cmtables.h"

#include "classmarker/ks3instance.h"
#include "model/distance/chipindi.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "views/classmarking/display3.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterwindow.h"
#include "views/contrastdialog.h"
#include "views/viewhooks.h"

#include <cstdio>
#include <vector>

void (*cmcontrastdialog)(Display3* page) = showcmcontrastdialog;

std::string cmcleancell(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return s;
}

namespace {

void setup(BHTable& t, std::initializer_list<const char*> titles)
{
    short c = 0;
    for (const char* title : titles)
        t.SetHeaderTitle(c++, title);
}

// One line of a table: its background, then each column's text clipped to it.
void drawcells(BHTable& t, int line, int y1, int y2, const std::vector<std::string>& cells)
{
    const unsigned colour = line == t.selected ? 0x68E8B7 : line % 2 ? 0xE0E0E0 : 0xF0F0F0;
    float left = float(t.x);
    for (int c = 0; c < t.columns; ++c) {
        const float width = float(t.w - BHTable::kBar) * t.widths[size_t(c)];
        setcolor(colour);
        setfillstyle(0, colour);
        bar(int(left), y1, int(left + width), y2);
        if (size_t(c) < cells.size()) {
            ClipScope clip(int(left), y1, int(left + width) - 2, y2);
            setcolor(0x000000);
            macApp->SecDrawString(cells[size_t(c)].c_str(), int(left) + 3, textrowtop(y1, y2 - y1));
        }
        left += width;
    }
}

std::string fmt(const char* format, double v)
{
    char t[64];
    snprintf(t, sizeof t, format, v);
    return t;
}

int classofsample(const Display3& p, int s)
{
    for (int32_t k = 0; k < p.nbrclass; ++k)
        if (p.begclass[k] <= s && s < p.begclass[k + 1])
            return k;
    return -1;
}

std::vector<std::string> markercells(Display3& p, int line)
{
    const markertype& m = p.marks[line];
    const genexptype* g = objdata ? objdata[m.thegene] : nullptr;
    return {std::to_string(line), cmcleancell(g ? g->name : ""), cmcleancell(g ? g->description : ""),
            cmcleancell(p.GetCName(m.classes[0]).c_str()),
            m.classes[1] >= 0 ? cmcleancell(p.GetCName(m.classes[1]).c_str()) : "", fmt("%.3f", m.signoise),
            m.negative ? "Yes" : "", m.separator ? "Yes" : "No"};
}

std::vector<std::string> samplecells(Display3& p, int s)
{
    const int k = classofsample(p, s);
    std::vector<std::string> cells{std::to_string(s + 1), cmcleancell(p.tabattribname[s])};
    cells.push_back(k >= 0 && p.islinked[k] ? std::to_string(p.islinked[k]) : "");
    cells.push_back(k >= 0 && p.curstate[k] == 1 ? "Yes" : "");
    cells.push_back(k >= 0 ? cmcleancell(p.classname[k]) : "");
    if (p.iscomputed && p.assignedclass[s] >= 0) {
        cells.push_back(cmcleancell(p.GetCName(p.assignedclass[s]).c_str()));
        cells.push_back(fmt("%.2f", p.validationval[s]));
    }
    return cells;
}

std::string joined(const std::vector<std::string>& cells)
{
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "\t" : "") + cells[i];
    return line + "\n";
}

} // namespace

BHKSClassMarkerTable::BHKSClassMarkerTable(int columns, int x, int y, int w, int h, Display3* p)
    : BHTable(columns, x, y, w, h), page(p)
{
    setup(*this, {"Nr.", "Marker gene", "Description", "Class", "Additional class", "Signal/Noise", "Negative"});
}

void BHKSClassMarkerTable::DrawOneLine(int line, int, int y1, int, int y2)
{
    if (line < 0 || line >= page->nbrmarks)
        return;
    drawcells(*this, line, y1, y2, markercells(*page, line));
}

std::string BHKSClassMarkerTable::FillClipBoard()
{
    std::string text = "Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\t"
                       "Multi-class Separator\n";
    for (int m = 0; m < page->nbrmarks; ++m)
        text += joined(markercells(*page, m));
    txt2clipboard(text.c_str());
    message(0, "Clipboard filled.");
    return text;
}

BHKSGeneTable::BHKSGeneTable(int columns, int x, int y, int w, int h, Display3* p)
    : BHTable(columns, x, y, w, h), page(p)
{
    setup(*this, {"Nr.", "Gene", "Description", "Filter"});
}

void BHKSGeneTable::DrawOneLine(int line, int, int y1, int, int y2)
{
    const genexptype* g = objdata && line >= 0 ? objdata[line] : nullptr;
    if (!g)
        return;
    drawcells(*this, line, y1, y2,
              {std::to_string(line + 1), cmcleancell(g->name), cmcleancell(g->description),
               g->filterreason ? "Rejected (" + std::to_string(int(g->filterreason)) + ")" : "Valid"});
}

BHKSExpTable::BHKSExpTable(int columns, int x, int y, int w, int h, Display3* p)
    : BHTable(columns, x, y, w, h), page(p)
{
    setup(*this, {"Nr.", "Experiment name", "Link", "Train", "Class", "Assigned Class", "Confidence"});
}

void BHKSExpTable::DrawOneLine(int line, int, int y1, int, int y2)
{
    if (line < 0 || line >= int(nbrmeasures))
        return;
    drawcells(*this, line, y1, y2, samplecells(*page, line));
}

std::string BHKSExpTable::FillClipBoard()
{
    std::string text = "Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n";
    for (int s = 0; s < int(nbrmeasures); ++s)
        text += joined(samplecells(*page, s));
    txt2clipboard(text.c_str());
    message(0, "Clipboard filled.");
    return text;
}

BHKSTabInfoParamTable::BHKSTabInfoParamTable(int columns, int x, int y, int w, int h, Display3* p)
    : BHTable(columns, x, y, w, h), page(p)
{
    setup(*this, {"Nr.", "Parameter", "Value"});
}

void BHKSTabInfoParamTable::DrawOneLine(int line, int, int y1, int, int y2)
{
    const Display3& p = *page;
    auto yesno = [](int v) { return std::string(v > 0 ? "Yes" : v == 0 ? "No" : "-"); };
    auto value = [](float v) { return v == 1e30f ? std::string("-") : fmt("%g", v); };
    const std::pair<const char*, std::string> rows[14] = {
        {"Analysis", p.tcTask == 2 ? "Cross-validation" : p.tcTask == 3 ? "Train-and-Test" : "-"},
        {"Fitness", fmt("%.3f", p.quality)},
        {"Min. markers per class", std::to_string(p.minmarks)},
        {"Max. markers per class", std::to_string(p.maxmarks)},
        {"Negative markers", yesno(p.allownegs)},
        {"Multi-class markers", yesno(p.allowmultis)},
        {"Stop refining when correct", yesno(p.stoprefineonok)},
        {"Refined", yesno(p.didrefine)},
        {"Log used", yesno(p.loghasbeenused)},
        {"Reject NA data", yesno(p.rejectNAData)},
        {"Maximum value", value(p.uppervalthres)},
        {"Minimum value", value(p.lowervalthres)},
        {"Minimum absolute variation", value(p.minabsolutevar)},
        {"Minimum fold change", value(p.minrelativevar)},
    };
    if (line < 0 || line >= 14)
        return;
    drawcells(*this, line, y1, y2, {std::to_string(line + 1), rows[line].first, rows[line].second});
}

BHKSReorderTable::BHKSReorderTable(int columns, int x, int y, int w, int h, Display3* p)
    : BHTable(columns, x, y, w, h), page(p)
{
    setup(*this, {"Nr.", "Experiment name", "Original position", "Class"});
}

void BHKSReorderTable::DrawOneLine(int line, int, int y1, int, int y2)
{
    const Display3& p = *page;
    if (p.selclass < 0 || p.selclass >= p.nbrclass)
        return;
    const int i = p.begclass[p.selclass] + line;
    if (line < 0 || i >= MAXPAGESAMPLES)
        return;
    const int s = p.sampleorder[i];
    drawcells(*this, line, y1, y2,
              {std::to_string(line + 1), cmcleancell(s >= 0 && s < MAXPAGESAMPLES ? p.tabattribname[s] : ""),
               std::to_string(s + 1), cmcleancell(p.classname[p.selclass])});
}

CMGraphFooter::CMGraphFooter(int w, Display3* p) : width(w), page(p) {}

void CMGraphFooter::Resize(int w, int h)
{
    width = w;
    height = h;
}

namespace {
struct FooterButton {
    int right, w;
    const char* label;
    const char* hint;
};
const FooterButton kFooterButtons[] = {{60, 55, " Find", "Find genes"},
                                       {150, 85, "Preferences", "Preferences"},
                                       {265, 110, "Experiment Tree", "Experiment tree"},
                                       {330, 60, "Publish", "Publish the results"}};
} // namespace

void CMGraphFooter::PaintAll()
{
    if (height <= 0)
        return;
    MyDrawPlacard(0, height - 20, width, height, 1);
    for (const FooterButton& b : kFooterButtons)
        drawonebutton(b.right, height - 13, b.w, b.label, 1, 16, 0, 0);
}

int CMGraphFooter::HandleClick(int x, int y)
{
    if (!(height - 18 < y && y < height - 2))
        return 0;
    int pressed = -1;
    for (int i = 0; i < 4; ++i)
        if (kFooterButtons[i].right - kFooterButtons[i].w < x && x < kFooterButtons[i].right)
            pressed = i;
    if (pressed < 0)
        return 0;
    const FooterButton& b = kFooterButtons[pressed];
    selectgrdevice(0);
    drawonebutton(b.right, height - 13, b.w, b.label, 3, 16, 0, 0);
    repaint();
    drawonebutton(b.right, height - 13, b.w, b.label, 1, 16, 0, 0);
    repaint();
    switch (pressed) {
    case 0:
        setwinstate(9, 1, 1);
        break;
    case 1: {
        auto* shown = dynamic_cast<chipindi*>(grindishown);
        if (colorpreferences(-1, shown ? shown->chipinst() : nullptr) && page) {
            page->PaintAll(0);
            repaint();
        }
        break;
    }
    case 2:
        message(0, "Sending the genes of a tab to the experiment tree\nis not available in this version.");
        break;
    default:
        if (ggastate())
            message(0, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
        else
            message(0, "Publishing class-marking results\nis not available in this version.");
        break;
    }
    return 0;
}

const char* CMGraphFooter::ProcessHint(int x, int y)
{
    if (!(height - 18 < y && y < height - 2))
        return nullptr;
    for (const FooterButton& b : kFooterButtons)
        if (b.right - b.w < x && x < b.right)
            return b.hint;
    return nullptr;
}

ChooseFilterParam::ChooseFilterParam(const char*, int, int, Display3*, float ceiling, float floor, float ratio,
                                     float difference, int f)
    : values{ceiling, floor, ratio, difference}, focus(f)
{
}

int ChooseFilterParam::ShowDialog()
{
    if (scriptedanswer && scriptedvalues)
        for (int i = 0; i < 4; ++i)
            values[i] = scriptedvalues[i];
    return scriptedanswer;
}
