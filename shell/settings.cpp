// The log store as the application object keeps it, the interface settings
// file "KestrivaleInterface.ini", the log file "TextLog.txt" and the recent files.
#include "engine/configfolder.h"
#include "engine/safefile.h"
#include "shell/vorsttextwin.h"

#include "platform/eventloop.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr char kSettingsFile[] = "KestrivaleInterface.ini";
constexpr char kLogFile[] = "TextLog.txt";
constexpr size_t kBigLog = 128000;

// The next line that does not begin with ";", without its line end.
bool ksgets(FILE* f, std::string& line)
{
    char buffer[256];
    while (fgets(buffer, sizeof buffer, f)) {
        if (buffer[0] == ';')
            continue;
        line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }
    return false;
}

bool readint(FILE* f, int* value)
{
    std::string line;
    if (!ksgets(f, line))
        return false;
    *value = atoi(line.c_str());
    return true;
}

// The settings and the log live in the user's configuration folder.
bool writefile(const std::string& path, const std::string& text)
{
    return makeconfigfolder() && writefileatomically(path.c_str(), text.data(), text.size());
}

} // namespace

// --- log ---

void CVorstTextWin::AppendText(uint32_t attribute, const char* text)
{
    // Called with the log region held (AppendTextF), from any task.
    logstore.append(attribute, text ? text : "");
    PostLogFlush();
}

void CVorstTextWin::PostLogFlush()
{
    if (!logflushposted.exchange(true))
        loop->post([this] {
            if (shellApp() == this)
                FlushLog();
        });
}

void CVorstTextWin::FlushLog()
{
    // Copy what changed under the lock; the window is written without it, so
    // that appending tasks never wait for the screen.
    bool clear = false, changed = false;
    std::vector<kvp::LogLine> closedlines;
    kvp::LogLine open;
    {
        std::lock_guard<std::mutex> lock(logmutex);
        logflushposted = false;
        if (!mainwindow)
            return;
        if (logstore.cleared) {
            clear = true;
            logstore.cleared = false;
            logstore.synced = 0;
        }
        const size_t closed = logstore.count() - 1;
        for (size_t i = logstore.synced; i < closed; ++i)
            closedlines.push_back(LogStore::viewline(logstore.line(i)));
        changed = logstore.opendirty || logstore.synced != closed;
        if (changed)
            open = LogStore::viewline(logstore.line(closed));
        logstore.synced = closed;
        logstore.opendirty = false;
    }
    if (clear)
        mainwindow->logClear();
    if (changed)
        mainwindow->logAppend(closedlines, open);
}

void CVorstTextWin::AttachVorstaTxt(void* view)
{
    std::lock_guard<std::mutex> lock(logmutex);
    auto* v = static_cast<LogTextView*>(view);
    logstore.view = v;
    logstorelink.onedit = [this] { PostLogFlush(); };
    if (v) {
        v->AttachStore(&logstorelink);
        v->SetNofLines(int(logstore.count()));
    }
}

void CVorstTextWin::SetLogViewBusy(char busy)
{
    std::lock_guard<std::mutex> lock(logmutex);
    if (logstore.view) {
        logstore.view->SetBusy(busy);
        logstore.view->Paint(1);
    }
}

void CVorstTextWin::DettachVorstaTxt()
{
    std::lock_guard<std::mutex> lock(logmutex);
    logstore.view = nullptr;
}

std::string CVorstTextWin::LogText()
{
    std::lock_guard<std::mutex> lock(logmutex);
    return logstore.plaintext();
}

int CVorstTextWin::OpenLog()
{
    if (!keeplog)
        return 0;
    const std::string path = configfile(kLogFile);
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        // A first start has no log yet: nothing to tell.
        if (errno != ENOENT)
            ShowMessage("Could not open log File\rA new one will be generated\r", nullptr);
        return 1;
    }
    std::string data;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        data.append(buffer, n);
    fclose(f);
    size_t size;
    {
        std::lock_guard<std::mutex> lock(logmutex);
        logstore.deserialise(data);
        size = logstore.bytes();
    }
    if (size > kBigLog && ShowYesNo("Warning the log file is bigger than 128K\rDo you want to clear it\r", nullptr)) {
        std::lock_guard<std::mutex> lock(logmutex);
        logstore.clear();
    }
    const time_t now = time(nullptr);
    char date[64] = "";
    struct tm local;
    if (localtime_r(&now, &local))
        strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &local);
    AppendTextF(loglevel::note, "\n");
    AppendTextF(loglevel::note, "\n");
    AppendTextF(0x017B214A, "************************************\n");
    AppendTextF(0x017B214A, "Kestrivale start\n");
    AppendTextF(0x017B214A, "Date     : %s", date);
    int kilobytes;
    {
        std::lock_guard<std::mutex> lock(logmutex);
        kilobytes = int(logstore.bytes() / 1000);
    }
    AppendTextF(0x017B214A, "Log size : %d K\n", kilobytes);
    AppendTextF(0x017B214A, "************************************\n");
    AppendTextF(loglevel::note, "\n");
    return 0;
}

int CVorstTextWin::SaveLog()
{
    if (!keeplog)
        return 0;
    std::string data;
    {
        std::lock_guard<std::mutex> lock(logmutex);
        data = logstore.serialise();
    }
    if (!writefile(configfile(kLogFile), data)) {
        ShowMessage("Could not save log File\rThe drive is probably locked\r", nullptr);
        return 1;
    }
    return 0;
}

// --- interface settings ---

void CVorstTextWin::GenerateDefaultValue()
{
    int sl, st, sr, sb;
    kvp::GuiApp::screenBounds(&sl, &st, &sr, &sb);
    FirstLayout(sl, st, sr, sb);
    lasttriangleval = 1;
    runonload = 0;
    updatespeed = 120;
    keeplog = 1;
    showwelcome = 1;
    recentmenus.clear();
}

void CVorstTextWin::FirstLayout(int sl, int st, int sr, int sb)
{
    // A first start tiles the screen: the main window at the top left, the
    // main graph below it, the windows with something to show from the start
    // (closest clusters, raw data, progress, log) in a grid on the right. The
    // others open hidden, when asked for (Windows menu). Rectangles leave out
    // the title bars; the main window's its menu bar too.
    constexpr int title = 28, gap = 6, menubar = 24;
    // The main graph's least and largest size once data are open.
    constexpr int graphminw = 600, graphminh = 450, graphmaxw = 800, graphmaxh = 1200;
    constexpr int cellminw = 350, cellminh = 260;
    auto place = [this](int k, int left, int top, int width, int height, bool shown) {
        prefr[k][0] = int16_t(top), prefr[k][1] = int16_t(left);
        prefr[k][2] = int16_t(top + height), prefr[k][3] = int16_t(left + width);
        prefs[k] = shown ? 1 : 0;
    };
    const int width = sr - sl, mainh = 180, maintop = st + title + menubar;
    place(0, sl + gap, maintop, std::min(520, width - 2 * gap), mainh, true);
    const int mainright = prefr[0][3];
    // A graph window saved above 40 is moved down to 40 when read back: none starts there.
    const int top0 = std::max(st + title, 40);

    // The main graph below the main window; on a screen too short for that,
    // at the bottom right, over the main window's lower part.
    const int graphw = std::clamp(width / 2, graphminw, std::max(graphminw, std::min(graphmaxw, width - 2 * gap)));
    const int below = maintop + mainh + title + gap;
    const bool under = sb - gap - below >= graphminh;
    const int graphh = under ? std::min(graphmaxh, sb - gap - below) : std::min(graphminh, sb - gap - top0);
    const int graphleft = under ? sl + gap : std::max(sl, sr - gap - graphw);
    place(1, graphleft, under ? below : sb - gap - graphh, graphw, graphh, true);

    // The grid: two columns of two right of the main window, the left column
    // at least half beside the main graph.
    const int gridleft = std::min(sl + gap + graphw + gap, std::max(sl, sr - 2 * (cellminw + gap)));
    const int cellw = std::max(cellminw, (sr - gridleft) / 2 - gap);
    const int cellh = std::max(cellminh, (sb - gap - top0 - title - gap) / 2);
    const int rows[2] = {top0, top0 + cellh + title + gap};
    const int cols[2] = {gridleft, gridleft + cellw + gap};
    // Comparison, tree, notes, information and search open hidden, where the
    // grid is, as wide as it and never under their least size; each goes to a
    // free place of the screen when opened.
    auto placehidden = [&](int left, int w, int h) {
        const struct {
            int k, minw, minh;
        } hidden[] = {{5, 720, 400}, {6, 660, 450}, {8, 300, 300}, {9, 400, 280}, {10, 600, 300}};
        for (const auto& c : hidden) {
            const int cw = std::min(std::max(w, c.minw), width - 2 * gap);
            const int ch = std::min(std::max(h, c.minh), sb - gap - top0);
            place(c.k, std::max(sl + gap, std::min(left, sr - gap - cw)), top0, cw, ch, false);
        }
    };
    const int grid[4] = {2, 3, 4, 7};  // closest clusters, raw data, progress, log
    if (under && gridleft >= mainright + gap && gridleft + cellw / 2 >= graphleft + graphw &&
        cols[1] + cellw <= sr && rows[1] + cellh <= sb) {
        for (int i = 0; i < 4; ++i)
            place(grid[i], cols[i % 2], rows[i / 2], cellw, cellh, true);
        placehidden(cols[0], std::max(cellminw, sr - gap - cols[0]), cellh);
        return;
    }
    // No room for the grid: the four cascade down from the right edge, each
    // title bar below and left of the one before, the closest clusters (shown
    // last, in front) lowest; each title bar shows above or beside the main graph.
    constexpr int step = 20;
    const int stackw = std::max(cellminw + 3 * step, sr - gap - (mainright + gap));
    const int stackleft = std::max(sl, sr - gap - stackw);
    const int stacked[4] = {7, 4, 3, 2};
    for (int i = 0; i < 4; ++i)
        place(stacked[i], stackleft + (3 - i) * step, top0 + i * title, stackw - 3 * step,
              sb - gap - top0 - 3 * title, true);
    placehidden(stackleft, stackw, cellh);
}

int CVorstTextWin::OpenInitFile()
{
    const std::string path = configfile(kSettingsFile);
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        // A first start has no settings yet: the defaults are all it needs.
        if (errno != ENOENT)
            ShowMessage("Could not open ini File\rRegenerating a new one\r", nullptr);
        return 1;
    }
    // Any missing or out-of-range value makes the file invalid.
    auto invalid = [f] {
        fclose(f);
        return 1;
    };
    int left, top, right, bottom, visible;
    if (!readint(f, &left) || !readint(f, &top) || !readint(f, &right) || left == right || !readint(f, &bottom) ||
        !readint(f, &visible))
        return invalid();
    prefr[0][0] = int16_t(top), prefr[0][1] = int16_t(left), prefr[0][2] = int16_t(bottom), prefr[0][3] = int16_t(right);
    prefs[0] = 1;
    for (int k = 1; k <= 10; ++k) {
        if (!readint(f, &left) || !readint(f, &top) || !readint(f, &right) || !readint(f, &bottom) ||
            !readint(f, &visible))
            return invalid();
        if (top < 40) {
            // Keep the title bar reachable below the menu bar.
            bottom += 40 - top;
            top = 40;
        }
        prefr[k][0] = int16_t(top), prefr[k][1] = int16_t(left), prefr[k][2] = int16_t(bottom),
        prefr[k][3] = int16_t(right);
        prefs[k] = visible;
    }
    int help, run, speed, keep, count;
    if (!readint(f, &help) || !readint(f, &run) || run < 0 || run > 1 || !readint(f, &speed) || speed < 0 ||
        speed > 100000 || !readint(f, &keep) || keep < 0 || keep > 1)
        return invalid();
    std::string line;
    if (!ksgets(f, line))
        return invalid();
    const int welcome = atoi(line.c_str());
    if (welcome < 0 || welcome > 1)
        return invalid();
    int online = useonlinehelp;
    if (line.size() > 2) {
        online = atoi(line.c_str() + 2);
        if (online != 0 && online != 1)
            online = 0;
    }
    if (!readint(f, &count) || count < 0 || count > 8)
        return invalid();
    std::vector<std::string> recent;
    for (int i = 0; i < count; ++i) {
        if (!ksgets(f, line))
            return invalid();
        recent.push_back(line.substr(0, 255));
    }
    fclose(f);
    lasttriangleval = char(help);
    runonload = char(run);
    updatespeed = speed;
    keeplog = char(keep);
    showwelcome = char(welcome);
    useonlinehelp = char(online);
    recentmenus = recent;
    return 0;
}

int CVorstTextWin::SaveInitFile()
{
    if (mainwindow) {
        int l, t, r, b;
        mainwindow->bounds(&l, &t, &r, &b);
        prefr[0][0] = int16_t(t), prefr[0][1] = int16_t(l), prefr[0][2] = int16_t(b), prefr[0][3] = int16_t(r);
    }
    std::string s = ";[Main Window]\n";
    s += kv_format("%d\n%d\n%d\n%d\n1\n", prefr[0][1], prefr[0][0], prefr[0][3], prefr[0][2]);
    for (int i = 0; i < 10; ++i) {
        int l = prefr[i + 1][1], t = prefr[i + 1][0], r = prefr[i + 1][3], b = prefr[i + 1][2];
        int visible = prefs[i + 1];
        if (SecWinBase* w = SecWindow(i)) {
            w->GetGlobalBounds(&l, &t, &r, &b);
            if (ggaloaded)
                visible = w->IsWinVisible() ? 1 : 0;
        }
        if (i == 0)
            visible = 1;
        s += kv_format(";[Sec Window %d]\n%d\n%d\n%d\n%d\n%d\n", i, l, t, r, b, visible);
    }
    s += kv_format(";[Help Texts on/off]\n%d\n", lasttriangleval);
    s += kv_format(";[Run on load on/off]\n%d\n", runonload);
    s += kv_format(";[Update Speed (ms)]\n%d\n", int(updatespeed));
    s += kv_format(";[Keep log on/off]\n%d\n", keeplog);
    s += kv_format(";[Show welcome,UseOnlineHelp]\n%d,%d\n", showwelcome, useonlinehelp);
    s += kv_format(";[No recent menus]\n%d\n", int(recentmenus.size()));
    for (const std::string& path : recentmenus)
        s += path + "\n";
    if (!writefile(configfile(kSettingsFile), s)) {
        ShowMessage("Could not save ini file.\rThe drive is probably locked.\r", nullptr);
        return 1;
    }
    return 0;
}

void CVorstTextWin::SetRecentMenus()
{
    if (!mainwindow)
        return;
    std::vector<std::pair<long, std::string>> items;
    for (size_t k = 0; k < recentmenus.size() && k < 8; ++k) {
        if (recentmenus[k].empty())
            continue;
        const size_t slash = recentmenus[k].rfind('/');
        items.emplace_back(4401 + long(k), slash == std::string::npos ? recentmenus[k] : recentmenus[k].substr(slash + 1));
    }
    // The most recent file opens with Ctrl+*.
    mainwindow->setListMenu(133, items, "Ctrl+*");
}
