// Feeds arbitrary dataset filter scenarios (".fil") to the scenario reader:
// each input is listed, loaded into a pipeline whose steps then run over a
// small data set (10 genes, 4 experiments, some values missing), and its
// header is rewritten as the window's edit does.
#include "datasets/filterpipeline.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {
const char sample[] = "ID,Description,a,b,c,d\n"
                      "G1,one,1,2,3,4\nG2,two,-1,0,NA,2\nG3,three kinase,5,,6,7\nG4,four,0.5,0.25,8,-3\n"
                      "G5,,NA,NA,NA,NA\nG6,six,100,200,300,400\nG7,seven,-5,-6,-7,-8\nG8,eight,1,1,1,1\n"
                      "G9,nine,2,NA,2,NA\nG10,ten,3,-3,3,-3\n";

bool writeall(const std::string& path, const void* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HeadlessHost* host = fuzzhost();
    static const std::string dir = [] {
        const std::string d = fuzzfolder("filterscenario").string() + "/";
        if (!writeall(d + "data.csv", sample, sizeof sample - 1))
            abort();
        return d;
    }();
    host->asked.clear();
    const std::string path = dir + "Filter0.fil";
    if (!writeall(path, data, size))
        return 0;

    FilterDirProjectMember header;
    const bool listed = ReadFilterHeader(path.c_str(), header);
    FilterPipeline pipeline;
    pipeline.datasetpath = dir + "data.csv";
    pipeline.datasetname = "data.csv";
    if (pipeline.AddOneFilterUser(path.c_str()) == 0 && pipeline.Preview() == 0) {
        BHString text;
        pipeline.FilteredText(text);
        BHString list;
        pipeline.ListText(pipeline.GeneIndexes(1), list);
    }
    if (listed)
        FilterPipeline::RewriteFilterHeader(path.c_str(), "name", "description", 0x123456, pipeline.nbrsteps);
    return 0;
}
