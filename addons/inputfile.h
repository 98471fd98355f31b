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

// The same text written to the file at `path`, the large sections straight
// from the work threads' output (a temporary file, renamed over `path` once
// whole). FillInputStream's result (the file is written empty after "NO
// INDI"), or 2 when the file cannot be written (`path` is then untouched).
int WriteInputFile(const char* keywords, const char* path);

// A data value as the input file writes it: "%5g" of the value widened to
// double, "NaN" for the missing value; at most 12 characters, not ended.
// `out` must have room for 16: the characters past the returned count are
// scratch. Returns the number of characters of the text.
size_t inputvaluetext(float v, char* out);

// A per-gene figure as the input file writes it: printf's "%.4f". `out`
// must have room for 64 characters; returns the length of the text.
size_t inputfiguretext(double v, char* out);
