// The run state and what follows it in the main window: tool buttons, busy
// indicator, population-view buttons, status line, guidance lines and the
// application icon; the folding of the guidance lines and the population view.
#include "shell/vorsttextwin.h"

#include "graphics/grservices.h"

#include <cstdlib>

namespace {

// Guidance lines and left status of each run state Waiting to DataLoaded.
struct StateRow {
    // Caption of the left status pane while the state lasts.
    const char* status;
    const char* lines[4];
    int picture;  // the application icon's picture
};
// Indexed directly by int(state), so the rows must stand in the order of the enum, from Waiting to
// DataLoaded. A state added to that range needs its row at the same place. Toolbar has no row; its
// texts come from SetToolBarState.
const StateRow staterows[8] = {
    {"Waiting",
     {"Kestrivale is waiting for your input.", " ", "You have to choose a data file.",
      "You can load a comma separated file [csv]"},
     129},
    {"Opening",
     {"The optimization process is being initialized.", " ", "You must wait for the end of the initialization step.",
      "Or you can exit the program altogether."},
     132},
    {"Ready",
     {"The optimization process is now stopped. Solution to your problem is available. the current best is",
      "being shown in the graphic windows, where you can click for more details (do try ctrl-click).",
      "You can continue the optimization process to try to obtain even better solutions.",
      "You can also save the solution and get it back in GeneSpring"},
     129},
    {"Running",
     {"The program is now searching for better solution to your problem.The progress of the optimization is being",
      "monitored in the text window. The best currently available solution is shown in the graphic window.",
      "You can stop the optimization process, or exit the program altogether.", " "},
     132},
    {"Stopping",
     {"Your request to stop has been detected. The optimization process is finishing the current step.", " ",
      "You must wait for the end of the current iteration. You can also exit the program altogether.", " "},
     132},
    {"Viewing",
     {"You are now in the viewing population mode.Use the Best button to show the best solution already found.",
      "Use the Next and Previous Button to cycle through the solutions", "Press stop to exit the mode.", ""},
     133},
    {"Ready",
     {"The loaded file is being shown in the graphic windows,",
      "where you can click for more details (do try ctrl-click).", "", ""},
     133},
    {"Loaded",
     {"Your data has been loaded.", "", "You can start the optimization process to obtain solutions.", ""},
     129},
};
// The panes of the four guidance lines, in the order of StateRow::lines.
const int guidancepanes[4] = {351, 352, 361, 362};

// Texts given to panes keep their first 255 bytes.
std::string panetext(const std::string& text) { return text.substr(0, grtextlength(text.c_str(), 255)); }

} // namespace

bool CVorstTextWin::IsRunning()
{
    // Read once, so that all three comparisons see the same state. A set callthstatus counts as
    // running whatever the state is, which covers a job that runs under the Toolbar state.
    const RunState s = runstate;
    return s == RunState::Initialising || s == RunState::Running || s == RunState::Stopping || callthstatus;
}

// Panes and icon are updated on the main task only, so a call from another task is handed over as
// request 6 and comes back here. On the main task the state may still be refused or replaced
// before it is stored and shown.
void CVorstTextWin::SetState(RunState state)
{
    if (!IsMainTask()) {
        Post(6, [&](SyncRequest& r) { r.newstate2put = state; }, [](SyncRequest&) {});
        return;
    }
    // The toolbar an analysis set holds until data are opened again.
    if (runstate == RunState::Toolbar && state != RunState::Toolbar)
        return;
    // With a single individual a stopped run is shown as a loaded result. The inner call cannot
    // loop, because LoadedResult does not meet this condition.
    if (singleindividual && state == RunState::Stopped) {
        SetState(RunState::LoadedResult);
        return;
    }
    // Entry 0 drives pane 50 and the "Ready" status in ApplyState. Clearing it keeps that pane off
    // during an autoload, as the open flag there does for the other states.
    if (toolbar[0] == 1 && isGSautoload)
        toolbar[0] = 0;
    runstate = state;
    ApplyState(state);
}

// A null enables turns all 16 entries off. A missing help text becomes a single space, because
// that overwrites the pane's old line.
int CVorstTextWin::SetToolBarState(const char* enables, const char* const* helps)
{
    for (int i = 0; i < 16; ++i)
        toolbar[i] = enables ? enables[i] : 0;
    {
        // The inner block releases the lock before SetState. ShowGuidance takes the same mutex
        // further down that call, and a std::mutex locked twice by one thread would hang.
        std::lock_guard<std::mutex> lock(paramlock);
        for (int i = 0; i < 6; ++i)
            toolbartexts[size_t(i)] = helps && helps[i] ? panetext(helps[i]) : " ";
    }
    SetState(RunState::Toolbar);
    return 0;
}

// Brings the whole main window in line with a state. Toolbar takes its buttons from the analysis'
// table, the others from fixed rules and their row in staterows. A state outside the range only
// updates the command status.
void CVorstTextWin::ApplyState(RunState state)
{
    using enum RunState;
    if (state >= Toolbar && state <= DataLoaded) {
        if (state == Stopped || state == LoadedResult)
            StopStopBox();
        else if (state == Stopping)
            ResetStopBox();
        int picture = 129;
        if (state == Toolbar) {
            // Position i belongs to toolbar[i], and the order is not numeric: entry 3 is pane 56,
            // entry 4 pane 57 and entry 5 pane 54. Only the first seven of the 16 entries are
            // used.
            const int panes[7] = {50, 51, 52, 56, 57, 54, 58};
            for (int i = 0; i < 7; ++i)
                SetButtonEnabled(panes[i], toolbar[i]);
            // The busy indicator runs while entry 3, the one for pane 56, is off.
            StartStopChasingArrow(toolbar[3] == 0);
            SetShowPop(0);
            // The analysis' busy toolbar while its job runs on the auxiliary task: a run;
            // while the worker opens its data: the opening.
            SetStatusLeft(toolbar[0] ? "Ready" : callthstatus ? "Running" : ggathstatus == 1 ? "Opening" : "Working");
            ShowGuidance(state);
        } else {
            const bool ended = atrest(state);
            // During an autoload panes 50 and 58 stay off even when the program is at rest.
            const bool open = ended && !isGSautoload;
            SetButtonEnabled(50, open);
            // LoadedResult is missing here but present for pane 56, so a loaded result enables 56
            // and not 51.
            SetButtonEnabled(51, state == Stopped || state == DataLoaded);
            SetButtonEnabled(52, state == Running || state == Viewing);
            SetButtonEnabled(54, state != Viewing);
            SetButtonEnabled(56, state == Stopped || state == LoadedResult || state == DataLoaded);
            SetButtonEnabled(58, open);
            StartStopChasingArrow(state == Initialising || state == Running || state == Stopping);
            SetShowPop(state == Viewing);
            const StateRow& row = staterows[int(state)];
            SetStatusLeft(row.status);
            // Waiting holds no data: an opening that failed or was cancelled
            // leaves no name of its data behind.
            if (state == Waiting)
                SetStatusRight("");
            // A load or run that has ended leaves no initialisation count behind
            // (a project's members come ready and never report the last one).
            if (mainwindow && ended) {
                mainwindow->setPaneVisible(201, false);
                mainwindow->setPaneVisible(200, false);
            }
            ShowGuidance(state);
            picture = row.picture;
        }
        // Toolbar keeps the default picture 129; the other states use the one from their row.
        TileAnimationQuickdraw(1, picture, 0, 0, 0, nullptr);
    }
    if (mainwindow)
        mainwindow->updateCommandStatus();
}

void CVorstTextWin::ShowGuidance(RunState state)
{
    if (state == RunState::Toolbar) {
        std::array<std::string, 6> texts;
        {
            std::lock_guard<std::mutex> lock(paramlock);
            // Copied under the lock and used after it, so the pointers passed to SetWizardText
            // stay valid even if another task replaces the texts meanwhile. Texts 2 and 5 are not
            // shown.
            texts = toolbartexts;
        }
        SetWizardText(texts[0].c_str(), texts[1].c_str(), texts[3].c_str(), texts[4].c_str());
    } else if (state >= RunState::Waiting && state <= RunState::DataLoaded) {
        const StateRow& row = staterows[int(state)];
        SetWizardText(row.lines[0], row.lines[1], row.lines[2], row.lines[3]);
    }
}

// A question puts the window into a waiting look without touching runstate. A null pointer ends
// it, and the look is then rebuilt from the state, which is why nothing has to be saved in
// between.
void CVorstTextWin::ShowRunQuestion(const std::string* question)
{
    if (question) {
        SetStatusLeft("Waiting");
        SetButtonEnabled(52, 0);
        SetWizardText("The run waits for your answer to the question on the screen:", question->c_str(),
                      "It goes on once you have answered.", " ");
        return;
    }
    const RunState state = runstate;
    SetStatusLeft("Running");
    // Repeats ApplyState's rule for pane 52: toolbar[2] in the Toolbar state, otherwise on only
    // while running or viewing.
    SetButtonEnabled(52, state == RunState::Toolbar ? toolbar[2]
                                                    : state == RunState::Running || state == RunState::Viewing);
    ShowGuidance(state);
}

// Pane 58 is shown or hidden instead of being greyed, and pane 68 takes its place, so exactly one
// of the two is visible after a call.
void CVorstTextWin::SetButtonEnabled(int pane, char enabled)
{
    if (!mainwindow)
        return;
    if (pane == 58) {
        // The project explorer's button gives way to its stand-in picture.
        mainwindow->setButtonVisible(58, enabled != 0);
        mainwindow->setButtonVisible(68, enabled == 0);
        return;
    }
    mainwindow->setButtonEnabled(pane, enabled != 0);
}

void CVorstTextWin::SetShowPop(char show)
{
    if (mainwindow)
        for (int pane : {3100, 3101, 3102})
            mainwindow->setButtonVisible(pane, show != 0);
}

// A null line leaves its pane as it is; a space or an empty text replaces the old line.
void CVorstTextWin::SetWizardText(const char* l1, const char* l2, const char* l3, const char* l4)
{
    if (!mainwindow)
        return;
    const char* lines[4] = {l1, l2, l3, l4};
    for (int i = 0; i < 4; ++i)
        if (lines[i])
            mainwindow->setCaption(guidancepanes[i], panetext(lines[i]));
}

void CVorstTextWin::SetStatusLeft(const std::string& text)
{
    if (mainwindow)
        mainwindow->setCaption(20, panetext(text));
}

void CVorstTextWin::SetStatusRight(const std::string& text)
{
    if (mainwindow)
        mainwindow->setCaption(21, panetext(text));
}

void CVorstTextWin::SetMainTitle(const std::string& text)
{
    if (mainwindow)
        mainwindow->setTitle(panetext(text));
}

void CVorstTextWin::StartStopChasingArrow(char run)
{
    if (mainwindow)
        mainwindow->setBusy(run != 0);
}

void CVorstTextWin::SetTriangle(char open)
{
    // Remembered even when there is no main window yet.
    lasttriangleval = open ? 1 : 0;
    if (!mainwindow)
        return;
    mainwindow->setTriangle(open != 0);
    int ml, mt, mr, mb;
    // Read before the resize at the end, so mb is the bottom edge the window had until now. All
    // the offsets below count from that old edge.
    mainwindow->bounds(&ml, &mt, &mr, &mb);
    // Graph windows just below the main window follow its bottom edge, unless it sits low on the screen.
    if (mb < 400) {
        for (int i = 0; i < 10; ++i) {
            SecWinBase* w = SecWindow(i);
            int gl, gt, gr, gb;
            // Unlike in RefreshAllWindows, an empty slot is skipped and the pass goes on.
            if (!w || !w->IsWinVisible() || !w->GetGlobalBounds(&gl, &gt, &gr, &gb))
                continue;
            int top = gt;
            // Unfolding adds 130 to the content height (50 to 180), so mb + 155 leaves a gap of
            // 25. With mb at 100 the window's bottom moves to 230, and a graph window whose top
            // lay between mt and 280 goes to 255.
            if (open && ml - 30 < gl && gl < mr && mt < gt && gt < mb + 180)
                top = mb + 155;
            else if (!open && ml - 30 < gl && gl < mr - 140 && std::abs(gt - 20 - mb) < 30)
                top = mb - 105;
            if (top != gt)
                w->SetGlobalBounds(gl, top, gr, top + (gb - gt));
        }
    }
    mainwindow->setContentSize(open ? 520 : 380, open ? 180 : 50);
    SetMainTitle(open ? "Kestrivale" : "KS");
}

char CVorstTextWin::IsButtonHit(int pane, int x, int y)
{
    int l, t, r, b;
    if (!mainwindow || !mainwindow->paneFrame(pane, &l, &t, &r, &b))
        return 0;
    // The frame itself does not count: with l 10 and r 30 only x from 11 to 29 hits.
    return l < x && x < r && t < y && y < b ? 1 : 0;
}

// --- the population view ---

int CVorstTextWin::PopDisplayAsked(int count)
{
    // Starts the view at individual 1 of count; PopViewStep moves on from these two fields.
    popsizeshown = count;
    popindexshown = 1;
    if (SecWinBase* w = SecWindow(0))
        w->SetWinTitle(kv_format("Population view : %d of %d. Push stop to exit mode", 1, count).c_str());
    engine->graphdisplayindi(1);
    return 0;
}

// Step 0 shows the best solution, number 0 for the engine, and leaves popindexshown alone, so the
// next step continues from the earlier position.
void CVorstTextWin::PopViewStep(int step)
{
    SecWinBase* w = SecWindow(0);
    if (step == 0) {
        if (w)
            w->SetWinTitle("Population view : Best so far");
        engine->graphdisplayindi(0);
    } else {
        if (popsizeshown < 1)
            return;
        popindexshown += step;
        // The view runs round in a circle: with 5 individuals, stepping back from 1 gives 0 and so
        // 5, and stepping on from 5 gives 6 and so 1.
        if (popindexshown < 1)
            popindexshown = popsizeshown;
        if (popindexshown > popsizeshown)
            popindexshown = 1;
        if (w)
            w->SetWinTitle(kv_format("Population view : %d of %d. Push stop to exit mode", popindexshown,
                                     popsizeshown)
                               .c_str());
        engine->graphdisplayindi(popindexshown);
    }
    if (w)
        w->WRepaint();
}

// --- the information panel's button ---

void CVorstTextWin::AttachInfo(char buttonon, char window)
{
    ShellHost::AttachInfo(buttonon, window);
    // Only recorded here; RefreshInfoButton later applies it to pane 57, which ApplyState also
    // sets from toolbar[4] in the Toolbar state.
    infobutton = buttonon;
    infowindowindex = window;
    mustrefreshinfo = 1;  // the idle pass updates the button
}

void CVorstTextWin::RefreshInfoButton() { SetButtonEnabled(57, infobutton); }
