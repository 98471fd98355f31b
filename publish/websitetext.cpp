/*
 * Turns colours and arbitrary text into what the published pages can hold. Both escapers,
 * appendhtml and appendjsstring, walk their input through nextcodepoint, which moves the index by
 * at least one byte per call, so they also end on malformed input. They append plain ASCII after
 * whatever the caller has already written. No state is kept between calls.
 */
#include "publish/websitetext.h"

#include <algorithm>
#include <cstdio>

namespace publish {

std::string BHColor2Html(uint32_t c)
{
    char text[8];
    // Red sits in the lowest byte, so it is taken first: 0x00204080 gives "804020". The masks hold
    // each channel to two digits, so six digits and the closing zero fit in text.
    std::snprintf(text, sizeof text, "%02x%02x%02x", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                  unsigned((c >> 16) & 0xFF));
    return text;
}

bool IsColorDark(uint32_t c)
{
    const int mean = (int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF)) / 3;
    return mean < 96;
}

uint32_t PastelizeColor(uint32_t c, int low, int high)
{
    int ch[3] = {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
    const int lo = std::min({ch[0], ch[1], ch[2]});
    const int hi = std::max({ch[0], ch[1], ch[2]});
    // hi is tested first, so a grey, where hi equals lo, becomes high throughout and never reaches
    // the division by zero. With low 200 and high 250, the channels 128, 64, 32 become 250, 216,
    // 200.
    for (int& v : ch) {
        if (v == hi)
            v = high;
        else if (v == lo)
            v = low;
        else
            v = int(float(low) + float(v - lo) / float(hi - lo) * float(high - low));
    }
    return uint32_t(ch[0]) | (uint32_t(ch[1]) << 8) | (uint32_t(ch[2]) << 16);
}

uint32_t nextcodepoint(std::string_view s, size_t& i)
{
    // The caller must keep i below s.size(); an empty text has no character to read.
    const uint8_t c = uint8_t(s[i]);
    const int n = c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : 0;
    if (n && i + n < s.size()) {
        // The mask leaves the payload bits of the lead byte, then each trailing byte adds six: E2
        // 82 AC gives 2, then 130, then 0x20AC.
        uint32_t cp = c & (0x3F >> n);
        bool ok = true;
        for (int k = 1; ok && k <= n; ++k) {
            const uint8_t t = uint8_t(s[i + k]);
            ok = (t & 0xC0) == 0x80;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms and surrogates are not UTF-8.
        if (ok && !(n == 2 && cp < 0x800) && !(n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) &&
            !(cp >= 0xD800 && cp <= 0xDFFF)) {
            i += n + 1;
            return cp;
        }
    }
    ++i;
    return c;
}

void appendhtml(std::string& out, std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = nextcodepoint(text, i);
        switch (cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            if (cp < 0x80 && (cp >= 0x20 || cp == '\t' || cp == '\n' || cp == '\r'))
                out += char(cp);
            else if (cp >= 0x80)
                out += "&#" + std::to_string(cp) + ";";
            // Other control characters are not allowed in HTML: dropped.
        }
    }
}

std::string htmltext(std::string_view text)
{
    std::string out;
    appendhtml(out, text);
    return out;
}

void appendjsstring(std::string& out, std::string_view text)
{
    char esc[16];
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = nextcodepoint(text, i);
        switch (cp) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (cp >= 0x20 && cp < 0x7F && cp != '<' && cp != '>' && cp != '&' && cp != '\'') {
                out += char(cp);
            } else if (cp < 0x10000) {
                std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(cp));
                out += esc;
            } else {
                const uint32_t v = cp - 0x10000;
                std::snprintf(esc, sizeof esc, "\\u%04x\\u%04x", unsigned(0xD800 + (v >> 10)),
                              unsigned(0xDC00 + (v & 0x3FF)));
                out += esc;
            }
        }
    }
}

} // namespace publish
