// Numbers as a user types them into a field and as a field or a box shows
// them: one rule for every window, so that what a field takes, what it reads
// and what it shows agree with each other and with the files.
#pragma once

#include <string>

// A key a number field takes: a digit, a decimal point or comma, a sign, or
// the e of an exponent (1e39, 4.5e-7).
bool numberkey(char key);

// The value in single precision; past its range the largest float of its
// sign, which no reading reaches (no limit).
float floatlimit(double v);

// A typed text as one number: blanks around it are left out, ',' is a
// decimal point, an exponent is taken. False for anything else ("",
// "1.2.3", "4.5-7", "1e", "inf", "12abc").
bool readtypednumber(const char* text, double* value);
// As readtypednumber, for a whole number ("2e4" is 20000): false for a
// fraction ("2,5") or a value past the range of long long.
bool readtypedwhole(const char* text, long long* value);
// The whole number typed, or `otherwise` for a text that is not one.
long long typedwhole(const char* text, long long otherwise);

// A float as a field or a box shows it. With `decimals` >= 0 that many
// decimals where they read back as the same float and the number is below
// ten million ("16000.00"); else the fewest significant digits that read
// back as the same float, at most `digits` (then rounded to them), plain
// from 0.0001 up to ten million, else with an exponent ("3.4028235e38",
// "4.5e-7", "1e-10").
std::string shownfloat(float v, int decimals = -1, int digits = 9);
