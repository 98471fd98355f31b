// The clustering project file (".ksg"): one tagged-text file holding the
// project notes, the view settings, the run parameters, the names and
// visibility of the clusters, every solution of the population, the panes'
// own sections and, last, the data set as comma-separated text ("RawData",
// which has no closing line). The writer is chipindi::saveksgsolution; the
// run parameters come back with chipcore::loadKSGParam when the file is read
// as data, everything else with chipinstance::loadKSG when the population
// is filled.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class BHString;

// Log colour of the project's own lines.
constexpr uint32_t LOGPROJECT = 0x017F0000;

// One object of a stored solution as the reader collects it.
struct loadindistr {
    uint32_t obj;
    uint32_t grp;
    uint32_t pos;      // rank of its line in the file
    uint8_t variant;
};
// Group number, then position, both ascending (unsigned): -1, 0 or 1.
int loadindistrascend(const void* a, const void* b);

// The sections that the classification comparator, the colouring schemes
// and the experiment tree keep in a project. Each installs its own; they
// are used while it holds them (the tree's while its pane exists,
// WindowHooks::haspane). Until then the sections of the project last read
// are kept as text and written back unchanged, so that a project never
// loses them.
class PaneSections {
public:
    virtual ~PaneSections() = default;
    // The sections are read and written now (false: they are kept as text).
    virtual bool takes() { return false; }
    // Write the sections at the stream's position.
    virtual void save(FILE* stream) { (void)stream; }
    // Read them back from the open project (section is scratch).
    virtual void open(FILE* stream, BHString& section) { (void)stream, (void)section; }
    // A data set of that many genes was prepared, then released.
    virtual void prepared(uint32_t genes) { (void)genes; }
    virtual void released() {}
};
class ComparatorSections : public PaneSections {
public:
    // The comparator's noise switch and filter value, read and restored.
    virtual void settings(signed char* shownoise, float* filter) { (void)shownoise, (void)filter; }
    virtual void setsettings(signed char shownoise, float filter) { (void)shownoise, (void)filter; }
};
ComparatorSections& comparatorsections();
void setcomparatorsections(ComparatorSections* sections);
PaneSections& schemesections();
void setschemesections(PaneSections* sections);
PaneSections& treesections();
void settreesections(PaneSections* sections);

// Sections of the project last read that no pane took, as they stood in the
// file (opening and closing lines included), and the project they came from.
struct ksgkeptsections {
    std::string source;
    std::string notes;          // encoded, when there was no notes pane
    std::string classcompare;   // "ClassCompare" and "ClassComp%d"
    std::string colorscheme;    // "ColorScheme" and "ColorScheme%d"
    std::string tree;           // "ExperimentTree" and its companions
    std::string other;          // any section this version does not know
    void clear();
};
extern ksgkeptsections ksgkept;

// The number of clusters of the solutions a project file holds (its run
// parameters' nbrofkmeans), read without opening the project; 0 when it
// holds no solution or the file cannot tell.
uint32_t ksgsolutionclusters(const std::string& path);
// The population size a project was saved with (its POPSIZE), which it opens
// with only; 0 when the file cannot tell.
uint32_t ksgpopulationsize(const std::string& path);

// The data set as the comma-separated reader reads it ("RawData"); the first
// cell names the attribute rows, so that they come back with the experiments.
void writerawdata(FILE* f, uint32_t genes);

// The notes pane's text in a project: an empty line becomes a blank, then
// the notes codec (notestext.h) marks every line. Decoding is the codec's.
std::string encodeprojectnotes(const std::string& text);
std::string decodeprojectnotes(const std::string& text);
