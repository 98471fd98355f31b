#pragma once
// Text helpers of the published pages: colours as the pages write them,
// text made safe for HTML and for a JavaScript string.
#include <cstdint>
#include <string>
#include <string_view>

namespace publish {

// Colour integers are 0x00BBGGRR. Six lower-case hex digits, red first.
std::string BHColor2Html(uint32_t colour);
// Whether white text suits the colour (mean channel below 96).
bool IsColorDark(uint32_t colour);
// A pale tone: the largest channel becomes high, the smallest low.
uint32_t PastelizeColor(uint32_t colour, int low, int high);

// Appends text as HTML: & < > " ' become entities and every non-ASCII
// character a numeric reference, so the pages stay true to iso-8859-1.
// Valid UTF-8 is read as such; any other byte as Latin-1.
void appendhtml(std::string& out, std::string_view text);
std::string htmltext(std::string_view text);

// Appends text as the inside of a double-quoted JavaScript string that
// cannot end its script element: quotes, backslashes, line ends, < > &,
// U+2028, U+2029 and every non-ASCII character escaped.
void appendjsstring(std::string& out, std::string_view text);

// The next character of text at i (advanced): valid UTF-8 decoded, any
// other byte taken as Latin-1.
uint32_t nextcodepoint(std::string_view text, size_t& i);

} // namespace publish
