// A scripted dialog host beside a graph-window test host: the dialogs the
// views open run their modal loop on this script (see dialogtesthost.h),
// and each window shown is logged as "title w h".
#pragma once

#include "dialogtesthost.h"
#include "engine/shellhost.h"

#include <string>

struct DialogScope : ScriptedDialogPlatform {
    explicit DialogScope(ShellHost& shell) : shell(shell), kept(shell.dialoghost)
    {
        host = &dialogs;
        shell.dialoghost = &dialogs;
    }
    ~DialogScope() override { shell.dialoghost = kept; }
    DialogScope& click(int x, int y)
    {
        press(x, y).release(x, y);
        return *this;
    }

    struct TitledFrame : FakeDialogFrame {
        using FakeDialogFrame::FakeDialogFrame;
        void ShowCentred(int w, int h) override
        {
            FakeDialogFrame::ShowCentred(w, h);
            shown.back() = title + " " + std::to_string(w) + " " + std::to_string(h);
        }
    };
    DialogFrame* CreateFrame(DialogHost&, int index) override
    {
        auto* f = new TitledFrame(shown);
        frames[size_t(index)] = f;
        return f;
    }

    ShellHost& shell;
    DialogHostBase* kept;
    DialogHost dialogs{*this};
};
