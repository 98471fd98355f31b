// The host-program link: the hand-over file and the wrapper installer.
#include "shell/hostlink.h"

#include "engine/bhstring.h"
#include "engine/safefile.h"
#include "platform/dialogs.h"
#include "shell/vorsttextwin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kHostApp[] = "GeneSpring.app";
constexpr char kNotChosen[] = "- You did not choose the GeneSpring application.";
// The dialog texts break their lines with \r, as the installer's log does.
constexpr char kSelected[] = "- Application selected successfully.\r\r- Click on install to start.";
constexpr char kSuccess[] = "- Installation successfull.\r- Restart GeneSpring if it is running.\r- Kestrivale will be "
                            "accessible in the external program folder of GeneSpring.";
constexpr char kFailure[] = "- Failure.\r- Start GeneSpring.\r- Choose the 'Preferences' option in the edit menu.\r- "
                            "Click on Ok\r- Try to reinstall wrappers again.";

// Empty text fails, so a bare "-p" does not count as having a number; signs and decimal points
// fail too.
bool digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Accepts a name that can stand unquoted in the command line and stays in its own folder. A slash
// or ".." could lead elsewhere, a quote would upset the quoting around the path that readhandover
// adds, and a leading '-' would read as another switch. "out.txt" passes; "../out.txt" and "-p5"
// do not. The empty test comes first because s[0] is read last.
bool plainfilename(const std::string& s)
{
    return !s.empty() && s.find('/') == std::string::npos && s.find("..") == std::string::npos &&
           s.find('"') == std::string::npos && s[0] != '-';
}

// The host's switches that may reach the engine; the rest are dropped.
std::string acceptedswitches(const std::string& text, std::vector<std::string>* refused)
{
    // Words are split at white space only; quotes have no meaning here. For example "-p50 -f
    // out.txt -x9 -a200" returns "-p50 -f out.txt -a200" and puts "-x9" in refused.
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    std::string kept;
    auto keep = [&](const std::string& w) { kept += (kept.empty() ? "" : " ") + w; };
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // "-p50" gives "p" and "50", "-f" gives "f" and nothing. A word without a leading '-' has
        // an empty letter, matches no case below and is refused.
        const std::string letter = w.size() >= 2 && w[0] == '-' ? w.substr(1, 1) : std::string();
        const std::string attached = w.size() > 2 ? w.substr(2) : std::string();
        // The number must be attached: "-p 50" is refused as two separate words.
        if ((letter == "p" || letter == "a" || letter == "t" || letter == "r") && digits(attached)) {
            keep(w);
            continue;
        }
        if (letter == "f" || letter == "s" || letter == "w") {
            // The name may be a word of its own; it is consumed together with the switch so that
            // the loop does not judge it again.
            if (attached.empty() && i + 1 < words.size() && plainfilename(words[i + 1])) {
                keep(w);
                keep(words[++i]);
                continue;
            }
            if (!attached.empty() && plainfilename(attached)) {
                keep(w);
                continue;
            }
            if (attached.empty() && i + 1 < words.size())
                ++i;  // the refused switch's file name goes with it
        }
        // w still refers to the switch even when i has moved on to its file name, so the list
        // shows the switch without the name.
        if (refused)
            refused->push_back(w);
    }
    return kept;
}

} // namespace

// Returns 0 when read, -1 when the file cannot be opened and 2 when it is not a hand-over file;
// commandline is written only for 0. The first line is a fixed marker, and the next two carry
// switches after a six-character prefix. If those hold "-p50" and "-t2" and the path is /tmp/h,
// the result is -p50 -a100 -l"/tmp/h" -t2.
int readhandover(const std::string& path, std::string& commandline, std::vector<std::string>* refused)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    char buffer[1024];
    // Only the first 1024 bytes count. The string is built with its length, so zero bytes stay in
    // it for skip to pass over.
    const size_t n = fread(buffer, 1, sizeof buffer, f);
    fclose(f);
    const std::string text(buffer, n);
    // The path is put between quotes in the command line, so it may not contain one itself.
    if (path.size() > 1024 || path.find('"') != std::string::npos)
        return 2;
    size_t at = 0;
    // Stops at the line end without consuming it; a last line without an ending runs to the end of
    // the text.
    auto line = [&] {
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        std::string s = text.substr(at, end - at);
        at = end;
        return s;
    };
    // Takes a whole run of line ends and zero bytes, so CR, LF and CRLF files read alike and blank
    // lines are passed over.
    auto skip = [&] {
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n' || text[at] == '\0'))
            ++at;
    };
    if (line() != "Macintosh Com File")
        return 2;
    skip();
    const std::string line2 = line();
    skip();
    const std::string line3 = line();
    // Guards the substr(6) calls below, which throw on a shorter line. Exactly six characters are
    // allowed and mean no switches.
    if (line2.size() < 6 || line3.size() < 6)
        return 2;
    commandline = acceptedswitches(line2.substr(6), refused) + " -a100 -l\"" + path + "\"";
    const std::string more = acceptedswitches(line3.substr(6), refused);
    commandline += " " + more;
    return 0;
}

// Judges the text of the path only, not whether anything exists there: 0 for the host application,
// 1 without any slash, 2 for another last component. A trailing slash leaves that component empty
// and gives 2, which is why the installer strips it first.
int checkhostpath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return 1;
    return path.substr(slash + 1) == kHostApp ? 0 : 2;
}

// Looks for the first occurrence of each key instead of parsing line by line. A key that is not
// found leaves its fields at their defaults, and the has... flags tell a missing entry from an
// empty value.
HostPrefs readhostprefs(const std::string& text)
{
    HostPrefs p;
    auto lineend = [&](size_t from) { return std::min(text.find('\n', from), text.size()); };
    size_t at = text.find("ProxyAddress");
    if (at != std::string::npos) {
        const size_t colon = text.find(':', at);
        if (colon != std::string::npos) {
            p.hasproxy = true;
            // Skips the colon and the one character after it, so "ProxyAddress: proxy" gives
            // "proxy". The min keeps substr in range when the colon ends the text.
            const size_t start = std::min(colon + 2, text.size());
            p.proxyaddress = text.substr(start, lineend(start) - start);
        }
    }
    at = text.find("UseProxyFireWall");
    if (at != std::string::npos) {
        const size_t colon = text.find(':', at);
        if (colon != std::string::npos && colon + 2 < text.size()) {
            const char c = text[colon + 2];
            // Only the first letter of the value counts; anything but t or f leaves 0, meaning not
            // known.
            p.firewall = c == 't' || c == 'T' ? 't' : c == 'f' || c == 'F' ? 'f' : 0;
        }
    }
    at = text.find("DataDirectory");
    if (at != std::string::npos) {
        // The value starts after the second blank behind the key: "DataDirectory : My Data" gives
        // "My Data", so blanks inside a folder name survive.
        size_t blank = text.find(' ', at);
        if (blank != std::string::npos)
            blank = text.find(' ', blank + 1);
        if (blank != std::string::npos) {
            p.hasdatadirectory = true;
            p.datadirectory = text.substr(blank + 1, lineend(blank + 1) - blank - 1);
            // Lines are cut at \n, so a CRLF file leaves a \r that would become part of the folder
            // name.
            if (!p.datadirectory.empty() && p.datadirectory.back() == '\r')
                p.datadirectory.pop_back();
        }
    }
    return p;
}

// --- the application object's side ---

int CVorstTextWin::ExtDataGGATest(const std::string& path)
{
    // The application's parameters, hostdatapath and isgenespring change only after the file was
    // accepted; a refused file leaves them as they were.
    std::string commandline;
    std::vector<std::string> refused;
    const int result = readhandover(path, commandline, &refused);
    if (result == -1) {
        ShowMessage("Unable to open File", nullptr);
        return -1;
    }
    if (result != 0)
        return result;
    // Refused switches do not stop the hand-over; they are logged and the rest is used.
    for (const std::string& s : refused)
        AppendTextF(loglevel::warning, "*** Warning : the switch %s of the hand-over file was refused.\n", s.c_str());
    SetStatusRight(path);
    SetParameters(commandline);
    hostdatapath = path;
    isgenespring = 1;
    return 0;
}

int CVorstTextWin::ExtDataGGA()
{
    // Cleared before the dialog, so cancelling or choosing a wrong file leaves it 0; only
    // ExtDataGGATest sets it to 1 again.
    isgenespring = 0;
    std::string path;
    if (ShowOpenDialog(path, "Get GENESPRING File", "Choose a file to open", 0) != 0)
        return 1;
    if (ExtDataGGATest(path) != 0) {
        ShowMessage("Not a Valid data file\rClick on external program in GeneSpring to generate data file", nullptr);
        return 1;
    }
    return 0;
}

namespace {

// Handles the installer dialog's events: buttons arrive as codes in command, a dropped file in
// dropped, and both ways of choosing a path meet in choose. The results go into page. The
// application is held by reference and must outlive the handler.
class Installer : public kvp::InstallerHandler {
public:
    explicit Installer(CVorstTextWin& a) : app(a) {}
    void command(const std::string& code) override
    {
        if (code == "GSHE") {
            app.ShowHelpPage("TroubleShooting/InstallGSWrapperMac.htm");
        } else if (code == "GSBR") {
            std::string path;
            if (app.ShowFolderDialog(path, "Kestrivale", "Select your GeneSpring Application") != 0)
                return;
            choose(path, "Please select the GeneSpring application.");
        } else if (code == "GSOK") {
            // install takes page.path as it stands; it relies on CheckPath2GS having enabled the
            // button only for an accepted path.
            install();
        }
    }
    void dropped(const std::string& path) override { choose(path, "- Please select the GeneSpring application."); }

private:
    void choose(const std::string& path, const char* refusal)
    {
        // Trailing slashes go so that the last component is the application's name; a lone "/" is
        // kept.
        std::string p = path.substr(0, 1023);
        while (p.size() > 1 && p.back() == '/')
            p.pop_back();
        // Set before the check, so a refused path is stored in the page too.
        page.path = p;
        const int check = app.CheckPath2GS(page);
        app.ShowMessage(check == 0 ? kSelected : refusal, nullptr);
    }
    void install();
    CVorstTextWin& app;
};

void Installer::install()
{
    BHString log;
    const std::string path = page.path;
    const std::string folder = path.substr(0, path.rfind('/'));
    bool ok = false;
    // The steps run in a lambda called at once, so that a return ends only the steps and the log
    // and closing message below still follow. ok becomes true only through the copying at the end;
    // each earlier return therefore counts as a failure.
    [&] {
        const std::string pathfile = folder + "/KSPath.txt";
        log.appendf("* KS Path.->%s\r", pathfile.c_str());
        const std::string self = fs::absolute(orgparamget).lexically_normal().string();
        log.appendf("* KS Appli->%s\r", self.c_str());
        const std::string line = self + "\r\n";
        // A failure here is only logged; the remaining steps still run and decide the outcome.
        if (writefileatomically(pathfile.c_str(), line.data(), line.size()))
            log.append("* File KSPath.txt Generated.\r");
        else
            log.append("- Unable write KSPath.txt\r");

        const std::string prefsfile = folder + "/GeneSpring Preferences";
        log.appendf("* GS Prefs->%s\r", prefsfile.c_str());
        std::ifstream in(prefsfile, std::ios::binary);
        if (!in) {
            log.append("- Unable to open GeneSpring Preferences file\r");
            return;
        }
        std::stringstream whole;
        whole << in.rdbuf();
        const HostPrefs prefs = readhostprefs(whole.str());
        if (prefs.hasproxy) {
            if (prefs.proxyaddress.size() < 4) {
                log.append("* Proxy empty.\r");
            } else {
                // The firewall letter becomes -1 for not known, 0 for 't' and 1 for 'f'. The proxy
                // is adopted before the data folder is looked at, so it stays adopted when a later
                // step fails.
                app.AdoptProxy(prefs.proxyaddress.substr(0, 127), !prefs.firewall ? -1 : prefs.firewall == 't' ? 0 : 1);
            }
        }
        if (!prefs.hasdatadirectory) {
            log.append("- Unable to decode path.\r");
            return;
        }
        log.appendf("* Data Path->%s\r", prefs.datadirectory.c_str());
        log.appendf("* GS Run ->%s\r", folder.c_str());
        std::error_code error;
        // Read for the log only; no later step depends on it.
        const fs::path current = fs::current_path(error);
        if (error)
            log.append("- Unable to read current directory.\r");
        else
            log.appendf("* Cur Path ->%s\r", current.c_str());
        // A relative data folder is the host's; the working directory is never changed.
        const fs::path data = fs::path(prefs.datadirectory).is_absolute() ? fs::path(prefs.datadirectory)
                                                                          : fs::path(folder) / prefs.datadirectory;
        // Resolves links and fails when the folder does not exist, so nothing is created below a
        // wrong data path.
        const fs::path real = fs::canonical(data, error);
        if (error) {
            log.appendf("- Unable to reach the data folder %s.\r", data.c_str());
            return;
        }
        log.appendf("* Real Data Path ->%s\r", real.c_str());
        std::string source = app.apppath;
        while (!source.empty() && source.back() == '/')
            source.pop_back();
        source += "/GSWrap";
        log.appendf("* GS Wrap (s)->%s\r", source.c_str());
        const std::string target = real.string() + "/Programs/Kestrivale";
        log.appendf("* GS Wrap (t)->%s\r", target.c_str());
        // The folder has to be there before the copying, as copy_file makes none. The result is
        // only logged.
        log.appendf("* G. dirs->%s [%d]\r", target.c_str(), bhmkdirfull(target));
        // Every file of the wrapper folder, as they are.
        int status = 0;
        // A missing wrapper folder sets error, which skips the loop and counts as a failure.
        fs::directory_iterator it(source, error);
        if (error)
            status = 1;
        // Subfolders are passed over. A failed increment sets error and ends the loop, and the
        // test after it turns that into a failure.
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file())
                continue;
            std::error_code copyerror;
            fs::copy_file(it->path(), fs::path(target) / it->path().filename(), fs::copy_options::overwrite_existing,
                          copyerror);
            // One failed file marks the installation as failed but the others are still copied.
            // Files from an earlier installation are overwritten, so it can be repeated.
            if (copyerror)
                status = 1;
        }
        if (error)
            status = 1;
        log.appendf("* Copying->%s/* %s [%d]\r", source.c_str(), target.c_str(), status);
        ok = status == 0;
    }();
    // The null test is needed because a std::string cannot be assigned from a null pointer.
    page.text = log.getText() ? log.getText() : "";
    if (ok) {
        // Only success switches the button off; after a failure the user can try again with the
        // same path.
        page.installenabled = false;
        app.ShowMessage(kSuccess, nullptr);
    } else {
        app.ShowMessage(kFailure, nullptr);
    }
}

} // namespace

// Sets the button and the page's text from checkhostpath and returns its code. The button goes off
// first, so an earlier accepted path cannot leave it on.
int CVorstTextWin::CheckPath2GS(kvp::InstallerPage& page)
{
    page.installenabled = false;
    const int check = checkhostpath(page.path);
    if (check != 0) {
        page.text = kNotChosen;
        return check;
    }
    page.installenabled = true;
    page.text = "- Click on the Install button to start installation.";
    return 0;
}

void CVorstTextWin::InstallGeneSpringWrappers()
{
    // The handler lives on the stack, so the dialog may use it only until the call below returns.
    Installer installer(*this);
    installer.page.path = "Path to GeneSpring not set";
    installer.page.text = "- Choose the GeneSpring application (Browse), or drop it on this window.";
    // Raised and lowered around the dialog call alone, so the count is back to its old value
    // before the windows are refreshed.
    ++modaldepth;
    kvp::dialogs().installer(installer);
    --modaldepth;
    RefreshAllWindows();
    if (mainwindow) {
        mainwindow->select();
        mainwindow->refresh();
    }
}
