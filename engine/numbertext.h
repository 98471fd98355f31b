// The one rule by which every writer of values into a data file or a table
// of values writes a number: it reads back as the value to the digits its
// file promises. (How a number is shown to the user: shownfloat.)
#pragma once

#include <cstddef>
#include <string>

// The most characters datavaluetext writes, its terminating null included.
constexpr int DATAVALUECHARS = 72;

// A value of a row of values written together (a gene's values in one file
// or table; largest: the largest magnitude among them) by a file that
// promises `digits` digits (2 to 9): "%.*f" with `digits` decimals where the
// row's largest is 0.1 or more (those decimals keep `digits` significant
// digits of it), else with the decimals that keep the value's own `digits`
// significant digits, `digits` at the least ("0.0000001234" for 1.234e-7 at
// four digits). A value that rounds to zero is written without a sign. out
// holds DATAVALUECHARS bytes; answers the characters written.
int datavaluetext(float v, float largest, int digits, char* out);
// The same appended to out.
void appenddatavalue(std::string& out, float v, float largest, int digits);
// A row's values (count of them, or those at positions when given), each
// with the separator before it or after it as `before` says: `missing` for
// a missing value (the mark 1e30 or beyond, or no number), the others by
// datavaluetext at the row's scale (its largest present value).
void appenddatarow(std::string& out, const float* values, const int* positions, size_t count, int digits, char sep,
                   bool before, const char* missing);
