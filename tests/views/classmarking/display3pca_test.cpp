// The 3-D view's data of a result page: the records and bounds, the PCA over
// the marker rows (checked against a plain computation of its own), and the
// classification file.
#include "pagefixture.h"

#include "model/distance/sortkeys.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// These tests give a result page marker rows with known values, run its preparation or its file
// writer, and compare the outcome with numbers worked out independently. The PCA tests go through
// make(), which opens a page, installs markers and then overwrites the page's values.
// Prepare3dDisplay() must come after that, since the records, axes and scales are checked against
// the overwritten values. Messages are checked through the shared g.logged list, which a test
// clears before it looks for new lines. The classification tests use the plain Page fixture and
// read back the text that WriteKSC wrote.
class PCA3D : public Page {
protected:
    // A page of `groups` class groups (their row counts), `samples`
    // experiments in two classes; the rows' values come from fill(m, u).
    Display3& make(const std::vector<int>& groups, int samples, const std::function<float(int, int)>& fill)
    {
        int rowscount = 0;
        for (int n : groups)
            rowscount += n;
        std::vector<std::vector<float>> rows(size_t(rowscount), std::vector<float>(size_t(samples), 0.0f));
        std::vector<uint32_t> classes;
        // Even a single marker group gets two sample classes. The integer division below keeps
        // classes contiguous: 8 samples with 3 groups give 0,0,0,1,1,1,2,2.
        const int ngroups = std::max<int>(2, int(groups.size()));
        for (int s = 0; s < samples; ++s)
            classes.push_back(uint32_t(s * ngroups / samples));
        // A test may call make() several times, as EnteringRows does, so the global from the
        // previous call is deleted and cleared before open() runs again.
        delete maincontrol;
        maincontrol = nullptr;
        open(rows, classes);
        // The old markers are released with their old count, so this has to precede the change of
        // nbrmarkers.
        freemarkers(markers, nbrmarkers);
        nbrmarkers = uint32_t(rowscount);
        markers = new markertype[nbrmarkers];
        // m runs on across the groups, so genes are numbered without gaps: {90, 30} puts genes
        // 0-89 in group 0 and 90-119 in group 1.
        int m = 0;
        for (size_t g = 0; g < groups.size(); ++g)
            for (int i = 0; i < groups[g]; ++i, ++m) {
                markers[m].thegene = uint32_t(m);
                markers[m].classes[0] = int32_t(g);
                markers[m].signoise = 1000.0 - m;  // keeps the gene order within a group
            }
        Display3& r = result();
        // The page was opened with zeros only. The test's values go straight into the page's rows,
        // so fill() receives the page's row number.
        for (int row = 0; row < r.nbrmarks; ++row)
            for (int u = 0; u < samples; ++u)
                r.marksdata[row][u] = fill(row, u);
        return r;
    }
    bool logged(const std::string& text, uint32_t attribute) const
    {
        for (const auto& [a, t] : g.logged)
            if (t == text && a == attribute)
                return true;
        return false;
    }
    // Matches only the start of a message and ignores its attribute, for lines whose remaining
    // text is not fixed.
    bool logstarts(const std::string& text) const
    {
        for (const auto& l : g.logged)
            if (l.second.rfind(text, 0) == 0)
                return true;
        return false;
    }
};

TEST_F(PCA3D, TwoProportionalRows)
{
    // The second row is twice the first, so all variance lies along (1, 2) / sqrt(5) = (0.447214,
    // 0.894427). The shares are therefore 1 and 0.
    const float v[2][4] = {{1, 2, 3, 4}, {2, 4, 6, 8}};
    Display3& r = make({2}, 4, [&](int m, int u) { return v[m][u]; });
    r.Prepare3dDisplay();
    ASSERT_EQ(r.pcanbrmarks, 2);
    EXPECT_NEAR(r.pcaaxes[0].value, 1.0, 1e-6);
    EXPECT_NEAR(r.pcaaxes[1].value, 0.0, 1e-6);
    // An eigenvector is defined only up to its sign, so axis and coordinates are flipped together
    // before comparing.
    const float sign = r.pcaaxes[0].axis[0] < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * r.pcaaxes[0].axis[0], 0.447214, 1e-5);
    EXPECT_NEAR(sign * r.pcaaxes[0].axis[1], 0.894427, 1e-5);
    // Sample 0 is (1, 2): 1 * 0.447214 + 2 * 0.894427 = 2.236068. Subtracting the row means 2.5
    // and 5 first would give about -3.354.
    EXPECT_NEAR(sign * r.points3d[0].pcavals[0], 2.236068, 1e-5) << "coordinates are not centred";
    EXPECT_TRUE(logged("PCA start\n", 0xff0000));
    EXPECT_TRUE(logstarts("PCA computed ["));
    EXPECT_FALSE(logstarts("PCA Markers per group"));
    // The records and the cube's scale.
    EXPECT_EQ(r.prepared3d, 1);
    EXPECT_EQ(r.normaxintensity, 8.0f);
    EXPECT_EQ(r.norminintensity, 1.0f);
    EXPECT_EQ(r.norabsmaxintensity, 8.0f);
    EXPECT_FLOAT_EQ(r.norhomot, 580.0f / 16.0f);
    EXPECT_EQ(r.points3d[3].vals[1], 8.0f);
    EXPECT_EQ(r.points3d[3].grp, 1);
    EXPECT_EQ(r.zbuffer3d[2].rec, &r.points3d[2]);
    ASSERT_NE(r.hull3d, nullptr);
}

// Which rows enter: all below 80, else the first q = 80 / groups of each.
TEST_F(PCA3D, EnteringRows)
{
    // In the last case q = 80 / 3 = 26, so the groups give 26 + 26 + 10 = 62 rows; a group smaller
    // than q enters whole. A null line means that no such message may appear.
    struct Case {
        std::vector<int> groups;
        int n;
        const char* line;
    } cases[] = {{{79}, 79, nullptr}, {{80}, 80, "PCA Markers per group (80/80)\n"},
                 {{150, 40, 10}, 62, "PCA Markers per group (26/62)\n"}};
    for (const Case& c : cases) {
        g.logged.clear();
        // Rows that must enter are constant: the others would bring variance.
        std::vector<char> enters;
        // With one group every row is expected to enter, and 1000 is simply above the row counts
        // used here.
        const int q = c.groups.size() > 1 ? 80 / int(c.groups.size()) : 1000;
        for (int n : c.groups)
            for (int i = 0; i < n; ++i)
                enters.push_back(i < q);
        // A row that must stay out varies strongly: 5u modulo 11 does not repeat within 8 samples,
        // so its eight values all differ.
        Display3& r = make(c.groups, 8, [&](int m, int u) { return enters[size_t(m)] ? 1.0f : float((m * 7 + u * 5) % 11); });
        r.Prepare3dDisplay();
        EXPECT_EQ(r.pcanbrmarks, c.n);
        // One comparison serves both kinds of case: with a line the exact text must be found,
        // without one the prefix must be absent.
        EXPECT_EQ(c.line ? logged(c.line, 0) : logstarts("PCA Markers per group"), c.line != nullptr) << c.n;
        if (c.groups.size() > 1) {
            for (int k = 0; k < r.pcanbrmarks; ++k)
                EXPECT_EQ(r.pcaaxes[k].value, 0.0) << "a row outside the first 26 of its group entered";
        }
    }
}

// Rows without values, pairs without a common experiment, missing values.
TEST_F(PCA3D, MissingValuesNeverReachTheAxes)
{
    const float NAv = MISSINGVALUE;
    // Rows 0 and 1 share no experiment, row 2 is empty, and row 3 overlaps each of the first two
    // in two experiments.
    const float v[4][6] = {{1, 2, NAv, NAv, NAv, NAv},
                           {NAv, NAv, NAv, 3, 1, 2},
                           {NAv, NAv, NAv, NAv, NAv, NAv},
                           {5, 1, 4, 2, NAv, 3}};
    Display3& r = make({2, 2}, 6, [&](int m, int u) { return v[m][u]; });
    r.Prepare3dDisplay();
    // The empty row still counts as an entering row.
    ASSERT_EQ(r.pcanbrmarks, 4);
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(std::isfinite(r.pcaaxes[k].value));
        EXPECT_GE(r.pcaaxes[k].value, 0.0);
        if (k) {
            EXPECT_LE(r.pcaaxes[k].value, r.pcaaxes[k - 1].value);
        }
        sum += r.pcaaxes[k].value;
        for (int u = 0; u < 6; ++u) {
            ASSERT_TRUE(std::isfinite(r.points3d[u].pcavals[k]));
            // Missing values are left out of the sum. Experiment 4 has only row 1, with value 1,
            // so its coordinate on each axis is just axis[1].
            double expect = 0.0;
            for (int m = 0; m < 4; ++m)
                if (v[m][u] != NAv)
                    expect += double(v[m][u] * r.pcaaxes[k].axis[m]);
            EXPECT_NEAR(r.points3d[u].pcavals[k], expect, 1e-5) << "projected from its present values";
        }
    }
    EXPECT_LE(sum, 1.0 + 1e-6);
    EXPECT_TRUE(std::isfinite(r.pcahomot) && r.pcahomot > 0);

    // Nothing at all: shares 0, scales of a half-width 1.
    Display3& e = make({3}, 4, [](int, int) { return MISSINGVALUE; });
    e.Prepare3dDisplay();
    for (int k = 0; k < e.pcanbrmarks; ++k)
        EXPECT_EQ(e.pcaaxes[k].value, 0.0);
    EXPECT_EQ(e.norabsmaxintensity, 1.0f);
    EXPECT_EQ(e.pcaabsmaxintensity, 1.0f);
    // With the half-width 1 the scale is 580 / (2 * 1) = 290.
    EXPECT_FLOAT_EQ(e.norhomot, 290.0f);
}

// Against a computation of its own on the sample's genes: 120 marker rows in
// groups of 90 and 30 (rows 0-39 and 90-119 enter), pairwise-complete
// covariance, every axis an eigenvector of it with its share.
TEST_F(PCA3D, AgreesWithAPlainComputationOnTheSample)
{
    std::ifstream f(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv");
    std::string line;
    std::getline(f, line);
    std::vector<std::vector<float>> data;
    // Marker row m takes data row 3m, so the highest one needed is 3 * 119 = 357.
    while (data.size() < 400 && std::getline(f, line)) {
        std::vector<float> row;
        int col = 0;
        bool quoted = false;
        std::string cur;
        // The added comma closes the last field. Commas inside quotes do not split, and the first
        // two columns are skipped as they are not sample values.
        for (char ch : line + ",") {
            if (ch == '"')
                quoted = !quoted;
            else if (ch == ',' && !quoted) {
                if (col++ >= 2)
                    row.push_back(std::strtof(cur.c_str(), nullptr));
                cur.clear();
            } else
                cur += ch;
        }
        ASSERT_EQ(row.size(), 38u);
        data.push_back(row);
    }
    // Every third of the genes read, with a few values missing.
    Display3& r = make({90, 30}, 38, [&](int m, int u) {
        // Missing cells are 53 apart in a table 38 wide, so no row lacks more than one value. The
        // first two are row 0 sample 0 and row 1 sample 15 (38 + 15 = 53).
        return (m * 38 + u) % 53 == 0 ? MISSINGVALUE : data[size_t(m * 3)][size_t(u)];
    });
    r.Prepare3dDisplay();
    ASSERT_EQ(r.pcanbrmarks, 70);
    EXPECT_TRUE(logged("PCA Markers per group (40/70)\n", 0));
    std::vector<int> rows;
    for (int m = 0; m < 40; ++m)
        rows.push_back(m);
    // rows maps a position in the PCA to its marker row; position 40, for instance, is marker row
    // 90. Axis components are indexed by position.
    for (int m = 90; m < 120; ++m)
        rows.push_back(m);
    const int n = 70, ns = 38;
    auto val = [&](int i, int u) { return r.marksdata[rows[size_t(i)]][u]; };
    std::vector<double> mean(n), c(size_t(n * n));
    for (int i = 0; i < n; ++i) {
        double s = 0;
        int k = 0;
        for (int u = 0; u < ns; ++u)
            if (val(i, u) != MISSINGVALUE)
                s += val(i, u), ++k;
        mean[size_t(i)] = s / k;
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            int k = 0;
            for (int u = 0; u < ns; ++u)
                if (val(i, u) != MISSINGVALUE && val(j, u) != MISSINGVALUE)
                    s += double(val(i, u)) * val(j, u), ++k;
            // The product is averaged over the experiments both rows have, but each mean comes
            // from all present values of its own row. Such a matrix need not be positive
            // semidefinite.
            c[size_t(i * n + j)] = s / k - mean[size_t(i)] * mean[size_t(j)];
        }
    std::vector<double> rayleigh(n);
    double total = 0;
    for (int a = 0; a < n; ++a) {
        const float* v = r.pcaaxes[a].axis;
        std::vector<double> cv(n, 0.0);
        double norm = 0, q = 0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                cv[size_t(i)] += c[size_t(i * n + j)] * v[j];
            norm += double(v[i]) * v[i];
            // For a unit vector v, q = v'Cv is the eigenvalue if v is an eigenvector. The residual
            // below tests that by comparing Cv with q * v component by component.
            q += double(v[i]) * cv[size_t(i)];
        }
        EXPECT_NEAR(norm, 1.0, 1e-4);
        double resid = 0;
        for (int i = 0; i < n; ++i)
            resid = std::max(resid, std::fabs(cv[size_t(i)] - q * v[i]));
        EXPECT_LT(resid, 1e-3 * std::max(1.0, std::fabs(q))) << "axis " << a << " is no eigenvector";
        rayleigh[size_t(a)] = q;
        // The shares are divided by the sum of absolute eigenvalues. Eigenvalues 3, 1 and -1 would
        // give 0.6, 0.2 and 0, which add up to 0.8 rather than 1.
        total += std::fabs(q);
        if (a) {
            EXPECT_LE(rayleigh[size_t(a)], rayleigh[size_t(a - 1)] + 1e-4);
        }
    }
    double sum = 0;
    for (int a = 0; a < n; ++a) {
        EXPECT_NEAR(r.pcaaxes[a].value, std::max(0.0, rayleigh[size_t(a)] / total), 1e-4);
        sum += r.pcaaxes[a].value;
    }
    // Pairwise-complete covariances can have negative eigenvalues: shares 0.
    EXPECT_LE(sum, 1.0 + 1e-6);
    EXPECT_GT(sum, 0.9);
    float hi = -1e30f;
    // Coordinates are recomputed for every 13th axis only, 0 to 65, with a tolerance that grows
    // with their size.
    for (int u = 0; u < ns; ++u)
        for (int a = 0; a < n; a += 13) {
            double p = 0;
            for (int i = 0; i < n; ++i)
                if (val(i, u) != MISSINGVALUE)
                    p += double(val(i, u)) * r.pcaaxes[a].axis[i];
            EXPECT_NEAR(r.points3d[u].pcavals[a], p, 1e-3 * std::max(1.0, std::fabs(p)));
        }
    // The scale depends on the largest absolute coordinate over all samples and axes, so none may
    // be skipped here.
    for (int u = 0; u < ns; ++u)
        for (int a = 0; a < n; ++a)
            hi = std::max(hi, std::fabs(r.points3d[u].pcavals[a]));
    EXPECT_FLOAT_EQ(r.pcaabsmaxintensity, hi);
    EXPECT_FLOAT_EQ(r.pcahomot, 580.0f / (2 * hi));
}

// ---- The classification file ---------------------------------------------

std::string chosenpath;
// Plays the user in the file chooser: an empty chosenpath is a refusal, anything else is handed
// over as the chosen file.
char choose(std::string& path, const char*)
{
    if (chosenpath.empty())
        return 0;
    path = chosenpath;
    return 1;
}

// Returns the whole file as text, or an empty string if it cannot be opened.
std::string slurp(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(Page, ClassificationFile)
{
    openstandard();
    free(objdata[1]->name);
    objdata[1]->name = kv_strdup("G\t1\r\n");
    // Group 0: a subgroup starting with a separator, then one with a
    // separator after a class marker; group 1 one row; gene 3 marks both.
    setmarkers({{0, {0, -1, -1, -1}, false},
                {3, {0, -1, -1, -1}, false},
                {1, {0, 2, -1, -1}, false},
                {2, {0, 2, -1, -1}, false},
                {3, {1, -1, -1, -1}, false}});
    // Group 0 now has genes 0 and 3 in one subgroup, separated at gene 3, and genes 1 and 2 in
    // another, separated from its first row on.
    markers[1].separator = 1;
    markers[2].separator = 1;
    markers[3].separator = 1;
    Display3& r = result();
    // These flags alone leave the group name at C0 in the checks below; it changes only once
    // classes2c[2] is set to 0 as well.
    r.islinked[0] = r.islinked[2] = 1;
    ASSERT_EQ(r.nbrclassifs, 2);
    ASSERT_EQ(r.clagrp[0].nbrsubgroups, 2);
    const std::string dir = getenv("HOME");
    const std::string path = dir + "/out.ksc";

    ASSERT_EQ(r.WriteKSC(path.c_str(), 1), 1);
    const std::string all = slurp(path);
    EXPECT_NE(all.find("G0\t0\t1.0\t0\tC0\n"), std::string::npos) << all;
    EXPECT_NE(all.find("G 1  \t0\t1.0\t0\tC0\n"), std::string::npos) << "TAB, CR and LF become blanks:\n" << all;
    EXPECT_NE(all.find("G3\t0\t1.0\t0\tC0\n"), std::string::npos);
    EXPECT_NE(all.find("G3\t1\t1.0\t0\tC1\n"), std::string::npos) << "a gene marking two groups is written twice";
    // One line per marker row and no heading line.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 5);

    g.logged.clear();
    ASSERT_EQ(r.WriteKSC(path.c_str(), 0), 1);
    const std::string some = slurp(path);
    // Without the additional markers every subgroup stops at its first separator.
    int lines = 0;
    for (int m = 0; m < r.nbrmarks; ++m) {
        for (int gi = 0; gi < r.nbrclassifs; ++gi)
            for (int s = 0; s < r.clagrp[gi].nbrsubgroups; ++s) {
                const cmsubgroup& sub = r.clagrp[gi].subgroups[s];
                // A row counts if it lies in the subgroup and before its first separator. Here
                // rows 0 and 4 qualify, while rows 1, 2 and 3 are at or behind one.
                if (m >= sub.first && m <= sub.last && (!sub.hasseparator || m < sub.firstseparator))
                    ++lines;
            }
    }
    EXPECT_EQ(std::count(some.begin(), some.end(), '\n'), lines);
    EXPECT_EQ(lines, 2) << "G0 of group 0 (the second subgroup starts with its separator), G3 of group 1";
    EXPECT_EQ(some, "G0\t0\t1.0\t0\tC0\nG3\t1\t1.0\t0\tC1\n");
    bool savelog = false, sub = false, id = false;
    // The flags only accumulate, so the order of the messages and any others between them do not
    // matter.
    for (const auto& [a, t] : g.logged) {
        savelog |= t == "Save ksc" && a == 0x017F0000u;
        sub |= t == "Sub 1\n";
        id |= t == "ID 0 Size 4 Classif C0\n";
    }
    EXPECT_TRUE(savelog && sub && id);

    // Linked classes name the group "[*n] first".
    r.classes2c[2] = 0;
    // The new link shows in the next file written, without rebuilding the page; [*2] counts
    // classes 0 and 2.
    r.WriteKSC(path.c_str(), 1);
    EXPECT_NE(slurp(path).find("\t0\t1.0\t0\t[*2] C0\n"), std::string::npos) << slurp(path);

    // A file that cannot be written: the message, 0, nothing left behind.
    g.messages.clear();
    const std::string bad = dir + "/no/such/dir/x.ksc";
    EXPECT_EQ(r.WriteKSC(bad.c_str(), 1), 0);
    ASSERT_EQ(g.messages.size(), 1u);
    EXPECT_EQ(g.messages[0], "Can't open " + bad + " for writing.");
    // The writer must not create the missing directories either.
    EXPECT_FALSE(std::filesystem::exists(dir + "/no"));

    // The file chooser: a refusal writes nothing.
    auto old = fname2write;
    setfname2writefunc(choose);
    chosenpath.clear();
    EXPECT_EQ(r.SaveAsKSC(1), 0);
    chosenpath = dir + "/chosen.ksc";
    EXPECT_EQ(r.SaveAsKSC(1), 1);
    EXPECT_EQ(slurp(chosenpath).substr(0, 3), "G0\t");
    // The chooser function is global, so the previous one is put back for later tests. The checks
    // since it was replaced are EXPECTs, which do not leave the test early.
    setfname2writefunc(old);
}

}  // namespace
