/*
 * Checks what constructing a testchip leaves behind: window, tool and help registrations, colour
 * tables, parameter defaults and the limits on the number of groups. The fixture swaps the global
 * callbacks for recorders that turn each call into one line of text, and the registration checks
 * compare whole lines. Since the calls are made during construction, a test sets its globals first
 * and then builds the chip.
 */
#include "engine/callbacks.h"
#include "modelfixture.h"

#include <string>
#include <vector>

namespace {

// At namespace scope because the recorders are lambdas without captures, which cannot reach a
// fixture member.
std::vector<std::string> calls;

class Construction : public ModelTest {
protected:
    Construction()
    {
        calls.clear();
        // Filled in the order the struct declares its fields, so the two lists must change
        // together; it must also precede the assignments below, or the recorders themselves would
        // be saved.
        saved = {setwintitle, setwinsize, setwinprop, registertool, registerhelp};
        setwintitle = [](char w, const char* t) { calls.push_back("title " + std::to_string(w) + " " + t); };
        setwinsize = [](char w, int x, int y) {
            calls.push_back("size " + std::to_string(w) + " " + std::to_string(x) + "x" + std::to_string(y));
        };
        // The unnamed char argument is left out of the text, so an expected line has six numbers
        // before the path.
        setwinprop = [](char w, int a, int b, int c, int d, char, int m, const char* h) {
            calls.push_back(kv_format("prop %d %d %d %d %d %d %s", w, a, b, c, d, m, h));
        };
        registertool = [](const char* t) { calls.push_back(std::string("tool ") + t); };
        registerhelp = [](const char* t) { calls.push_back(std::string("help ") + t); };
    }
    ~Construction() override
    {
        setwintitle = saved.t;
        setwinsize = saved.s;
        setwinprop = saved.p;
        registertool = saved.tool;
        registerhelp = saved.help;
    }
    bool called(const std::string& c) const
    {
        for (const auto& x : calls)
            if (x == c)
                return true;
        return false;
    }
    struct {
        decltype(::setwintitle) t;
        decltype(::setwinsize) s;
        decltype(::setwinprop) p;
        decltype(::registertool) tool;
        decltype(::registerhelp) help;
    } saved;
};

TEST_F(Construction, DefaultsWindowsAndColours)
{
    // Differs from the default, so the 200000 checked below proves that construction sets it.
    maxitems2read = 5;
    testchip chip;
    EXPECT_TRUE(logged("\nKestrivale version 5.3.2 (build 150).\n"));
    EXPECT_TRUE(called("title 0 Kestrivale Main graphic window"));
    EXPECT_TRUE(called("title 6 Log Window"));
    EXPECT_TRUE(called("size 3 300x420"));
    EXPECT_TRUE(called("prop 8 399 279 399 279 0 Interface/InterInfoWinGeneral.htm"));
    EXPECT_TRUE(called("prop 1 349 171 1199 421 8 Interface/InterClosestClusterWin.htm"));
    EXPECT_TRUE(called("help Documentation"));
    EXPECT_FALSE(called("tool Get GeneSpring data order from Clipboard")) << "host-program mode only";

    // The middle byte falls from 0xE0 to 0x20 over entries 0 to 6, entry 7 is black, and the low
    // byte climbs back to 0xE0 by entry 14.
    EXPECT_EQ(genexpcolor[0], 0x00E000u);
    EXPECT_EQ(genexpcolor[6], 0x002000u);
    EXPECT_EQ(genexpcolor[7], 0u);
    EXPECT_EQ(genexpcolor[8], 0x000020u);
    EXPECT_EQ(genexpcolor[14], 0x0000E0u);
    EXPECT_EQ(genexpcolordown[14], 0x1F1F1Fu);
    EXPECT_EQ(NAcolor, 0xFFFFFFu);

    EXPECT_EQ(maxitems2read, 200000u);
    EXPECT_EQ(sizeofgrp2objbuffer, 256u);
    EXPECT_STREQ(paravals[10], "200000");
    EXPECT_STREQ(paravals[12], "10000");
    EXPECT_EQ(paravals[2], nullptr);
    EXPECT_EQ(gspcolxlat[510], 510);
    EXPECT_EQ(classif2return, -1);
    ASSERT_NE(clcompfnames, nullptr);
    EXPECT_STREQ(clcompfnames[9], "");
    EXPECT_EQ(chip.showunass, 1);
    EXPECT_EQ(chip.pendingnbrgroups, -1);
    ASSERT_NE(objdata, nullptr);
    ASSERT_NE(gspclassif, nullptr);
}

TEST_F(Construction, HostProgramModeRegistersTheColumnOrderTool)
{
    gspcalling = 2;
    testchip chip;
    // Put back at once, as the mode is a global that later tests share.
    gspcalling = 0;
    EXPECT_TRUE(called("tool Get GeneSpring data order from Clipboard"));
}

TEST_F(Construction, GroupLimits)
{
    testchip chip;
    nbrofkmeans = 0;
    EXPECT_EQ(chip.chipmaxnbrgroups(), 0u) << "nothing until parameters are read";
    nbrofkmeans = 6;
    EXPECT_EQ(chip.chipmaxnbrgroups(), 6u);
    // A pending number other than -1 takes precedence: 4 wins over the 6 in nbrofkmeans.
    chip.pendingnbrgroups = 4;
    EXPECT_EQ(chip.chipmaxnbrgroups(), 4u);
    chip.NBROBJ = 3;
    EXPECT_EQ(chip.chipfixednbrgroups(), 3u);
    chip.NBROBJ = 100000;
    EXPECT_EQ(chip.chipfixednbrgroups(), 255u);
}

} // namespace
