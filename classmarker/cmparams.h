// Parameters of the class-marker analysis: the data filter and the method,
// their tables, their checks and their lines in the parameter file.
#pragma once

#include "model/instance/params.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

class BHString;

// Data filter of the class-marker mode.
extern uint8_t cmlogfirst;    // natural logarithm of the readings (on)
extern uint8_t cmallownas;    // missing readings allowed (on)
extern float valceiling;      // readings above are lowered to it (16000)
extern float valfloor;        // readings below are raised to it (20)
extern float valmindiff;      // least largest - smallest of a gene (100)
extern float valminratio;     // least largest / smallest of a gene (2)
extern uint8_t pearsonview;   // viewed values standardised per gene (on)

// The data filter's settings as one value: those in force, or a page's run's.
struct cmfilter {
    float floor, ceiling, mindiff, minratio;
    bool log, allownas;
    static cmfilter now();
    // The floor the readings are raised to: a logarithm takes none at or below 0.
    float lowest() const { return log && floor <= 0.0f ? 1e-5f : floor; }
};

// A sample whose values over the genes the filter keeps vary less than this
// (a variance) is set aside: standardising it would magnify rounding.
constexpr double CMLEASTVARIANCE = 1e-10;

// Why a filter with these settings rejects a gene of these readings, 0 when
// it passes.
int cmrejection(const float* v, uint32_t nm, const cmfilter& f);
// The same from what the filter's tests look at: the least and the largest
// of the gene's present readings clipped, and how many of its `nm` readings
// were clipped.
inline int cmrejectionof(float lo, float hi, uint32_t replaced, uint32_t nm, const cmfilter& f)
{
    if (f.log && lo <= 0.0f)
        return 5;
    if (!(hi - lo >= f.mindiff))
        return 4;
    if (replaced > nm / 2)
        return 1;
    if ((lo > 0 && hi > 0 && hi < f.minratio * lo) || (lo < 0 && hi < 0 && lo / hi < f.minratio))
        return 2;
    return 0;
}
// A present reading raised to the floor and lowered to the ceiling.
inline float cmclamped(float x, const cmfilter& f) { return std::min(std::max(x, f.lowest()), f.ceiling); }
// A present reading as the columns take it: clamped, and logged when asked.
inline float cmclipped(float x, const cmfilter& f) { return f.log ? logf(cmclamped(x, f)) : cmclamped(x, f); }

// A gene's row as the views draw it from its standardised row `w`: missing
// where a column is not used, standardised again over its own values with
// `pearson`.
void cmviewrow(const float* w, uint32_t nm, const uint8_t* usable, bool pearson, float* out);

// Method switches beyond those of the votes and the marker choice.
extern uint8_t stoprefineonok;
extern float normcut;
extern uint8_t nokeepmarks;        // markers re-made at every turn of a cross-validation (on)
extern uint8_t imposeokcompete;

// While set the parameter editor shows the method's table.
extern uint8_t editingcmparams;
// Set by a command line that answers the analysis choice; without it the
// choice is not asked and the mode stays as it is.
extern uint8_t cmaskanalysis;

// The two tables (ended by number -1): the filter's rows and the method's.
extern paramdefstr cmfilterparamdef[];
extern paramdefstr cmmethodparamdef[];
// Current value texts of the method's rows, by kind - 30.
extern char* cmparavals[32];

// A threshold as the filter holds it: past single precision, the largest
// float of its sign, which no reading reaches (no limit).
float cmthresholdvalue(double v);
// The minimum absolute change as the filter holds it, wherever it was given:
// at least 1e-10.
float cmmindiffvalue(float v);
// A threshold's text in the parameter file: `format` where it reads back as
// the same float, else as a project writes it.
std::string cmparamtext(float value, const char* format);
// A threshold as a project writes it: six decimals when they read back as the
// same value and it is under 1e9 in size, else nine significant digits.
std::string cmthresholdtext(float value);

// Applies a value text of a class-marker row (21, 24 to 40) without range
// checks; false for a number that is not one of them.
bool cmsetparamvalue(unsigned number, const char* text);
// The editor's check of a value of row `number`: null when accepted (and
// applied), else the text to show.
const char* cmparamentry(int number, const char* text, char force);
// Kind of editor entry of a class-marker row: 2 yes/no, 0 text.
int cmparamentrytype(int number);
// Reads the class-marker rows of the parameter file at `path` (its first
// 2,048 bytes); every row not read gets its default. A value the editor
// would refuse keeps the default, and the log says so.
void cmloadparams(const std::string& path);
// Appends the class-marker blocks; false when out of memory.
bool cmsaveparams(BHString& out);
// Rewrites the value texts of the listed method rows from the globals.
void cmupdateparamtexts();
// Every class-marker parameter at its default.
void cmresetparams();
// Logs the data filter's settings in `colour`, one line each ("Valceiling",
// "Valfloor", "Min abs var", "Min rel var", "Log", "Allow NAs"), each
// threshold as the user is shown a number (shownfloat): its value, never a
// rounding of it.
void cmlogfilter(uint32_t colour);
// A class-marking project holds data filtered already: its filter is opened
// wide for it alone. Until the parameter file is read again, the file keeps
// the filter it held (cmsaveparams writes that one), so that no data set
// opened later takes the project's filter.
void cmopenfilterforproject();
// True while a project's filter is in force (since cmopenfilterforproject).
bool cmprojectfilter();
