// Every command of the cluster window and of the class-marking window, on
// the sample, does its work or says why it cannot: each button of the tool
// bars and bottom bars and each entry of the windows' context menus is
// pressed in turn, and something must show for it (a window's picture, a
// message or question, a dialog, the clipboard, the log, another window).
#include "programfixture.h"

#include "graphics/graphwindows.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/graphfooter.h"
#include "views/graphheader.h"

#include <QApplication>
#include <QWidget>

#include <cstring>

namespace {

class EveryCommand : public ProgramTest {
protected:
    // What a command can change that a user sees.
    struct Seen {
        std::vector<uint64_t> pictures;
        size_t asked = 0, log = 0;
        int dialogs = 0;
        std::string clipboard, windows;
        bool operator==(const Seen&) const = default;
    };
    Seen seen()
    {
        spin();
        Seen s;
        for (int n = 0; n < 10; ++n) {
            SecWin& w = window(n);
            w.FlushBuffer();
            uint64_t h = 1469598103934665603ull ^ uint64_t(w.IsWinVisible());
            auto lock = w.LockImage();
            const Image16& image = lock.image();
            for (int y = 0; y < image.height(); ++y) {
                const uint16_t* row = image.row(y);
                uint64_t word = 0;
                for (int x = 0; x + 3 < image.width(); x += 4) {
                    memcpy(&word, row + x, sizeof word);
                    h = (h ^ word) * 1099511628211ull;
                }
            }
            s.pictures.push_back(h);
        }
        s.asked = dialogs.asked.size();
        s.log = shell->LogText().size();
        s.dialogs = dialogplatform.waits;
        s.clipboard = shell->ClipboardText();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                s.windows += top->windowTitle().toStdString() + "|";
        return s;
    }
    // Runs the command and checks that something showed for it.
    void shows(const std::string& name, const std::function<void()>& command)
    {
        const Seen before = seen();
        command();
        // What a worker task does for it shows a little later.
        Seen after = seen();
        for (int i = 0; i < 200 && after == before; ++i)
            after = seen();
        EXPECT_FALSE(before == after) << name << ": nothing changed and nothing was said";
        ++commands;
    }
    void press(const std::string& name, const BHButton& b)
    {
        if (!b.visible || b.style != ButtonStyle::normal)
            return;  // hidden, disabled, or the current choice
        shows(name, [&] { click(0, b.x + b.width / 2, b.y + b.height / 2); });
    }
    // A button that toggles: pressed on and off.
    void toggle(const std::string& name, const BHButton& b)
    {
        if (!b.visible || b.style == ButtonStyle::disabled)
            return;
        shows(name, [&] { click(0, b.x + b.width / 2, b.y + b.height / 2); });
    }
    void press(const std::string& name, const BHCheckBox& b)
    {
        if (!b.visible || !b.enabled)
            return;
        shows(name, [&] { click(0, b.x + b.width / 2, b.y + b.height / 2); });
    }
    // Each entry of the context menu of window n at (x, y), the menu opened
    // again for each; `prepare` gives an entry something to do first.
    void menu(const std::string& where, int n, int x, int y,
              const std::function<void(const std::string&)>& prepare = nullptr)
    {
        const std::vector<GrMenuItem> items = GraphContextMenu(n, x, y);
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].command == 0 && !items[i].help)
                continue;
            const std::vector<GrMenuItem> again = GraphContextMenu(n, x, y);
            if (i >= again.size() || again[i].text != items[i].text)
                continue;  // the menu changed with an earlier command
            if (prepare)
                prepare(items[i].text);
            shows(where + ": " + items[i].text, [&] {
                GraphContextMenuChosen(again[i]);
                spin();
            });
        }
    }
    int commands = 0;
};

TEST_F(EveryCommand, OfTheClusterWindow)
{
    ASSERT_TRUE(open(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.ksg", kDistanceClustering));
    ASSERT_NE(gheader, nullptr);
    ASSERT_NE(gfooter, nullptr);
    auto* x = dynamic_cast<chipindi*>(grindishown);
    ASSERT_NE(x, nullptr);
    chipinstance& ci = *x->chipinst();
    GraphHeader& h = *gheader;
    // The windows they open are closed first.
    window(9).WSetVisible(0);
    press("bottom bar: Find", gfooter->find);
    window(3).WSetVisible(0);
    press("bottom bar: Progress", gfooter->progress);
    press("bottom bar: Preferences", gfooter->preferences);
    press("bottom bar: Publish", gfooter->publish);
    press("heat map tool bar: Norm", h.scaling[0]);
    for (int i = 0; i < 3; ++i)
        press("heat map tool bar: scaling " + std::to_string(i), h.scaling[i]);
    for (int i = 0; i < 3; ++i)
        press("heat map tool bar: option " + std::to_string(i), h.options[i]);
    menu("cluster list", 0, 230, 40);
    menu("heat map", 0, 60, h.GetHeight() + 60);
    menu("profile panel", 0, horzframepos + 120, h.GetHeight() + 80);
    menu("gene table", 0, horzframepos + 40, vertframepos + 40);

    const char* modes[3] = {"heat map", "2-D", "3-D"};
    for (int mode = 1; mode < 3; ++mode) {
        press(std::string("tool bar: ") + modes[mode], h.modebuttons[mode]);
        ASSERT_EQ(h.mode, DisplayMode(mode));
        const std::string m = std::string(modes[mode]) + " tool bar: ";
        for (int i = 0; i < mode + 1; ++i) {
            press(m + "previous axis " + std::to_string(i), h.previous[i]);
            press(m + "axis " + std::to_string(i), h.axis[i]);
            press(m + "next axis " + std::to_string(i), h.next[i]);
        }
        // Axes that are not the best ones, for the best view to change.
        click(0, h.next[0].x + 8, h.next[0].y + 8);
        press(m + "Best View", h.bestview);
        press(m + "Fit Color", h.fitcolor2);
        press(m + "unassigned", h.unassigned);
        press(m + "PCA", h.pca);
        press(m + "PCA again", h.pca);
        for (int i = 0; i < 7; ++i)
            press(m + "scatter " + std::to_string(i), h.scatter[i]);
        menu(std::string(modes[mode]) + " view", 0, 6, h.GetHeight() + 6, [&](const std::string& item) {
            if (item == "Show All (A)")
                x->infoat(0).visible = 0;  // something to show again
            else if (item == "Paste 3D Cube position")
                ci.teta1 += 0.5f;  // turned since the copy
            else
                return;
            x->graphdisplay(0, 0);
        });
    }
    EXPECT_GT(commands, 40);
}

TEST_F(EveryCommand, OfTheClassMarkingWindow)
{
    ASSERT_TRUE(open(datafile, kClassMarkers));
    ASSERT_NE(maincontrol, nullptr);
    Display3& m = *maincontrol->displays[0];
    const int faces = 95;  // the class row's buttons
    shows("class row: T", [&] { click(0, 88, faces); });
    shows("class row: N", [&] { click(0, 68, faces); });
    shows("class row: Used", [&] { click(0, m.usedcb->x + 8, m.usedcb->y + 8); });
    shows("class row: Used again", [&] { click(0, m.usedcb->x + 8, m.usedcb->y + 8); });
    shows("class row: Split Class", [&] { click(0, 320, faces); });
    // The two halves of the first class linked by a drag of the handle: the link buttons apply.
    ASSERT_EQ(m.nbrclass, 3);
    click(0, int(m.classpos[1]) + 20, m.vframepos0);
    auto link = [&] {
        drag(0, m.selax, 114, int((m.classpos[0] + m.classpos[1]) / 2), m.vframepos0);
        ASSERT_NE(m.islinked[1], 0);
    };
    link();
    shows("class row: Remove Link", [&] { click(0, 160, faces); });
    link();
    shows("class row: Join Link", [&] { click(0, 240, faces); });
    const int tables = m.vframepos1 + 28;
    shows("table: Experiments", [&] { click(0, 110, tables); });
    shows("table: Genes", [&] { click(0, 35, tables); });
    const int bar = m.frameh - 10;
    for (const auto& [name, x] : std::vector<std::pair<std::string, int>>{
             {"Find", 30}, {"Preferences", 110}, {"Experiment Tree", 210}, {"Publish", 300}})
        shows("bottom bar: " + name, [&] { click(0, x, bar); });
    menu("class band", 0, int(m.classpos[0]) + 20, m.vframepos0);
    menu("heat map", 0, int(m.samplepos[2]) + 2, m.vframepos0 + 20);
    menu("table", 0, 100, m.vframepos1 + 70);
    toggle("Filter", *m.filterbutton);
    toggle("Filter again", *m.filterbutton);
    toggle("Reorder", *m.reorderbutton);
    toggle("Reorder again", *m.reorderbutton);
    ASSERT_FALSE(m.reordermode);
    ASSERT_EQ(m.crossvalbutton->style, ButtonStyle::normal) << int(m.cancompute);
    press("Cross-val", *m.crossvalbutton);
    ASSERT_TRUE(pump([&] { return maincontrol->curnbroftab == 2 && !shell->IsRunning(); }));
    // The result tab.
    Display3& r = *maincontrol->displays[1];
    ASSERT_EQ(maincontrol->curdisplay, &r);
    for (const auto& [name, x] : std::vector<std::pair<std::string, int>>{
             {"Curves", 80}, {"3D", 130}, {"Info", 180}, {"Heat", 30}})
        shows("result view: " + name, [&] { click(0, x, faces); });
    menu("result heat map", 0, int(r.samplepos[2]) + 2, r.vframepos0 + 30);
    menu("result table", 0, 100, r.vframepos1 + 70);
    shows("result: Set as coloring scheme", [&] { click(0, 60, 72); });
    shows("result: Close", [&] { click(0, 30, 32); });
    EXPECT_GT(commands, 20);
}

} // namespace
