// The proxy settings, the update-check task and the internet preferences.
#include "shell/updatecheck.h"

#include "engine/application.h"
#include "engine/configfolder.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/typednumber.h"
#include "platform/dialogs.h"
#include "platform/network.h"
#include "shell/engineapps.h"
#include "shell/vorsttextwin.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr char kProxyFile[] = "Interconn.ini";
constexpr uint32_t kGrey = 0x808080, kRed = 255;
// The most reply bytes one check reads before it gives up looking for a version.
constexpr int kReplyLimit = 64 * 1024;
constexpr int kBlock = 10024;

// The proxy fields as the file holds them (proxylock held).
ProxyConf proxyconf(const CVorstTextWin& app)
{
    ProxyConf conf;
    conf.directconnection = app.directconnection;
    conf.proxyip = app.proxyip;
    conf.proxyport = app.proxyport;
    conf.updateserver = app.updateserver;
    conf.upgradepage = app.upgradepage;
    return conf;
}

} // namespace

// Returns a copy made under the lock, because the update task clears and rewrites the string while
// other tasks may ask for it.
std::string CVorstTextWin::CgiVersionString()
{
    std::lock_guard<std::mutex> lock(cgilock);
    return cgiversionstring;
}

// Clears the earlier detection first, so a failed query leaves no old proxy behind. OpenProxyConf
// later reads machasproxy to choose between this result and the file.
void CVorstTextWin::PrepareProxy()
{
    std::lock_guard<std::mutex> lock(proxylock);
    macproxydetectionok = machasproxy = 0;
    macgetproxyport = 0;
    macgetproxyip.clear();
    kvp::SystemProxy system;
    if (!kvp::network().systemProxy(system))
        return;
    // Only the address and the port are kept: credentials are never stored, logged or sent.
    macproxydetectionok = 1;
    // A host name of 120 characters or more is not taken over: detection still counts as done, but
    // machasproxy stays 0 and the file's proxy is used.
    if (system.host.size() < 120) {
        machasproxy = 1;
        macgetproxyport = system.port;
        macgetproxyip = system.host;
    }
}

void CVorstTextWin::OpenProxyConf()
{
    std::lock_guard<std::mutex> lock(proxylock);
    // Starts from the present values, so the fields stay as they are when the file cannot be
    // opened. At most 2047 bytes of the file are read.
    ProxyConf conf = proxyconf(*this);
    std::ifstream f(configfile(kProxyFile), std::ios::binary);
    if (f) {
        std::string text(2047, '\0');
        f.read(text.data(), std::streamsize(text.size()));
        text.resize(size_t(f.gcount()));
        readproxyconf(text, conf);
    }
    // The server and the upgrade page come from the file even when the system's proxy replaces the
    // proxy fields below.
    updateserver = conf.updateserver;
    upgradepage = conf.upgradepage;
    if (machasproxy) {
        // The system's proxy wins over the file.
        proxyip = macgetproxyip;
        proxyport = macgetproxyport;
        directconnection = 0;
        return;
    }
    directconnection = conf.directconnection;
    proxyip = conf.proxyip;
    proxyport = conf.proxyport;
}

namespace {

// Writes the settings as they are; the caller holds the proxy lock, so the
// update check's reading of the file never meets a change half made.
bool writeproxyfile(const CVorstTextWin& app)
{
    const std::string text = writeproxyconf(proxyconf(app));
    const std::string path = configfile(kProxyFile);
    return makeconfigfolder() && writefileatomically(path.c_str(), text.data(), text.size());
}

} // namespace

bool CVorstTextWin::SaveProxyConf()
{
    bool written;
    {
        std::lock_guard<std::mutex> lock(proxylock);
        written = writeproxyfile(*this);
    }
    // The message is shown after the lock is released, so that a task needing the proxy fields
    // does not wait for the user to answer it.
    if (!written)
        ShowMessage("Could not save ini file.\rThe drive is probably locked.\r", nullptr);
    return written;
}

// Changes the address and writes the file under one hold of the lock, so no other holder sees the
// new address before the file has been tried. It cannot call SaveProxyConf inside that block, as
// the mutex is not recursive. A negative direct leaves the connection mode alone; the port is not
// touched.
bool CVorstTextWin::AdoptProxy(const std::string& ip, int direct)
{
    bool written;
    {
        std::lock_guard<std::mutex> lock(proxylock);
        proxyip = ip;
        if (direct >= 0)
            directconnection = char(direct);
        written = writeproxyfile(*this);
    }
    if (!written)
        ShowMessage("Could not save ini file.\rThe drive is probably locked.\r", nullptr);
    return written;
}

// --- the update-check task ---

int CVorstTextWin::PostCGIThread()
{
    // The thread stays joinable once started, so later calls only queue another request for the
    // same task.
    if (!cgitask.joinable())
        cgitask = std::thread([this] { MyCGITask(); });
    PostCGIRequest(1);
    return 1;
}

// Only queues the code; PostCGIThread is what starts the task that serves it. checkupdateok is
// cleared here already, so that a check still waiting in the queue does not look finished.
void CVorstTextWin::PostCGIRequest(int code)
{
    if (code == 1 || code == 2)
        checkupdateok = 0;
    cgirequests.push(code);
}

// Serves one request at a time until the queue reports the end of the program. Request 1 is the
// quiet check: it reads the settings afresh and, if the preferred route fails, tries the other
// one. Request 2 comes from the preferences box: it uses the fields as just stored, tries only the
// chosen route and writes its steps to the log.
void CVorstTextWin::MyCGITask()
{
    for (;;) {
        cgistatus = 0;
        int request = 0;
        if (!cgirequests.wait(request))
            return;  // the program is ending
        cgistatus = 1;
        if (request == 1) {
            checkupdateok = 0;
            OpenProxyConf();
            std::string host;
            int port, direct;
            {
                // The settings are copied and the lock dropped before the network is used: PostCGI
                // takes proxylock itself, and a slow server must not block the settings.
                std::lock_guard<std::mutex> lock(proxylock);
                host = proxyip, port = proxyport, direct = directconnection;
            }
            int result;
            if (direct) {
                result = PostCGI(nullptr, 0, 1);
                if (result != 0 && !quitting)
                    result = PostCGI(host.c_str(), port, 1);
            } else {
                result = PostCGI(host.c_str(), port, 1);
                if (result != 0 && !quitting)
                    result = PostCGI(nullptr, 0, 1);
            }
            cgiresult = result;
        } else if (request == 2) {
            checkupdateok = 0;
            std::string host;
            int port, direct;
            {
                std::lock_guard<std::mutex> lock(proxylock);
                host = proxyip, port = proxyport, direct = directconnection;
            }
            const int result = direct ? PostCGI(nullptr, 0, 0) : PostCGI(host.c_str(), port, 0);
            cgiresult = result;
            // PostCGI sets cgiversionok only when it gets as far as receiving. An earlier failure
            // is turned into 2 here, otherwise the box would poll for an answer for ever.
            if (result != 0 && cgiversionok == 0)
                cgiversionok = 2;
        } else {
            continue;
        }
        checkupdateok = 1;
        // The window is refreshed from the loop, not from this task. The posted call runs later,
        // so it checks again that this object is still the application and has a window.
        if (loop)
            loop->post([this] {
                if (shellApp() == this && mainwindow)
                    mainwindow->updateCommandStatus();
            });
    }
}

// Makes one attempt over one route. Returns 1 when it stops before receiving, 0 once receiving has
// ended, even if no version was found; cgiversionok then tells the two apart, 1 for found and 2
// for not. progresscgibar follows the steps for the preferences box.
int CVorstTextWin::PostCGI(const char* proxyhost, int port, char quiet)
{
    // A proxy needs both a name and a port: with port 0 the connection is made directly.
    const bool viaproxy = proxyhost && *proxyhost && port != 0;
    auto log = [&](uint32_t colour, const std::string& text) {
        if (!quiet)
            AppendTextF(colour, "%s", text.c_str());
    };
    {
        std::lock_guard<std::mutex> lock(cgilock);
        cgiversionstring.clear();
    }
    int status = 2;
    if (proxyhost && *proxyhost)
        log(0x01808080, kv_format("Server %s Port=%d\n", proxyhost, port));
    else
        log(0x01808080, "DirectConeection\n");
    std::string server;
    {
        std::lock_guard<std::mutex> lock(proxylock);
        server = updateserver;
    }
    const int timeout = cgitimeoutms;
    kvp::Network& net = kvp::network();
    ServerAddress address;
    if (!parseserveraddress(server, address)) {
        // No server set (the default): nothing is looked up or sent.
        progresscgibar = viaproxy ? 4 : 3;
        log(kRed, viaproxy ? "Proxy unreachable (2)\n" : "Host unreachable (2)\n");
        return 1;
    }

    // The local address, sent as SubIP.
    std::string local = net.localHostName();
    local.resize(std::min<size_t>(local.size(), 256));
    std::string subip;
    if (!local.empty()) {
        log(kGrey, kv_format("Host %s\n", local.c_str()));
        net.lookup(local, subip, timeout);
    }
    // When the computer's own name is empty or cannot be looked up, the loopback address stands
    // in; the check ends only if that fails too.
    if (subip.empty() && !net.lookup("127.0.0.1", subip, timeout)) {
        log(kRed, "Host unreachable\n");
        return 1;
    }
    progresscgibar = 1;
    progresscgibar = 2;

    std::string target;
    int targetport;
    if (viaproxy) {
        const bool found = net.lookup(proxyhost, target, timeout);
        progresscgibar = 4;
        if (!found) {
            log(kRed, "Proxy unreachable (2)\n");
            return 1;
        }
        targetport = port;
    } else {
        const bool found = net.lookup(address.host, target, timeout);
        progresscgibar = 3;
        if (!found) {
            log(kRed, "Host unreachable (2)\n");
            return 1;
        }
        // Logged only on the direct route, where the address looked up is the server's and not the
        // proxy's.
        log(kGrey, kv_format("Distant IP %s\n", target.c_str()));
        targetport = address.port;
    }
    if (quitting)
        return 1;

    // A TLS server through a proxy is reached through the proxy's tunnel.
    const bool tunnel = viaproxy && address.secure;
    std::unique_ptr<kvp::NetSocket> socket =
        net.newSocket(address.secure, address.host, tunnel ? target : std::string(), tunnel ? targetport : 0);
    if (!socket) {
        log(kRed, "Socket creation failed.\n");
        return 1;
    }
    progresscgibar = 5;
    if (!socket->bind()) {
        log(kRed, "Bind failed.\n");
        return 1;
    }
    progresscgibar = 6;
    log(kGrey, "Connect\n");
    // In a tunnel the socket already has the proxy's address, so connect names the server itself.
    // Otherwise it goes to the address looked up above, which is the proxy's or the server's.
    if (!socket->connect(tunnel ? address.host : target, tunnel ? address.port : targetport, timeout)) {
        log(kRed, "Connect failed.\n");
        return 1;
    }
    progresscgibar = 7;

    std::string version;
    {
        std::lock_guard<std::mutex> lock(paramlock);
        version = theversion;
    }
    const std::string body = updaterequestbody(version, kGlobalReleaseName, subip, viaproxy ? proxyhost : "",
                                               viaproxy ? port : 0);
    // The flag is set only when the proxy itself reads the request. Inside a tunnel the server
    // reads it, just as on a direct connection.
    const std::string request = updaterequest(address, viaproxy && !tunnel, body);
    progresscgibar = 8;
    const bool sent = socket->send(request, timeout);
    log(kGrey, "Sending.\n");
    progresscgibar = 9;
    if (!sent) {
        log(kRed, "Send failed.\n");
        // This goes to the error stream even for a quiet check, which writes nothing to the log.
        fprintf(stderr, "cannot send data : %s\n", socket->errorText().c_str());
        return 1;
    }

    log(kGrey, "Receiving.\n");
    int total = 0;
    // Starts from the last known build, which is kept if the reply brings no other.
    int build = cgibuild;
    std::string block(kBlock, '\0');
    // A silent server is given the whole time from the request sent, never a
    // fraction less: the wait ends by time only once the clock has passed it
    // (a socket's wait may end a little early; what is left is asked again).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    while (total < kReplyLimit && !quitting) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            break;
        // Short waits, so that a silent server neither outlasts the time nor holds up quitting.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        // Never asks for more than the limit leaves: after six full blocks (60144 bytes) the
        // seventh may bring 5392 at most.
        const int n = socket->receive(block.data(), std::min(kBlock, kReplyLimit - total), int(std::min<long>(left, 100)));
        if (n == 0)
            break;  // the server closed the connection
        if (n == -2)
            continue;  // nothing yet
        if (n < 0)
            break;  // an error ends receiving
        total += n;
        progresscgibar = 10;
        std::string found;
        if (const int scanned = scanreplyblock(block.substr(0, size_t(n)), found, &build)) {
            {
                std::lock_guard<std::mutex> lock(cgilock);
                cgiversionstring = found;
            }
            if (scanned == 2)
                log(kGrey, kv_format("Distant version %s.\n", found.c_str()));
            status = 1;
            break;
        }
    }
    cgibuild = build;
    progresscgibar = 11;
    // Set after the build and the version text, because CheckResultText reads both as soon as it
    // sees a status other than 0.
    cgiversionok = char(status);
    if (BHapplication* app = thisapplication) {
        app->netstatus = uint8_t(status);
        app->netbuild = build;
        app->netversiontext = CgiVersionString();
    }
    return 0;
}

// --- the internet preferences ---

namespace {

// Links the preferences box to the application. The base's form holds the values last shown or
// kept; stage and finished are what the box polls while the update task works.
class InternetPrefs : public kvp::InternetPrefsHandler {
public:
    explicit InternetPrefs(CVorstTextWin& a) : app(a) {}
    void check(const kvp::InternetPrefsForm& typed) override
    {
        keep(typed);
        app.progresscgibar = 0;
        ServerAddress address;
        bool known;
        {
            std::lock_guard<std::mutex> lock(app.proxylock);
            known = parseserveraddress(app.updateserver, address);
        }
        // Without a server there is nobody to ask: say so rather than blame the connection.
        app.cgiversionok = known ? 0 : 3;
        if (known)
            app.PostCGIRequest(2);
    }
    void store(const kvp::InternetPrefsForm& typed) override
    {
        // Compared with the form so that closing the box unchanged does not write the file.
        if (typed.direct != form.direct || typed.proxyip != form.proxyip || typed.proxyport != form.proxyport)
            keep(typed);
    }
    int stage() override { return app.progresscgibar; }
    bool finished(std::string& result) override { return app.CheckResultText(result); }

private:
    void keep(const kvp::InternetPrefsForm& typed)
    {
        // A port read as every number field reads it. Through a proxy, one that is none keeps the
        // port there was; a direct connection uses none.
        const bool blank = typed.proxyport.find_first_not_of(' ') == std::string::npos;
        // Text that is no number gives -1 through a proxy, which is refused below, and 0 on a
        // direct connection. So "70000" keeps the old port with a message through a proxy, but
        // becomes 0 when direct; a blank field is 0 in both cases.
        long long port = blank ? 0 : typedwhole(typed.proxyport.c_str(), typed.direct ? 0 : -1);
        const bool refused = !typed.direct && (port < 0 || port > 65535);
        if (typed.direct && (port < 0 || port > 65535))
            port = 0;
        if (refused) {
            message(0, "The proxy port must be a whole number from 0 to 65535: %s is kept.",
                    std::to_string(app.proxyport).c_str());
            port = app.proxyport;
        }
        {
            std::lock_guard<std::mutex> lock(app.proxylock);
            app.proxyip = proxyaddress(typed.proxyip);
            app.proxyport = int(port);
            app.directconnection = typed.direct ? 1 : 0;
        }
        // Called once the block above has released proxylock, which SaveProxyConf takes itself.
        app.SaveProxyConf();
        // Remembers the text as typed, not the address made from it, so that store compares like
        // with like. A refused port is remembered as the number that was kept.
        form.direct = typed.direct, form.proxyip = typed.proxyip, form.proxyport = refused ? std::to_string(port) : typed.proxyport;
    }
    CVorstTextWin& app;
};

} // namespace

void CVorstTextWin::ShowPreferencesBoxII()
{
    OpenProxyConf();
    progresscgibar = 0;
    // Drops the result of an earlier quiet check, which the box would otherwise report at its
    // first poll.
    cgiversionok = 0;
    InternetPrefs prefs(*this);
    {
        std::lock_guard<std::mutex> lock(proxylock);
        prefs.form.direct = directconnection != 0;
        prefs.form.proxyip = proxyip;
        prefs.form.proxyport = kv_format("%d", proxyport);
    }
    prefs.form.version = kv_format("%s [%s]", kGlobalReleaseName, kBuildNumber);
    ++modaldepth;
    kvp::dialogs().internetPreferences(prefs);
    --modaldepth;
    if (mainwindow) {
        mainwindow->select();
        mainwindow->refresh();
    }
}

// Polled through finished: false while there is no result, otherwise it fills the text for the
// box, tells the user and returns true. Each result is reported once.
bool CVorstTextWin::CheckResultText(std::string& text)
{
    const char status = cgiversionok;
    if (status == 0)
        return false;
    // Taken before any question, so that the next poll does not report it again.
    cgiversionok = 0;
    if (status == 3) {
        text = "No update server configured";
        ShowMessage("No update server is configured, so there is no new version to look for.", nullptr);
        return true;
    }
    if (status == 2) {
        text = "Bad connection";
        ShowMessage("Kestrivale was unable to connect to the update server.\r\r- Check your configuration and try again.",
                    nullptr);
        return true;
    }
    const int build = cgibuild;
    text = kv_format("%s [%d]", CgiVersionString().c_str(), build);
    // Only a higher build counts as new: for a program of build 210, a reply of 211 brings the
    // question, while 210 or less means up to date.
    if (atoi(kBuildNumber) < build) {
        if (ShowYesNo("A new version is available.\r\rDo you want to go to the download page of the brenholt web site ?",
                      nullptr))
            OpenUpgradePage();
    } else {
        ShowMessage("Your software is up to date.", nullptr);
    }
    return true;
}

void CVorstTextWin::OpenUpgradePage()
{
    std::string page;
    {
        std::lock_guard<std::mutex> lock(proxylock);
        page = upgradepage;
    }
    // Only the configured page, and only a web address.
    ServerAddress address;
    // The parsed address serves only as the test; the page is opened exactly as configured.
    if (!parseserveraddress(page, address)) {
        AppendTextF(loglevel::warning, "*** Warning : no upgrade page is set (UPGRADEPAGE in %s).\n", kProxyFile);
        return;
    }
    ::OpenWebPage(page.c_str());
}
