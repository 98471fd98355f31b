// Run parameters of the clustering: their definition tables, current value
// texts and the globals they set.
#pragma once

#include <cstdint>
#include <string>

struct paramdefstr {
    int32_t number;          // index of the value text in paravals; -1 ends the table
    const char* key;         // name in the parameter file, "PAR..."; null in the end record
    const char* defvalue;
    const char* label;       // shown in the parameter editor
    const char* help;        // or null
    int32_t kind;            // equal to number in every row; the file writer writes a row only then
    unsigned char listed;    // shown in the editor and written to the parameter file
    unsigned char found;     // the parameter file named this row during the last loading
    unsigned char spare[2];
};

constexpr int MAXPARAMS = 32;

extern paramdefstr dchpparamdef[];    // distance-criterion instance
extern paramdefstr ks2paramdef[];     // Gaussian-mixture instance

extern char* paravals[MAXPARAMS];           // current value texts by parameter number (owned copies)
extern const char* paranames[MAXPARAMS + 1];  // labels of the listed rows, ended by null

extern const char* const dchpdistname[];    // "Pearson Coefficient", ... ended by null
extern const char* const dchpdisthelp[];
extern const char* const dchpgrptypename[];  // clustering criteria, ended by null
extern const char* const* distname;
extern const char* const* disthelp;
extern unsigned char disttype;              // index of the chosen distance type

extern unsigned char farthestkmseeds;
extern unsigned char computeeisen;
extern unsigned char subcolmeans;
extern float mingrpdistance;
extern float maxdeviation;
extern uint32_t sizeofgrp2objbuffer;
extern uint32_t kmeanstrials;
extern char kmeansfilename[256];

// Lines of the cluster-to-gene cache pool: more lines than clusters are never lent.
constexpr uint32_t MAXGRP2OBJBUFFER = 1024;

// Sets every value text from the current globals (entries 2 and 17 stay empty).
void initparamvaluetexts();

// The parameter file's text after an accepted editor: the old file with the
// new values of the keys the program writes, every other line (comments, keys
// it does not write or know) kept as it was, missing keys added at the end.
std::string mergeparamtext(const std::string& old, const std::string& fresh);

// The command line shows no editor to a person: the parameter file is then
// made only when it does not exist, and only when flushparamfile is called
// after a run that succeeded.
extern bool paramfileheadless;
// Writes the parameter file held back; true when there was none or it was written.
bool flushparamfile();
// The parameter file a run that succeeds makes (held back, or made): one of
// the files a finished run writes; empty when there is none.
std::string paramfiletomake();

// Why a file cannot be read as a parameter file (a folder, binary data, a line
// over 2,048 bytes, a first line that is neither a key nor a comment); empty
// when it can or does not exist.
std::string paramfileproblem(const std::string& path);
