// The add-ons: outside programs the user registers, each described by one
// descriptor file (".ksext", a "KestrivaleAddOn" section of tagged text) in
// the add-ons folder, "AddOns/" in the configuration folder. The registry
// reads them all at start, matches them against the run context, builds a
// launch's command, writes its input file, runs it and reads its output
// back for the shell to hand on.
//
// Each launch gets a folder of its own, "addon<n>/" (mode 0700) in the
// program's private folder of this run: its input file "input<n>.txt", its
// output file "output<n>.txt" and its working folder. The program runs with
// an argument list, never through a shell.
#pragma once

#include "addons/addoncommand.h"
#include "engine/bhstring.h"

#include <cstdint>
#include <string>

// Output types: what the shell does with the output text.
enum : int32_t {
    ADDONOUTDATASET = 0,   // a data set, opened as a new run
    ADDONOUTKSG = 1,       // a clustering project
    ADDONOUTKSP = 2,       // a class-marking project
    ADDONOUTLOG = 3,       // lines for the log
    ADDONOUTNOTES = 4,     // the new text of the project notes
};

class OneAddOn {
public:
    OneAddOn();
    // Keeps copies of path and name and reads the descriptor there.
    OneAddOn(const char* path, const char* name);
    ~OneAddOn();
    OneAddOn(const OneAddOn& other);
    OneAddOn& operator=(const OneAddOn& other);
    // Same descriptor text: file name, path, loaded, valid, usable and launch number aside.
    bool operator==(const OneAddOn& other) const;

    // Every field at its default.
    void PrepareAddOn();
    // Writes the descriptor to its path: 0, or 1 after a message.
    char SaveIt();
    // The executable is an application bundle ("….app").
    char AddOnIsMacApp() const;
    // Sets usable for the run context word.
    void ComputeIsOk4Context(const char* context);

    // Replaces an owned text (null stays null).
    static void settext(char*& field, const char* text);

    uint8_t loaded = 0;
    uint8_t valid = 0;
    uint8_t Java = 0;
    uint8_t ForceUserDir = 0;
    char* Vendor = nullptr;
    char* Description = nullptr;
    char* filename = nullptr;
    char* path = nullptr;
    char* Executable = nullptr;
    char* ClassPath = nullptr;
    char* Parameters = nullptr;
    char* JavaParameters = nullptr;
    int32_t Color = 255;
    uint8_t usable = 0;
    int32_t launchnumber = 0;
    uint8_t hasinput = 0;
    int32_t inputtype = 0;  // 0 clustering (CLInputStr), 1 class marking (CMInputStr)
    BHString CLInputStr;
    BHString CMInputStr;
    uint8_t hasoutput = 0;
    int32_t outputtype = 0;

private:
    void freetexts();
    void copyfrom(const OneAddOn& other);
};

class ExtAddOns {
public:
    static constexpr int32_t MAXADDONS = 1024;

    // The registry of the add-ons folder, made when missing and read.
    ExtAddOns();
    // The registry of another folder (ending in '/').
    explicit ExtAddOns(const std::string& folder);
    ~ExtAddOns();
    ExtAddOns(const ExtAddOns&) = delete;
    ExtAddOns& operator=(const ExtAddOns&) = delete;

    // "$KSEXTHOME" at the start stands for the add-ons folder; unless
    // noescape is set every blank gets a backslash (a path for showing).
    std::string TransformPath(const char* path, char noescape) const;
    // The parameter text, unchanged.
    const char* TransformParams(const char* parameters) const { return parameters; }
    // The program's private folder of this run, where launches get their folders.
    std::string GetTmpPath() const;
    // The launch's own folder, "addon<n>/" in it.
    std::string RunFolder(const OneAddOn* addon) const;
    // The launcher dialog; 0.
    int ShowAddOnsWindow();

    // The add-on's command into `command` and `cmdline` (shown form): 0; 1
    // when the add-on is not valid, 2 when its parameters hold an open quote
    // (both unchanged).
    int CreateCmdLine(OneAddOn* addon);
    // "<word><launch number>.txt" in the launch's folder ("input" for a null
    // word); empty, with the reason in pathproblem, when the name would leave it.
    std::string CreatePath2Output(const OneAddOn* addon, const char* word);
    std::string CreatePath2Input(const OneAddOn* addon, const char* word);
    // One launch: 3 when nothing was started for want of a folder or an
    // input file, else 0 (failures told in a message or the log).
    int LaunchAddOn(OneAddOn* addon);
    // The input file: 0, 2 when it cannot be written, else FillInputStream's failure.
    char FillInput(OneAddOn* addon);
    // The last launched add-on's output into `output`: 0, 1 when none was
    // launched, 2 when the file is missing or cannot be read. Read back
    // within bounds: log lines up to loglinelimit (the rest counted on the
    // log), any other output up to outputlimit bytes (a larger one is not
    // read: half a data set or half the notes would pass for the whole).
    char FillOutput();

    // The add-ons folder's descriptors, by name; the first MAXADDONS kept.
    void Scan();

    std::string folder;  // the add-ons folder, ending in '/'
    int32_t count = 0;
    OneAddOn* addons[MAXADDONS] = {};
    BHString cmdline;          // the last command built, as shown
    AddOnCommand command;      // the same, as run
    BHString output;           // the last launch's output text
    size_t outputlimit = size_t(256) << 20;
    int32_t loglinelimit = 10000;
    OneAddOn* lastlaunched = nullptr;
    BHString context;          // "NODATA", "CLUSTERING" or "CLASSMARKING"
    int32_t rememberedrow = 0;
    int32_t launchcounter = 0;
    std::string pathproblem;   // why the last path could not be made
};

// A null text counts as empty: 0 both empty, 1 exactly one empty, else strcmp.
int cmpstrings(const char* a, const char* b);
// The path with a backslash before every blank (for showing).
std::string filepath2commandpath(const char* path);
