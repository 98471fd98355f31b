// Names a parameterised case after its `what` text, letters and digits kept and anything else
// turned into '_', so that CTest lists readable names instead of the bytes of the value.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kvtest {

struct NamedByWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    }
};

} // namespace kvtest
