/*
 * Parses numbers through one C locale object, made on first use and kept for the process, so
 * setlocale calls cannot change their decimal point.
 */
#include "engine/clocale.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {
locale_t c_locale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}
} // namespace

void kv_init_c_locale()
{
    std::setlocale(LC_NUMERIC, "C");
}

double c_strtod(const char* text, char** end)
{
    return strtod_l(text, end, c_locale());
}

float c_strtof(const char* text, char** end)
{
    return strtof_l(text, end, c_locale());
}
