#include "engine/numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// 10^k for k from 0 to 55, each the double nearest to it.
constexpr double kPowersOfTen[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18,
    1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37,
    1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48, 1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55};
// Nine digits of the smallest float, 1.4e-45, need 53 decimals.
constexpr int kMaxDecimals = 54;
// A product this close to a rounding tie is left to the exact rounding.
constexpr double kTieMargin = 1e-5;

// The decimals that write a value to n significant digits, n at the least:
// with m its n digits and exponent that of "%.{n-1}e", n - 1 - exponent,
// less one for each trailing zero of m (rounding at fewer decimals gives
// those zeros as well).
int decimalsfor(int exponent, long long mantissa, int n)
{
    int d = n - 1 - exponent;
    for (; mantissa % 10 == 0 && d > n; mantissa /= 10)
        --d;
    return std::clamp(d, n, kMaxDecimals);
}

// The decimals as the exact value rounds.
int exactdecimals(double x, int n)
{
    if (!(std::fabs(x) < 0.1) || x == 0)
        return n;
    char e[48];
    const auto r = std::to_chars(e, e + sizeof e - 1, std::fabs(x), std::chars_format::scientific, n - 1);
    *r.ptr = 0;
    const char* exp = strchr(e, 'e');
    if (!exp || e[1] != '.')
        return n;
    long long mantissa = e[0] - '0';
    for (const char* p = e + 2; p < exp; ++p)
        mantissa = mantissa * 10 + (*p - '0');
    return decimalsfor(atoi(exp + 1), mantissa, n);
}

// The decimals for |x| below 0.1 found by multiplying: false when a rounding
// lies too near a tie to be decided here.
bool fastdecimals(double x, int n, int& decimals)
{
    const double a = std::fabs(x);
    const double top = kPowersOfTen[n] - 0.5;
    int d = std::clamp(n - 1 - int(std::floor(std::log10(a))), n, kMaxDecimals);
    // The most decimals whose rounding stays under 10^n: n digits.
    while (d > n && a * kPowersOfTen[d] >= top)
        --d;
    while (d < kMaxDecimals && a * kPowersOfTen[d + 1] < top)
        ++d;
    const double scaled = a * kPowersOfTen[d];
    const double frac = scaled - std::floor(scaled);
    if (std::fabs(frac - 0.5) < kTieMargin ||
        (d < kMaxDecimals && std::fabs(a * kPowersOfTen[d + 1] - top) < kTieMargin))
        return false;
    decimals = decimalsfor(n - 1 - d, (long long)std::floor(scaled + 0.5), n);
    return true;
}

// "-0.000": a zero with a sign, which loses it.
int unsignzero(char* out, int len)
{
    if (out[0] != '-' || strspn(out + 1, "0.") != size_t(len - 1))
        return len;
    memmove(out, out + 1, size_t(len));
    return len - 1;
}
} // namespace

int datavaluetext(float v, float largest, int digits, char* out)
{
    const int n = std::clamp(digits, 2, 9);
    const double x = double(v);
    const bool owndigits = !(largest >= 0.1f);
    int decimals = n;
    bool fast = std::fabs(x) < 1e11;
    if (fast && owndigits && std::fabs(x) < 0.1 && x != 0)
        fast = fastdecimals(x, n, decimals);
    // A float times 10^n (n at most 9) is exact in double precision; the
    // smaller values' products are not, hence the margin around a tie.
    if (fast && std::fabs(x) * kPowersOfTen[decimals] < 1e17) {
        const double scaled = x * kPowersOfTen[decimals];
        const double whole = std::floor(scaled);
        const double frac = scaled - whole;
        if (std::fabs(frac - 0.5) > kTieMargin) {
            long long r = (long long)(frac > 0.5 ? whole + 1 : whole);
            char* p = out;
            if (r < 0) {
                *p++ = '-';
                r = -r;
            }
            char text[kMaxDecimals + 24];
            int k = 0;
            for (long long q = r; k <= decimals || q; q /= 10)
                text[k++] = char('0' + q % 10);
            while (k > decimals)
                *p++ = text[--k];
            *p++ = '.';
            while (k > 0)
                *p++ = text[--k];
            *p = 0;
            // A value that rounds to zero has no sign: r is 0, not negative.
            return int(p - out);
        }
    }
    if (owndigits)
        decimals = exactdecimals(x, n);
    // to_chars rounds the exact value, as printf does, in any locale.
    auto r = std::to_chars(out, out + DATAVALUECHARS - 1, x, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        r = std::to_chars(out, out + DATAVALUECHARS - 1, x, std::chars_format::scientific, n - 1);
    *r.ptr = 0;
    return unsignzero(out, int(r.ptr - out));
}

void appenddatavalue(std::string& out, float v, float largest, int digits)
{
    char text[DATAVALUECHARS];
    out.append(text, size_t(datavaluetext(v, largest, digits, text)));
}

void appenddatarow(std::string& out, const float* values, const int* positions, size_t count, int digits, char sep,
                   bool before, const char* missing)
{
    const auto at = [&](size_t k) { return values ? values[positions ? size_t(positions[k]) : k] : 1e30f; };
    const auto present = [](float v) { return std::fabs(v) < 1e30f; };
    float largest = 0;
    for (size_t k = 0; k < count; ++k)
        if (present(at(k)))
            largest = std::max(largest, std::fabs(at(k)));
    for (size_t k = 0; k < count; ++k) {
        if (before)
            out += sep;
        const float v = at(k);
        if (present(v))
            appenddatavalue(out, v, largest, digits);
        else
            out += missing;
        if (!before)
            out += sep;
    }
}
