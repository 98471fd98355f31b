/*
 * Reads descriptor files into OneAddOn objects and carries a launch from descriptor to output
 * text. LaunchAddOn leads: it takes a new launch number, has CreateCmdLine fill command, makes the
 * run folder, writes the input file, runs the program through the host and calls FillOutput. The
 * number stored in the add-on ties these steps together, because folder and file names are worked
 * out from it again at each step. The reason for a refused path travels in pathproblem, and
 * FillOutput finds its add-on through lastlaunched. The registry owns the add-ons it scanned, and
 * each of them owns its texts.
 */
#include "addons/addons.h"

#include "addons/addonswindow.h"
#include "addons/inputfile.h"
#include "engine/configfolder.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/tagtext.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kSection = "KestrivaleAddOn";
constexpr const char* kHome = "$KSEXTHOME";

// The copy comes from malloc because settext and freetexts release it with free. Null comes back
// for a null text and also when memory runs out.
char* copytext(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = strlen(text);
    char* c = static_cast<char*>(malloc(n + 1));
    if (c)
        memcpy(c, text, n + 1);
    return c;
}

// A value runs to the end of its line.
std::string lineof(const char* value) { return std::string(value, strcspn(value, "\r\n")); }

bool yes(const char* value) { return value && (value[0] == 'Y' || value[0] == 'y'); }

// Reading stops at the first character that is no digit: "12abc" gives 12, and a text without
// leading digits gives 0.
int32_t leadinginteger(const char* value) { return value ? int32_t(strtol(value, nullptr, 10)) : 0; }

// A text written on a value line: what a reader can take back, up to its
// first line break (a line break would start a line of another key).
std::string oneline(const char* text) { return text ? lineof(text) : std::string(); }

} // namespace

// --- OneAddOn ---

OneAddOn::OneAddOn() { PrepareAddOn(); }

// A key missing from the section leaves its field at the default set by PrepareAddOn. A file that
// cannot be opened leaves loaded and valid at 0, but path and filename are kept, so the entry can
// still be named in messages.
OneAddOn::OneAddOn(const char* p, const char* name)
{
    PrepareAddOn();
    settext(path, p);
    settext(filename, name);
    FILE* f = p ? fopen(p, "rb") : nullptr;
    if (!f)
        return;
    loaded = 1;
    BHString section;
    // A result of 0 means the section was found. The values are then looked up in section, and a
    // text value is cut at its line end by lineof because the section text runs on behind it.
    if (OpenSectionTag(f, kSection, section, 0, 0) == 0) {
        valid = 1;
        const auto text = [&](const char* key, char*& field) {
            if (const char* v = GetSectionValue(key, section))
                settext(field, lineof(v).c_str());
        };
        text("Description", Description);
        if (const char* v = GetSectionValue("Java", section))
            Java = yes(v);
        if (const char* v = GetSectionValue("ForceUserDir", section))
            ForceUserDir = yes(v);
        if (const char* v = GetSectionValue("Color", section))
            Color = leadinginteger(v);
        text("Vendor", Vendor);
        text("Executable", Executable);
        text("ClassPath", ClassPath);
        text("Parameters", Parameters);
        text("JavaParameters", JavaParameters);
        if (const char* v = GetSectionValue("CLInputStr", section))
            CLInputStr.append(lineof(v).c_str());
        if (const char* v = GetSectionValue("CMInputStr", section))
            CMInputStr.append(lineof(v).c_str());
        if (const char* v = GetSectionValue("hasoutput", section))
            hasoutput = uint8_t(leadinginteger(v));
        if (const char* v = GetSectionValue("outputtype", section))
            outputtype = leadinginteger(v);
        if (const char* v = GetSectionValue("hasinput", section))
            hasinput = uint8_t(leadinginteger(v));
        if (const char* v = GetSectionValue("inputtype", section))
            inputtype = leadinginteger(v);
    }
    fclose(f);
    // Checked after the section is read: a descriptor that names no program stays loaded but is
    // not valid, and CreateCmdLine then refuses it with 1.
    if (!Executable || !*Executable)
        valid = 0;
}

OneAddOn::~OneAddOn() { freetexts(); }

OneAddOn::OneAddOn(const OneAddOn& other) { copyfrom(other); }

OneAddOn& OneAddOn::operator=(const OneAddOn& other)
{
    // The test is needed: copyfrom empties CLInputStr and CMInputStr before it appends the
    // source's text, so assigning an add-on to itself would lose both.
    if (this != &other)
        copyfrom(other);
    return *this;
}

void OneAddOn::copyfrom(const OneAddOn& o)
{
    loaded = o.loaded, valid = o.valid, Java = o.Java, ForceUserDir = o.ForceUserDir;
    settext(Vendor, o.Vendor);
    settext(Description, o.Description);
    settext(filename, o.filename);
    settext(path, o.path);
    settext(Executable, o.Executable);
    settext(ClassPath, o.ClassPath);
    settext(Parameters, o.Parameters);
    settext(JavaParameters, o.JavaParameters);
    Color = o.Color, usable = o.usable, launchnumber = o.launchnumber;
    hasinput = o.hasinput, inputtype = o.inputtype, hasoutput = o.hasoutput, outputtype = o.outputtype;
    CLInputStr.reset();
    CLInputStr.append(o.CLInputStr.getText() ? o.CLInputStr.getText() : "");
    CMInputStr.reset();
    CMInputStr.append(o.CMInputStr.getText() ? o.CMInputStr.getText() : "");
}

// cmpstrings gives 0 for equal texts, hence the negations. It takes null and empty as equal, so a
// descriptor without a Vendor line matches one whose Vendor is empty.
bool OneAddOn::operator==(const OneAddOn& o) const
{
    return Java == o.Java && ForceUserDir == o.ForceUserDir && Color == o.Color && hasoutput == o.hasoutput &&
           outputtype == o.outputtype && hasinput == o.hasinput && inputtype == o.inputtype &&
           !cmpstrings(Description, o.Description) && !cmpstrings(Vendor, o.Vendor) &&
           !cmpstrings(Executable, o.Executable) && !cmpstrings(ClassPath, o.ClassPath) &&
           !cmpstrings(Parameters, o.Parameters) && !cmpstrings(JavaParameters, o.JavaParameters) &&
           !cmpstrings(CMInputStr.getText(), o.CMInputStr.getText()) &&
           !cmpstrings(CLInputStr.getText(), o.CLInputStr.getText());
}

void OneAddOn::settext(char*& field, const char* text)
{
    // Copied before the old text is freed, because text may be the field's own value or point into
    // it.
    char* c = copytext(text);
    free(field);
    field = c;
}

void OneAddOn::freetexts()
{
    for (char** f : {&Vendor, &Description, &filename, &path, &Executable, &ClassPath, &Parameters, &JavaParameters}) {
        free(*f);
        *f = nullptr;
    }
}

void OneAddOn::PrepareAddOn()
{
    // This frees the old texts, so the pointers must be null or owned by now; the member
    // initialisers see to that when a constructor calls it.
    freetexts();
    loaded = valid = Java = ForceUserDir = 0;
    Color = 255;
    usable = 0;
    launchnumber = 0;
    hasinput = 0;
    inputtype = 0;
    hasoutput = 0;
    outputtype = 0;
    CLInputStr.reset();
    CMInputStr.reset();
}

// Keys with a null text or a zero number are left out, and reading the file back gives the same
// defaults through PrepareAddOn. Color is written even when 0, since its default is 255 and a
// missing key would turn 0 into 255.
char OneAddOn::SaveIt()
{
    SafeFile file;
    FILE* f = path ? file.open(path) : nullptr;
    if (!f) {
        message(-1, "Can't open %s for writing.", path ? path : "");
        return 1;
    }
    OpenTag(f, kSection);
    PutOneValue(f, "Java", "%s", Java ? "Yes" : "No");
    PutOneValue(f, "Color", "%d", int(Color));
    PutOneValue(f, "ForceUserDir", "%s", ForceUserDir ? "Yes" : "No");
    const auto text = [f](const char* key, const char* value) {
        if (value)
            PutOneValue(f, key, "%s", oneline(value).c_str());
    };
    text("Description", Description);
    text("Vendor", Vendor);
    text("ClassPath", ClassPath);
    text("Executable", Executable);
    text("Parameters", Parameters);
    text("JavaParameters", JavaParameters);
    if (hasoutput)
        PutOneValue(f, "hasoutput", "%d", int(hasoutput));
    if (outputtype)
        PutOneValue(f, "outputtype", "%d", int(outputtype));
    if (hasinput)
        PutOneValue(f, "hasinput", "%d", int(hasinput));
    if (inputtype)
        PutOneValue(f, "inputtype", "%d", int(inputtype));
    if (CLInputStr.length())
        text("CLInputStr", CLInputStr.getText());
    if (CMInputStr.length())
        text("CMInputStr", CMInputStr.getText());
    CloseTag(f, kSection);
    // Failure can still come here after every line was written, so 0 is returned only once commit
    // has succeeded.
    if (!file.commit()) {
        message(-1, "Can't open %s for writing.", path);
        return 1;
    }
    return 0;
}

char OneAddOn::AddOnIsMacApp() const
{
    const size_t n = Executable ? strlen(Executable) : 0;
    // The name must be longer than the ending itself, and case counts: "Foo.app" is a bundle,
    // while ".app" and "Foo.APP" are not. CreateCmdLine relies on this when it cuts four
    // characters off.
    return n > 4 && strcmp(Executable + n - 4, ".app") == 0;
}

void OneAddOn::ComputeIsOk4Context(const char* context)
{
    const char* c = context ? context : "";
    // An add-on without input suits every context. With input, type 0 needs CLUSTERING in the
    // context and any other type needs CLASSMARKING, so a null context, taken as empty, leaves
    // such an add-on unusable.
    const bool a = !hasinput || (inputtype != 0 ? strstr(c, "CLASSMARKING") != nullptr : strstr(c, "CLUSTERING") != nullptr);
    // Notes output needs a loaded run.
    const bool b = !(hasoutput && outputtype == ADDONOUTNOTES && strstr(c, "NODATA"));
    usable = a && b;
}

// --- free functions ---

int cmpstrings(const char* a, const char* b)
{
    // The result tells equal from different, not an order: one empty text gives 1 whichever side
    // it is on.
    const bool ea = !a || !*a, eb = !b || !*b;
    if (ea && eb)
        return 0;
    if (ea || eb)
        return 1;
    return strcmp(a, b);
}

std::string filepath2commandpath(const char* path)
{
    std::string out;
    for (const char* p = path ? path : ""; *p; ++p) {
        if (*p == ' ')
            out += '\\';
        out += *p;
    }
    return out;
}

// --- ExtAddOns ---

ExtAddOns::ExtAddOns()
{
    const std::string config = configfolder();
    // Without a configuration folder the name stays empty rather than becoming a relative
    // "AddOns/", and Scan then reads nothing.
    folder = config.empty() ? std::string() : config + "AddOns/";
    Scan();
}

ExtAddOns::ExtAddOns(const std::string& f) : folder(f)
{
    // Scan and TransformPath join names straight onto folder, so the ending '/' has to be there.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    Scan();
}

ExtAddOns::~ExtAddOns()
{
    // Only the objects Scan made are deleted; lastlaunched is a plain pointer and owns nothing.
    for (int32_t i = 0; i < count; ++i)
        delete addons[i];
}

// Names are gathered and sorted before any descriptor is read, so the order does not depend on the
// file system and the limit keeps the first ones by name. Entries are added from count onwards
// without clearing, so count must be 0 on entry.
void ExtAddOns::Scan()
{
    if (folder.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<std::string> names;
    // The error code replaces exceptions: a folder that cannot be opened gives no names, and an
    // error on the way ends the loop with the names found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code e2;
        if (it->is_directory(e2))
            continue;
        const size_t dot = name.rfind('.');
        // Only the part after the last dot counts, in exact case: "a.ksext" is taken,
        // "a.ksext.bak" and "a.KSEXT" are not.
        if (dot != std::string::npos && name.compare(dot + 1, std::string::npos, "ksext") == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    if (names.size() > size_t(MAXADDONS)) {
        cwritef(loglevel::warning, "%d add-on descriptors left out: at most %d are read.\n", int(names.size() - MAXADDONS),
                int(MAXADDONS));
        names.resize(MAXADDONS);
    }
    for (const std::string& name : names)
        addons[count++] = new OneAddOn((folder + name).c_str(), name.c_str());
}

std::string ExtAddOns::TransformPath(const char* path, char noescape) const
{
    if (!path)
        return std::string();
    std::string p = path;
    const size_t n = strlen(kHome);
    // One character after the word is dropped, the '/' that folder already ends in. With folder
    // "/c/AddOns/", "$KSEXTHOME/bin/x" becomes "/c/AddOns/bin/x", and the word alone becomes the
    // folder itself.
    if (p.compare(0, n, kHome) == 0)
        p = folder + (p.size() > n ? p.substr(n + 1) : std::string());
    return noescape ? p : filepath2commandpath(p.c_str());
}

std::string ExtAddOns::GetTmpPath() const { return addonhost().privatefolder(); }

std::string ExtAddOns::RunFolder(const OneAddOn* addon) const
{
    // An empty result means there is no private folder; pathinfolder and makerunfolder both refuse
    // it. Otherwise launch 3 gets "addon3/" below the private folder.
    const std::string tmp = GetTmpPath();
    if (tmp.empty())
        return std::string();
    return tmp + "addon" + std::to_string(addon ? addon->launchnumber : 0) + "/";
}

std::string ExtAddOns::CreatePath2Output(const OneAddOn* addon, const char* word)
{
    const std::string name = std::string(word ? word : "output") + std::to_string(addon ? addon->launchnumber : 0) + ".txt";
    std::string path;
    // pathproblem is written only on refusal and is not cleared on success, so it has a meaning
    // only right after an empty result. For launch 3 and a null word the name is "output3.txt".
    if (!pathinfolder(RunFolder(addon), name, path, pathproblem))
        return std::string();
    return path;
}

std::string ExtAddOns::CreatePath2Input(const OneAddOn* addon, const char* word)
{
    return CreatePath2Output(addon, word ? word : "input");
}

// Everything is built in a local command and stored only at the end, which is why results 1 and 2
// leave the previous command as it was. A refused input or output path is no error here: it stays
// empty in the command, and LaunchAddOn checks for that.
int ExtAddOns::CreateCmdLine(OneAddOn* addon)
{
    if (!addon || !addon->valid)
        return 1;
    AddOnCommand c;
    std::vector<std::string> words;
    const auto split = [&words, &c](const char* text) {
        if (!text || !*text)
            return true;
        // splitparameters clears words at each call, so the list can be reused; arguments grow
        // only when the whole text could be split.
        if (!splitparameters(text, words))
            return false;
        c.arguments.insert(c.arguments.end(), words.begin(), words.end());
        return true;
    };
    if (addon->Java) {
        // java, then the user folder, the class path, Parameters, the class, JavaParameters.
        c.program = "java";
        // Taken without backslashes, since each argument reaches the program as it is and a
        // backslash would become part of the path.
        const std::string classpath = TransformPath(addon->ClassPath ? addon->ClassPath : "", 1);
        if (addon->ForceUserDir)
            c.arguments.push_back("-Duser.dir=" + classpath);
        if (addon->ClassPath && *addon->ClassPath) {
            c.arguments.push_back("-cp");
            c.arguments.push_back(classpath);
        }
        if (!split(addon->Parameters))
            return 2;
        // The class splits the list: java takes what stands before it as its own options and hands
        // what follows to the class. ClassPath "lib", Parameters "-Xmx1g", Executable "Main" and
        // JavaParameters "-v" give java -cp lib -Xmx1g Main -v.
        c.arguments.push_back(TransformPath(addon->Executable, 1));
        if (!split(addon->JavaParameters))
            return 2;
    } else {
        std::string program = TransformPath(addon->Executable, 1);
        if (addon->AddOnIsMacApp()) {
            // A bundle runs the program of its own name inside it.
            const std::string exe = addon->Executable;
            // For "$KSEXTHOME/Foo.app" last is "Foo.app"; without its four last characters it is
            // "Foo", so the program ends in "/Foo.app/Contents/MacOS/Foo".
            const size_t slash = exe.rfind('/');
            const std::string last = slash == std::string::npos ? exe : exe.substr(slash + 1);
            program += "/Contents/MacOS/" + last.substr(0, last.size() - 4);
        }
        c.program = program;
        if (!split(TransformParams(addon->Parameters)))
            return 2;
    }
    c.folder = RunFolder(addon);
    if (addon->hasinput)
        c.input = CreatePath2Input(addon, nullptr);
    if (addon->hasoutput)
        c.output = CreatePath2Output(addon, nullptr);
    command = c;
    cmdline.reset();
    cmdline.append(commanddisplay(c).c_str());
    return 0;
}

int ExtAddOns::ShowAddOnsWindow()
{
    GetGGAContext(&context);
    // usable depends on the context of the moment, so it is worked out again at each opening,
    // before the dialog is given the registry.
    for (int32_t i = 0; i < count; ++i)
        addons[i]->ComputeIsOk4Context(context.getText());
    AddOnsWindow dialog("External Program Launcher", 600, 400, this);
    // Cleared before the dialog is shown, so that an add-on found here afterwards was launched
    // from this showing and not an earlier one.
    lastlaunched = nullptr;
    dialog.SetMinSize(400, 200);
    dialog.SetCanResize(1);
    // The remembered row, or the last one when the list has become shorter since.
    if (rememberedrow >= count)
        rememberedrow = count - 1;
    if (rememberedrow >= 0)
        dialog.table->SetSimpleSelection((unsigned long)rememberedrow);
    dialog.SetOKButton();
    dialog.ShowDialog();
    rememberedrow = dialog.table->selected;
    return 0;
}

char ExtAddOns::FillInput(OneAddOn* addon)
{
    const std::string path = CreatePath2Input(addon, nullptr);
    const BHString* keywords = addon->inputtype == 0 ? &addon->CLInputStr
                               : addon->inputtype == 1 ? &addon->CMInputStr
                                                       : nullptr;
    char result = 1;
    if (!path.empty()) {
        if (keywords)
            result = char(WriteInputFile(keywords->getText() ? keywords->getText() : "", path.c_str()));
        else if (!writefileatomically(path.c_str(), "", 0))
            result = 2;
    }
    // Only 2 is reported here. Other failures of WriteInputFile are passed on as they are, and
    // LaunchAddOn adds its own message for any result but 0.
    if (path.empty() || result == 2) {
        message(-1, "Can't open %s for writing.", path.empty() ? pathproblem.c_str() : path.c_str());
        return 2;
    }
    return result;
}

namespace {
std::string sizetext(size_t bytes)
{
    // Only whole megabytes are shortened: 268435456 gives "256 MB", while 1500000 gives "1500000
    // bytes".
    return bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0 ? std::to_string(bytes >> 20) + " MB"
                                                                        : std::to_string(bytes) + " bytes";
}
} // namespace

char ExtAddOns::FillOutput()
{
    if (!lastlaunched)
        return 1;
    // The same name that CreatePath2Output makes for a null word, built from the number of the
    // add-on launched last.
    const std::string path = RunFolder(lastlaunched) + "output" + std::to_string(lastlaunched->launchnumber) + ".txt";
    struct stat st;
    // Looked up first so that a program that wrote no file is told on the log, apart from a file
    // that is there but cannot be read.
    if (lstat(path.c_str(), &st) != 0) {
        cwritef(loglevel::error, "Output \"%s\" not found.\n", path.c_str());
        return 2;
    }
    // Only the plain file the program left in its folder is read: never
    // what a link there would lead to.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // The type and size are taken from the open descriptor, so they belong to the very file that
    // is read below, even if the name changes hands meanwhile.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        message(-1, "Can't open %s for reading.", path.c_str());
        return 2;
    }
    output.reset();
    const bool log = lastlaunched->outputtype == ADDONOUTLOG;
    // A log may be cut and still be of use, so only the other output types are refused by size
    // before reading.
    if (!log && uint64_t(st.st_size) > outputlimit) {
        close(fd);
        message(-1, "The output of the external program (%lld bytes) is larger than %s: it was not read.",
                (long long)st.st_size, sizetext(outputlimit).c_str());
        return 2;
    }
    char buffer[65536];
    bool failed = false, nomemory = false, bytescut = false;
    int32_t lines = 0;
    size_t leftout = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal has failed at nothing and is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        size_t keep = size_t(n);
        // The log takes whole lines up to its limit; the rest is only counted.
        for (size_t i = 0; log && i < keep; ++i)
            if (lines >= loglinelimit)
                keep = i;
            else if (buffer[i] == '\n')
                ++lines;
        // Every output, the log too (one endless line), is kept within its size.
        if (size_t(output.length()) + keep > outputlimit) {
            // The subtraction cannot wrap: each earlier append was held to the same limit, so the
            // length is never above it.
            keep = outputlimit - size_t(output.length());
            bytescut = true;
        }
        // Reading goes on to the end of the file after a limit is reached, so that the warning can
        // give the full number of bytes left out.
        leftout += size_t(n) - keep;
        if (!output.append(buffer, keep)) {
            failed = nomemory = true;
            break;
        }
    }
    close(fd);
    if (failed) {
        if (nomemory)
            message(-1, "Out of memory: the output of the external program was not read.");
        else
            message(-1, "Can't open %s for reading.", path.c_str());
        output.reset();
        return 2;
    }
    // The byte limit is asked about first, because a log can meet both limits and this cut is the
    // one that may fall inside a line.
    if (leftout && log && bytescut)
        cwritef(loglevel::warning, "The output of the external program is cut at %s: %zu bytes left out.\n",
                sizetext(outputlimit).c_str(), leftout);
    else if (leftout && log)
        cwritef(loglevel::warning, "The output of the external program is cut at %d lines: %zu bytes left out.\n",
                int(loglinelimit), leftout);
    else if (leftout) {
        // It grew while read: not the whole of it either.
        output.reset();
        message(-1, "The output of the external program is larger than %s: it was not read.",
                sizetext(outputlimit).c_str());
        return 2;
    }
    return 0;
}

namespace {

// The launch's own folder, private to the user; false after a message.
bool makerunfolder(const std::string& path)
{
    if (path.empty()) {
        message(-1, "The external program has no folder of its own:\nthis run of the program has no private folder.");
        return false;
    }
    // The added "x" stands for a file in the folder, so the check is made on a path that ends in a
    // name and not in '/'.
    const std::string problem = filenameproblem(path + "x");
    struct stat st;
    // A folder already there is accepted, but only if it is a directory that belongs to the
    // effective user. The mode 0700 applies to a folder made here.
    if (!problem.empty() || (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) || lstat(path.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        message(-1, "Can't create the folder %s.", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int ExtAddOns::LaunchAddOn(OneAddOn* addon)
{
    if (!addon)
        return 0;
    // Must come before CreateCmdLine, which works the folder and file names out from it. The
    // counter also moves on for launches that are refused later, so their numbers are not used
    // again by this registry.
    addon->launchnumber = ++launchcounter;
    // Emptied at the start, so that a launch that fails leaves no text of an earlier one behind.
    output.reset();
    const int built = CreateCmdLine(addon);
    if (built == 1) {
        message(-1, "%s is not a valid external program.", addon->filename ? addon->filename : "This");
        return 0;
    }
    if (built == 2) {
        message(-1, "A quote is left open in the parameters of %s.", addon->filename ? addon->filename : "this program");
        return 0;
    }
    if (!makerunfolder(command.folder))
        return 3;
    // The files of this launch: refused, never cut or moved, when their
    // names cannot lie in the launch's folder.
    if (addon->hasinput && command.input.empty()) {
        // An empty path for a file the add-on wants can only mean that pathinfolder refused it,
        // and pathproblem holds the reason.
        message(-1, "Can't open %s for writing.", pathproblem.c_str());
        message(-1, "Error, unable to create input.");
        return 3;
    }
    if (addon->hasoutput && command.output.empty()) {
        message(-1, "The output file can't be made: %s.", pathproblem.c_str());
        return 3;
    }
    // The counter starts at 0 in each registry, so another registry in the same run can come to
    // the same folder. An old output there must not pass for this program's when it writes none.
    if (addon->hasoutput)
        unlink(command.output.c_str());
    if (addon->hasinput && FillInput(addon) != 0) {
        message(-1, "Error, unable to create input.");
        return 3;
    }
    AddOnHost& host = addonhost();
    // Without an output there is nothing to wait for: the program is started and left to itself,
    // and FillOutput is not called.
    if (!addon->hasoutput) {
        std::string why;
        if (!host.startdetached(command, why))
            message(-1, "Can't start %s.", command.program.c_str());
        lastlaunched = addon;
        return 0;
    }
    if (!host.canwait()) {
        message(-1, "Close last external program interface first.");
        lastlaunched = addon;
        return 0;
    }
    const AddOnEnd end = host.runandwait(command);
    // Set before the outcome is judged, because FillOutput below reads it. It names the add-on
    // last tried, also after a failed start, so it does not show that there is output.
    lastlaunched = addon;
    // Only an ended program gets past this switch, with status 0 or with the user's consent. Every
    // other outcome returns with output still empty.
    switch (end.how) {
    case AddOnEnd::How::notstarted: message(-1, "Can't start %s.", command.program.c_str()); return 0;
    case AddOnEnd::How::stopped: cwritef(loglevel::error, "External program stopped.\n"); return 0;
    case AddOnEnd::How::crashed:
        // A program that died half way leaves half an output: none is read.
        cwritef(loglevel::error, "External program ended by signal %d.\n", end.status);
        if (!end.errortail.empty())
            cwritef(loglevel::error, "%s\n", end.errortail.c_str());
        return 0;
    case AddOnEnd::How::ended:
        if (end.status != 0) {
            cwritef(loglevel::error, "External program ended with status %d.\n", end.status);
            if (!end.errortail.empty())
                cwritef(loglevel::error, "%s\n", end.errortail.c_str());
            // Its output may be half written: handed on only when the user says so.
            if (!yesnodefaultno("The program ended with status %d. Use its output anyway?", end.status))
                return 0;
        }
        break;
    }
    // A failed read still returns 0, since the program did run; the empty output is what tells the
    // difference.
    if (FillOutput() != 0)
        message(-1, "Error, unable to get output (3).");
    return 0;
}
