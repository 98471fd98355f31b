/*
 * Decides whether a newer build calls for a notice, shows it in a dialog and stores the answer.
 * checknewnetversion supplies today's date, newversionnoticedue compares it with the last notice,
 * and checknewnetversionon runs the dialog and writes the chosen interval and the date back to the
 * preferences. In the dialog, mouse and keyboard both keep exactly one of the two interval boxes
 * ticked; the constructor starts them that way from everyweek.
 */
#include "shell/updateversion.h"

#include "engine/keys.h"
#include "engine/shellhost.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "shell/engineapps.h"
#include "shell/kspreferences.h"
#include "shell/vorsttextwin.h"

#include <cstdlib>

UpdateVersion::UpdateVersion(const char* title, int w, int h, chipapplication* o, const char* yours,
                             const char* latest, char everyweek)
    : GADialogWindow(title, w, h),
      gotoupdate(w - 90, h - 24, 80, 16, ButtonStyle::chosen, "Go to update page", "Go to update"),
      cancel(w - 180, h - 24, 80, 16, ButtonStyle::chosen, "Close the dialog (ESC)", "Cancel"), owner(o),
      weekly(20, 64, 16, 16, everyweek ? 1 : 0, "Check weekly", "Check weekly"),
      monthly(170, 64, 16, 16, everyweek ? 0 : 1, "Check monthly", "Check monthly"), yourversion(yours ? yours : ""),
      latestversion(latest ? latest : "")
{
    weekly.choicelook = monthly.choicelook = 1;
}

void UpdateVersion::FormCreate() { PaintAll(); }

void UpdateVersion::PaintAll()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(10, 6, "There is a new version available", 0);
    setcolor(0);
    // Drawn twice, one pixel apart, which makes the labels look bold.
    for (int dx = 0; dx < 2; ++dx) {
        macApp->SecDrawString("Your version", 20 + dx, 29);
        macApp->SecDrawString("Latest version", 20 + dx, 45);
    }
    macApp->SecDrawString(yourversion.c_str(), 110, 26);
    macApp->SecDrawString(latestversion.c_str(), 110, 42);
    gotoupdate.Paint();
    cancel.Paint();
    weekly.Paint();
    monthly.Paint();
    EndDraw();
    Repaint();
}

void UpdateVersion::PaintBoxes()
{
    BeginDraw();
    weekly.Paint();
    monthly.Paint();
    EndDraw();
    Repaint();
}

void UpdateVersion::MouseDown(int x, int y, int, int)
{
    // Each way out below calls EndDraw before CloseDialog or PaintBoxes, so the drawing bracket is
    // closed before another one opens.
    BeginDraw();
    if (gotoupdate.ProcessClick(x, y)) {
        gotoupdate.Paint();
        EndDraw();
        CloseDialog(1);
        return;
    }
    if (cancel.ProcessClick(x, y)) {
        EndDraw();
        CloseDialog(0);
        return;
    }
    EndDraw();
    // The two boxes are a pair of radio buttons.
    for (BHCheckBox* box : {&weekly, &monthly}) {
        if (box->ProcessClick(x, y)) {
            // Both are cleared first, so a click on the ticked box leaves it ticked.
            weekly.state = monthly.state = 0;
            box->state = 1;
            PaintBoxes();
            return;
        }
    }
}

void UpdateVersion::KeyDown(char key, int, int, int)
{
    if (key == KEYRETURN) {
        CloseDialog(1);
    } else if (key == KEYTAB) {
        // Forwards or backwards, with two boxes the tick moves to the other one.
        const char w = weekly.state;
        // The saved state is used for both, since weekly.state has already changed when monthly is
        // set.
        weekly.state = w ? 0 : 1;
        monthly.state = w ? 1 : 0;
        PaintBoxes();
    }
}

const char* UpdateVersion::MouseHint(int x, int y)
{
    // The first control that has a hint for this point answers; null when none has.
    if (const char* h = gotoupdate.ProcessHint(x, y))
        return h;
    if (const char* h = cancel.ProcessHint(x, y))
        return h;
    if (const char* h = weekly.ProcessHint(x, y))
        return h;
    return monthly.ProcessHint(x, y);
}

bool newversionnoticedue(const datstr& today, int lastyear, int lastmonth, int lastday, int period, int status,
                         int build, int ownbuild)
{
    // A period other than 1 means 31 days. A last notice on 28 February 2024 is 7 days old on 6
    // March: due with period 1, not yet with period 0. An equal build gives no notice.
    const int interval = period == 1 ? 7 : 31;
    return bhdatediff(lastyear, lastmonth, lastday, today.year, today.month, today.day) >= interval && status != 0 &&
           build > ownbuild;
}

void chipapplication::checknewnetversion()
{
    datstr today;
    GetDays(&today);
    checknewnetversionon(today);
}

void chipapplication::checknewnetversionon(const datstr& today)
{
    KSPreferences* p = preferences;
    if (!p)
        return;
    const int ownbuild = atoi(buildnumber());
    if (!newversionnoticedue(today, p->lastcheckyea, p->lastcheckmon, p->lastcheckday, p->vercheckperiod, netstatus,
                             netbuild, ownbuild))
        return;
    const std::string yours = kv_format("%s (Build %d)", globalreleasename(), ownbuild);
    const std::string latest = kv_format("%s (Build %d)", netversiontext.c_str(), int(netbuild));
    // The dialog copies both texts into its own strings and lives to the end of this method, so
    // its boxes can be read after it has closed.
    UpdateVersion dialog("New version available", 300, 120, this, yours.c_str(), latest.c_str(),
                         p->vercheckperiod == 1 ? 1 : 0);
    const int go = dialog.ShowDialog();
    // Stored whatever the answer.
    p->vercheckperiod = dialog.weekly.state ? 1 : 0;
    // The date is renewed on cancel too, so the next notice waits a full interval.
    p->lastcheckyea = today.year;
    p->lastcheckmon = today.month;
    p->lastcheckday = today.day;
    if (go)
        if (CVorstTextWin* shell = shellApp())
            shell->OpenUpgradePage();
}
