/*
 * Runs a filter scenario over a dataset in the terminal, prints how many genes each step rejects
 * and, given an output path, writes the filtered text. One pipeline object carries the state, so
 * the scenario is loaded first, then the data read, then the preview run for the counts. Failures
 * caught here return 1 before the output is written.
 */
#include "app/filtercommand.h"

#include "datasets/filterpipeline.h"
#include "engine/appendwatch.h"
#include "engine/report.h"
#include "engine/safefile.h"

#include <cstdio>
#include <string>

namespace {

// "1 gene", "2 genes": a count and its noun, singular for one.
std::string counted(int n, const char* noun)
{
    // Zero takes the plural, as in "0 genes"; the noun must form its plural with a plain "s".
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

} // namespace

int runfiltercommand(const std::string& scenario, const std::string& data, const std::string& out,
                     int (*stopped)())
{
    FilterPipeline pipeline;
    pipeline.datasetpath = data;
    const size_t slash = data.rfind('/');
    // "runs/a.txt" gives "a.txt"; a path without a slash is kept as it is.
    pipeline.datasetname = slash == std::string::npos ? data : data.substr(slash + 1);
    bool whole = false;
    // A zero return is not enough: a scenario loaded in part would filter by fewer steps.
    if (pipeline.AddOneFilterUser(scenario.c_str(), nullptr, &whole) != 0 || !whole) {
        fprintf(stderr, "kestrivale-engine: the scenario %s was not loaded whole\n", scenario.c_str());
        return 1;
    }
    if (pipeline.ReadDataset() != 0)
        return 1;
    const ExtDatasetInterpreter& view = *pipeline.view;
    printf("%s: %s, %s, %d without any value\n", pipeline.datasetname.c_str(), counted(view.nbrgenes, "gene").c_str(),
           counted(view.Experiments(), "experiment").c_str(), view.nbremptygenes);
    if (pipeline.Preview() != 0) {
        fprintf(stderr, "kestrivale-engine: %s holds fewer than two genes\n", data.c_str());
        return 1;
    }
    for (int i = 0; i < pipeline.nbrsteps; ++i) {
        const FilterStep& s = *pipeline.steps[i];
        printf("%s\t%g\t%s\n", s.kind->IdText(), double(s.kind->param0), counted(s.rejected, "rejected gene").c_str());
    }
    printf("Genes left %d (-%d)\n", pipeline.Kept(), view.nbrrejected);
    fflush(stdout);
    if (!pipeline.CanSave()) {
        fprintf(stderr, "kestrivale-engine: no gene left; nothing written\n");
        return 1;
    }
    // The last chance to stop before writing; a nonzero status becomes the command's own.
    if (const int status = stopped())
        return status;
    if (out.empty())
        return 0;
    BHString text;
    // Set up before the text is built, so an append lost to memory shortage stops a truncated file
    // being written.
    const AppendWatch watch;
    pipeline.FilteredText(text);
    if (watch.lost()) {
        message(-1, "Out of memory: %s was not written.", out.c_str());
        return 1;
    }
    if (!writefileatomically(out.c_str(), text.getText(), size_t(text.length()))) {
        message(-1, "Can't open %s for writing.", out.c_str());
        return 1;
    }
    return 0;
}
