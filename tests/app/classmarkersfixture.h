// The class-marking window in the desktop program and the command line's
// files for the same run, compared table against table.
#pragma once

#include "programfixture.h"

#include "engine/bhstring.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"

#include <cmath>
#include <map>
#include <sstream>

// What a table's copy puts on the clipboard.
template <class Table>
inline std::string copied(Table& t)
{
    BHString s;
    t.CopyText(s);
    return s.getText() ? s.getText() : "";
}

// Tab-separated lines after the header, as cells.
inline std::vector<std::vector<std::string>> rows(const std::string& text)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
            cells.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        cells.push_back(line.substr(start));
        out.push_back(cells);
    }
    return out;
}

inline std::string cell(const std::vector<std::string>& r, size_t i) { return i < r.size() ? r[i] : std::string(); }

// The page names a sample without its class and a linked run class by its
// member count ("[*2] AML"); the files give the whole name and the class.
inline std::string samplename(const std::string& s) { return s.substr(s.find('|') == std::string::npos ? 0 : s.find('|') + 1); }
inline std::string classname(const std::string& s) { return s.rfind("[*", 0) == 0 && s.find("] ") != std::string::npos ? s.substr(s.find("] ") + 2) : s; }

// Marker gene, class and signal-to-noise of every marker, sorted.
inline std::vector<std::string> markerset(const std::string& text)
{
    std::vector<std::string> set;
    for (const auto& r : rows(text))
        set.push_back(cell(r, 1) + " " + classname(cell(r, 3)) + " " + cell(r, 5));
    std::sort(set.begin(), set.end());
    return set;
}

class ClassMarkersInTheWindow : public ProgramTest {
protected:
    // The result page `tab` against the command line's files for the same run.
    // `data` names what the command line reads; by default the data file with the parameter file.
    void sameasthecommandline(int tab, const std::vector<std::string>& switches, std::vector<std::string> data = {})
    {
        ASSERT_NE(maincontrol, nullptr);
        Display3& page = *maincontrol->displays[tab];
        ASSERT_TRUE(page.iscomputed);
        if (data.empty())
            data = {"-f" + paramfile, "--analysis", "classmarker", "--data", datafile};
        std::vector<std::string> args = data;
        args.insert(args.end(), {"--save-markers", dir + "markers.txt", "--save-samples", dir + "samples.txt"});
        args.insert(args.end(), switches.begin(), switches.end());
        ASSERT_EQ(runengine(args), 0);
        EXPECT_EQ(markerset(copied(*page.markertable)), markerset(readfile(dir + "markers.txt")));
        // Per sample the class assigned and the confidence (the command line gives it as a percentage).
        std::map<std::string, std::vector<std::string>> shown;
        for (const auto& r : rows(copied(*page.exptable)))
            shown[cell(r, 0)] = r;
        const auto written = rows(readfile(dir + "samples.txt"));
        ASSERT_FALSE(written.empty());
        int assigned = 0;
        for (const auto& w : written) {
            const auto& s = shown[cell(w, 0)];
            EXPECT_EQ(samplename(cell(s, 1)), samplename(cell(w, 1)));
            EXPECT_EQ(classname(cell(s, 5)), classname(cell(w, 5))) << "sample " << cell(w, 0);
            if (cell(w, 5).empty())
                continue;
            ++assigned;
            const double percent = atof(cell(w, 6).c_str()), onpage = atof(cell(s, 6).c_str());
            EXPECT_TRUE(std::fabs(100 * onpage - percent) <= 0.5 || std::fabs(onpage - percent) <= 0.0005)
                << "sample " << cell(w, 0) << ": " << cell(s, 6) << " against " << cell(w, 6);
        }
        EXPECT_GT(assigned, 0);
    }
    // Runs end on the main task; a run's tab is current once it shows its result.
    bool ran(int tabs)
    {
        return pump([&] { return maincontrol && maincontrol->curnbroftab == tabs && maincontrol->displays[tabs - 1]->iscomputed && !shell->IsRunning(); });
    }
};
