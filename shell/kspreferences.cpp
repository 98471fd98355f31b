/*
 * Keeps the user's options in two tagged text files in the configuration folder. One table pairs
 * each key with the member it fills, and loading, saving and the key list all walk that table, so
 * they cannot drift apart. The main file is also tied to the live colour tables: a load fills
 * copies, ApplyColours moves them into use, and a save writes what is in use. The explorer's root
 * and organism have a separate file with its own load and save. At the end the application's
 * object is made reachable for other layers through hooks.
 */
#include "shell/kspreferences.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "engine/configfolder.h"
#include "engine/safefile.h"
#include "engine/tagtext.h"
#include "model/instance/chipcore.h"
#include "shell/engineapps.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr char kPrefsFile[] = "KestrivalePrefs.ini";
constexpr char kExpPrefsFile[] = "KestrivaleExpPrefs.ini";
constexpr size_t kRootMax = 1023;
constexpr size_t kOrganismMax = 255;

// --- reading values: letters read as 0, numbers too large for the field as 0 ---

long long wholenumber(const char* text)
{
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would turn a good
    // number into 0.
    errno = 0;
    const long long v = strtoll(text, nullptr, 10);
    return errno == ERANGE ? 0 : v;
}

int32_t toint(const char* text)
{
    // Read wide first, so that "3000000000" is recognised as too large and gives 0 instead of
    // wrapping to a negative number.
    const long long v = wholenumber(text);
    return v < INT32_MIN || v > INT32_MAX ? 0 : int32_t(v);
}

// A byte keeps the low 8 bits, so that "4294967295" (a byte of -1 written with "%u") reads back -1.
int8_t tobyte(const char* text) { return int8_t(uint8_t(uint64_t(wholenumber(text)) & 0xFF)); }

float tofloat(const char* text)
{
    const double v = c_strtod(text, nullptr);
    // The range is tested before narrowing, because converting a double beyond the float range is
    // undefined. "1e39" therefore gives 0.
    return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX) ? float(v) : 0.0f;
}

std::string toline(const char* text, size_t max)
{
    // Ends the value at its own line, so that text following it in the section is not taken along.
    std::string s(text, strcspn(text, "\r\n"));
    return s.size() > max ? s.substr(0, max) : s;
}

// The text of one section at a time; each read replaces the one before.
struct Section {
    BHString text;
    bool read(FILE* f, const char* name) { return OpenSectionTag(f, name, text, 0, 0) == 0; }
    const char* value(const char* key) { return GetSectionValue(key, text); }
    // As in the other forms of get, an absent key leaves the field alone, so a default set earlier
    // survives.
    bool get(const char* key, int32_t& field)
    {
        const char* v = value(key);
        if (v)
            field = toint(v);
        return v != nullptr;
    }
    bool get(const char* key, int8_t& field)
    {
        const char* v = value(key);
        if (v)
            field = tobyte(v);
        return v != nullptr;
    }
    bool get(const char* key, float& field)
    {
        const char* v = value(key);
        if (v)
            field = tofloat(v);
        return v != nullptr;
    }
    bool get(const char* key, std::string& field, size_t max = std::string::npos)
    {
        const char* v = value(key);
        if (v)
            field = toline(v, max);
        return v != nullptr;
    }
    // Members 0 to n - 1 (n the smaller of the array's size and count); -1 when the array is absent.
    template <class T, class Convert>
    int array(const char* name, T* members, int count, Convert convert)
    {
        const int size = GetArraySize(name, text);
        if (size < 0)
            return -1;
        for (int i = 0; i < std::min(size, count); ++i)
            if (const char* m = GetArrayMember(name, i, text, nullptr, nullptr, 0))
                members[i] = convert(m);
        // The size stated in the file, not the number of members stored. With room for 15, a file
        // array of 20 fills all 15 and returns 20; one of 10 leaves the last five as they were.
        return size;
    }
};

// Keeps the low 32 bits, since colours are written unsigned: "4294967295" comes back whole, where
// toint would make it 0.
uint32_t tocolour(const char* text) { return uint32_t(uint64_t(wholenumber(text)) & 0xFFFFFFFFu); }

} // namespace

KSPreferences* KSPreferences::Create()
{
    // Written by the program for itself: the configuration folder, not the executable's.
    makeconfigfolder();
    return new KSPreferences(configfolder());
}

// --- the object ---

KSPreferences::KSPreferences(const std::string& folder)
    : prefsfilename((folder + kPrefsFile).substr(0, 511)), expprefsfilename((folder + kExpPrefsFile).substr(0, 511))
{
    // Values in force until a file is read, and afterwards for keys the file does not have.
    prclnbrofkmeans = 5;
    prclhorzsep = 0.33f;
    prclvertsep = 0.33f;
    prclnonoiseallowed = 0;
}

KSPreferences::~KSPreferences()
{
    // Plain deletion writes both files; Release switches this off. The kept cluster is given up
    // either way.
    if (saveondelete) {
        SaveKSPreferences();
        SaveDirExpPreferences();
    }
    ReleaseKeptCluster();
}

// The way to give up an object without the destructor's saving. Null is accepted.
void KSPreferences::Release(KSPreferences* prefs)
{
    if (!prefs)
        return;
    // Options changed without data would otherwise be lost: save once at least.
    if (prefs->saves == 0)
        prefs->SaveKSPreferences();
    // Must come before the delete, or the destructor would write both files again.
    prefs->saveondelete = false;
    delete prefs;
}

namespace {

// One key of a section of the main file: the member it holds, how it is
// written, and the range a value read must lie in (else the fallback).
struct prefkey {
    const char* key;
    // Plain function pointers, so that members of different types can share one list; each points
    // to a template instance made for its member.
    void (*read)(KSPreferences&, const char* text, const prefkey&);
    void (*write)(FILE*, const KSPreferences&, const prefkey&);
    // Without limits given, the range runs between the infinities and no number is replaced.
    double low = -HUGE_VAL, high = HUGE_VAL, fallback = 0.0;
    bool counts = false;  // written one more than held: the file counts its saves
};

template <class T>
T mended(T v, const prefkey& k)
{
    // The limits themselves are allowed. A value outside is replaced, not moved to the nearest
    // limit: 1.2 for prclhorzsep gives 0.33, not 0.9. Conversion comes first, so "3000000000" for
    // siosizex becomes 0 and then 400.
    return double(v) < k.low || double(v) > k.high ? T(k.fallback) : v;
}

template <auto member>
void readkey(KSPreferences& p, const char* text, const prefkey& k)
{
    auto& field = p.*member;
    using T = std::remove_reference_t<decltype(field)>;
    // The member's type picks the conversion when compiling. Whatever is not a string, float or
    // 32-bit integer is read as a byte, so a member of another width needs a branch of its own or
    // loses its high bits.
    if constexpr (std::is_same_v<T, std::string>)
        field = toline(text, std::string::npos);
    else if constexpr (std::is_same_v<T, float>)
        field = mended(tofloat(text), k);
    else if constexpr (std::is_same_v<T, int32_t>)
        field = mended(toint(text), k);
    else
        field = mended(T(tobyte(text)), k);
}

template <auto member>
void writekey(FILE* f, const KSPreferences& p, const prefkey& k)
{
    const auto& field = p.*member;
    using T = std::remove_cvref_t<decltype(field)>;
    // Floats keep two decimals: 0.337 is written as 0.34 and read back so. A counting key with 4
    // held is written as 5, while the member stays 4.
    if constexpr (std::is_same_v<T, std::string>)
        PutOneValue(f, k.key, "%s", field.c_str());
    else if constexpr (std::is_same_v<T, float>)
        PutOneValue(f, k.key, "%.2f", double(field));
    else
        PutOneValue(f, k.key, "%d", int(int64_t(field) + (k.counts ? 1 : 0)));
}

template <auto member>
prefkey key(const char* name, double low = -HUGE_VAL, double high = HUGE_VAL, double fallback = 0.0)
{
    // The limits given here act on reading only; writing puts out the member as it stands.
    return {name, readkey<member>, writekey<member>, low, high, fallback};
}

// The arrays of a section, read and written by hand: a colour table is read
// into the copy the colour settings take it from, but written from the one
// in use.
struct prefarrays {
    // Either pointer may be null, and then that step is skipped.
    void (*read)(KSPreferences&, Section&);
    void (*write)(FILE*, const KSPreferences&);
};

void writecolours(FILE* f, const char* name, const uint32_t* colours)
{
    BHOpenArray(f, name, 15);
    // Written unsigned, to match tocolour on the way back.
    for (int i = 0; i < 15; ++i)
        PutOneArrayValue(f, i, "%u", unsigned(colours[i]));
    CloseArray(f, name);
}

struct prefsection {
    const char* name;
    std::vector<prefkey> keys;
    prefarrays arrays = {nullptr, nullptr};
};

using P = KSPreferences;

// The main file, section by section in the order written; reading finds
// each section wherever it is.
const std::vector<prefsection>& prefsections()
{
    // Built on the first call and shared from then on. A new option needs its member and one entry
    // here; load, save and KeyTable then pick it up. The key text is what existing files are
    // searched for, so renaming one makes its stored value unreachable.
    static const std::vector<prefsection> sections = {
        {"SaveFullHTML",
         {key<&P::sfhtmlsizex>("sfhtmlsizex"), key<&P::sfhtmlsizey>("sfhtmlsizey"),
          key<&P::sfhtmlquality>("sfhtmlquality"), key<&P::sfhtmlincludepict>("sfhtmlincludepict"),
          key<&P::sfhtmlincludepictindex>("sfhtmlincludepictindex"),
          key<&P::sfhtmlinclude3dview>("sfhtmlinclude3dview"), key<&P::sfhtmlincludenotes>("sfhtmlincludenotes")}},
        {"LastUpdateCheck",
         {key<&P::lastcheckday>("lastcheckday"), key<&P::lastcheckmon>("lastcheckmon"),
          key<&P::lastcheckyea>("lastcheckyea"), key<&P::vercheckperiod>("vercheckperiod")}},
        {"SaveHtml3D",
         {key<&P::sh3dpagetitle>("sh3dpagetitle"), key<&P::sh3dapplettitle>("sh3dapplettitle"),
          key<&P::sh3ddatafilename>("sh3ddatafilename"), key<&P::sh3dappletsize>("sh3dappletsize"),
          key<&P::sh3dincludegeneID>("sh3dincludegeneID"), key<&P::sh3dincludeannot>("sh3dincludeannot"),
          key<&P::sh3dautorotate>("sh3dautorotate")}},
        {"ClassMarkingSaveDialog",
         {key<&P::scmdcsvincludeused>("scmdcsvincludeused"), key<&P::scmdcsvincluderejected>("scmdcsvincluderejected"),
          key<&P::scmdcsvusenormalized>("scmdcsvusenormalized"),
          key<&P::scmdincludeaddmarkers>("scmdincludeaddmarkers")}},
        {"ClassMarkingPrefsSection",
         {key<&P::cmprshowcmname>("cmprshowcmname"), key<&P::cmprshowcmdesc>("cmprshowcmdesc"),
          key<&P::cmprslidename>("cmprslidename"), key<&P::cmprslidedescr>("cmprslidedescr")}},
        {"ClusteringPrefsSection",
         {key<&P::prclshow3dclustersize>("prclshow3dclustersize"), key<&P::prclshowcenters>("prclshowcenters"),
          key<&P::prclnbrofkmeans>("prclnbrofkmeans"), key<&P::prclhorzsep>("prclhorzsep", 0.0, 0.9, 0.33),
          key<&P::prclvertsep>("prclvertsep", 0.0, 0.9, 0.5), key<&P::prclnonoiseallowed>("prclnonoiseallowed")}},
        {"SaveHeatMapSection",
         {key<&P::shmslidex>("shmslidex"), key<&P::shmslidey>("shmslidey"), key<&P::shmslidesep>("shmslidesep"),
          key<&P::shmslidename>("shmslidename"), key<&P::shmslidedescr>("shmslidedescr"),
          key<&P::smhslidelegend>("smhslidelegend"), key<&P::shmusegrid>("shmusegrid"),
          key<&P::shmshowoutliers>("shmshowoutliers"), key<&P::shmshowdescription>("shmshowdescription"),
          key<&P::shmshowname>("shmshowname"), key<&P::shmusecolscheme>("shmusecolscheme"),
          key<&P::shmshowcolschemelegend>("shmshowcolschemelegend"),
          [] {
              // key() has no argument for counts, so the entry is completed here.
              prefkey k = key<&P::shmruns>("shmruns");
              k.counts = true;
              return k;
          }()}},
        {"PaletteColor",
         {},
         {[](P& p, Section& s) {
              // The flag is raised only when the file has the array; otherwise ApplyColours leaves
              // the colours in use alone.
              if (s.array("PaletteColorArray", p.loadedpalette, 15, tocolour) >= 0)
                  p.palettecolorsread = 1;
          },
          [](FILE* f, const P&) { writecolours(f, "PaletteColorArray", genexpcolor); }}},
        {"ClustersColor",
         {},
         {[](P& p, Section& s) {
              if (s.array("ClustersColorArray", p.loadedclustercolors, 15, tocolour) >= 0)
                  p.clustercolorsread = 1;
          },
          [](FILE* f, const P&) { writecolours(f, "ClustersColorArray", bgipalette); }}},
        {"CC2CCB",
         {},
         {[](P& p, Section& s) { s.array("CC2CCBArray", p.CC2CCB.data(), int(p.CC2CCB.size()), tobyte); },
          [](FILE* f, const P& p) {
              // The size comes from the member itself, so reading and writing follow it if it
              // changes.
              BHOpenArray(f, "CC2CCBArray", int(p.CC2CCB.size()));
              for (size_t i = 0; i < p.CC2CCB.size(); ++i)
                  PutOneArrayValue(f, int(i), "%u", unsigned(int32_t(p.CC2CCB[i])));
              CloseArray(f, "CC2CCBArray");
          }}},
        {"SaveClusterDialog",
         {key<&P::scdusecomma>("scdusecomma"), key<&P::scdusetab>("scdusetab"), key<&P::scdunasscb>("scdunasscb"),
          key<&P::scdcbresults>("scdcbresults"), key<&P::scdcbraw>("scdcbraw"), key<&P::scdcbused>("scdcbused")}},
        {"ExperimentTree",
         {key<&P::treeshowname>("treeshowname"), key<&P::treeshowclassname>("treeshowclassname"),
          key<&P::treeshowgrid>("treeshowgrid"), key<&P::treeshoworfname>("treeshoworfname"),
          key<&P::treeshoworfdesc>("treeshoworfdesc"), key<&P::treehorzbar1>("treehorzbar1", 0.0, 0.95, 0.33),
          key<&P::treehorzbar2>("treehorzbar2", 0.0, 0.95, 0.0),
          key<&P::treedistancemeasure>("treedistancemeasure", 0, 2, 0)},
         {[](P& p, Section& s) {
              // The seven sliders come as a whole or not at all.
              if (GetArraySize("TreeSliderArray", s.text) == 7)
                  s.array("TreeSliderArray", p.TreeSliderArray, 7, toint);
          },
          [](FILE* f, const P& p) {
              BHOpenArray(f, "TreeSliderArray", 7);
              for (int i = 0; i < 7; ++i)
                  PutOneArrayValue(f, i, "%u", unsigned(p.TreeSliderArray[i]));
              CloseArray(f, "TreeSliderArray");
          }}},
        {"ChooseCMPublish",
         {key<&P::ccmtreecb>("ccmtreecb"), key<&P::ccmheatcb>("ccmheatcb"), key<&P::ccmnamecb>("ccmnamecb")}},
        {"FishPreferences",
         {key<&P::fishslideglobalangle>("fishslideglobalangle"),
          key<&P::fishslideglobdistance>("fishslideglobdistance"), key<&P::fishslidesizename>("fishslidesizename"),
          key<&P::fishslidesizeclass>("fishslidesizeclass"), key<&P::fishshownamecb>("fishshownamecb"),
          key<&P::fishshowclasscb>("fishshowclasscb")}},
        {"RawWinPrefs",
         {key<&P::rawwincb1>("rawwincb1"), key<&P::rawwincb2>("rawwincb2"),
          key<&P::rawwincurvesheight>("rawwincurvesheight")}},
        {"ProfileInspPrefs",
         {key<&P::profinuseorgdatacb>("profinuseorgdatacb"), key<&P::profinshowaveragecb>("profinshowaveragecb"),
          key<&P::profinshowkeepcb>("profinshowkeepcb"), key<&P::profinshowminmaxcb>("profinshowminmaxcb"),
          key<&P::profinshowprofilescb>("profinshowprofilescb")}},
        // The explorer's root lives in its own file, which alone is read;
        // the section stays for the file's layout.
        {"ProjectExplorer", {}},
        {"SaveInOrganismPrefs",
         {key<&P::siosizex>("siosizex", 400, HUGE_VAL, 400), key<&P::siosizey>("siosizey", 200, HUGE_VAL, 200)}},
    };
    return sections;
}

} // namespace

// Pairs of section and key in file order. Arrays are not listed, and a section without keys adds
// nothing.
std::vector<std::pair<std::string, std::string>> KSPreferences::KeyTable()
{
    std::vector<std::pair<std::string, std::string>> keys;
    for (const prefsection& section : prefsections())
        for (const prefkey& k : section.keys)
            keys.emplace_back(section.name, k.key);
    return keys;
}

// Returns 1 after a load or when an earlier call already tried, and 0 when the file cannot be
// opened now. With force the file is read again over the present values.
int KSPreferences::LoadKSPreferences(char force)
{
    if (!force && prefsloaded)
        return 1;
    // Set first, so that a missing file is not tried again.
    prefsloaded = 1;
    FILE* f = fopen(prefsfilename.c_str(), "rb");
    if (!f)
        return 0;
    Section s;
    for (const prefsection& section : prefsections()) {
        // A missing section is passed over and its members keep their values, so a file with fewer
        // sections still loads.
        if (!s.read(f, section.name))
            continue;
        for (const prefkey& k : section.keys)
            if (const char* v = s.value(k.key))
                k.read(*this, v, k);
        if (section.arrays.read)
            section.arrays.read(*this, s);
    }
    fclose(f);
    // The live tables are what the file gets at the next save: they start as read.
    ApplyColours();
    return 1;
}

// Const because it changes only the shared tables, not this object. The flags keep copies that
// were never filled from overwriting colours in use.
void KSPreferences::ApplyColours() const
{
    if (clustercolorsread)
        std::copy(loadedclustercolors, loadedclustercolors + 15, bgipalette);
    if (palettecolorsread)
        std::copy(loadedpalette, loadedpalette + 15, genexpcolor);
}

// The opposite direction to ApplyColours: the colours in use become the copies. Without this, the
// next ApplyColours would bring back the older ones.
void KSPreferences::KeepColours()
{
    std::copy(bgipalette, bgipalette + 15, loadedclustercolors);
    std::copy(genexpcolor, genexpcolor + 15, loadedpalette);
    clustercolorsread = palettecolorsread = 1;
}

// Returns 0 on success and 1 on failure, the reverse of loading.
int KSPreferences::SaveKSPreferences()
{
    SafeFile file;
    FILE* f = file.open(prefsfilename.c_str());
    if (!f)
        return 1;
    for (const prefsection& section : prefsections()) {
        OpenTag(f, section.name);
        for (const prefkey& k : section.keys)
            k.write(f, *this, k);
        if (section.arrays.write)
            section.arrays.write(f, *this);
        CloseTag(f, section.name);
    }
    if (!file.commit())
        return 1;
    // Counted only after the commit has succeeded, so that Release tries once more if no save has
    // worked.
    ++saves;
    return 0;
}

int KSPreferences::SaveDirExpPreferences()
{
    SafeFile file;
    FILE* f = file.open(expprefsfilename.c_str());
    if (!f)
        return 1;
    OpenTag(f, "ProjectExplorer");
    // An empty member is left out, so a later load finds no key and leaves its member unchanged.
    // This save is not counted in saves.
    if (!proexppathname.empty())
        PutOneValue(f, "proexppathname", "%s", proexppathname.c_str());
    if (!proexpselectedorganism.empty())
        PutOneValue(f, "proexpselectedorganism", "%s", proexpselectedorganism.c_str());
    CloseTag(f, "ProjectExplorer");
    return file.commit() ? 0 : 1;
}

int KSPreferences::LoadDirExpPreferences()
{
    FILE* f = fopen(expprefsfilename.c_str(), "rb");
    if (!f)
        return 0;
    Section s;
    if (s.read(f, "ProjectExplorer")) {
        if (const char* v = s.value("proexppathname")) {
            // The root is the folder part: what follows the last '/' is dropped.
            const std::string path = toline(v, std::string::npos);
            const size_t slash = path.rfind('/');
            // The '/' itself is kept: "/data/runs/exp1" gives "/data/runs/", and a root already
            // ending in '/' stays as it is. Without any '/' the present root remains.
            if (slash != std::string::npos)
                proexppathname = path.substr(0, std::min(slash + 1, kRootMax));
        }
        s.get("proexpselectedorganism", proexpselectedorganism, kOrganismMax);
    }
    fclose(f);
    return 1;
}

// --- wiring ---

KSPreferences* currentpreferences()
{
    // Null when there is no application object or it is of another kind, so callers have to test
    // the result.
    auto* app = dynamic_cast<chipapplication*>(thisapplication);
    return app ? app->preferences : nullptr;
}

// Each hook looks the object up when it is called instead of keeping a pointer, so it follows the
// application if its preferences are replaced or gone.
void installpreferences()
{
    // The application object's preferences, as each layer below asks for them.
    struct Cluster : PreferenceHooks {
        clusterprefs* preferences() override { return currentpreferences(); }
        void load(char force) override
        {
            if (KSPreferences* p = currentpreferences())
                p->LoadKSPreferences(force);
        }
        void save() override
        {
            if (KSPreferences* p = currentpreferences())
                p->SaveKSPreferences();
        }
        void applyto(chipinstance& inst) override
        {
            if (KSPreferences* p = currentpreferences()) {
                // The colour tables are shared by the whole program, so this reaches beyond the
                // instance passed in; only the cluster size flag is set on the instance itself.
                p->ApplyColours();
                inst.showclustersize = p->prclshow3dclustersize ? 1 : 0;
            }
        }
    };
    struct Tree : TreePrefsHooks {
        exptreeprefs* preferences() override { return currentpreferences(); }
    };
    struct Publish : PublishPrefsHooks {
        publishprefs* preferences() override { return currentpreferences(); }
    };
    // Static because the setters are given addresses, which have to stay valid after this function
    // returns.
    static Cluster cluster;
    static Tree tree;
    static Publish publish;
    setpreferencehooks(&cluster);
    settreeprefshooks(&tree);
    setpublishprefshooks(&publish);
}
