// Projects the window saves open again with their results: after the Master
// was reordered and edited, with samples of one name, with filters of any
// scale (written as they read back, or as six decimals by earlier versions)
// and with missing values allowed or not.
#include "pagefixture.h"

#include "classmarker/cmparams.h"
#include "engine/bhstring.h"
#include "support/textfile.h"

#include <cmath>
#include <fstream>
#include <regex>

namespace {

class KeptProject : public Page {
protected:
    InPlaceRuns runs{inst};

    // Readings of genes (rows) over samples named "Class|Sample", filtered
    // with the settings in force; the window opened over them.
    void openwith(const std::vector<std::string>& names, const std::vector<std::vector<float>>& rows)
    {
        loadreadings(names, rows);
        maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, &inst, nullptr);
        master().cmindi = &indi;
        master().ExtractClassInfo(att2class);
        master().CorrectMayBeUsedSample();
    }
    // A cross-validation from the Master, in the next result tab.
    void crossvalidate()
    {
        maincontrol->ChangeTab(0);
        const int tabs = maincontrol->curnbroftab;
        ASSERT_TRUE(master().cancompute) << master().validgenes;
        master().ProcessKeyDown('C', 0, 0, 0);
        ASSERT_EQ(maincontrol->curnbroftab, tabs + 1);
        ASSERT_TRUE(page(tabs).iscomputed);
        ASSERT_GT(page(tabs).nbrmarks, 0);
    }
    // Everything a result tab shows of its run.
    std::string shown(Display3& p)
    {
        BHString markers, samples;
        p.markertable->CopyText(markers);
        p.exptable->CopyText(samples);
        std::string out = std::string(markers.getText() ? markers.getText() : "") +
                          (samples.getText() ? samples.getText() : "");
        for (int m = 0; m < p.nbrmarks; ++m) {
            out += std::to_string(p.marks[m].thegene) + ":";
            for (uint32_t s = 0; s < nbrmeasures; ++s)
                out += " " + std::to_string(p.marksdata[m][s]);
            out += "\n";
        }
        for (uint32_t s = 0; s < nbrmeasures; ++s)
            out += std::string(p.tabattribname[s]) + " " + std::to_string(p.assignedclass[s]) + " " +
                   std::to_string(p.validationval[s]) + " " + std::to_string(p.ispersonvisible[s]) + "\n";
        return out;
    }
    std::vector<std::string> shownpages()
    {
        std::vector<std::string> out;
        for (int t = 1; t < maincontrol->curnbroftab; ++t)
            out.push_back(shown(page(t)));
        return out;
    }
    // The project saved, and a fresh window over the same data reading it: 0 when it opens.
    int reopen(const std::string& file, const std::string& text = "")
    {
        if (!text.empty())
            std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        delete maincontrol;
        maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, &inst, nullptr);
        master().cmindi = &indi;
        master().ExtractClassInfo(att2class);
        g.messages.clear();
        g.logged.clear();
        return maincontrol->LoadKSP(file.c_str());
    }
    std::string log() const
    {
        std::string all;
        for (const auto& [a, t] : g.logged)
            all += t;
        return all;
    }
    std::string path(const char* name) const { return std::string(getenv("HOME")) + "/" + name; }
    // The project's text with the first value Result 1 keeps of its first marker moved by 0.01.
    static std::string damaged(const std::string& text)
    {
        size_t cell = text.find("\n0=", text.find("  <array Tab1marksdata size=")) + 3;
        while (text[cell] == 'N')
            cell = text.find(' ', cell) + 1;
        const size_t end = text.find(' ', cell);
        char moved[64];
        snprintf(moved, sizeof moved, "%.9g", strtod(text.substr(cell, end - cell).c_str(), nullptr) + 0.01);
        return text.substr(0, cell) + moved + text.substr(end);
    }
};

// Raw intensities over classes of samples; each class high in a third of the genes.
std::vector<std::vector<float>> intensities(const std::vector<int>& classof, int genes)
{
    std::vector<std::vector<float>> rows(static_cast<size_t>(genes));
    for (int gi = 0; gi < genes; ++gi)
        for (size_t s = 0; s < classof.size(); ++s)
            rows[size_t(gi)].push_back(300.0f + float((gi * 37 + int(s) * 11) % 97) * 2.0f +
                                       (gi % 3 == classof[s] ? 1500.0f + float(gi) : 0.0f));
    return rows;
}

// Cross-validation, then the Master edited (a class renamed, a class and a
// sample set aside, a class split, its filter changed), its classes and
// samples reordered and applied, another cross-validation and another
// reorder: each result keeps its own sample order, the data the last one,
// and the project opens again with every result as it was.
TEST_F(KeptProject, AProjectSavedAfterTheMasterWasReorderedAndEditedOpensWithItsResults)
{
    cmlogfirst = 1, cmallownas = 1, valfloor = 20, valceiling = 16000, valmindiff = 100, valminratio = 2;
    const std::vector<int> classof{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    std::vector<std::string> names;
    for (size_t s = 0; s < classof.size(); ++s)
        names.push_back(std::string(1, char('A' + classof[s])) + "|s" + std::to_string(s));
    openwith(names, intensities(classof, 90));
    crossvalidate();

    Display3& m = master();
    maincontrol->ChangeTab(0);
    m.SetSelection(1);
    g.answers = {"Bee"};
    m.ProcessMouseDownHeat0(480, 95);
    ASSERT_STREQ(m.classname[1], "Bee");
    m.popupkind = 1, m.popupparam0 = 9;
    m.HandleRightClickCall(0, 0, 0, 0);
    ASSERT_EQ(m.ispersonvisible[9], 0);
    m.reordermode = 1;
    // Classes to C, A, Bee; in A the first two samples change places, in C the last two.
    m.classorder[0] = 2, m.classorder[1] = 0, m.classorder[2] = 1;
    m.sampleorder[0] = 1, m.sampleorder[1] = 0;
    m.sampleorder[10] = 11, m.sampleorder[11] = 10;
    m.SetCanApplyReorder();
    ASSERT_EQ(m.canapplyreorder, 1);
    m.ApplyReorder();
    m.reordermode = 0;
    ASSERT_EQ(std::string(attribname[0]), "C|s8");
    crossvalidate();
    maincontrol->ChangeTab(0);
    m.SetSelection(2);
    m.ProcessKeyDown('U', 0, 0, 0);
    ASSERT_EQ(m.isused[2], 0);
    ASSERT_EQ(m.SplitClass(0), 1);
    m.reordermode = 1;
    m.sampleorder[4] = 6, m.sampleorder[6] = 4;
    m.SetCanApplyReorder();
    m.ApplyReorder();
    m.reordermode = 0;
    // The Master's filter changed after the runs: not the one the results were made with.
    cmlogfirst = 0, valfloor = 50;
    m.Refilter();
    ASSERT_STRNE(page(1).tabattribname[0], page(2).tabattribname[0]);
    ASSERT_STRNE(page(2).tabattribname[4], m.tabattribname[4]);

    const std::vector<std::string> before = shownpages();
    const std::string file = path("edited.ksp");
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    ASSERT_EQ(reopen(file), 0) << log();
    EXPECT_EQ(log().find("*** Error"), std::string::npos) << log();
    EXPECT_EQ(maincontrol->curnbroftab, 3);
    EXPECT_EQ(shownpages(), before);
    // A result's kept value changed stays refused.
    EXPECT_EQ(reopen(file, damaged(kvtest::readtext(file))), 1);
    EXPECT_NE(log().find("*** Error : Tab 1: marker 0 keeps values unlike those of its gene"), std::string::npos)
        << log();
}

// Samples of one name are told apart by their values: two of them changed
// places in the Master after the run, and the project still opens; a kept
// value changed is still refused.
TEST_F(KeptProject, SamplesOfOneNameAreToldApartByTheirValues)
{
    cmlogfirst = 1, cmallownas = 1, valfloor = 20, valceiling = 16000, valmindiff = 100, valminratio = 2;
    const std::vector<int> classof{0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    const std::vector<std::string> names{"A|s", "A|s", "A|t", "A|u", "A|s", "B|s", "B|t", "B|t", "B|u", "B|v"};
    openwith(names, intensities(classof, 60));
    crossvalidate();
    Display3& m = master();
    maincontrol->ChangeTab(0);
    m.reordermode = 1;
    m.classorder[0] = 1, m.classorder[1] = 0;
    m.sampleorder[0] = 4, m.sampleorder[4] = 0;
    m.sampleorder[6] = 7, m.sampleorder[7] = 6;
    m.SetCanApplyReorder();
    m.ApplyReorder();
    m.reordermode = 0;
    const std::vector<std::string> before = shownpages();
    const std::string file = path("names.ksp");
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    const std::string saved = kvtest::readtext(file);
    ASSERT_EQ(reopen(file), 0) << log();
    EXPECT_EQ(shownpages(), before);

    EXPECT_EQ(reopen(file, damaged(saved)), 1);
    EXPECT_NE(log().find("keeps values unlike those of its gene"), std::string::npos) << log();
}

// Concentrations from 1e-10 to 1e-3: 1 in `high` genes higher in class A,
// another in class B; genes from `flat` on the same in every sample.
std::vector<std::vector<float>> concentrations(int genes, double scale, int flat = 1 << 30)
{
    std::vector<std::vector<float>> rows(static_cast<size_t>(genes));
    uint32_t seed = 977;
    for (int gi = 0; gi < genes; ++gi) {
        seed = seed * 1103515245u + 12345u;
        const double base = -7.0 + 4.0 * double((seed >> 8) % 1000) / 1000.0;
        for (int s = 0; s < 12; ++s) {
            seed = seed * 1103515245u + 12345u;
            const double noise = double((seed >> 8) % 1000) / 1000.0 - 0.5;
            const bool high = (gi % 4 == 0 && s < 6) || (gi % 4 == 1 && s >= 6);
            const double e = gi >= flat ? base : base + 0.6 * noise + (high ? 1.0 : 0.0);
            rows[size_t(gi)].push_back(float(scale * std::pow(10.0, e)));
        }
    }
    // A few genes with most readings a little above 1.5e-6, the floor of the
    // first cases: a floor written 0.000002 would set them aside.
    for (int gi = 2; gi < genes && gi < 40; gi += 9)
        for (int s = 0; s < 12; ++s)
            rows[size_t(gi)][size_t(s)] = float(scale * (1.6e-6 + 1e-8 * s + (s % 5 == 0 ? 2e-4 : 0.0)));
    return rows;
}

// A run's filter is written so that it reads back as the same value: the
// project reopens with the same results and the run's and the Master's
// filter as they were, and one written by an earlier version, its
// thresholds rounded to six decimals, opens with them too, and with the
// filter its markers were found with: the same genes pass.
TEST_F(KeptProject, ProjectsOfFiltersOfAnyScaleOpenInBothForms)
{
    const struct Case {
        const char* what;
        bool log;
        float floor, ceiling, mindiff, minratio;
        double scale;
        int flat;
        const char* small;  // the threshold six decimals cannot keep; null: none
    } cases[] = {
        {"floor 1.5e-6", false, 1.5e-6f, 1.0f, 1e-10f, 0.0f, 1.0, 1 << 30, "lowervalthres"},
        {"floor 1.5e-6, ceiling 4.5e-5", false, 1.5e-6f, 4.5e-5f, 1e-10f, 0.0f, 1.0, 1 << 30, "lowervalthres"},
        {"floor 1.5e-6, logarithm", true, 1.5e-6f, 1.0f, 1e-10f, 0.0f, 1.0, 1 << 30, "lowervalthres"},
        {"floor 1.7e-6, logarithm", true, 1.7e-6f, 1.0f, 1e-10f, 0.0f, 1.0, 1 << 30, "lowervalthres"},
        {"floor 3e-7, logarithm", true, 3e-7f, 1.0f, 1e-10f, 0.0f, 1.0, 1 << 30, "lowervalthres"},
        {"ceiling 4.5e-7, floor 1e-12", true, 1e-12f, 4.5e-7f, 1e-10f, 0.0f, 1e-3, 1 << 30, "uppervalthres"},
        {"least difference 1.5e-7", false, -1.0f, 1.0f, 1.5e-7f, 0.0f, 1e-2, 1 << 30, "minabsolutevar"},
        {"least difference 1e-10, genes without spread", false, -1.0f, 1.0f, 1e-10f, 0.0f, 1.0, 70,
         "minabsolutevar"},
        {"thresholds six decimals keep", false, -1.0f, 1.0f, 0.0f, 0.0f, 1.0, 1 << 30, nullptr},
    };
    const std::vector<std::string> names{"A|a1", "A|a2", "A|a3", "A|a4", "A|a5", "A|a6",
                                         "B|b1", "B|b2", "B|b3", "B|b4", "B|b5", "B|b6"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete maincontrol;
        maincontrol = nullptr;
        cmlogfirst = uint8_t(c.log), cmallownas = 1;
        valfloor = c.floor, valceiling = c.ceiling, valmindiff = c.mindiff, valminratio = c.minratio;
        openwith(names, concentrations(80, c.scale, c.flat));
        crossvalidate();
        const std::vector<std::string> before = shownpages();
        const int32_t valid = master().validgenes;
        const std::string file = path("scale.ksp");
        ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
        const std::string text = kvtest::readtext(file);
        std::string written;
        if (c.small) {
            const float v = std::string(c.small) == "lowervalthres" ? c.floor
                            : std::string(c.small) == "uppervalthres" ? c.ceiling
                                                                      : c.mindiff;
            char nine[64];
            snprintf(nine, sizeof nine, "%.9g", double(v));
            written = "\n" + std::string(c.small) + "=" + nine + "\n";
            EXPECT_NE(text.find(written, text.find("<Tab1>")), std::string::npos) << "the result's filter";
            EXPECT_NE(text.find(written), text.find(written, text.find("<Tab1>"))) << "the Master's";
        }
        valfloor = valceiling = valmindiff = valminratio = 7.0f;
        ASSERT_EQ(reopen(file), 0) << log();
        EXPECT_EQ(shownpages(), before);
        const Display3& r = page(1);
        EXPECT_EQ(r.lowervalthres, c.floor);
        EXPECT_EQ(r.uppervalthres, c.ceiling);
        EXPECT_EQ(r.minabsolutevar, c.mindiff);
        EXPECT_EQ(r.minrelativevar, c.minratio);
        EXPECT_EQ(valfloor, c.floor) << "the next run's";
        EXPECT_EQ(valceiling, c.ceiling);
        EXPECT_EQ(valmindiff, c.mindiff);

        // As the earlier versions wrote it: six decimals.
        std::string old = text;
        for (const char* key : {"uppervalthres", "lowervalthres", "minabsolutevar", "minrelativevar"}) {
            const std::regex line(std::string("\n") + key + "=([^\n]*)\n");
            std::string out;
            auto from = old.cbegin();
            for (std::sregex_iterator i(old.begin(), old.end(), line), end; i != end; ++i) {
                char six[64];
                snprintf(six, sizeof six, "%f", double(float(strtod((*i)[1].str().c_str(), nullptr))));
                out.append(from, (*i)[0].first).append("\n").append(key).append("=").append(six).append("\n");
                from = (*i)[0].second;
            }
            old = out.append(from, old.cend());
        }
        if (c.small) {
            ASSERT_EQ(old.find(written), std::string::npos);
        }
        ASSERT_EQ(reopen(file, old), 0) << log();
        EXPECT_EQ(shownpages(), before);
        // Run again with the thresholds the markers were found with: the
        // run's genes pass, in the Master as in the result's filter.
        EXPECT_EQ(master().validgenes, valid);
        const cmfilter found{page(1).lowervalthres, page(1).uppervalthres, page(1).minabsolutevar,
                             page(1).minrelativevar, c.log, true};
        int32_t passing = 0;
        for (uint32_t g = 0; g < inst.objcount(); ++g)
            passing += cmrejection(objdata[g]->origdata, nbrmeasures, found) == 0;
        EXPECT_EQ(passing, valid);

        // Damage in such a file is refused all the same.
        EXPECT_EQ(reopen(file, damaged(old)), 1);
        EXPECT_NE(log().find("*** Error : Tab 1: marker "), std::string::npos) << log();
    }
}

// The run's allowing of missing values decides which genes its columns were
// standardised over: a project of either kind opens.
TEST_F(KeptProject, MissingValuesAllowedOrNotOpen)
{
    const std::vector<int> classof{0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    const std::vector<std::string> names{"A|1", "A|2", "A|3", "A|4", "A|5", "B|1", "B|2", "B|3", "B|4", "B|5"};
    std::vector<std::vector<float>> rows = intensities(classof, 60);
    for (int gi = 5; gi < 60; gi += 4)
        rows[size_t(gi)][size_t(gi % 10)] = NA;
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "allowed" : "not allowed");
        delete maincontrol;
        maincontrol = nullptr;
        cmlogfirst = 1, cmallownas = allow, valfloor = 20, valceiling = 16000, valmindiff = 100, valminratio = 2;
        openwith(names, rows);
        crossvalidate();
        const std::vector<std::string> before = shownpages();
        const std::string file = path("nas.ksp");
        ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
        cmallownas = !allow;
        ASSERT_EQ(reopen(file), 0) << log();
        EXPECT_EQ(shownpages(), before);
        EXPECT_EQ(cmallownas, allow);
    }
}

} // namespace
