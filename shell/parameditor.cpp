// The run-parameter editor, the value list and the interface preferences.
#include "shell/parameditor.h"

#include "engine/typednumber.h"
#include "graphics/grservices.h"
#include "platform/dialogs.h"
#include "platform/inputstate.h"
#include "shell/vorsttextwin.h"

#include <cstdlib>

namespace {

// A text as a pane keeps it: at most 255 bytes, never half a character.
std::string panetext(const std::string& s) { return s.substr(0, grtextlength(s.c_str(), 255)); }

// Works on its own copy, so the caller's string keeps its newlines. The help pane breaks lines at
// a carriage return, as the page's opening help text shows.
std::string crlines(std::string s)
{
    for (char& c : s)
        if (c == '\n')
            c = '\r';
    return s;
}

// Counts up to the first null entry. The limit is tested before names[n] is read, so a full array
// of 32 needs no terminator, and a null array counts as empty.
int countnames(char** names)
{
    int n = 0;
    while (names && n < ParamEditor::kMaxParams && names[n])
        ++n;
    return n;
}

// An integer as typed (2e3 is 2000); 0, which no range here takes, for a text that is not one.
long typednumber(const std::string& s) { return long(typedwhole(s.c_str(), 0)); }

} // namespace

ParamEditor::ParamEditor(CVorstTextWin& a, EngineDriver& e, const SyncRequest& r, char context)
    : app(a), engine(e), names(r.paramparamname), currents(r.paramcurrvalues), helps(r.paramhelpstext),
      codes(r.parammemberships), count(countnames(r.paramparamname)), selectedcontext(context)
{
    // The title may carry a help page after a bar: "Run|limits" gives the title "Run" and the help
    // page "limits". Without a bar, npos makes substr take the whole text and helppage stays
    // empty.
    const std::string& title = r.paramthestr;
    const size_t bar = title.find('|');
    page.title = title.substr(0, bar);
    if (bar != std::string::npos)
        helppage = title.substr(bar + 1);
    page.help = "\r\rDouble click on one item to change its value.";
    page.cancelShown = r.paramcancancel != 0;
    if (!r.paramthecontext) {
        page.contextShown = false;
        page.banner = "Kestrivale Parameters";
    } else {
        page.contextShown = true;
        page.banner = panetext(r.paramcontextbanner ? r.paramcontextbanner : "");
        for (int i = 0; r.paramcontexts && i < kMaxParams && r.paramcontexts[i]; ++i)
            page.contexts.emplace_back(panetext(r.paramcontexts[i]));
        page.context = context;
    }
    // Without current values every new value starts as a blank.
    const bool none = !Current(0);
    for (int i = 0; i < count; ++i)
        newvalues.push_back(none ? std::string(" ") : panetext(Current(i) ? Current(i) : ""));
    // Comes last because the rows are built from newvalues, which must already hold one entry per
    // parameter.
    Refresh();
}

// Returns null as soon as any value up to this one is missing: with values 0 and 2 set but 1 null,
// parameter 2 has no current value either.
const char* ParamEditor::Current(int parameter) const
{
    // The values count up to the first missing one.
    for (int i = 0; i <= parameter; ++i)
        if (!currents || i >= count || !currents[i])
            return nullptr;
    return currents[parameter];
}

// Without codes, rows and parameters coincide. With them, the v-th parameter of the selected
// context is sought: codes 0,1,0,1 and context 1 map row 0 to parameter 1, row 1 to 3 and row 2 to
// -1. The counter moves only on a matching code, because && skips the right side otherwise.
int ParamEditor::GetRealRow(int v) const
{
    if (!codes)
        return v >= 0 && v < count ? v : -1;
    int seen = 0;
    for (int i = 0; i < count; ++i)
        if (codes[i] == selectedcontext && seen++ == v)
            return i;
    return -1;
}

bool ParamEditor::AnyChange() const
{
    // Stops at the first parameter without a current value, since there is nothing to go back to
    // from there on.
    for (int i = 0; i < count && Current(i); ++i)
        if (newvalues[size_t(i)] != Current(i))
            return true;
    return false;
}

void ParamEditor::Refresh()
{
    // The table has one row per parameter whatever the context, so switching context changes the
    // content but not the length. Rows beyond the context's last parameter keep their default
    // state.
    page.rows.assign(size_t(count), kvp::ParamEditorPage::Row());
    for (int v = 0; v < count; ++v) {
        const int p = GetRealRow(v);
        if (p < 0)
            continue;
        kvp::ParamEditorPage::Row& row = page.rows[size_t(v)];
        const char* current = Current(p);
        row.blank = false;
        row.name = names[p];
        row.current = current ? current : "";
        row.next = newvalues[size_t(p)];
        row.changed = !current || row.next != current;
    }
    page.revertEnabled = AnyChange();
}

// The first click selects the row and shows its help; a second one that ClickMemory accepts as a
// double click opens the editor. Forgetting the clicks afterwards makes the next click count as a
// first one again.
void ParamEditor::press(int row, uint32_t now)
{
    const int p = GetRealRow(row);
    if (p < 0)
        return;  // a blank row
    if (!clicks.press(row, now, kvp::inputState().doubleClickTicks())) {
        // The help text is shown as it is, never as a format.
        page.help = panetext(crlines(helps && helps[p] ? helps[p] : ""));
        page.hilited = row;
        Refresh();
        return;
    }
    Edit(p);
    page.hilited = -1;
    clicks.forget();
    Refresh();
}

void ParamEditor::Edit(int p)
{
    // One slot more than the limit, all null, so that the list still ends in a null when the
    // engine fills 32 values.
    char* values[kMaxParams + 1] = {};
    char* valuehelps[kMaxParams + 1] = {};
    const int kind = engine.paramentrytype(p, values, valuehelps);
    std::string text;
    switch (kind) {
    case 0: {
        const char* current = Current(p) ? Current(p) : "";
        text = app.ShowGetText(kv_format("Old value :  %s New Value ?", current).c_str(), current);
        break;
    }
    case 1: {
        std::vector<std::string> list, listhelps;
        for (int i = 0; i < kMaxParams && values[i]; ++i) {
            list.emplace_back(values[i]);
            // The first value's help decides whether the list has helps at all. If it has, each
            // value gets an entry, empty where missing, to keep both lists in step.
            if (valuehelps[0])
                listhelps.emplace_back(valuehelps[i] ? valuehelps[i] : "");
        }
        const int chosen = app.ShowListMessage(list, Current(p), listhelps);
        if (chosen >= 0 && chosen < int(list.size()))
            text = list[size_t(chosen)];
        break;
    }
    case 2: {
        const std::string& next = newvalues[size_t(p)];
        // Yes/no values are not asked for but toggled on their first letter: "yes" becomes "No",
        // while "No" or a blank becomes "Yes".
        text = !next.empty() && (next[0] == 'y' || next[0] == 'Y') ? "No" : "Yes";
        break;
    }
    default: break;
    }
    if (text.empty())
        return;  // nothing typed or chosen: the value stays
    // The engine judges the text before it is stored. A returned message is shown and the former
    // new value stays.
    if (const char* error = engine.paramentryinput(p, text.c_str(), 0)) {
        app.ShowMessage(error, nullptr);
        return;
    }
    newvalues[size_t(p)] = panetext(text);
}

// Handles the dialog's message numbers. -1 means there is no result to report; 0 to 3 are results,
// which ShowEditParamsSynch passes on to its caller.
int ParamEditor::message(int message, int value)
{
    switch (message) {
    case 5000: return 3;
    case 5002:
        for (int i = 0; i < count; ++i)
            newvalues[size_t(i)] = panetext(Current(i) ? Current(i) : "");
        Refresh();
        return -1;
    case 5004:
        // Only here do the new values go to the engine with 1 as the last argument; Edit passes 0.
        // Unchanged values are sent too.
        for (int i = 0; i < count; ++i)
            engine.paramentryinput(i, newvalues[size_t(i)].c_str(), 1);
        return 1;
    case 5006: return 2;
    case 901: return 0;
    case 4000:
        // The value counts contexts from 1, so 3 selects context 2, and 0 or less selects context
        // 0. Row numbers now stand for other parameters, hence the highlight and the remembered
        // click are dropped.
        selectedcontext = char(value > 0 ? value - 1 : 0);
        page.context = selectedcontext;
        page.hilited = -1;
        clicks.forget();
        Refresh();
        return -1;
    case 5008:
        if (!helppage.empty())
            app.ShowHelpPage(helppage.c_str());
        return -1;
    default: return -1;
    }
}

// --- the application object's dialogs ---

char CVorstTextWin::ShowEditParamsSynch(const SyncRequest& r)
{
    for (;;) {
        StartStopChasingArrow(0);
        ParamEditor editor(*this, *engine, r, r.paramthecontext ? *r.paramthecontext : char(0));
        ++modaldepth;
        const int result = kvp::dialogs().editParameters(editor);
        --modaldepth;
        const char context = editor.SelectedContext();
        // A set that does not hold together is shown and edited again.
        if (const char* error = engine->paramfullcheck(context)) {
            ShowMessage(error, nullptr);
            // A program that is quitting leaves the loop even with a failing set, or the dialog
            // would keep coming back.
            if (!quitting)
                continue;
        }
        if (firsttimetoshowwin) {
            StartStopChasingArrow(1);
            ResetInitBox();
        }
        if (r.paramthecontext) {
            *r.paramthecontext = context;
            AppendTextF(0x01808000, "The context %d\n", int(context));
        }
        return char(result);
    }
}

int CVorstTextWin::ShowListMessage(const std::vector<std::string>& values, const char* current,
                                   const std::vector<std::string>& helps)
{
    // A null current value reaches the dialog as null, not as an empty text, so "no value" and
    // "empty value" stay distinct.
    const std::string now = current ? current : "";
    ++modaldepth;
    const int chosen = kvp::dialogs().chooseValue(values, current ? &now : nullptr, helps);
    --modaldepth;
    return chosen;
}

void CVorstTextWin::ShowRunPreferences()
{
    const bool loaded = somethingloaded != 0;
    const char oldrunonload = runonload, oldkeeplog = keeplog;
    const int32_t oldspeed = updatespeed;
    // With nothing loaded the engine is not asked. The 100 shown in the disabled field lies within
    // the accepted range, so it cannot block the OK.
    const unsigned oldage = loaded ? engine->maxage() : 100;
    kvp::RunPreferencesForm form;
    form.maxage = kv_format("%u", oldage);
    form.maxageEnabled = loaded;
    form.runonload = runonload != 0;
    // The speed is kept in sixtieths of a second and shown in milliseconds: 15 is shown as 250,
    // and line by line the callback below turns 250 back into 15. Both divisions round down.
    form.period = kv_format("%d", int(updatespeed * 1000 / 60));
    form.keeplog = keeplog != 0;
    form.showwelcome = showwelcome != 0;
    form.onlinehelp = useonlinehelp != 0;
    ++modaldepth;
    const bool accepted = kvp::dialogs().runPreferences(form, [&](const kvp::RunPreferencesForm& f) {
        const long age = typednumber(f.maxage);
        // A text that is not a number arrives as 0 and is refused here.
        if (age < 10 || age > 10000) {
            ShowMessage("Value must be between 10 and 10000", nullptr);
            return false;
        }
        if (loaded)
            engine->setmaxage(unsigned(age));
        runonload = f.runonload ? 1 : 0;
        const long period = typednumber(f.period);
        if (period < 100 || period > 10000) {
            ShowMessage("Value must be between 100 and 10000 ms", nullptr);
            return false;
        }
        updatespeed = int32_t(period * 60 / 1000);
        keeplog = f.keeplog ? 1 : 0;
        showwelcome = f.showwelcome ? 1 : 0;
        useonlinehelp = f.onlinehelp ? 1 : 0;
        return true;
    });
    --modaldepth;
    if (!accepted) {
        // What an OK that was then refused already applied is taken back.
        runonload = oldrunonload;
        keeplog = oldkeeplog;
        updatespeed = oldspeed;
        // showwelcome and useonlinehelp are not restored, as they are set only after both range
        // checks have passed.
        if (loaded && engine->maxage() != oldage)
            engine->setmaxage(oldage);
    }
}
