// The input file of an add-on: the run context word, and the text the
// chosen keywords ask for, one tagged section per keyword in a fixed order.
// The file is read by programs outside this one: its tags, line layouts,
// number formats and fixed texts never change.
#pragma once

#include <cstddef>

class BHString;

// Empties `word` and appends "NODATA", "CLASSMARKING" or "CLUSTERING"; 0.
int GetGGAContext(BHString* word);

// Appends the sections of the keywords found in `keywords` (a substring
// search each, case-sensitive) to `text`, which it never empties. 0, or 1
// after the message "NO INDI" when there is no best solution (nothing
// appended).
int FillInputStream(const char* keywords, BHString* text);

// A data value as the input file writes it: "%5g" of the value widened to
// double, "NaN" for the missing value; at most 16 characters, not ended.
// Returns the number of characters written.
size_t inputvaluetext(float v, char* out);
