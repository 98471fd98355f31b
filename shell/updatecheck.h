// The update check's plain parts: the proxy settings file "Interconn.ini",
// the server address, the request and the reply, and the calendar arithmetic
// of the new-version notice.
#pragma once

#include <cstdint>
#include <string>

// What "Interconn.ini" holds.
struct ProxyConf {
    char directconnection = 1;
    std::string proxyip;       // at most 127 characters
    int proxyport = 8080;
    std::string updateserver;  // the update server's address (http or https); empty: no check
    std::string upgradepage;   // the page that offers the new version; empty: none
};
// Reads the first 2,047 bytes of the file's text into conf. The connection,
// the port and the address are taken in that order, each only when the one
// before was found; the address needs its line end. The two addresses are
// found by name. What is missing stays as it was.
void readproxyconf(const std::string& text, ProxyConf& conf);
std::string writeproxyconf(const ProxyConf& conf);
// A proxy address as typed: cut to 127 characters.
std::string proxyaddress(const std::string& text);

// An update server's address split: scheme http or https, host, port (80 or
// 443 unless given) and path ("/" when none). False for anything else.
struct ServerAddress {
    bool secure = false;
    std::string host;
    int port = 80;
    bool portgiven = false;
    std::string path = "/";
};
bool parseserveraddress(const std::string& url, ServerAddress& address);

// The body and the whole request of one exchange; proxyhost empty: direct.
std::string updaterequestbody(const std::string& version, const std::string& release, const std::string& subip,
                              const std::string& proxyhost, int proxyport);
std::string updaterequest(const ServerAddress& server, bool viaproxy, const std::string& body);

// Scans one block of the reply for "VERSION=": 0 when absent; else the
// build after "BUILD=" when the block holds it, and 2 with the version text
// up to the block's next line feed (cut to 1,023 characters), or 1 when no
// line feed follows (the text untouched).
int scanreplyblock(const std::string& block, std::string& version, int* build);

// Gregorian calendar.
struct datstr {
    int day = 0, month = 0, year = 0;
};
int bhleapyear(int year);
// Days from the first date to the second; a first date of 0/0/0 is longer
// ago than any interval of the notice.
int bhdatediff(int year1, int month1, int day1, int year2, int month2, int day2);
// Today's date in UTC.
void GetDays(datstr* date);
