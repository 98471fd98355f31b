// The dataset filter without its window: the kind list, the pipeline of
// steps over one dataset file, the preview that runs them, the filtered
// text, the lists of kept and rejected genes, and the scenario files that
// keep pipelines by name ("Filter/" in the configuration folder).
//
// A scenario file is tagged text: a "FilterParameter" section (Name,
// Description, Color, Steps), then per step "FilterStep%d" (filterID,
// Param0, Param1) and, for a gene-list or text step with a text,
// "FilterStep%dBHStr" holding that text and one LF.
#pragma once

#include "datasets/datasetfile.h"
#include "datasets/direxplorer.h"
#include "datasets/filtersteps.h"
#include "engine/numbertext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One entry of the scenario folder.
class FilterDirProjectMember : public DirMember {
public:
    std::string filtername;     // "Name"
    std::string description;    // "Description"
    uint32_t colour = 0xB0B0B0; // "Color"
    int steps = 0;              // "Steps"
    bool hasname = false, hasdescription = false;
};

// The scenario folder's lister: only readable ".fil" files with a header stay visible.
class FilterBHDirProjectExplorer : public BHDirExplorer {
public:
    FilterBHDirProjectExplorer(const char* path, BHString* log);
    void AllocateAndCompute() override;
    void DesallocateStructure() override;
    void AllocateStructure() override;
    void FinalizeStructure();
    FilterDirProjectMember* Scenario(int n) const { return static_cast<FilterDirProjectMember*>(GetFileMember(n)); }

protected:
    DirMember* NewMember() override { return new FilterDirProjectMember; }
};

// Reads a scenario's header into m: false when the file cannot be opened or has no header.
bool ReadFilterHeader(const char* path, FilterDirProjectMember& m);

// The scenario folder: "Filter/" in the configuration folder.
std::string FilterScenarioFolder();

class FilterPipeline {
public:
    static constexpr int kMaxSteps = 128;
    static constexpr int kMaxKinds = 64;

    FilterPipeline();
    ~FilterPipeline();
    FilterPipeline(const FilterPipeline&) = delete;
    FilterPipeline& operator=(const FilterPipeline&) = delete;

    // Appends a copy of kind k (default parameter, no text): 0, or 1 (told when full).
    int AddOneFilterStep(int k);
    // Appends a copy of a kind with its settings: the step, or null (told when full).
    FilterStep* AppendStep(const FilterClass& kind);
    void RemoveStep(int i);
    // Exchanges the kinds of steps i and j.
    void SwapSteps(int i, int j);
    // Marks the results stale.
    void InvalidateSteps();

    // Reads the dataset once and builds its numeric view: 0, or 1 (told) when it cannot be read.
    int ReadDataset();
    // Runs the steps over the view: 0, or 1 when there is no view or it holds fewer than two genes.
    // progress(i) is called before step i.
    int Preview(const std::function<void(int)>& progress = {});
    // The results of the last preview are those of the pipeline.
    bool Current() const { return view && view->nbrrejected >= 0; }
    // A preview left genes to save.
    bool CanSave() const { return Current() && view->nbrrejected < view->nbrgenes; }
    int Kept() const { return Current() ? view->nbrgenes - view->nbrrejected : 0; }

    // The filtered dataset: the header unchanged, every kept gene with its working values.
    void FilteredText(BHString& out) const;
    // Positions of the kept (rejected 0) or rejected (1) genes, in file order.
    std::vector<int> GeneIndexes(char rejected) const;
    // The description of gene g as a list shows it: without its comma and quotes.
    std::string ListDescription(int g) const;
    // "ID<TAB>description<LF>" per gene.
    void ListText(const std::vector<int>& genes, BHString& out) const;

    // --- scenarios ---
    // Writes the pipeline as a new scenario in the folder (ending with '/'): 0, or 1 (told).
    int SaveFilter(const std::string& folder, const char* name, const char* description, uint32_t colour);
    // Appends the steps of the scenario at path, read once: 0, or 1 (told, nothing appended)
    // when the file cannot be read or is damaged (a step count that is not the sections', a
    // parameter that is no finite number within its kind's range, an unknown kind, a gene
    // list missing). added counts the steps appended, complete whether every step was.
    int AddOneFilterUser(const char* path, int* added = nullptr, bool* complete = nullptr);
    // Rewrites the header of the scenario at path, keeping the rest byte for byte: 1 when
    // written, 0 (told) when not.
    static int RewriteFilterHeader(const char* path, const char* name, const char* description, uint32_t colour,
                                   int steps);

    std::unique_ptr<FilterClass> kinds[kMaxKinds];
    int nbrkinds = 0;
    std::unique_ptr<FilterStep> steps[kMaxSteps];
    int nbrsteps = 0;
    std::string datasetpath, datasetname;
    std::unique_ptr<ExtDatasetInterpreter> view;  // null until the first preview
    bool readfailed = false;                      // the dataset could not be read
};

// A value of a gene (largest: the largest magnitude of its values) as the
// data files write values (datavaluetext), to four digits: "%.4f" where the
// gene's largest is 0.1 or more, else the value's own four significant
// digits ("0.0000001234" for 1.234e-7, "0.0523" for 0.0523); a negative
// zero written "0.0000". out holds DATAVALUECHARS bytes; the characters
// written.
int FormatFilterValue(float v, float largest, char* out);
