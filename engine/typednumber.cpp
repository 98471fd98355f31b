#include "engine/typednumber.h"

#include "engine/clocale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// v to n significant digits, plain or with an exponent as a user types it.
std::string form(double v, int n)
{
    char e[64];
    snprintf(e, sizeof e, "%.*e", n - 1, v);
    const char* x = strchr(e, 'e');
    if (!x)
        return e;  // inf or nan
    const int exponent = atoi(x + 1);
    if (exponent >= -4 && exponent < 7) {
        char f[64];
        snprintf(f, sizeof f, "%.*f", std::max(0, n - 1 - exponent), v);
        return f;
    }
    std::string mantissa(e, size_t(x - e));
    if (mantissa.find('.') != std::string::npos) {
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.')
            mantissa.pop_back();
    }
    return mantissa + "e" + std::to_string(exponent);
}

} // namespace

bool numberkey(char key)
{
    return (key >= '0' && key <= '9') || (key && strchr(".,-+eE", key) != nullptr);
}

float floatlimit(double v) { return v > FLT_MAX ? FLT_MAX : v < -FLT_MAX ? -FLT_MAX : float(v); }

bool readtypednumber(const char* text, double* value)
{
    std::string t = text ? text : "";
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos)
        return false;
    t = t.substr(a, t.find_last_not_of(' ') - a + 1);
    std::replace(t.begin(), t.end(), ',', '.');
    // Only what a number field takes: no inf, nan or hexadecimal.
    if (t.find_first_not_of("0123456789.-+eE") != std::string::npos)
        return false;
    char* end = nullptr;
    const double v = c_strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || std::isnan(v))
        return false;
    *value = v;
    return true;
}

bool readtypedwhole(const char* text, long long* value)
{
    double v = 0;
    // 2^63 is the first double past long long.
    if (!readtypednumber(text, &v) || v != std::trunc(v) || !(std::fabs(v) < 9223372036854775808.0))
        return false;
    *value = (long long)v;
    return true;
}

long long typedwhole(const char* text, long long otherwise)
{
    long long v = 0;
    return readtypedwhole(text, &v) ? v : otherwise;
}

std::string shownfloat(float v, int decimals, int digits)
{
    if (v == 0)
        v = 0;  // a zero shows without a sign
    if (decimals >= 0 && std::fabs(v) < 1e7f) {
        char f[64];
        snprintf(f, sizeof f, "%.*f", std::min(decimals, 40), double(v));
        if (float(c_strtod(f, nullptr)) == v)
            return f;
    }
    if (v == 0)
        return "0";
    digits = std::clamp(digits, 1, 9);
    for (int n = 1; n < digits; ++n) {
        const std::string s = form(v, n);
        if (float(c_strtod(s.c_str(), nullptr)) == v)
            return s;
    }
    std::string s = form(v, digits);
    // Rounded to fewer digits than the float holds: no zeros that claim more.
    if (s.find('.') != std::string::npos && s.find('e') == std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s;
}
