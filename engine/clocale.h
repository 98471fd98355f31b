// Numbers are read and written with '.' as the decimal point whatever the
// user's locale: every file the program writes must read back elsewhere.
#pragma once

// Puts LC_NUMERIC back to "C" (GUI toolkits switch to the user's locale).
void kv_init_c_locale();

// strtod/strtof under the "C" locale, independent of the process locale.
double c_strtod(const char* text, char** end);
float c_strtof(const char* text, char** end);
