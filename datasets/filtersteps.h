// The dataset filter's kinds and steps. A step is one of twenty kinds run
// over the numeric view of a dataset (ExtDatasetInterpreter): it changes the
// working values of the genes still in play or rejects some of them.
#pragma once

#include "engine/bhstring.h"

#include <cstdint>
#include <memory>

class ExtDatasetInterpreter;
class FilterPipeline;

// Four characters, the first in the most significant byte.
constexpr uint32_t FilterId(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

// One filter kind, or the settings of one step.
class FilterClass {
public:
    FilterClass();
    FilterClass(uint32_t id, const char* name, const char* description, char hasparameter, uint32_t colour,
                float param0, float param1, const char* text);
    ~FilterClass();
    FilterClass(const FilterClass&) = delete;
    FilterClass& operator=(const FilterClass& other);

    // Asks for the parameter, the pattern or the gene list; always 0.
    int EditFilter();
    // The id as four characters.
    const char* IdText() const;
    bool IsGeneList() const;
    bool IsText() const;

    uint32_t id;
    char* name = nullptr;
    char* description = nullptr;
    char hasparameter = 0;
    float param0 = 0, param1 = 0;
    std::unique_ptr<BHString> text;  // gene list (MATC, MARE) or pattern (STRI, STRO)
    uint32_t colour = 255;           // 0x00BBGGRR
    int genecount = -1;              // IDs in the list when it last ran

private:
    mutable char idtext[5] = "";
};

// One step of a pipeline.
class FilterStep {
public:
    explicit FilterStep(FilterPipeline* owner);
    ~FilterStep();
    FilterStep(const FilterStep&) = delete;
    FilterStep& operator=(const FilterStep& other);

    // Runs the step's kind on the view's still-valid genes; always 0.
    int ExecuteFilter(ExtDatasetInterpreter& view);

    FilterPipeline* owner;
    std::unique_ptr<FilterClass> kind;
    int rejected = -1;  // genes it rejected in the last run; -1 when none is current
    int outofrange = 0;  // values of the last run that no data file holds, made missing

private:
    int ExecuteFilterLog(ExtDatasetInterpreter& view);
    int ExecuteFilterReplaceNA(ExtDatasetInterpreter& view);
    int ExecuteFilterReplaceValueByNa(ExtDatasetInterpreter& view);
    int ExecuteFilterLowPass(ExtDatasetInterpreter& view);
    int ExecuteFilterHighPass(ExtDatasetInterpreter& view);
    int ExecuteFilterLowPassReject(ExtDatasetInterpreter& view);
    int ExecuteFilterHighPassReject(ExtDatasetInterpreter& view);
    int ExecuteFilterAddValue(ExtDatasetInterpreter& view);
    int ExecuteFilterMultByValue(ExtDatasetInterpreter& view);
    int ExecuteFilterRejectNAs(ExtDatasetInterpreter& view);
    int ExecuteFilterAbsolutFold(ExtDatasetInterpreter& view);
    int ExecuteFilterRelativeFold(ExtDatasetInterpreter& view);
    int ExecuteFilterAverage0(ExtDatasetInterpreter& view);
    int ExecuteFilterNorm1(ExtDatasetInterpreter& view);
    int ExecuteFilterSignChecker(ExtDatasetInterpreter& view);
    int ExecuteFilterRestore(ExtDatasetInterpreter& view);
    int ExecuteFilterMatchGeneList(ExtDatasetInterpreter& view);
    int ExecuteFilterRejectGeneList(ExtDatasetInterpreter& view);
    int ExecuteFilterTextAccept(ExtDatasetInterpreter& view);
    int ExecuteFilterTextReject(ExtDatasetInterpreter& view);
    int GeneList(ExtDatasetInterpreter& view, bool rejectfound);
    int TextPattern(ExtDatasetInterpreter& view, bool rejectfound);
};

// The twenty kinds in the order of the kind list.
constexpr int kFilterKinds = 20;
// Fills kinds[0 .. 19]; the count.
int MakeFilterKinds(std::unique_ptr<FilterClass>* kinds);

// Whether a step of that kind takes the parameter: a finite number, and for
// the counts (REJE, SIGN) a whole number of genes' worth, not negative (SIGN: 1 or more).
bool FilterParameterInRange(uint32_t id, float value);

// An answer to a parameter prompt: the number, or false when the text is not
// wholly a number (blanks around it allowed).
bool ReadFilterAnswer(const char* text, double& value);

// The gene-list editor (kinds MATC, MARE), the filtering window's dialog.
class GeneListEditor {
public:
    virtual ~GeneListEditor() = default;
    // Edits the text; true when the user accepted it. Until installed it
    // says that the editor is not available.
    virtual bool edit(BHString& list);
};
GeneListEditor& genelisteditor();
void setgenelisteditor(GeneListEditor* editor);
