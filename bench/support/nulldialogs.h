// A dialog host that draws into images and shows nothing, for benchmarks
// that paint dialogs headless.
#pragma once

#include "graphics/dialoghost.h"

struct NullFrame : DialogFrame {
    void SetTitle(const std::string&) override {}
    void ShowCentred(int, int) override {}
    void HideFrame() override {}
    void Invalidate() override {}
    void SetResizable(bool, int, int) override {}
    void SetCursorShape(int) override {}
    bool LocalMouse(int* x, int* y) override
    {
        *x = *y = 0;
        return true;
    }
};

struct NullPlatform : DialogPlatform {
    DialogFrame* CreateFrame(DialogHost&, int) override { return new NullFrame; }
    bool WaitEvent(int) override { return false; }
    uint32_t Ticks() override { return 0; }
    bool ButtonDown() override { return false; }
};
