// The one rule by which every writer of values into a data file or a table
// of values writes a number, and the one by which a number is shown to the
// user (the log, a box, a field). Both read back as the value: the first to
// the digits its file promises, the second as the same float.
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

// A number as the user is shown it: with `decimals` decimals where those
// read back as the same float and it lies below 1e9 in size (0.000,
// 13.456, 1000000.000), else the shortest text that does, with an
// exponent where the number is very large or small (1.7e-06, 3e+38).
std::string shownumber(float v, int decimals = 3);
