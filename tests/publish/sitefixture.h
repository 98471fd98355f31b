/*
 * Builds the description of a small site in memory, so that tests can write it to a folder of
 * their own and search the pages as text. The data holds seven groups and eleven gene names; the
 * fixture fills it before each test and removes the folder after it. The helpers read a page back
 * and count the matches in it.
 */
#pragma once
// The site of six clusters and a non-empty unclassified group (cluster 0
// unnamed, cluster 2 named "A<B", cluster 3 of one gene), with the escaping
// probe's gene in cluster 0.
#include "publish/website.h"

#include "engine/callbacks.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sitefixture {

namespace fs = std::filesystem;
using namespace publish;


// A file that can't be opened reads as an empty string, so a missing page looks like an empty one.
inline std::string readfile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search goes on one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
inline size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Six clusters and an unclassified group: cluster 0 unnamed, cluster 2
// named "A<B", cluster 4 of one gene.
struct SiteFixture : ::testing::Test {
    ScopedTestHost host;
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("kvsite-" + std::to_string(::getpid()));
    SiteData data;
    SiteOptions options;
    std::vector<std::string> names;

    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
        names = {"g0", "<script>alert(\"x\")</script>", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9", "g10"};
        static const char* descr = "say \"hi\" & <b>bye</b>";
        const int sizes[7] = {2, 2, 2, 1, 1, 2, 1};
        int gene = 0;
        for (int i = 0; i < 7; ++i) {
            SiteCluster c;
            // Numbers are three above the index: cluster 0 has number 3.
            c.number = unsigned(i + 3);
            c.name = i == 2 ? "A<B" : i == 6 ? "Unclassified" : "Cluster " + std::to_string(i);
            c.colour = i == 6 ? 255u : sizes[i] < 2 ? bgipalette[15] : bgipalette[c.number % 15];
            for (int k = 0; k < sizes[i]; ++k, ++gene) {
                TableCell cell;
                // The fit agrees with In and Out: (1.5 - 0.5) / (1.5 + 0.5) = 0.5.
                FillTableCell(&cell, k, names[size_t(gene)].c_str(), gene == 1 ? descr : nullptr, 0.5f, 1.5f,
                              0.5f, "Cluster 1", 4);
                c.cells.push_back(cell);
            }
            data.clusters.push_back(c);
        }
        // Clusters 3 and 4 now both list g7, and g6 is in no cluster.
        data.clusters[3].cells.clear();  // keep one cluster of one gene
        data.clusters[3].cells.push_back(data.clusters[4].cells[0]);
        data.hasunclassified = true;
        data.unclassifiednumber = 100;
        data.distance = "Euclidian";
        data.profiles = 11;
        data.samples = 5;
        data.release = "5.3.2 test";
        data.notes = "one\n<b>two</b>\nthree\n";
        options.pictures = options.indexpictures = options.notes = options.view3d = true;
        options.save = true;
    }
    void TearDown() override { fs::remove_all(dir); }
};


} // namespace sitefixture
