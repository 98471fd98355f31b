// Dialogs without a window system: a dialog host over a scripted platform.
// The script is a queue of steps that the modal loop takes one per wait: a
// window event handed to the host's event handler, or a wait of 0.1 s that
// runs out. The clock and the mouse button are plain fields. A nested
// dialog's events are scripted up front with the rest: each event goes to
// the dialog that is topmost when its turn comes.
//
//   DialogTestHost host;
//   RecordingDialog d("Title", 50, 50);
//   host.press(10, 10).release(10, 10).key(KEYESCAPE);
//   EXPECT_EQ(d.ShowDialog(), 0);
#pragma once

#include "engine/callbacks.h"
#include "graphics/dialoghost.h"
#include "graphics/gadialog.h"
#include "graphics/grlink.h"
#include "graphics/grservices.h"
#include "support/testhost.h"
#include "engine/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct FakeDialogFrame : DialogFrame {
    explicit FakeDialogFrame(std::vector<std::string>& s) : shown(s) {}
    void SetTitle(const std::string& t) override { title = t; }
    void ShowCentred(int w, int h) override
    {
        visible = true, width = w, height = h;
        shown.push_back("show " + std::to_string(w) + " " + std::to_string(h));
    }
    void HideFrame() override { visible = false; }
    void Invalidate() override { ++invalidations; }
    void SetResizable(bool on, int minw, int minh) override { resizable = on, minwidth = minw, minheight = minh; }
    void SetCursorShape(int shape) override { cursor = shape; }
    bool LocalMouse(int* x, int* y) override
    {
        *x = mousex, *y = mousey;
        return true;
    }
    std::vector<std::string>& shown;
    std::string title;
    bool visible = false, resizable = false;
    int width = 0, height = 0, minwidth = 0, minheight = 0;
    int invalidations = 0, cursor = 0;
    int mousex = 0, mousey = 0;
};

struct ScriptedDialogPlatform : DialogPlatform {
    DialogFrame* CreateFrame(DialogHost&, int index) override
    {
        if (failcreate)
            return nullptr;
        auto* f = new FakeDialogFrame(shown);
        frames[size_t(index)] = f;
        return f;
    }
    bool WaitEvent(int) override
    {
        ++waits;
        if (script.empty()) {
            ADD_FAILURE() << "the modal loop outlived its script";
            if (host)
                host->CloseDialogWindow(0);
            return false;
        }
        auto step = std::move(script.front());
        script.pop_front();
        return step();
    }
    uint32_t Ticks() override { return ticks; }
    bool ButtonDown() override { return button; }

    // --- script steps ---
    ScriptedDialogPlatform& event(DialogEvent e, int index = -1, uint32_t dt = 1)
    {
        script.push_back([this, e, index, dt]() mutable {
            ticks += dt;
            host->HandleEvent(index >= 0 ? index : host->Depth() - 1, e);
            return true;
        });
        return *this;
    }
    ScriptedDialogPlatform& mouse(DialogEvent::Kind kind, int x, int y, int index = -1)
    {
        DialogEvent e;
        e.kind = kind, e.x = x, e.y = y;
        return event(e, index);
    }
    ScriptedDialogPlatform& press(int x, int y) { return mouse(DialogEvent::MouseDown, x, y); }
    ScriptedDialogPlatform& drag(int x, int y) { return mouse(DialogEvent::MouseDragged, x, y); }
    ScriptedDialogPlatform& release(int x, int y) { return mouse(DialogEvent::MouseUp, x, y); }
    ScriptedDialogPlatform& key(int code)
    {
        DialogEvent e;
        e.kind = DialogEvent::KeyDown, e.key = code;
        return event(e);
    }
    ScriptedDialogPlatform& closebox()
    {
        DialogEvent e;
        e.kind = DialogEvent::Close;
        return event(e);
    }
    // A wait of 0.1 s without an event.
    ScriptedDialogPlatform& idle(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            script.push_back([this] {
                ticks += 6;
                return false;
            });
        return *this;
    }
    // Anything else between two waits (it takes no wait of its own).
    ScriptedDialogPlatform& then(std::function<void()> f)
    {
        script.push_back([this, f] {
            f();
            if (script.empty())
                return false;
            auto next = std::move(script.front());
            script.pop_front();
            return next();
        });
        return *this;
    }

    FakeDialogFrame& frame(int index) { return *frames[size_t(index)]; }

    DialogHost* host = nullptr;
    std::deque<std::function<bool()>> script;
    std::array<FakeDialogFrame*, kDialogStackSize> frames{};
    std::vector<std::string> shown;  // "show w h" of each window shown
    uint32_t ticks = 1000;
    bool button = false, failcreate = false;
    int waits = 0;
};

// Scripted dialogs beside another test host (one with graph windows): the
// dialogs opened while it lives run on this platform.
struct ScriptedDialogsBeside : ScriptedDialogPlatform {
    explicit ScriptedDialogsBeside(ShellHost& shell) : shell(shell)
    {
        host = &dialogs;
        shell.dialoghost = &dialogs;
    }
    ~ScriptedDialogsBeside() { shell.dialoghost = nullptr; }
    // A press and release inside a widget at (x, y).
    ScriptedDialogsBeside& click(int x, int y)
    {
        press(x + 10, y + 8).release(x + 10, y + 8);
        return *this;
    }
    ShellHost& shell;
    DialogHost dialogs{*this};
};

// The hooks of the application object that the dialog host calls.
struct DialogLink : GrAppLink {
    DialogLink() { setgrapplink(this); }
    ~DialogLink() override { setgrapplink(nullptr); }
    void ShowMainWindow(bool show) override { mainshown = show, ++mainchanges; }
    void RefreshAllWindows() override { ++refreshes; }
    bool PumpingForDialog() override { return pumping; }
    bool mainshown = true, pumping = false;
    int mainchanges = 0, refreshes = 0;
};

// A headless application object with a dialog host on the scripted platform.
struct DialogTestHost : ScopedTestHost, ScriptedDialogPlatform {
    DialogTestHost()
    {
        ScriptedDialogPlatform::host = &dialogs;
        dialoghost = &dialogs;
        selectgrdevice(0);
    }
    ~DialogTestHost() override { selectgrdevice(0); }

    ScriptedDialogPlatform& platform = *this;
    DialogHost dialogs{platform};
    DialogLink link;
};

// A dialog that records every call it gets, with answers to set.
struct RecordingDialog : GADialogWindow {
    RecordingDialog(const char* title, int w, int h) : GADialogWindow(title, w, h) {}
    void Resize(int w, int h, char live) override { note("Resize", w, h, live); }
    char CanAutoClose() override { return autoclose; }
    void FormCreate() override
    {
        note("FormCreate");
        if (onform)
            onform();
    }
    void SpendTime() override
    {
        note("SpendTime");
        if (onidle)
            onidle();
    }
    void CloseBoxHit() override { note("CloseBoxHit"); }
    void KeyDown(char key, int mods, int x, int y) override
    {
        note("KeyDown", key, mods, x, y);
        if (onkey)
            onkey(key);
    }
    const char* MouseHint(int x, int) override { return x < hintwidth ? hint.c_str() : nullptr; }
    void MouseDown(int x, int y, int secondary, int mods) override
    {
        note("MouseDown", x, y, secondary, mods);
        if (onpress)
            onpress();
    }
    void MouseUp(int x, int y, int s, int m) override { note("MouseUp", x, y, s, m); }
    char MouseOk4Drag(int x, int y, int mods) override
    {
        note("MouseOk4Drag", x, y, mods);
        return okdrag;
    }
    void MouseDrag(int x0, int y0, int x, int y) override { note("MouseDrag", x0, y0, x, y); }
    void MouseDrop(int x0, int y0, int x, int y) override { note("MouseDrop", x0, y0, x, y); }
    void MouseWheel(int x, int y, int delta) override { note("MouseWheel", x, y, delta); }

    template <class... T>
    void note(const char* what, T... v)
    {
        std::string s = what;
        ((s += " " + std::to_string(int(v))), ...);
        calls.push_back(s);
    }
    // The calls other than FormCreate and SpendTime.
    std::vector<std::string> events() const
    {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c != "FormCreate" && c != "SpendTime")
                out.push_back(c);
        return out;
    }

    char autoclose = 1, okdrag = 0;
    std::string hint = "a hint";
    int hintwidth = 0;
    std::function<void()> onform, onidle, onpress;
    std::function<void(char)> onkey;
    std::vector<std::string> calls;
};

// Text and anti-aliased lines as they are handed to the platform, and a
// mouse button held for a number of reads (then released).
struct RecordingServices : GrServices {
    RecordingServices() { setgrservices(this); }
    ~RecordingServices() override { setgrservices(nullptr); }
    void DrawString(Image16&, const GrRect& clip, const char* text, int x, int y, GrColor pen, char style) override
    {
        calls.push_back("text " + std::to_string(strlen(text)) + " " + std::to_string(x) + " " + std::to_string(y) +
                        " style " + std::to_string(int(style)) + " clip " + std::to_string(clip.x2));
        texts.push_back(Text{text, x, y, clip, pen});
    }
    void DrawStringVert(Image16&, const GrRect&, const char* text, int x, int y, GrColor) override
    {
        calls.push_back(std::string("vert ") + text + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void AntiLine(Image16&, const GrRect&, int x1, int, int x2, int, int width, GrColor pen) override
    {
        calls.push_back("anti " + std::to_string(x1) + " " + std::to_string(x2) + " w" + std::to_string(width) +
                        " red " + std::to_string(pen.red >> 8));
    }
    bool ButtonIsDown() override { return held > 0 && held--; }

    struct Text {
        std::string text;
        int x, y;
        GrRect clip;
        GrColor pen;
    };
    std::vector<std::string> calls;
    std::vector<Text> texts;
    int held = 0;
};

// A dialog host for widget tests: stock pictures are recorded (and drawn
// when a sheet is installed), the mouse follows a scripted path while a
// press is tracked, and event pumps are counted.
struct WidgetTestHost : DialogTestHost {
    struct Picture {
        int device, number, x1, y1, x2, y2;
        bool operator==(const Picture&) const = default;
    };
    void InterDrawPicture(int device, int number, int x1, int y1, int x2, int y2) override
    {
        pictures.push_back(Picture{device, number, x1, y1, x2, y2});
        if (device >= 10)
            DialogDrawPicture(number, x1, y1, x2, y2);
    }
    void GetMousePos(int* x, int* y) override
    {
        if (!mousepath.empty()) {
            mouse = mousepath.front();
            mousepath.pop_front();
        }
        *x = mouse.first, *y = mouse.second;
    }
    int PerformEvent(char) override
    {
        ++pumps;
        return 0;
    }
    std::vector<int> numbers() const
    {
        std::vector<int> out;
        for (const Picture& p : pictures)
            out.push_back(p.number);
        return out;
    }

    std::vector<Picture> pictures;
    std::deque<std::pair<int, int>> mousepath;
    std::pair<int, int> mouse{0, 0};
    int pumps = 0;
};

// A fixture that draws on one open W x H dialog, its device selected.
template <class Host, int W, int H>
class DialogDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<RecordingDialog>("drawing", W, H);
        dialog->BeginDraw();
    }
    void TearDown() override
    {
        dialog->EndDraw();
        dialog.reset();
    }
    uint16_t px(int x, int y)
    {
        DialogHost::ImageLock lock(host.dialogs, 0);
        return lock.image()->pixel(x, y);
    }

    Host host;
    std::unique_ptr<RecordingDialog> dialog;
};
