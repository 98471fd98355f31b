/*
 * Shifts each report into the last column, keeps a running fitness scale and turns both histories
 * into bars and line pieces from 0 to 128. The scale covers all values since Reset, not just the
 * columns in view. firstvalid is the first column drawn: it starts at the right edge and steps
 * left with each report down to 0.
 */
#include "shell/tilechart.h"

#include "engine/shellhost.h"

#include <algorithm>
#include <cstring>

void TileChart::Reset()
{
    std::fill(std::begin(ages), std::end(ages), 0);
    for (auto& f : fitness)
        f[0] = f[1] = f[2] = 0;
    firstvalid = kColumns - 1;
    minimum = 3.4028235e38f;
    maximum = -1e38f;
}

bool TileChart::Update(unsigned char erase, int age, int maxage, int generation, const float* values,
                       const std::string& runtitle, const std::string& datatitle, kvp::TileChartFrame& frame)
{
    if (generation == 0)
        return false;
    std::memmove(ages, ages + 1, sizeof ages - sizeof ages[0]);
    ages[kColumns - 1] = age;
    frame = kvp::TileChartFrame{};
    frame.erase = erase != 0;
    if (values) {
        for (int k = 0; k < 3; ++k)
            minimum = std::min(minimum, values[k]), maximum = std::max(maximum, values[k]);
        std::memmove(fitness, fitness + 1, sizeof fitness - sizeof fitness[0]);
        std::copy(values, values + 3, fitness[kColumns - 1]);
        // Equal ends would divide by zero. With ends 2 and 6, a value of 3 lands at 128 * 1 / 4 =
        // 32.
        if (minimum < maximum) {
            const double range = double(maximum) - double(minimum);
            auto y = [&](float v) { return float(128.0 * (double(v) - minimum) / range); };
            for (int i = firstvalid; i < kColumns; ++i)
                frame.bars.push_back({i, y(fitness[i][0]), y(fitness[i][1]), y(fitness[i][2])});
        }
    }
    // The age line needs a positive maximum age to divide by.
    if (maxage > 0)
        for (int i = firstvalid + 1; i < kColumns; ++i)
            frame.ages.push_back({i, int(128LL * ages[i - 1] / maxage), int(128LL * ages[i] / maxage)});
    // Lowered after drawing: the first report can draw one bar and no age piece, the second two
    // bars and one piece.
    firstvalid = std::max(0, firstvalid - 1);
    frame.generation = kv_format("Gen. %d", generation);
    frame.age = kv_format("Age %d %s", age, runtitle.c_str());
    frame.title = datatitle;
    return true;
}
