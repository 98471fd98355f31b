// The proxy settings, the update check over a server of the test's own on
// 127.0.0.1, the internet preferences and the new-version calendar.
#include "engine/application.h"
#include "engine/configfolder.h"
#include "platform/network.h"
#include "shell/updatecheck.h"
#include "shellfixture.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

TEST(ProxyFile, KeysAreTakenInOrderEachOnlyAfterTheOneBefore)
{
    struct Case {
        const char* text;
        char direct;
        const char* ip;
        int port;
    } cases[] = {
        {"DIRECTCONNECTION=0\nPROXYIP=h.lan\nPROXYPORT=3128\n", 0, "h.lan", 3128},
        // No connection line: nothing changes, whatever follows.
        {"PROXYIP=h.lan\nPROXYPORT=3128\n", 1, "old", 8080},
        // The address without its line end stays; the port is taken.
        {"DIRECTCONNECTION=0\nPROXYPORT=3128\nPROXYIP=h", 0, "old", 3128},
        // No port: the address stays as well.
        {"DIRECTCONNECTION=0\nPROXYIP=h.lan\n", 0, "old", 8080},
        {"DIRECTCONNECTION=1\nPROXYIP=\nPROXYPORT=abc\n", 1, "", 0},
    };
    for (const Case& c : cases) {
        ProxyConf conf;
        conf.proxyip = "old";
        readproxyconf(c.text, conf);
        EXPECT_EQ(conf.directconnection, c.direct) << c.text;
        EXPECT_EQ(conf.proxyip, c.ip) << c.text;
        EXPECT_EQ(conf.proxyport, c.port) << c.text;
    }
    ProxyConf conf;
    readproxyconf(std::string("DIRECTCONNECTION=0\nPROXYIP=") + std::string(300, 'a') + "\nPROXYPORT=1\n", conf);
    EXPECT_EQ(conf.proxyip.size(), 127u);
    // The two addresses after the three lines, read back by name.
    conf.updateserver = "https://updates.example/check";
    conf.upgradepage = "https://example.org/new";
    ProxyConf back;
    readproxyconf(writeproxyconf(conf), back);
    EXPECT_EQ(back.updateserver, conf.updateserver);
    EXPECT_EQ(back.upgradepage, conf.upgradepage);
    EXPECT_EQ(back.proxyip, conf.proxyip);
}

TEST(ServerAddress, OnlyPlainWebAddressesAreTaken)
{
    ServerAddress a;
    ASSERT_TRUE(parseserveraddress("http://127.0.0.1:8123/cgi-bin/updateks1.cgi", a));
    EXPECT_EQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 8123);
    EXPECT_EQ(a.path, "/cgi-bin/updateks1.cgi");
    ASSERT_TRUE(parseserveraddress("https://updates.example", a));
    EXPECT_TRUE(a.secure);
    EXPECT_EQ(a.port, 443);
    EXPECT_EQ(a.path, "/");
    for (const char* bad : {"", "ftp://h/x", "http://", "http://h:99999/", "http://u:p@h/", "http://h/a b",
                            "http://h/a\r\nX: y", "file:///etc/passwd"})
        EXPECT_FALSE(parseserveraddress(bad, a)) << bad;
}

TEST(Calendar, DaysBetweenDatesAndLeapYears)
{
    EXPECT_EQ(bhdatediff(2004, 3, 1, 2005, 3, 1), 365);
    EXPECT_EQ(bhdatediff(2003, 3, 1, 2004, 3, 1), 366);
    EXPECT_EQ(bhdatediff(2004, 12, 31, 2005, 1, 1), 1);
    EXPECT_EQ(bhdatediff(2005, 1, 1, 2004, 12, 31), -1);
    EXPECT_GT(bhdatediff(0, 0, 0, 2005, 1, 1), 10000);
    EXPECT_EQ(bhleapyear(1900), 0);
    EXPECT_EQ(bhleapyear(2000), 1);
    EXPECT_EQ(bhleapyear(2004), 1);
}

// A server of the test's own: answers one request with the given blocks
// (a pause between them, or the next once `taken` holds), then closes;
// silent: never answers.
struct TestServer {
    explicit TestServer(std::vector<std::string> replies, bool quiet = false) : blocks(std::move(replies)), silent(quiet)
    {
        testapp();
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                request += s->readAll().toStdString();
                if (!complete() || silent || answered)
                    return;
                answered = true;
                send(s, 0);
            });
        });
    }
    bool complete() const
    {
        const size_t head = request.find("\r\n\r\n");
        if (head == std::string::npos)
            return false;
        const size_t length = request.find("Content-length: ");
        return length != std::string::npos &&
               request.size() >= head + 4 + size_t(atoi(request.c_str() + length + 16)) + 2;
    }
    void send(QTcpSocket* s, size_t i)
    {
        if (i == blocks.size()) {
            s->disconnectFromHost();
            return;
        }
        s->write(blocks[i].data(), qint64(blocks[i].size()));
        s->flush();
        follow(s, i + 1);
    }
    void follow(QTcpSocket* s, size_t next)
    {
        QTimer::singleShot(taken ? 5 : 80, s, [this, s, next] {
            if (taken && next < blocks.size() && !taken())
                follow(s, next);
            else
                send(s, next);
        });
    }
    int port() const { return server.serverPort(); }
    std::string url(const char* path = "/cgi-bin/updateks1.cgi") const
    {
        return "http://127.0.0.1:" + std::to_string(port()) + path;
    }

    QTcpServer server;
    std::vector<std::string> blocks;
    std::function<bool()> taken;  // the client has read the block sent
    bool silent, answered = false;
    std::string request;
};

// The Qt network, what each wait for the reply brought kept (-2: the time
// asked ran out with nothing). The local host is left nameless: nothing is
// looked up but the server's address.
struct WatchedNetwork : kvp::Network {
    struct Socket : kvp::NetSocket {
        Socket(std::unique_ptr<kvp::NetSocket> s, WatchedNetwork& n) : real(std::move(s)), net(n) {}
        bool bind() override { return real->bind(); }
        bool connect(const std::string& a, int p, int t) override { return real->connect(a, p, t); }
        bool send(const std::string& b, int t) override { return real->send(b, t); }
        int receive(char* buffer, int size, int t) override
        {
            const int n = real->receive(buffer, size, t);
            std::lock_guard<std::mutex> lock(net.m);
            net.results.push_back(n);
            return n;
        }
        std::string errorText() const override { return real->errorText(); }
        std::unique_ptr<kvp::NetSocket> real;
        WatchedNetwork& net;
    };
    WatchedNetwork() { kvp::setSystemNetwork(this); }
    ~WatchedNetwork() override { kvp::setSystemNetwork(&kvp::qtNetwork()); }
    std::string localHostName() override { return ""; }
    bool lookup(const std::string& name, std::string& address, int t) override
    {
        return kvp::qtNetwork().lookup(name, address, t);
    }
    std::unique_ptr<kvp::NetSocket> newSocket(bool s, const std::string& n, const std::string& h, int p) override
    {
        return std::make_unique<Socket>(kvp::qtNetwork().newSocket(s, n, h, p), *this);
    }
    std::vector<int> received()
    {
        std::lock_guard<std::mutex> lock(m);
        return results;
    }
    int timedout()
    {
        const std::vector<int> r = received();
        return int(std::count(r.begin(), r.end(), -2));
    }
    std::mutex m;
    std::vector<int> results;
};

// Plays both the Qt loop (the server) and the shell's loop until done.
bool until(FakeLoop& loop, const std::function<bool()>& done)
{
    return kvtest::waitforevent(done, [&loop] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        loop.pumpOnce();
    });
}

struct UpdateTest : ShellTest {
    void TearDown() override
    {
        ShellTest::TearDown();
        kvp::setSystemNetwork(nullptr);
    }
    using Shell = RecordingShell<TestShell>;
    std::unique_ptr<TestShell> newshell() override { return std::make_unique<Shell>(&loop, &engine); }
    Shell& app() { return static_cast<Shell&>(*shell); }
    void SetUp() override
    {
        ShellTest::SetUp();
        testapp();
        kvp::setSystemNetwork(&kvp::qtNetwork());
        start();
        // The quiet check of start-up has nothing to ask: no server is set.
        ASSERT_TRUE(until(loop, [&] { return shell->checkupdateok == 1 && shell->cgistatus == 0; }));
        // An exchange that must succeed is never cut by the clock; one that
        // must time out sets a short time of its own (shortwait).
        shell->cgitimeoutms = kvtest::kEventWaitMs;
    }
    static constexpr int shortwait = 200;
    // A verbose check as the preferences window starts it.
    void verbose()
    {
        shell->cgiversionok = 0;
        shell->PostCGIRequest(2);
        ASSERT_TRUE(until(loop, [&] { return shell->checkupdateok == 1 && shell->cgistatus == 0; }));
    }
    void useserver(const std::string& url, char direct = 1, const std::string& proxy = "", int port = 0)
    {
        std::lock_guard<std::mutex> lock(shell->proxylock);
        shell->updateserver = url;
        shell->directconnection = direct;
        shell->proxyip = proxy;
        shell->proxyport = port;
    }
    std::string loggedtext()
    {
        std::lock_guard<std::mutex> lock(app().logm);
        std::string all;
        for (const auto& [attribute, text] : app().logged)
            all += text;
        return all;
    }
};

TEST_F(UpdateTest, ADirectExchangeSendsTheExactRequestAndReadsTheAnswer)
{
    TestServer server({"HTTP/1.1 200 OK\r\n\r\nVERSION=5.4\nBUILD=160\n"});
    useserver(server.url());
    verbose();
    EXPECT_EQ(shell->cgiversionok, 1);
    EXPECT_EQ(shell->cgibuild, 160);
    EXPECT_EQ(shell->CgiVersionString(), "5.4");
    EXPECT_EQ(shell->progresscgibar, 11);
    const std::string body = "Version=" + shell->theversion + " (5.3.2 Linux)&SubIP=";
    ASSERT_EQ(server.request.rfind("POST /cgi-bin/updateks1.cgi HTTP/1.1 \r\nHost: 127.0.0.1\r\nContent-length: ", 0),
              0u)
        << server.request;
    const size_t start = server.request.find("\r\n\r\n") + 4;
    const std::string sent = server.request.substr(start, server.request.size() - start - 2);
    EXPECT_EQ(sent.rfind(body, 0), 0u);
    EXPECT_EQ(sent.substr(sent.size() - 9), "&Proxy=No");
    EXPECT_NE(server.request.find("Content-length: " + std::to_string(sent.size()) + " \r\n\r\n"), std::string::npos);
    EXPECT_EQ(server.request.substr(server.request.size() - 2), "\r\n");
    const std::string log = loggedtext();
    EXPECT_NE(log.find("Connect\n"), std::string::npos);
    EXPECT_NE(log.find("Distant version 5.4.\n"), std::string::npos);
    bool grey = false;
    for (const auto& [attribute, text] : app().logged)
        grey = grey || (text == "Connect\n" && attribute == 0x808080);
    EXPECT_TRUE(grey);
}

TEST_F(UpdateTest, ThroughAProxyTheRequestNamesTheServerAndPortZeroGoesDirect)
{
    TestServer proxy({"VERSION=5.4\nBUILD=160\n"});
    useserver("http://updates.example/cgi-bin/updateks1.cgi", 0, "127.0.0.1", proxy.port());
    verbose();
    EXPECT_EQ(shell->cgiversionok, 1);
    EXPECT_EQ(proxy.request.rfind("POST http://updates.example/cgi-bin/updateks1.cgi HTTP/1.1 \r\nHost: updates.example\r\n", 0), 0u)
        << proxy.request;
    const std::string tail = "&Proxy=Yes 127.0.0.1 [" + std::to_string(proxy.port()) + "]\r\n";
    EXPECT_EQ(proxy.request.substr(proxy.request.size() - tail.size()), tail);

    // A proxy with port 0: direct, and the body says so.
    TestServer direct({"VERSION=5.5\n"});
    useserver(direct.url(), 0, "127.0.0.1", 0);
    verbose();
    EXPECT_EQ(direct.request.rfind("POST /cgi-bin/updateks1.cgi", 0), 0u);
    EXPECT_NE(direct.request.find("&Proxy=No\r\n"), std::string::npos);
}

TEST_F(UpdateTest, RepliesWithoutAVersionInASecondBlockOrFromASilentServer)
{
    shell->cgibuild = 77;
    {
        TestServer server({"HTTP/1.1 404 Not Found\r\n\r\nnothing here\n"});
        useserver(server.url());
        verbose();
        EXPECT_EQ(shell->cgiversionok, 2);
        EXPECT_EQ(shell->cgibuild, 77);
    }
    shell->cgibuild = 0;
    {
        // The second block comes once the check has read the first, however slow it is.
        TestServer server({"VERSION=5.4\n", "BUILD=160\n"});
        shell->progresscgibar = 0;
        server.taken = [&] { return shell->progresscgibar >= 10; };
        useserver(server.url());
        verbose();
        EXPECT_EQ(shell->cgiversionok, 1);
        EXPECT_EQ(shell->cgibuild, 0);
    }
    {
        // An answer that comes only after a wait for it ran out is still read.
        WatchedNetwork net;
        TestServer server({"", "VERSION=5.4\n"});
        server.taken = [&] { return net.timedout() > 0; };
        useserver(server.url());
        verbose();
        EXPECT_EQ(shell->cgiversionok, 1);
        const std::vector<int> received = net.received();
        ASSERT_GE(received.size(), 2u);
        EXPECT_EQ(received.front(), -2);
        EXPECT_GT(received.back(), 0);
    }
    {
        // The server never answers nor closes: every wait ran out, none was
        // cut by an error or a close, so the check ended by its own time...
        WatchedNetwork net;
        TestServer server({}, true);
        useserver(server.url());
        shell->cgitimeoutms = shortwait;
        const auto begun = std::chrono::steady_clock::now();
        verbose();
        EXPECT_EQ(shell->cgiversionok, 2);
        const std::vector<int> received = net.received();
        EXPECT_FALSE(received.empty());
        EXPECT_EQ(std::count(received.begin(), received.end(), -2), std::ptrdiff_t(received.size()));
        // ... and not before that time: the check ends a wait by time only once
        // the clock has passed the whole of it, counted from after the request
        // was sent, a bound it keeps to the nanosecond.
        EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(shortwait));
    }
}

TEST_F(UpdateTest, AQuietCheckLogsNothingAndCopiesTheAnswerToTheApplication)
{
    TestServer server({"VERSION=5.4\nBUILD=160\n"});
    app().logged.clear();
    // The file names the server: the quiet check reads it again.
    {
        std::lock_guard<std::mutex> lock(shell->proxylock);
        shell->updateserver = server.url();
    }
    ASSERT_TRUE(shell->SaveProxyConf());
    BHapplication application;
    BHapplication* before = thisapplication;
    thisapplication = &application;
    shell->cgiversionok = 0;
    shell->PostCGIRequest(1);
    EXPECT_EQ(shell->checkupdateok, 0);
    EXPECT_TRUE(until(loop, [&] { return shell->checkupdateok == 1 && shell->cgistatus == 0; }));
    thisapplication = before;
    EXPECT_EQ(application.netstatus, 1);
    EXPECT_EQ(application.netbuild, 160);
    EXPECT_EQ(application.netversiontext, "5.4");
    EXPECT_EQ(loggedtext(), "");
}

// The system's proxy with credentials that must never go anywhere.
struct CredentialProxy : kvp::Network {
    CredentialProxy() { kvp::setSystemNetwork(this); }
    ~CredentialProxy() override { kvp::setSystemNetwork(&kvp::qtNetwork()); }
    bool systemProxy(kvp::SystemProxy& p) override
    {
        p.host = "proxy.lan", p.port = 3128, p.user = "u", p.password = "secret";
        return true;
    }
    std::string localHostName() override { return ""; }
    bool lookup(const std::string& name, std::string& address, int t) override
    {
        return kvp::qtNetwork().lookup(name == "proxy.lan" ? "127.0.0.1" : name, address, t);
    }
    std::unique_ptr<kvp::NetSocket> newSocket(bool s, const std::string& n, const std::string& h, int p) override
    {
        return kvp::qtNetwork().newSocket(s, n, h, p);
    }
};

TEST_F(UpdateTest, TheSystemProxyWinsOverTheFileAtEachLoadAndItsCredentialsGoNowhere)
{
    CredentialProxy system;
    writefile("Interconn.ini", "DIRECTCONNECTION=1\nPROXYIP=file.lan\nPROXYPORT=8080\n");
    shell->PrepareProxy();
    for (int load = 0; load < 2; ++load) {
        shell->OpenProxyConf();
        EXPECT_EQ(shell->directconnection, 0);
        EXPECT_EQ(shell->proxyip, "proxy.lan");
        EXPECT_EQ(shell->proxyport, 3128);
    }
    // Saving writes the file, the next load takes the system's proxy again.
    ASSERT_TRUE(shell->SaveProxyConf());
    shell->OpenProxyConf();
    EXPECT_EQ(shell->proxyip, "proxy.lan");
    // An exchange through it (the proxy is this test's server).
    TestServer proxy({"VERSION=5.4\n"});
    {
        std::lock_guard<std::mutex> lock(shell->proxylock);
        shell->updateserver = "http://updates.example/x";
        shell->proxyport = proxy.port();
    }
    verbose();
    const std::string file = readfile("Interconn.ini");
    for (const std::string& seen : {file, loggedtext(), proxy.request}) {
        EXPECT_EQ(seen.find("secret"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("u:"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("Authorization"), std::string::npos) << seen;
    }
    EXPECT_NE(proxy.request.find("&Proxy=Yes proxy.lan ["), std::string::npos);
}

TEST_F(UpdateTest, CheckNowWithoutAServerSaysNoneIsConfigured)
{
    writefile("Interconn.ini", "DIRECTCONNECTION=1\nPROXYIP=x\nPROXYPORT=1\n");
    std::string text;
    dialogs.internetscript = [&](kvp::InternetPrefsHandler& h) {
        h.check(h.form);
        EXPECT_TRUE(until(loop, [&] { return h.finished(text); }));
    };
    shell->ShowPreferencesBoxII();
    EXPECT_EQ(text, "No update server configured");
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().text, "No update server is configured, so there is no new version to look for.");
    for (const auto& a : dialogs.asked)
        EXPECT_EQ(a.text.find("unable to connect"), std::string::npos) << "not a connection fault";
}

// A proxy typed and closed without a check is kept; closing an untouched
// window writes nothing.
TEST_F(UpdateTest, TheSettingsTypedAreKeptWhenTheWindowCloses)
{
    const std::string before = "DIRECTCONNECTION=1\nPROXYIP=x\nPROXYPORT=1\n";
    writefile("Interconn.ini", before);
    dialogs.internetscript = [&](kvp::InternetPrefsHandler& h) { h.store(h.form); };
    shell->ShowPreferencesBoxII();
    EXPECT_EQ(readfile("Interconn.ini"), before);
    dialogs.internetscript = [&](kvp::InternetPrefsHandler& h) {
        kvp::InternetPrefsForm typed = h.form;
        typed.direct = false;
        typed.proxyip = "cache.lan";
        typed.proxyport = "3128";
        h.store(typed);
    };
    shell->ShowPreferencesBoxII();
    EXPECT_EQ(readfile("Interconn.ini").rfind("DIRECTCONNECTION=0\nPROXYIP=cache.lan\nPROXYPORT=3128\n", 0), 0u);
    EXPECT_EQ(shell->directconnection, 0);
    EXPECT_EQ(shell->proxyip, "cache.lan");
    // A port that is no whole number in range is refused with a message, the port there was kept.
    for (const char* port : {"3128x", "70000", "31,28"}) {
        dialogs.asked.clear();
        dialogs.internetscript = [&](kvp::InternetPrefsHandler& h) {
            kvp::InternetPrefsForm typed = h.form;
            typed.proxyport = port;
            h.store(typed);
        };
        shell->ShowPreferencesBoxII();
        EXPECT_EQ(shell->proxyport, 3128) << port;
        ASSERT_FALSE(dialogs.asked.empty()) << port;
        EXPECT_EQ(dialogs.asked.back().text, "The proxy port must be a whole number from 0 to 65535: 3128 is kept.");
    }
}

// The Qt network whose look-ups wait until the test opens the gate: a check
// that cannot reach its server stays running while the test looks at it.
struct GatedNetwork : kvp::Network {
    GatedNetwork() { kvp::setSystemNetwork(this); }
    ~GatedNetwork() override
    {
        open();
        kvp::setSystemNetwork(&kvp::qtNetwork());
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m);
        opened = true;
        cv.notify_all();
    }
    bool lookup(const std::string& name, std::string& address, int t) override
    {
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return opened; });
        }
        return kvp::qtNetwork().lookup(name, address, t);
    }
    std::unique_ptr<kvp::NetSocket> newSocket(bool s, const std::string& n, const std::string& h, int p) override
    {
        return kvp::qtNetwork().newSocket(s, n, h, p);
    }
    std::mutex m;
    std::condition_variable cv;
    bool opened = false;
};

TEST_F(UpdateTest, ThePreferencesWindowStoresTheSettingsChecksAndReports)
{
    GatedNetwork net;
    TestServer server({"VERSION=5.4\nBUILD=160\n"});
    writefile("Interconn.ini", "DIRECTCONNECTION=1\nPROXYIP=x\nPROXYPORT=1\nUPDATESERVER=" + server.url() + "\n");
    std::vector<std::string> results;
    dialogs.yes = false;
    dialogs.internetscript = [&](kvp::InternetPrefsHandler& h) {
        EXPECT_TRUE(h.form.direct);
        EXPECT_EQ(h.form.version, "5.3.2 [150]");
        kvp::InternetPrefsForm typed = h.form;
        typed.direct = false;
        typed.proxyip = "h";
        typed.proxyport = "8080";
        shell->cgitimeoutms = shortwait;
        h.check(typed);
        EXPECT_EQ(readfile("Interconn.ini").rfind("DIRECTCONNECTION=0\nPROXYIP=h\nPROXYPORT=8080\n", 0), 0u);
        EXPECT_EQ(shell->findCommandStatus(5763).enabled, false);
        net.open();
        std::string text;
        // Through proxy "h", which cannot be found: a bad connection.
        EXPECT_TRUE(until(loop, [&] { return h.finished(text); }));
        results.push_back(text);
        shell->cgitimeoutms = kvtest::kEventWaitMs;
        typed.direct = true;
        typed.proxyport = "abc";
        h.check(typed);
        EXPECT_NE(readfile("Interconn.ini").find("PROXYPORT=0\n"), std::string::npos);
        EXPECT_TRUE(until(loop, [&] { return h.finished(text); }));
        results.push_back(text);
    };
    shell->ShowPreferencesBoxII();
    EXPECT_EQ(results, (std::vector<std::string>{"Bad connection", "5.4 [160]"}));
    std::vector<std::string> shown;
    for (const auto& a : dialogs.asked)
        shown.push_back(a.text);
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "Kestrivale was unable to connect to the update server.\r\r- Check your configuration and try again."),
              shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "A new version is available.\r\rDo you want to go to the download page of the brenholt web site ?"),
              shown.end());
}

} // namespace
