// The part of the clustering instance that needs nothing of the engine's
// classes: its run parameters, the parameter file and the data readers.
// The clustering instance derives from it and supplies the object count.
#pragma once

#include "model/dataset.h"
#include "model/params.h"

#include <cstdint>
#include <string>

class BHString;

class chipcore {
public:
    // Allocates the data set's tables and sets the run defaults.
    chipcore();
    // Releases the data set and its tables.
    virtual ~chipcore();
    chipcore(const chipcore&) = delete;
    chipcore& operator=(const chipcore&) = delete;

    // --- what the instance supplies ---
    // The number of genes of the data set (the grouping instance's object count).
    virtual void setobjcount(uint32_t n) = 0;
    virtual uint32_t objcount() const = 0;

    // --- run parameters ---
    // Loads the parameter file and the defaults, then shows the editor unless
    // a statistics file is named; the editor's result (2 cancelled, 3 quit).
    virtual char loadsaveparams(char flag);
    // Kind of listed row `row`: 0 free text, 1 choice list, 2 yes/no; fills
    // choices (ended by null) and their help texts.
    virtual int ParamEntryType(int row, const char** choices, const char** helps);
    // Checks and applies the text typed for listed row `row`: null when
    // accepted, else the text to show (valid until the next call on this task).
    virtual const char* ParamEntryInput(int row, const char* text, char force);
    virtual const char* ParamFullCheck(char context);
    // Applies a value text without checks (capacities still hold).
    virtual void setparamvalue(unsigned number, const char* text);
    virtual void setdisttypeparams(unsigned t);
    // Writes the parameter file; 1 when written.
    char saveparamfile();
    virtual char saveparamfilecore(BHString& out);
    // Writes the parameters to the log.
    virtual void paramdescription();
    const char* runtitle() const { return runtitlebuf; }

    // Checks and applies a value by parameter number (ParamEntryInput after
    // the row is found).
    virtual const char* paramentrybynumber(int number, const char* text, char force);
    // The parameter file in use: the "-f" name, else "bchipprm.txt" in the
    // configuration folder.
    std::string paramfilepath() const;

    // --- data reading ---
    // Reads comma-separated data into the loaded data set, or into a new
    // hand-over structure stored through ext; mode 0 a data file, 1 or 2 the
    // "<RawData>" section of a project. 1 when a data set was read.
    char readcsvdata(const char* path, brenchipdatatype** ext, char mode);
    // Reads a host-program classification into gspclassif; the records read.
    uint32_t readgspringclassif(const char* path);
    // Whether the first line of a file marks a feature file, and its reader.
    virtual bool isfeaturefile(const std::string& firstline);
    virtual char readbabeldata(const char* path, brenchipdatatype** ext);
    // Restores the run parameters saved in a clustering project; 0 when restored.
    virtual int loadKSGParam(const char* path);

    // --- fields ---
    paramdefstr* paramdefs;
    char runtitlebuf[256];
    const char* const* grptypenames;
    unsigned char randomdata = 0;
    std::string ksgpath;        // clustering project being worked on, empty when none
    std::string datafilename;   // last comma-separated file read: name
    std::string datafolder;     //   and folder
    uint32_t rejecttotal = 0;

    // Parts of the loading shared by the instance kinds: the file's values
    // and the defaults; then the editor (unless a statistics file is named),
    // with its title and whether a quit request asks first.
    void loadparamvalues();
    char editparams(const char* title, char flag, bool askbeforequit);
};

// Variants of the Gaussian-mixture instance, which its operations call.
void ks2setdisttypeparams(chipcore& inst, unsigned t);
const char* ks2paramfullcheck(chipcore& inst, char context);
void ks2paramdescription();
char ks2loadsaveparams(chipcore& inst, char flag);
// Per measure, range = maximum - minimum.
void ks2setminmaxvals(const float* minima, const float* maxima, float* ranges, char flag);
