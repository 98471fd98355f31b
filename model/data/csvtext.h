// Cells of the comma-separated text the program writes, in the form its own
// reader takes back: a text in double quotes with every quote inside doubled,
// a number in the shortest form that reads back as the same single-precision
// value.
#pragma once

#include <string>

// Appends text (null as empty) in double quotes. A line break inside, which
// would end the row, becomes a blank.
void appendcsvtext(std::string& out, const char* text);
// Appends the first two cells of a data set's header: the attribute names as
// the header held them ('|' between; "Name" when there are none), then
// "Description". A reader takes the names back from that first cell.
void appendheadernames(std::string& out);
// Appends a finite value: 1.5 as "1.5", 2 as "2", 0.000001 as "1e-06".
void appendcsvnumber(std::string& out, float v);

// A value of an expression export (largest: the largest magnitude of the
// values of its row) as the data files write values to five digits
// (datavaluetext: five decimals in a row whose largest is 0.1 or more, else
// the value's own five significant digits), then trailing zeros and a
// trailing point dropped (2.5 as "2.5", 3 as "3"). A value that rounds to
// zero is "0", never "-0".
std::string TransformRawData2String(float value, float largest = 0.1f);
// The same appended to out.
void appendrawdata(std::string& out, float value, float largest = 0.1f);
