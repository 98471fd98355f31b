// End to end: a data set reordered in the Master's reorder mode gives the
// markers and the cross-validation that the same data written in the new
// order give.
#include "pagefixture.h"

#include "classmarker/cmparams.h"

namespace {

class ReorderRun : public Page {
protected:
    struct Outcome {
        std::vector<std::tuple<uint32_t, std::array<int32_t, 4>, bool, double>> markers;
        std::vector<uint32_t> winners;
        std::vector<double> strengths;
        double score = 0;
    };
    // The markers of the loaded data and a leave-one-out run over it.
    Outcome run()
    {
        Outcome o;
        cmdtatype reduced;
        markertype* list = nullptr;
        const uint32_t n = indi.getmarkers(instcmdta, &reduced, &list, nbrclasses, att2class, nullptr, nullptr);
        for (uint32_t i = 0; i < n; ++i) {
            std::array<int32_t, 4> slots;
            memcpy(slots.data(), list[i].classes, sizeof list[i].classes);
            o.markers.emplace_back(list[i].thegene, slots, list[i].negative != 0, list[i].signoise);
        }
        delete[] list;
        std::vector<char> success(nbrmeasures);
        o.winners.resize(nbrmeasures);
        o.strengths.resize(nbrmeasures);
        o.score = indi.crossvalidate(0, nullptr, 0, 0, nbrclasses, att2class, success.data(), 0, nullptr, 0,
                                     o.strengths.data(), o.winners.data(), nullptr);
        return o;
    }
};

TEST_F(ReorderRun, CrossValidationAfterApplyMatchesTheDataWrittenInTheNewOrder)
{
    // 30 genes over 3 classes of 3: genes 0-5 higher in one class, noise elsewhere.
    const std::vector<uint32_t> classes{0, 0, 0, 1, 1, 1, 2, 2, 2};
    std::vector<std::vector<float>> rows(30, std::vector<float>(classes.size()));
    uint32_t seed = 4711;
    for (uint32_t g = 0; g < rows.size(); ++g)
        for (size_t s = 0; s < classes.size(); ++s) {
            seed = seed * 1103515245u + 12345u;
            rows[g][s] = float((seed >> 9) % 1000) / 1000.0f - 0.5f + (g < 6 && classes[s] == g % 3 ? 2.0f : 0.0f);
        }
    open(rows, classes);
    Display3& m = master();
    m.reordermode = 1;
    // Classes to C2, C0, C1; C1's first two samples change places.
    m.classorder[0] = 2, m.classorder[1] = 0, m.classorder[2] = 1;
    m.sampleorder[3] = 4, m.sampleorder[4] = 3;
    m.SetCanApplyReorder();
    m.ApplyReorder();
    ASSERT_EQ(nbrclasses, 3u);
    const Outcome applied = run();
    ASSERT_FALSE(applied.markers.empty());

    const int list[9] = {6, 7, 8, 0, 1, 2, 4, 3, 5};
    std::vector<std::vector<float>> written(rows.size(), std::vector<float>(classes.size()));
    for (size_t g = 0; g < rows.size(); ++g)
        for (size_t q = 0; q < classes.size(); ++q)
            written[g][q] = rows[g][size_t(list[q])];
    delete maincontrol;
    maincontrol = nullptr;
    load(written, classes);
    const Outcome direct = run();
    EXPECT_EQ(applied.markers, direct.markers);
    EXPECT_EQ(applied.winners, direct.winners);
    EXPECT_EQ(applied.strengths, direct.strengths);
    EXPECT_EQ(applied.score, direct.score);
}

} // namespace
