/*
 * Turns a request into tagged text and back, so that one start of the program can hand its wishes
 * to another. The text is a fixed first line followed by fields that carry their own byte length,
 * so a value may hold blanks and line feeds. Encoding checks nothing; the limits are enforced in
 * decoding, which fills a local request and hands it over only when the last field has passed.
 */
#include "shell/instancerequest.h"

#include <cerrno>
#include <cstdlib>

namespace {

// The line feed belongs to the comparison, so a first line that merely begins like this one is
// refused.
constexpr char kMagic[] = "KESTRIVALE-REQUEST 1\n";
constexpr size_t kMaxField = 64 * 1024;

// One field: "<key> <length>\n<bytes>\n".
void put(std::string& out, const char* key, const std::string& value)
{
    out += key;
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
}

bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

std::string encoderequest(const InstanceRequest& r)
{
    std::string out = kMagic;
    for (const std::string& d : r.documents)
        put(out, "open", d);
    if (r.reopen)
        put(out, "reopen", "");
    if (r.hasmaxage)
        put(out, "max-age", std::to_string(r.maxage));
    if (r.hasrunparams)
        put(out, "run-params", r.runparams);
    return out;
}

bool decoderequest(const std::string& bytes, InstanceRequest& request, std::string* error)
{
    const std::string magic = kMagic;
    if (bytes.compare(0, magic.size(), magic) != 0)
        return fail(error, "not a request of this program");
    InstanceRequest r;
    size_t at = magic.size();
    while (at < bytes.size()) {
        const size_t blank = bytes.find(' ', at);
        const size_t eol = bytes.find('\n', at);
        // A header without a blank would find one in a later field; blank > eol catches that. Keys
        // have at most 16 characters.
        if (blank == std::string::npos || eol == std::string::npos || blank > eol || blank - at > 16)
            return fail(error, "malformed field");
        const std::string key = bytes.substr(at, blank - at);
        const std::string number = bytes.substr(blank + 1, eol - blank - 1);
        // Six digits at most, so stoul cannot overflow and throw.
        if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos)
            return fail(error, "malformed length");
        const size_t length = size_t(std::stoul(number));
        // The size is tested before the closing line feed is looked up. For "max-age 3\n120\n" the
        // value is "120" and the byte after it must be '\n'.
        if (length > kMaxField || eol + 1 + length + 1 > bytes.size() || bytes[eol + 1 + length] != '\n')
            return fail(error, "malformed length");
        const std::string value = bytes.substr(eol + 1, length);
        at = eol + 1 + length + 1;
        if (value.find('\0') != std::string::npos)
            return fail(error, "malformed value");
        // Repeated documents add up in order; of repeated max-age or run-params fields the last
        // one counts.
        if (key == "open") {
            if (value.empty() || value[0] != '/')
                return fail(error, "a document without an absolute path");
            r.documents.push_back(value);
        } else if (key == "reopen") {
            r.reopen = true;
        } else if (key == "max-age") {
            if (!parsemaxage(value, &r.maxage))
                return fail(error, "a maximum age out of range");
            r.hasmaxage = true;
        } else if (key == "run-params") {
            r.hasrunparams = true;
            r.runparams = value;
        } else {
            return fail(error, "unknown field");
        }
    }
    request = r;
    return true;
}

// Digits only, so signs and blanks are refused; on failure age is left as it was.
bool parsemaxage(const std::string& text, int* age)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long v = strtol(text.c_str(), nullptr, 10);
    if (v < 1 || v > 32767)
        return false;
    *age = int(v);
    return true;
}
