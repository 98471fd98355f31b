// A clustering project saved after a short run and opened again.
#pragma once

#include "clusterfixture.h"
#include "model/project/ksgproject.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Clustered profiles with attribute names, names holding commas and quotes,
// missing values and values that "%.5f" would lose.
inline std::string awkwarddata(uint32_t genes, unsigned seed)
{
    std::string text = clustereddata(genes, 6, 3, seed, 0.4, 0.08);
    text.replace(0, text.find('\n'), "\"Class|Sample\",Description,\"A|s1\",\"A|s2\",\"A|s3\",\"B|s4\",\"B, \"\"x\"\"|s5\",\"B|s6\"");
    const auto swap = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find("\n" + from + ",");
        ASSERT_NE(at, std::string::npos);
        text.replace(at + 1, from.size(), to);
    };
    swap("g1", "\"with, comma\"");
    swap("g2", "\"say \"\"hi\"\"\"");
    swap("g4", "\"\"\"lead\"");
    swap("g6", "\"tab\there, \"\"\xc3\xa9\"\"\"");
    // Precision: a value far below 1e-5, and one with nine digits.
    const size_t row = text.find("\ng5,");
    const size_t cell = text.find(',', text.find(',', row + 1) + 1);
    text.replace(cell + 1, text.find(',', cell + 1) - cell - 1, "0.000001234567");
    return text;
}

// Everything a project must give back.
struct state {
    std::vector<std::string> names, descriptions, experiments, attributes;
    std::vector<std::vector<uint32_t>> values;  // bits of the values as read
    uint32_t clusters = 0, dist = 0, logs = 0, limit = 0;
    std::vector<std::vector<uint32_t>> partitions;  // the best copy, then members 1 on
    std::vector<std::string> clusternames;          // the best copy's, in list order
    std::vector<int> visible;
    double bestcost = 0.0;
};

class Project : public ClusterTest {
protected:
    ~Project() override { ksgkept.clear(); }

    // The command line with its own configuration folder: its status, its output into `out`.
    int engine(const std::string& args, std::string& out)
    {
        const std::string command =
            "XDG_CONFIG_HOME='" + (dir / "cli").string() + "' '" KV_ENGINE_BINARY "' " + args + " 2>&1";
        FILE* p = popen(command.c_str(), "r");
        if (!p)
            return -1;
        char buf[4096];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, got);
        return pclose(p);
    }

    // A short run on the data, the best copy's clusters named and one hidden.
    void run(const std::string& data, const std::string& parameters = "")
    {
        load(data, 3, parameters, {"-p6", "-a4", "-r4242"});
        doinitthepop = 1;
        host.textanswers = {"3"};  // the number of clusters asked before the run
        ASSERT_NE(ga_optimize(), 0) << host.log;
        ASSERT_EQ(best().nbrgroups, 3u) << host.log;
        chipinfo& first = best().infoat(0);
        first.dropname();
        first.name = kv_strdup("first | \"named\"");
        best().infoat(1).visible = 0;
    }
    state capture()
    {
        state s;
        for (uint32_t o = 0; o < inst().NBROBJ; ++o) {
            const genexptype* g = objdata[o];
            s.names.push_back(g->name);
            s.descriptions.push_back(g->description);
            std::vector<uint32_t> bits(nbrmeasures);
            memcpy(bits.data(), g->origdata, nbrmeasures * sizeof(float));
            s.values.push_back(bits);
        }
        for (uint32_t j = 0; j < nbrmeasures; ++j)
            s.experiments.push_back(attribname[j]);
        for (uint32_t i = 0; i < MAXATTRIBROWS && attribtype[i]; ++i)
            s.attributes.push_back(attribtype[i]);
        s.clusters = nbrofkmeans, s.dist = disttype, s.logs = logfirst, s.limit = maxitems2read;
        s.partitions.push_back(labels(best()));
        for (uint32_t i = 1; i < pop()->popsize; ++i)
            s.partitions.push_back(labels(member(i)));
        for (uint32_t p = 0; p < best().nbrgroups; ++p) {
            s.clusternames.push_back(best().infoat(p).name ? best().infoat(p).name : "");
            s.visible.push_back(best().infoat(p).visible);
        }
        s.bestcost = cost(best());
        return s;
    }
    std::string save(const std::string& name = "project.ksg")
    {
        const std::string path = (dir / name).string();
        EXPECT_EQ(best().saveksgsolution(path.c_str(), nullptr), 0) << host.log;
        return path;
    }
    // A new run that opens the project as its data.
    bool reopen(const std::string& path, std::vector<std::string> switches = {"-p6", "-a4", "-r4242"})
    {
        ga_cleanup();
        deleteapplication();
        freedataset();
        resetengine();
        boot("", std::move(switches));
        return readinstance(path.c_str()) != 0;
    }
    // The project text with one replacement made (the text must be there).
    std::string damaged(const std::string& text, const std::string& from, const std::string& to)
    {
        std::string t = text;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            t.replace(at, from.size(), to);
        return t;
    }
};
