// Run parameters of the clustering instance: loading, the editor's checks,
// their effects, the parameter file and the log description.
#include "model/instance/chipcore.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "engine/configfolder.h"
#include "engine/ks3main.h"
#include "engine/lineio.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/safefile.h"
#include "engine/stopwatch.h"
#include "model/distance/distance.h"
#include "model/instance/criterion.h"
#include "model/instance/params.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const yesnochoices[] = {"Yes", "No", nullptr};

// The text of the last refused entry, per task.
thread_local std::string errortext;

const char* refuse(std::string text)
{
    errortext = std::move(text);
    return errortext.c_str();
}

// A yes/no text is accepted when empty or when it starts with Y, y, N or n.
bool yesnoaccepted(const char* text)
{
    return !text[0] || strchr("YyNn", text[0]);
}

bool isyes(const char* text)
{
    return text[0] == 'y' || text[0] == 'Y';
}

const char* yesnotext(unsigned char flag)
{
    return flag ? "Yes" : "No";
}

// Decimal integer as the standard conversion reads it (no number reads as 0),
// kept within the range of a long.
long readlong(const char* text)
{
    errno = 0;
    return strtol(text, nullptr, 10);
}

float readfloat(const char* text)
{
    return float(c_strtod(text, nullptr));
}

int findname(const char* const* names, const char* text)
{
    for (int i = 0; names[i]; ++i)
        if (!strcmp(names[i], text))
            return i;
    return -1;
}

// A count that the program's tables must hold: beyond the capacity it is
// capped, and the log says so.
uint32_t capped(long value, uint32_t capacity, const char* key, const char* text)
{
    if (value >= 0 && uint64_t(value) <= capacity)
        return uint32_t(value);
    cwritef(loglevel::warning, "%s %s exceeds the capacity; %u used instead.\n", key, text, capacity);
    return capacity;
}

void freeparavals()
{
    for (auto& v : paravals) {
        free(v);
        v = nullptr;
    }
}

void setparaval(int number, const char* text)
{
    if (number < 0 || number >= MAXPARAMS)
        return;
    free(paravals[number]);
    paravals[number] = kv_strdup(text);
}

const paramdefstr* listedrow(const paramdefstr* defs, int row)
{
    if (row < 0)
        return nullptr;
    for (const paramdefstr* d = defs; d->number >= 0; ++d)
        if (d->listed && row-- == 0)
            return d;
    return nullptr;
}

const char* keyofnumber(const paramdefstr* defs, unsigned number)
{
    for (const paramdefstr* d = defs; d->number >= 0; ++d)
        if (unsigned(d->number) == number)
            return d->key;
    return "";
}

void appendnumber(char* title, size_t size, uint32_t n)
{
    const size_t len = strlen(title);
    if (len < size)
        snprintf(title + len, size - len, "%u", n);
}

// Gives up the whole program when the user asks to quit from the editor.
[[noreturn]] void endprogramnow()
{
    closehelp();
    fflush(nullptr);
    std::_Exit(0);
}

} // namespace

void initparamvaluetexts()
{
    // The distance type and the criterion come from the parameter file.
    freeparavals();
    setparaval(0, kv_format("%u", nbrofkmeans).c_str());
    setparaval(1, yesnotext(logfirst));
    setparaval(3, yesnotext(farthestkmseeds));
    setparaval(4, yesnotext(mean0norm));
    setparaval(5, yesnotext(mean1norm));
    setparaval(6, yesnotext(useeuclidean));
    setparaval(7, yesnotext(arccospearson));
    setparaval(8, yesnotext(!allowNAs));
    setparaval(9, yesnotext(computeeisen));
    setparaval(10, kv_format("%u", maxitems2read).c_str());
    setparaval(11, kv_format("%g", double(mingrpdistance)).c_str());
    setparaval(12, kv_format("%g", double(maxdeviation)).c_str());
    setparaval(13, kv_format("%u", sizeofgrp2objbuffer).c_str());
    setparaval(14, kv_format("%u", kmeanstrials).c_str());
    setparaval(15, kmeansfilename);
    setparaval(16, yesnotext(subcolmeans));
}

std::string chipcore::paramfilepath() const
{
    if (!paramfilename.empty())
        return paramfilename;
    return configfile("bchipprm.txt");
}

void chipcore::loadparamvalues()
{
    freeparavals();
    for (paramdefstr* d = paramdefs; d->number >= 0; ++d)
        d->found = 0;
    const std::string path = paramfilepath();

    // The whole file, whatever its length. A missing file is the usual case
    // on a first run: the log says so, without a box from the file callback.
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(path, ec);
    const uintmax_t size = exists ? std::filesystem::file_size(path, ec) : 0;
    std::vector<char> text;
    bool read = false;
    if (exists && !ec && size < uintmax_t(LONG_MAX)) {
        try {
            text.assign(size_t(size) + 1, 0);
            read = readlocalfile(path.c_str(), text.data(), long(size)) != 0;
        } catch (const std::bad_alloc&) {
            read = false;
        }
    }
    if (!read) {
        cwritef(LOGPURPLE, "Parameters file '%s' not found, using defaults.\n", path.c_str());
    } else {
        text.back() = 0;
        const char* cursor = text.data();
        std::string line;
        while (rvgets(line, &cursor)) {
            const size_t blank = line.find(' ');
            if (blank == std::string::npos)
                continue;
            line[blank] = 0;
            const char* key = line.c_str();
            const char* value = line.c_str() + blank + 1;
            for (paramdefstr* d = paramdefs; d->number >= 0; ++d)
                if (!strcmp(d->key, key)) {
                    d->found = 1;
                    setparaval(d->number, value);
                    setparamvalue(unsigned(d->number), value);
                    break;
                }
        }
    }
    for (paramdefstr* d = paramdefs; d->number >= 0; ++d)
        if (!d->found) {
            setparaval(d->number, d->defvalue);
            setparamvalue(unsigned(d->number), d->defvalue);
        }
}

char chipcore::editparams(const char* title, char flag, bool askbeforequit)
{
    if (!statoutfilename.empty())
        return 1;
    std::vector<char*> labels, values, helps;
    std::vector<std::string> store;
    store.reserve(3 * MAXPARAMS);
    int n = 0;
    for (const paramdefstr* d = paramdefs; d->number >= 0 && n < MAXPARAMS; ++d) {
        if (!d->listed)
            continue;
        paranames[n++] = d->label;
        const char* value = d->number < MAXPARAMS && paravals[d->number] ? paravals[d->number] : "";
        store.emplace_back(d->label);
        labels.push_back(store.back().data());
        store.emplace_back(value);
        values.push_back(store.back().data());
        if (d->help) {
            store.emplace_back(d->help);
            helps.push_back(store.back().data());
        } else {
            helps.push_back(nullptr);
        }
    }
    paranames[n] = nullptr;
    labels.push_back(nullptr);
    values.push_back(nullptr);
    helps.push_back(nullptr);
    char* contexts[1] = {nullptr};

    timerclock::suspendalltimers();
    char result;
    for (;;) {
        result = EditParameterList(title, 0, labels.data(), values.data(), helps.data(), flag, nullptr, contexts,
                                   nullptr, nullptr);
        if (result != 3)
            break;
        if (!askbeforequit || yesno(0, "Sure to abort and quit now?"))
            endprogramnow();
    }
    if (result != 2)
        saveparamfile();
    timerclock::resumealltimers();
    return result;
}

char chipcore::loadsaveparams(char flag)
{
    loadparamvalues();
    const std::string path = paramfilepath();
    const char result = editparams(path.c_str(), flag, true);
    appendnumber(runtitlebuf, sizeof runtitlebuf, nbrofkmeans);
    return result;
}

char ks2loadsaveparams(chipcore& inst, char flag)
{
    inst.loadparamvalues();
    const char result = inst.editparams("Kestrivale Run parameters", flag, false);
    appendnumber(inst.runtitlebuf, sizeof inst.runtitlebuf, nbrofkmeans);
    if (result != 2)
        doinitthepop = (classmarker || gspcalling == 1) ? 1 : 0;
    return result;
}

int chipcore::ParamEntryType(int row, char** choices, char** helps)
{
    const paramdefstr* d = listedrow(paramdefs, row);
    if (!d) {
        helps[0] = nullptr;
        return 0;
    }
    auto copylist = [](char** to, const char* const* from) {
        int i = 0;
        for (; from[i]; ++i)
            to[i] = const_cast<char*>(from[i]);
        to[i] = nullptr;
    };
    switch (d->number) {
    case 2:
        copylist(choices, distname);
        copylist(helps, disthelp);
        return 1;
    case 17: {
        int i = 0;
        for (; grptypenames[i]; ++i) {
            choices[i] = const_cast<char*>(grptypenames[i]);
            helps[i] = nullptr;
        }
        choices[i] = nullptr;
        helps[i] = nullptr;
        return 1;
    }
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 16:
    case 20:
        copylist(choices, yesnochoices);
        helps[0] = helps[1] = helps[2] = nullptr;
        return 2;
    default:
        return 0;
    }
}

const char* chipcore::ParamEntryInput(int row, const char* text, char force)
{
    const paramdefstr* d = listedrow(paramdefs, row);
    return d ? paramentrybynumber(d->number, text ? text : "", force) : nullptr;
}

const char* chipcore::paramentrybynumber(int number, const char* text, char force)
{
    switch (number) {
    case 0: {
        const long v = readlong(text);
        if (v < 2)
            return refuse("Minimum is 2.");
        if (v > 255)
            return refuse(kv_format("Maximum is %d.", 255));
        return nullptr;
    }
    case 1:
    case 3:
    case 8:
    case 9:
    case 16:
    case 20:
        if (!yesnoaccepted(text))
            return refuse("Must start with Y,y,N or n.");
        break;
    case 2:
        if (findname(distname, text) < 0)
            return refuse(kv_format("Unknown distance measure '%s'.", text));
        break;
    case 10:
        if (!force) {
            const long v = readlong(text);
            if (v < 500 || v > long(MAXOBJDATA))
                return refuse(kv_format("Must be between 500 and %u.", MAXOBJDATA));
        }
        break;
    case 11:
    case 12:
        if (!force) {
            const float v = readfloat(text);
            const float top = number == 11 ? 0.5f : 1.0f;
            if (!(v >= 0.0f && v <= top) &&
                !yesno(0, number == 11 ? "Should be within [0.0,0.5]. Proceed anyway?"
                                       : "Should be within [0.0,1.0]. Proceed anyway?"))
                return refuse("Out of bounds.");
        }
        break;
    case 13:
        if (readlong(text) < 100)
            return refuse("Minimum is 100.");
        break;
    case 14:
        if (!force && readlong(text) > 0)
            return refuse(kv_format("Maximum is %u trials.", 0u));
        break;
    case 15:
        if (strlen(text) > 255)
            return refuse("Length is limited to 255 chars.");
        break;
    case 17:
        if (findname(grptypenames, text) < 0)
            return refuse(kv_format("Unknown group assignment type '%s'.", text));
        return nullptr;
    default:
        return nullptr;
    }
    if (number == 20)
        instgmixfast = isyes(text);
    else
        setparamvalue(unsigned(number), text);
    return nullptr;
}

void chipcore::setparamvalue(unsigned number, const char* text)
{
    if (!text)
        text = "";
    switch (number) {
    case 1:
        logfirst = isyes(text);
        break;
    case 2: {
        const int t = findname(distname, text);
        if (t < 0)
            cwritef(loglevel::error, "Unknown distance measure '%s'.\n", text);
        disttype = t < 0 ? 0 : (unsigned char)t;
        setdisttypeparams(disttype);
        break;
    }
    case 3:
        farthestkmseeds = isyes(text);
        break;
    case 8:
        allowNAs = !isyes(text);
        break;
    case 9:
        computeeisen = isyes(text);
        break;
    case 10:
        maxitems2read = capped(readlong(text), MAXOBJDATA, keyofnumber(paramdefs, number), text);
        break;
    case 11:
        mingrpdistance = readfloat(text);
        break;
    case 12:
        maxdeviation = readfloat(text);
        break;
    case 13:
        sizeofgrp2objbuffer = capped(readlong(text), MAXGRP2OBJBUFFER, keyofnumber(paramdefs, number), text);
        break;
    case 14:
        kmeanstrials = uint32_t(readlong(text));
        break;
    case 15:
        snprintf(kmeansfilename, sizeof kmeansfilename, "%s", text);
        break;
    case 16:
        subcolmeans = isyes(text);
        break;
    case 17:
        if (findname(grptypenames, text) < 0)
            cwritef(loglevel::error, "Unknown group assignment type '%s'.\n", text);
        break;
    default:
        break;
    }
}

namespace {

struct disttypeswitches {
    unsigned char mean0, mean1, euclid, arccos;
    const char* code;
};

// Switches of the distance types 0 to 3; any other type is Euclidean.
const disttypeswitches disttable[] = {
    {1, 1, 0, 1, "Pa"}, {0, 1, 0, 1, "Ca"}, {0, 0, 1, 0, "E"}, {1, 1, 0, 1, "2Pa"}};

void applyswitches(chipcore& inst, const disttypeswitches& s, const char* code)
{
    mean0norm = s.mean0;
    mean1norm = s.mean1;
    useeuclidean = s.euclid;
    arccospearson = s.arccos;
    snprintf(inst.runtitlebuf, sizeof inst.runtitlebuf, "%s", code);
}

// An unknown type is reported and the Euclidean distance applies.
bool knowndisttype(unsigned t)
{
    if (t < 4)
        return true;
    message(0, "Unknown distance type %u,\nEuclidean assumed.", t);
    disttype = 2;
    return false;
}

} // namespace

void chipcore::setdisttypeparams(unsigned t)
{
    const disttypeswitches& s = disttable[knowndisttype(t) ? t : 2];
    applyswitches(*this, s, s.code);
}

void ks2setdisttypeparams(chipcore& inst, unsigned t)
{
    instgmixfast = instgmixasin = instgmixcorr = instgmixcost = sum1norm = 0;
    noisetype = false;
    if (clusteringtype == 0) {
        inst.chipcore::setdisttypeparams(t);
        return;
    }
    if (clusteringtype > 2)
        return;
    instgmixcorr = clusteringtype == 2;
    static const char* const gausscodes[] = {"GP", "GC", "GE", "G2P"};
    if (!knowndisttype(t)) {
        applyswitches(inst, disttable[2], "E");
        return;
    }
    instgmixcost = instgmixfast = 1;
    noisetype = true;
    instgmixasin = t != 2;
    applyswitches(inst, disttable[t], gausscodes[t]);
}

const char* chipcore::ParamFullCheck(char)
{
    if (gspcalling == 3 && nbrofkmeans != gspnofclasses &&
        !yesno(0, "Requested number of clusters (%u) is\ndifferent in imported classification (%u).\nContinue anyway?",
               nbrofkmeans, gspnofclasses))
        return "Please adjust the number of clusters.";
    if (randomdata && instgmixasin)
        return "Can't normalize on BH random data.";
    return nullptr;
}

const char* ks2paramfullcheck(chipcore& inst, char context)
{
    if (const char* e = inst.chipcore::ParamFullCheck(context))
        return e;
    if (noisetype && !instgmixcost)
        return "Noise detection only available with Gaussians Clustering Criterion.";
    const unsigned char mode = gspcalling;
    if ((mode == 1 || mode == 3) && instgmixcost && !instgmixfast)
        return "Classification import not available with Gaussians.\nPlease select a non-Gaussian clustering "
               "criterion.";
    return nullptr;
}

namespace {

// The parameter file held back in headless use until the run succeeded.
// Guarded: a program quitting on a signal asks for its name from another thread.
struct heldparamfile {
    std::mutex lock;
    std::string path, text;
    bool held = false;
    bool made = false;  // written by this program
};

heldparamfile& heldback()
{
    static heldparamfile h;
    return h;
}

// The whole file when it is a plain one that could be read.
bool readwholefile(const std::string& path, std::string& text)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    text.clear();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    const bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// A line's text and its end (LF, CR, CR LF or LF CR, or none at the end).
struct textline {
    std::string_view text, end;
};

std::vector<textline> splitlines(std::string_view all)
{
    std::vector<textline> lines;
    size_t at = 0;
    while (at < all.size()) {
        const size_t eol = all.find_first_of("\r\n", at);
        if (eol == std::string_view::npos) {
            lines.push_back({all.substr(at), {}});
            break;
        }
        size_t next = eol + 1;
        if (next < all.size() && (all[next] == '\r' || all[next] == '\n') && all[next] != all[eol])
            ++next;
        lines.push_back({all.substr(at, eol - at), all.substr(eol, next - eol)});
        at = next;
    }
    return lines;
}

// The key of a value line ("KEY value"); empty for a comment or a line
// without a blank.
std::string_view linekey(std::string_view line)
{
    if (line.empty() || line[0] == ';')
        return {};
    const size_t blank = line.find(' ');
    return blank == std::string_view::npos ? std::string_view() : line.substr(0, blank);
}

} // namespace

std::string mergeparamtext(const std::string& old, const std::string& fresh)
{
    // The value lines of the new text by key, each with its comment line.
    struct entry {
        std::string_view comment, line;
        bool used = false;
    };
    std::vector<std::pair<std::string_view, entry>> values;
    const std::vector<textline> freshlines = splitlines(fresh);
    for (size_t i = 0; i < freshlines.size(); ++i) {
        const std::string_view key = linekey(freshlines[i].text);
        if (key.empty())
            continue;
        const std::string_view comment =
            i > 0 && !freshlines[i - 1].text.empty() && freshlines[i - 1].text[0] == ';' ? freshlines[i - 1].text
                                                                                        : std::string_view();
        values.push_back({key, {comment, freshlines[i].text}});
    }
    // Every line of the old file stays as it was, but for the keys the new
    // text sets: each of their lines takes the new value (a key given twice
    // would otherwise bring the old value back).
    std::string merged;
    for (const textline& l : splitlines(old)) {
        const std::string_view key = linekey(l.text);
        bool replaced = false;
        for (auto& [k, e] : values)
            if (!key.empty() && k == key) {
                merged.append(e.line);
                e.used = true;
                replaced = true;
                break;
            }
        if (!replaced)
            merged.append(l.text);
        merged.append(l.end.empty() ? std::string_view("\n") : l.end);
    }
    for (auto& [k, e] : values) {
        if (e.used)
            continue;
        if (!e.comment.empty())
            merged.append(e.comment).append("\n");
        merged.append(e.line).append("\n");
    }
    return merged;
}

bool paramfileheadless = false;

bool flushparamfile()
{
    heldparamfile& h = heldback();
    std::unique_lock<std::mutex> hold(h.lock);
    if (!h.held)
        return true;
    const std::string path = h.path, text = h.text;
    hold.unlock();
    std::error_code ec;
    bool made = false, ok = true;
    // Made meanwhile by another run: that one stays.
    if (!std::filesystem::exists(path, ec)) {
        const std::filesystem::path target(path);
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path(), ec);
        made = ok = writefileatomically(path.c_str(), text.data(), text.size());
    }
    hold.lock();
    h.held = false;
    h.made = made;
    return ok;
}

std::string paramfiletomake()
{
    heldparamfile& h = heldback();
    std::lock_guard<std::mutex> hold(h.lock);
    return h.held || h.made ? h.path : std::string();
}

std::string paramfileproblem(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return "is a folder; expected a parameter file";
    // A device such as /dev/null reads as an empty file; a pipe is not read twice.
    if (!S_ISREG(st.st_mode))
        return {};
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return "cannot be read";
    std::string text(65536, '\0');
    text.resize(fread(text.data(), 1, text.size(), f));
    fclose(f);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return "is not a parameter file: it holds binary data";
    bool first = true;
    for (const textline& l : splitlines(text)) {
        if (l.text.size() > 2048)
            return "is not a parameter file: a line is longer than 2,048 bytes";
        if (!first || l.text.empty())
            continue;
        first = false;
        if (l.text[0] == ';')
            continue;
        const size_t word = l.text.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
        if (!isalpha((unsigned char)l.text[0]) || (word != std::string_view::npos && l.text[word] != ' '))
            return "is not a parameter file: its first line is neither a key nor a comment";
    }
    return {};
}

char chipcore::saveparamfile()
{
    const std::string path = paramfilepath();
    const char* const header = ";\n;  Kestrivale generated file, please do not edit.\n;\n";
    BHString text;
    if (!saveparamfilecore(text)) {
        cwritef(LOGPURPLE, "Can't write parameters file '%s', values not saved.\n", path.c_str());
        return 0;
    }
    // Comment lines and keys this program does not write (or does not know)
    // stay as they were, so that a file that worked gives the same run.
    std::string old;
    const bool exists = readwholefile(path, old);
    std::error_code ec;
    if (paramfileheadless) {
        // No person saw an editor: only a file that does not exist yet is
        // made, and only once the run has succeeded.
        if (!std::filesystem::exists(path, ec)) {
            heldparamfile& h = heldback();
            std::lock_guard<std::mutex> hold(h.lock);
            h.path = path;
            h.text = std::string(header) + text.getText();
            h.held = true;
        }
        return 1;
    }
    const std::string whole = exists ? mergeparamtext(old, text.getText()) : std::string(header) + text.getText();
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    if (!writelocalfile(path.c_str(), whole.data(), long(whole.size()))) {
        message(0, "Can't write %s.\nParameters not saved.", path.c_str());
        return 0;
    }
    return 1;
}

char chipcore::saveparamfilecore(BHString& out)
{
    bool ok = true;
    for (const paramdefstr* d = paramdefs; d->number >= 0; ++d) {
        if (!d->listed || d->kind != d->number)
            continue;
        const char* key = d->key;
        auto line = [&](const char* comment, const std::string& value) {
            ok = ok && out.appendf("%s\n%s %s\n", comment, key, value.c_str());
        };
        switch (d->number) {
        case 0: line(";Number of Clusters", kv_format("%u", nbrofkmeans)); break;
        case 1: line(";Log-transform data first", yesnotext(logfirst)); break;
        case 2: line(";Distance measure", disttype < 3 ? distname[disttype] : distname[2]); break;
        case 3: line(";Cluster seeds by farthest points", yesnotext(farthestkmseeds)); break;
        case 4: line(";Zero-mean normalization", yesnotext(mean0norm)); break;
        case 5: line(";Norm-1 normalization", yesnotext(mean1norm)); break;
        case 6: line(";Euclidean Distance", yesnotext(useeuclidean)); break;
        case 7: line(";ArcCos Pearson", yesnotext(arccospearson)); break;
        case 8: line(";Reject N/As", yesnotext(!allowNAs)); break;
        case 9: line(";Compute Eisen", yesnotext(computeeisen)); break;
        case 10: line(";Max number of profiles", kv_format("%u", maxitems2read)); break;
        case 11: line(";Min distance for group difference", kv_format("%g", double(mingrpdistance))); break;
        case 12: line(";Max distance for membership", kv_format("%g", double(maxdeviation))); break;
        case 13: line(";Size of G2O buffer", kv_format("%u", sizeofgrp2objbuffer)); break;
        case 14: line(";Number of k-Means trials", kv_format("%u", kmeanstrials)); break;
        case 15: line(";k-Means results to load", kmeansfilename); break;
        case 16: line(";Column mean zero", yesnotext(subcolmeans)); break;
        case 20: line(";Fast Gauss", yesnotext(instgmixfast)); break;
        default: break;
        }
    }
    return ok;
}

namespace {

constexpr uint32_t LOGDESCRED = 0x0100007F;
constexpr uint32_t LOGDESCGREEN = 0x01007F00;

void describe(bool gaussian)
{
    cwritef(LOGBLUE, "Log-transform data first          ");
    if (gaussian)
        cwritef(logfirst ? LOGDESCGREEN : LOGDESCRED, "%s\n", yesnotext(logfirst));
    else
        cwritef(logfirst ? LOGDESCRED : LOGDESCGREEN, "%s\n", yesnotext(logfirst));
    cwritef(LOGBLUE, "Distance Measure                  ");
    const char* name = disttype < 3 ? distname[disttype] : distname[2];
    if (gaussian)
        cwritef(LOGBLUE, "%s%s\n", clusteringcriterion::current().distanceprefix(), name);
    else
        cwritef(LOGBLUE, "%s\n", name);
    if (instgmixcorr) {
        cwritef(LOGBLUE, "Gaussian modeling                 ");
        cwritef(LOGDESCRED, "Correlated.\n");
    }
    cwritef(LOGBLUE, "Zero Mean Normalization           ");
    cwritef(mean0norm ? LOGDESCGREEN : LOGDESCRED, "%s\n", yesnotext(mean0norm));
    cwritef(LOGBLUE, "Length 1  Normalization           ");
    cwritef(mean1norm ? LOGDESCGREEN : LOGDESCRED, "%s\n", yesnotext(mean1norm));
}

} // namespace

void chipcore::paramdescription()
{
    cwritef(LOGBLUE, "Number of Clusters                %d\n", int(nbrofkmeans));
    if (!classmarker)
        describe(false);
}

void ks2paramdescription()
{
    if (classmarker)
        return;
    cwritef(LOGBLUE, "Number of Clusters                %d\n", int(nbrofkmeans));
    describe(true);
}

void ks2setminmaxvals(const float* minima, const float* maxima, float* ranges, char)
{
    for (uint32_t i = 0; i < nbrmeasures; ++i)
        ranges[i] = maxima[i] - minima[i];
}
