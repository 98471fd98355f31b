// Keys and the mouse button of the program's windows, the typed keywords and
// what an add-on gives back.
#include "engine/keys.h"
#include "shell/vorsttextwin.h"

#include "engine/report.h"
#include "engine/safefile.h"
#include "shell/engineapps.h"
#include "platform/inputstate.h"
#include "platform/pictures.h"

#include <cstring>

namespace {

// Checked on every key, in this order.
const char* const kKeywords[8] = {"plomek", "vortu", "brasm", "quintelor", "mirablent", "felquardin", "tesquari",
                                  "galvotep"};

} // namespace

// True means the key is used up. The closing key hides the window instead of destroying it, and is
// used up even when no such window exists. Without modifiers the engine is not asked at all.
bool CVorstTextWin::commandKey(char key, int modifiers, int window)
{
    if ((key == 'w' || key == 'W') && (modifiers & (MODCONTROL | MODMETA)) && window >= 0) {
        if (SecWinBase* w = SecWindow(window))
            w->WSetVisible(0);
        return true;
    }
    return modifiers && ggaloaded && engine->cmdgrkeydn(key, char(modifiers), 0, 0);
}

// A key is offered as a command first, then to the typed keywords, then to the graph window.
// Keywords do not use it up: a letter that completes one still reaches the engine.
bool CVorstTextWin::keyDown(char key, int modifiers, int window, int x, int y)
{
    modificators = modifiers;
    // The loop polls fast while a key is down.
    SetSleep(2);
    if (commandKey(key, modifiers, window))
        return true;
    if (ggaloaded)
        TypeKeyword(key);
    // Only windows 0 to 9 pass their keys to the engine; for others the key is reported as not
    // handled.
    if (!ggaloaded || window < 0 || window > 9)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(grreqcrit);
        engine->grkeydn(key, char(modifiers), x, y, window);
    }
    // The block above has given up its hold on grreqcrit by now, so events and idle work do not
    // run under it.
    PerformEvent(1);
    SpendTime();
    PerformEvent(1);
    return true;
}

void CVorstTextWin::keyUp()
{
    modificators = 0;
    SetSleep(20);
}

// iamdraging is left set on purpose: FollowPress needs it to send the drop and clears it
// afterwards.
void CVorstTextWin::mouseUp()
{
    modificators = 0;
    SetSleep(20);
    curcursor = 0;
    if (lastdev != -1) {
        const int window = lastdev;
        // Cleared before the refresh, so that ClickHintLines has nothing left for the redraw.
        lastdev = -1;
        if (ggaloaded)
            RefreshGraphWindow(window);
    }
    // A drag ends now: its drop goes out at once.
    if (iamdraging)
        SpendTime2();
}

// Each keyword has its own counter, the index of the letter it waits for, so all eight are
// followed side by side. Typing "brasm" takes its counter from 0 to 5, where the word ends and its
// action runs; a wrong key sets it back to 0. Case matters.
void CVorstTextWin::TypeKeyword(char key)
{
    for (int k = 0; k < 8; ++k) {
        const char* word = kKeywords[k];
        uint32_t& typed = keywordcounters[k];
        if (key != word[typed]) {
            typed = 0;
            continue;
        }
        if (word[++typed] != '\0')
            continue;
        // Reset before the action, which may handle further events and so further keys.
        typed = 0;
        switch (k) {
        case 0: FullTextVersion(0); break;
        case 1: ShowUserFunc(); break;
        case 2:
            AppendTextF(0x01008080, "Show population\n");
            SetState(RunState::Viewing);
            engine->showpop();
            break;
        case 3:
            if (ShowYesNo("Clear recent menus", nullptr)) {
                // The message shows how many entries there were, so it has to come before the list
                // is emptied.
                AppendTextF(0x01000080, "Recent menus set to 0 (%d)\n", int(recentmenus.size()));
                AppendTextF(0x01000080, "Quit to update init\n");
                // The menu keeps its items until the program starts again.
                recentmenus.clear();
            }
            break;
        case 4:
            AppendTextF(0x01008080, "Invert Colors\n");
            invertflag = invertflag ? 0 : 1;
            RefreshAllWindows();
            break;
        case 5:
            AppendTextF(0x01008080, "Back to reality\n");
            debuggraph = debuggraph ? 0 : 1;
            RefreshAllWindows();
            break;
        case 6:
            AppendTextF(0x01008080, "Speech toggle\n");
            usespeech = usespeech ? 0 : 1;
            // The flag has already been turned, so the words spoken fit the new state.
            kvp::speak(usespeech ? "Hello. Messages will be read aloud." : "Goodbye. Messages stay silent.");
            break;
        case 7: {
            AppendTextF(0x01008080, "Auto demo toggle\n");
            // Turns the main graph until the mouse button is pressed.
            for (int pass = 0; !kvp::inputState().mouseButtonDown() && !quitting; ++pass) {
                {
                    // Held for one step at a time, so that the events between steps run without
                    // it. ggaloaded is tested again on each step because those events may change
                    // it.
                    std::lock_guard<std::recursive_mutex> lock(grreqcrit);
                    if (ggaloaded) {
                        engine->grkeydn(28, 0, 10, 10, 0);
                        // True on passes 0, 10, 20 and so on: one of these keys to ten of the
                        // other.
                        if (pass % 10 == 0)
                            engine->grkeydn(30, 0, 10, 10, 0);
                    }
                }
                PerformEvent(1);
                SpendTime();
                PerformEvent(1);
            }
            break;
        }
        default: break;
        }
    }
}

// Types 0 to 2 are data sets, saved and then opened; 3 is text for the log and 4 replaces the
// notes. Other types are ignored.
void CVorstTextWin::HandleAddOnOutput(int type, const std::string& text)
{
    if (type >= 0 && type <= 2) {
        // Beside each other in a folder of this run, never in the application's own folder.
        static const char* const extensions[3] = {"csv", "ksg", "ksp"};
        const std::string path = kvp::sessionFolder() + "Tmpaddon." + extensions[type];
        // An empty session folder is refused before anything is written, since the path would then
        // be a bare name in the current folder.
        if (kvp::sessionFolder().empty() || !writefileatomically(path.c_str(), text.data(), text.size())) {
            ShowMessage(kv_format("Could not save intermediate file %s.\nThe drive is probably locked.\n", path.c_str())
                            .c_str(),
                        nullptr);
            return;
        }
        // The main window names the data set the add-on returned once it opens.
        StartAndOpen(path.c_str(), 1, nullptr);
        return;
    }
    if (type == 3) {
        // Worked on in a copy. Each carriage return becomes a line feed of its own, so "a\r\nb"
        // logs an empty line between the two.
        std::string lines = text;
        for (char& c : lines)
            if (c == '\r')
                c = '\n';
        auto logline = [this](const std::string& line) {
            // Lines of 1,024 bytes or more are replaced by the error, not shortened.
            if (line.size() >= 1024)
                AppendTextF(loglevel::error, "Line too long\n");
            else
                AppendTextF(0x01FF0000, "%s\n", line.c_str());
        };
        size_t start = 0;
        for (size_t lf = lines.find('\n'); lf != std::string::npos; lf = lines.find('\n', start)) {
            logline(lines.substr(start, lf - start));
            start = lf + 1;
        }
        // A last line without its line feed counts as well.
        if (start < lines.size())
            logline(lines.substr(start));
        return;
    }
    if (type == 4)
        SetNotesText(text);
}
