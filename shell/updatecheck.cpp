/*
 * Text and date helpers that keep no state of their own: settings text goes in and out of a
 * ProxyConf, an address becomes a ServerAddress, and updaterequest wraps the text of
 * updaterequestbody into an HTTP POST for that server. A reply is searched block by block for a
 * version and a build. The date functions count days, so intervals across months and years come
 * from one subtraction.
 */
#include "shell/updatecheck.h"

#include "engine/shellhost.h"

#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

// The text after key on its line (to the line feed, or the end of the text).
bool valueafter(const std::string& text, const char* key, std::string& value)
{
    // Takes the first place where key stands; without one, value keeps what it held.
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    const size_t start = at + std::char_traits<char>::length(key);
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
        end = text.size();
    value = text.substr(start, end - start);
    // Text with CR LF line ends gives the same value as text with LF alone.
    if (!value.empty() && value.back() == '\r')
        value.pop_back();
    return true;
}

} // namespace

std::string proxyaddress(const std::string& text) { return text.substr(0, 127); }

void readproxyconf(const std::string& whole, ProxyConf& conf)
{
    const std::string text = whole.substr(0, 2047);
    std::string value;
    if (valueafter(text, "UPDATESERVER=", value))
        conf.updateserver = value;
    if (valueafter(text, "UPGRADEPAGE=", value))
        conf.upgradepage = value;
    size_t at = text.find("DIRECTCONNECTION=");
    if (at == std::string::npos)
        return;
    // 17 is the length of the key; atoi gives 0 for text that is no number. Each search starts
    // again at the beginning, so PROXYIP may stand before PROXYPORT, as writeproxyconf puts it.
    conf.directconnection = char(atoi(text.c_str() + at + 17));
    at = text.find("PROXYPORT=");
    if (at == std::string::npos)
        return;
    conf.proxyport = atoi(text.c_str() + at + 10);
    at = text.find("PROXYIP=");
    if (at == std::string::npos)
        return;
    const size_t lf = text.find('\n', at);
    if (lf == std::string::npos)
        return;
    conf.proxyip = proxyaddress(text.substr(at + 8, lf - at - 8));
}

std::string writeproxyconf(const ProxyConf& conf)
{
    return kv_format("DIRECTCONNECTION=%d\nPROXYIP=%s\nPROXYPORT=%d\nUPDATESERVER=%s\nUPGRADEPAGE=%s\n",
                     int(conf.directconnection), conf.proxyip.c_str(), conf.proxyport, conf.updateserver.c_str(),
                     conf.upgradepage.c_str());
}

// The fields are filled while the checks still run, so they count only when the result is true.
// portgiven is set here but not cleared: pass a fresh ServerAddress. After the scheme, "h:8080/x"
// gives host h, port 8080 and path /x.
bool parseserveraddress(const std::string& url, ServerAddress& a)
{
    size_t rest;
    if (url.rfind("http://", 0) == 0) {
        a.secure = false, a.port = 80, rest = 7;
    } else if (url.rfind("https://", 0) == 0) {
        a.secure = true, a.port = 443, rest = 8;
    } else {
        return false;
    }
    size_t slash = url.find('/', rest);
    if (slash == std::string::npos)
        slash = url.size();
    std::string hostport = url.substr(rest, slash - rest);
    a.path = slash < url.size() ? url.substr(slash) : "/";
    // Names, ports and paths only: nothing that could end the request line or a header.
    for (char c : url)
        if (c <= ' ' || c == 127)
            return false;
    if (hostport.find('@') != std::string::npos)
        return false;
    const size_t colon = hostport.find(':');
    if (colon != std::string::npos) {
        const std::string port = hostport.substr(colon + 1);
        // Five digits at most keep atoi in range; 0 and 70000 pass here and fail the range test
        // below.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
        a.port = atoi(port.c_str());
        a.portgiven = true;
        hostport.resize(colon);
        if (a.port < 1 || a.port > 65535)
            return false;
    }
    a.host = hostport;
    return !a.host.empty();
}

std::string updaterequestbody(const std::string& version, const std::string& release, const std::string& subip,
                              const std::string& proxyhost, int proxyport)
{
    std::string body = kv_format("Version=%s (%s Linux)", version.c_str(), release.c_str());
    body += "&SubIP=" + subip;
    if (!proxyhost.empty())
        body += kv_format("&Proxy=Yes %s [%d]", proxyhost.c_str(), proxyport);
    else
        body += "&Proxy=No";
    return body;
}

std::string updaterequest(const ServerAddress& server, bool viaproxy, const std::string& body)
{
    std::string request = "POST ";
    // A proxy needs the whole address in the request line; a direct server gets the path alone.
    if (viaproxy) {
        request += "http://" + server.host;
        if (server.portgiven)
            request += kv_format(":%d", server.port);
    }
    request += server.path + " HTTP/1.1 \r\n";
    request += "Host: " + server.host + "\r\n";
    request += kv_format("Content-length: %d \r\n\r\n", int(body.size()));
    request += body + "\r\n";
    return request;
}

int scanreplyblock(const std::string& block, std::string& version, int* build)
{
    const size_t at = block.find("VERSION=");
    if (at == std::string::npos)
        return 0;
    const size_t b = block.find("BUILD=");
    if (b != std::string::npos)
        *build = atoi(block.c_str() + b + 6);
    const size_t lf = block.find('\n', at);
    if (lf == std::string::npos)
        return 1;
    // 8 is the length of "VERSION=". For "VERSION=4.2" with the line feed at 11, 11 - 0 - 8 leaves
    // the three characters 4.2.
    version = block.substr(at + 8, std::min<size_t>(lf - at - 8, 1023));
    return 2;
}

int bhleapyear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0; }

namespace {

// Days since 0001-01-01 of a date (month lengths of the Gregorian calendar).
long daynumber(int year, int month, int day)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const long y = year - 1;
    // Full years before this one, with their leap days. For 1 March 2024, 2023 years give 738395 +
    // 505 - 20 + 5 = 738885 days; January and the leap February add 31 + 29, so the result is
    // 738945.
    long days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month && m <= 12; ++m)
        days += lengths[m - 1] + (m == 2 ? bhleapyear(year) : 0);
    return days + day - 1;
}

} // namespace

int bhdatediff(int year1, int month1, int day1, int year2, int month2, int day2)
{
    if (year1 == 0 && month1 == 0 && day1 == 0)
        return INT_MAX / 2;
    // Negative when the second date is the earlier one.
    return int(daynumber(year2, month2, day2) - daynumber(year1, month1, day1));
}

void GetDays(datstr* date)
{
    const time_t now = time(nullptr);
    struct tm t {};
    gmtime_r(&now, &t);
    date->day = t.tm_mday;
    // tm_mon counts from 0 and tm_year from 1900.
    date->month = t.tm_mon + 1;
    date->year = t.tm_year + 1900;
}
