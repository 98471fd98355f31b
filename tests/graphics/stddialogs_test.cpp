// The standard dialogs on the scripted dialog host: the viewer's lines and
// markup and its copy key, the prompt's Return and layout, the colour
// swatch, and the progress window's work, throttle and stripes.
#include "dialogtesthost.h"
#include "graphics/stddialogs.h"
#include "ticklink.h"

#include "engine/bhstring.h"
#include "engine/keys.h"

#include <gtest/gtest.h>

namespace {

// Answers the colour question from a script. Each starting colour is recorded, and the result is
// written only on acceptance, so a cancelled question leaves the caller's variable untouched.
struct ColourHost : WidgetTestHost {
    int Ask4Color(uint32_t colour, uint32_t* result) override
    {
        asked.push_back(colour);
        if (accept)
            *result = answer;
        return accept;
    }
    std::vector<uint32_t> asked;
    int accept = 1;
    uint32_t answer = 0x123456;
};

// The members are built before a test body creates its dialogs and outlive them, so host, clock
// and text recorder stay available for a dialog's whole life.
class StdDialogsTest : public ::testing::Test {
protected:
    ColourHost host;
    TickLink ticks;
    RecordingServices text;
};

// The viewer is given a pointer to the string, so both live in this function and the lines are
// copied out before it returns. The table must have exactly one row for each line.
std::vector<std::string> viewerlines(const char* s)
{
    BHString t;
    t.append(s);
    BHStringViewer v("viewer", 300, 200, &t);
    std::vector<std::string> out;
    for (int i = 0; i < v.linecount; ++i)
        out.push_back(v.LineText(i));
    EXPECT_EQ(v.table.lines, v.linecount);
    return out;
}

using Lines = std::vector<std::string>;

} // namespace

// A carriage return in front of a line feed stays in its line, giving "a\r". A separator at the
// end opens one more, empty line, and an empty text still has one line.
TEST_F(StdDialogsTest, TheViewerSplitsAtLineFeedsOrLoneCarriageReturns)
{
    EXPECT_EQ(viewerlines("a\nb\nc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(viewerlines("a\rb\r"), (Lines{"a", "b", ""}));
    EXPECT_EQ(viewerlines(""), (Lines{""}));
    EXPECT_EQ(viewerlines("a\r\nb"), (Lines{"a\r", "b"}));
}

TEST_F(StdDialogsTest, TheViewerDrawsColourMarkupAndCopiesOnCommandC)
{
    BHString t;
    const std::string longline(300, 'y');
    // The numbers between the marks are colours in decimal: 16711680 is 0xFF0000. "#12" has no
    // closing mark.
    t.append(("#255#Error\n#16711680#Error\n#12\nplain\n" + longline).c_str());
    BHStringViewer v("viewer", 400, 300, &t);
    v.BeginDraw();
    for (int line = 0; line < v.linecount; ++line)
        v.table.DrawOneLine(line, 0, 14 * line, 384, 14 * line + 14);
    v.EndDraw();
    std::vector<std::pair<std::string, GrColor>> drawn;
    // Texts made up of digits and spaces are skipped. Of the five lines four remain, so "#12" puts
    // neither its mark nor any letter on the screen. The 300 characters of the last line are drawn
    // as 200.
    for (const auto& d : text.texts)
        if (d.text.find_first_not_of(" 0123456789") != std::string::npos)
            drawn.push_back({d.text, d.pen});
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], std::make_pair(std::string("Error"), grcolor(255)));
    EXPECT_EQ(drawn[1], std::make_pair(std::string("Error"), grcolor(16711680)));
    EXPECT_EQ(drawn[2].first, "plain");
    EXPECT_EQ(drawn[3].first, std::string(200, 'y'));

    // Command-C or control-C copies the whole text, Copy hidden or not.
    EXPECT_EQ(v.copybutton.visible, 0);
    for (int modifiers : {MODMETA, MODCONTROL}) {
        // Clearing both records in each round keeps the first key's result from satisfying the
        // check for the second.
        host.clipboard.clear();
        host.lastmessage.clear();
        v.KeyDown('c', modifiers, 0, 0);
        EXPECT_EQ(host.clipboard, t.getText());
        EXPECT_EQ(host.lastmessage, "Clipboard filled");
    }
    host.clipboard.clear();
    v.KeyDown('c', MODSHIFT, 0, 0);
    EXPECT_EQ(host.clipboard, "");
}

TEST_F(StdDialogsTest, ThePromptAcceptsAnEmptyFieldAndPlacesItRightOfThePrompt)
{
    BHGetText d("Name", 300, 80, "Your name:", nullptr, nullptr);
    int expected = -1;
    // The scripted step runs inside ShowDialog, so the width is measured on the device in use
    // while the dialog is up. The expected x is that width plus 20, and the field ends 10 pixels
    // before the right edge.
    host.then([&] { expected = getstringwidth(getgrdevice(), "Your name:") + 20; }).key(KEYRETURN);
    EXPECT_EQ(d.ShowDialog(), 1);
    EXPECT_EQ(d.field.x, expected);
    EXPECT_EQ(d.field.w, 300 - 10 - expected);
    EXPECT_STREQ(d.field.text, "");

    BHGetText typed("Name", 300, 80, nullptr, "old", nullptr);
    host.key('x').key(KEYESCAPE);
    EXPECT_EQ(typed.ShowDialog(), 0);
    // Escape makes ShowDialog return 0 but doesn't restore the field. Callers have to look at the
    // result before they use the text.
    EXPECT_STREQ(typed.field.text, "x");  // the initial text was selected
    EXPECT_EQ(typed.field.x, 20);
}

TEST_F(StdDialogsTest, TheSwatchAsksForAColourOnlyFromInside)
{
    BHGetTextAndColor d("Comment", 300, 80, nullptr, "c", nullptr, 0x0000FF);
    int fx = 0;
    // The field's x is read in a step of its own, once the dialog is running, and the later steps
    // aim from it.
    host.then([&] { fx = d.field.x; })
        .then([&] { d.MouseDown(fx, 38, 0, 0); })       // on the edge: not inside
        .then([&] { d.MouseDown(fx + 8, 38, 0, 0); })   // accepted
        .then([&] { host.accept = 0; })
        .then([&] { d.MouseDown(fx + 8, 38, 0, 0); })   // cancelled
        .key(KEYRETURN);
    EXPECT_EQ(d.ShowDialog(), 1);
    // Two questions for three presses: the one on the edge asked nothing. The second question
    // starts from the colour accepted in the first, and cancelling it keeps 0x123456.
    EXPECT_EQ(host.asked, (std::vector<uint32_t>{0x0000FF, 0x123456}));
    EXPECT_EQ(d.colour, 0x123456u);
}

namespace {

// Runs its updates at chosen clock values and uses the change in animation as the number of
// repaints. The results are stored in fields, because the work happens inside ShowDialog and can
// be checked only afterwards.
struct CountingProgress : StdProgressWin {
    CountingProgress(TickLink& t) : StdProgressWin("Work", "Working", 300, 60, nullptr), ticks(t) {}
    void LaunchFunction() override
    {
        ++launched;
        // The field starts at 1, so the 0 expected later can come only from this call made while
        // the work is running.
        runningautoclose = CanAutoClose();
        const int before = animation;
        UpdateProgress(5, 10, 0);  // 11 ticks since creation
        ticks.ticks += 5;
        UpdateProgress(5, 10, 0);  // within 11 ticks: nothing
        throttled = animation - before;
        ticks.ticks += 5;
        // Only 10 ticks have passed since the repaint, still too few, so both of these updates
        // repaint because of their last argument.
        UpdateProgress(6, 10, 1);
        UpdateProgress(7, 10, 1);
        forced = animation - before - throttled;
    }
    TickLink& ticks;
    int launched = 0, throttled = 0, forced = 0;
    char runningautoclose = 1;
};

} // namespace

TEST_F(StdDialogsTest, ProgressRunsItsWorkFromTheFirstIdleCallAndThrottlesRepaints)
{
    ticks.ticks = 1000;
    CountingProgress d(ticks);
    // With the clock at 1000 this puts the last update 100 ticks back, so the first unforced
    // update is due.
    d.lastupdate = 900;
    host.idle(12);  // the first idle call comes half a second after the window shows
    EXPECT_EQ(d.ShowDialog(), 0);
    // Twelve idle calls are scripted, yet the work must start once only.
    EXPECT_EQ(d.launched, 1);
    EXPECT_EQ(d.runningautoclose, 0);
    EXPECT_EQ(d.throttled, 1);
    EXPECT_EQ(d.forced, 2);
    EXPECT_EQ(std::make_pair(d.done, d.total), std::make_pair(7, 10));
    EXPECT_EQ(d.CanAutoClose(), 1);
}

TEST_F(StdDialogsTest, ProgressWithoutATotalStripesTheWholeTrack)
{
    // Neither 0 nor -1 can serve as a divisor or give a meaningful share done, so both must lead
    // to the striped track.
    for (int total : {0, -1}) {
        SCOPED_TRACE(total);
        StdProgressWin d("Work", "Working", 200, 60, nullptr);
        d.total = total;
        d.BeginDraw();
        d.PaintGraph(0);
        auto px = [&](int x, int y) {
            DialogHost::ImageLock lock(host.dialogs, 0);
            return lock.image()->pixel(x, y);
        };
        const uint16_t grey = grpixel(0x404040u);
        // Every column from 7 to 192 must be grey in at least one of the two rows. One row alone
        // wouldn't do, as a gap between stripes there may be filled in the other. The pixels are
        // read before EndDraw.
        for (int x = 7; x <= 200 - 8; ++x)
            EXPECT_TRUE(px(x, 25) == grey || px(x, 37) == grey) << x;
        d.EndDraw();
    }
}
