#include "shell/kspreferences.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "engine/configfolder.h"
#include "engine/safefile.h"
#include "engine/tagtext.h"
#include "model/instance/chipcore.h"
#include "shell/engineapps.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kPrefsFile[] = "KestrivalePrefs.ini";
constexpr char kExpPrefsFile[] = "KestrivaleExpPrefs.ini";
constexpr size_t kRootMax = 1023;
constexpr size_t kOrganismMax = 255;

// --- reading values: letters read as 0, numbers too large for the field as 0 ---

long long wholenumber(const char* text)
{
    errno = 0;
    const long long v = strtoll(text, nullptr, 10);
    return errno == ERANGE ? 0 : v;
}

int32_t toint(const char* text)
{
    const long long v = wholenumber(text);
    return v < INT32_MIN || v > INT32_MAX ? 0 : int32_t(v);
}

// A byte keeps the low 8 bits, so that "4294967295" (a byte of -1 written with "%u") reads back -1.
int8_t tobyte(const char* text) { return int8_t(uint8_t(uint64_t(wholenumber(text)) & 0xFF)); }

float tofloat(const char* text)
{
    const double v = c_strtod(text, nullptr);
    return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX) ? float(v) : 0.0f;
}

std::string toline(const char* text, size_t max)
{
    std::string s(text, strcspn(text, "\r\n"));
    return s.size() > max ? s.substr(0, max) : s;
}

struct Section {
    BHString text;
    bool read(FILE* f, const char* name) { return OpenSectionTag(f, name, text, 0, 0) == 0; }
    const char* value(const char* key) { return GetSectionValue(key, text); }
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
        return size;
    }
};

uint32_t tocolour(const char* text) { return uint32_t(uint64_t(wholenumber(text)) & 0xFFFFFFFFu); }

bool inrange(float v, float low, float high) { return v >= low && v <= high; }

KSPreferences* createpreferences(const std::string&)
{
    // Written by the program for itself: the configuration folder, not the executable's.
    makeconfigfolder();
    return new KSPreferences(configfolder());
}

} // namespace

// --- the object ---

KSPreferences::KSPreferences(const std::string& folder)
    : prefsfilename((folder + kPrefsFile).substr(0, 511)), expprefsfilename((folder + kExpPrefsFile).substr(0, 511))
{
    prclnbrofkmeans = 5;
    prclhorzsep = 0.33f;
    prclvertsep = 0.33f;
    prclnonoiseallowed = 0;
}

KSPreferences::~KSPreferences()
{
    if (saveondelete) {
        SaveKSPreferences();
        SaveDirExpPreferences();
    }
    ReleaseKeptCluster();
}

void KSPreferences::Release(KSPreferences* prefs)
{
    if (!prefs)
        return;
    // Options changed without data would otherwise be lost: save once at least.
    if (prefs->saves == 0)
        prefs->SaveKSPreferences();
    prefs->saveondelete = false;
    delete prefs;
}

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
    if (s.read(f, "SaveFullHTML")) {
        s.get("sfhtmlsizex", sfhtmlsizex);
        s.get("sfhtmlsizey", sfhtmlsizey);
        s.get("sfhtmlquality", sfhtmlquality);
        s.get("sfhtmlincludepict", sfhtmlincludepict);
        s.get("sfhtmlincludepictindex", sfhtmlincludepictindex);
        s.get("sfhtmlinclude3dview", sfhtmlinclude3dview);
        s.get("sfhtmlincludenotes", sfhtmlincludenotes);
    }
    if (s.read(f, "LastUpdateCheck")) {
        s.get("lastcheckday", lastcheckday);
        s.get("lastcheckmon", lastcheckmon);
        s.get("lastcheckyea", lastcheckyea);
        s.get("vercheckperiod", vercheckperiod);
    }
    if (s.read(f, "SaveHtml3D")) {
        s.get("sh3dpagetitle", sh3dpagetitle);
        s.get("sh3dapplettitle", sh3dapplettitle);
        s.get("sh3ddatafilename", sh3ddatafilename);
        s.get("sh3dappletsize", sh3dappletsize);
        s.get("sh3dincludegeneID", sh3dincludegeneID);
        s.get("sh3dincludeannot", sh3dincludeannot);
        s.get("sh3dautorotate", sh3dautorotate);
    }
    if (s.read(f, "ClusteringPrefsSection")) {
        s.get("prclshow3dclustersize", prclshow3dclustersize);
        s.get("prclshowcenters", prclshowcenters);
        s.get("prclnbrofkmeans", prclnbrofkmeans);
        s.get("prclhorzsep", prclhorzsep);
        s.get("prclvertsep", prclvertsep);
        int8_t nonoise = 0;
        s.get("prclnonoiseallowed", nonoise);
        prclnonoiseallowed = uint8_t(nonoise);
        if (!inrange(prclhorzsep, 0.0f, 0.9f))
            prclhorzsep = 0.33f;
        if (!inrange(prclvertsep, 0.0f, 0.9f))
            prclvertsep = 0.5f;
    }
    if (s.read(f, "ClassMarkingSaveDialog")) {
        s.get("scmdcsvincludeused", scmdcsvincludeused);
        s.get("scmdcsvincluderejected", scmdcsvincluderejected);
        s.get("scmdcsvusenormalized", scmdcsvusenormalized);
        s.get("scmdincludeaddmarkers", scmdincludeaddmarkers);
    }
    if (s.read(f, "ClassMarkingPrefsSection")) {
        s.get("cmprshowcmname", cmprshowcmname);
        s.get("cmprshowcmdesc", cmprshowcmdesc);
        s.get("cmprslidename", cmprslidename);
        s.get("cmprslidedescr", cmprslidedescr);
    }
    if (s.read(f, "SaveHeatMapSection")) {
        s.get("shmslidex", shmslidex);
        s.get("shmslidey", shmslidey);
        s.get("shmslidesep", shmslidesep);
        s.get("shmslidename", shmslidename);
        s.get("shmslidedescr", shmslidedescr);
        s.get("smhslidelegend", smhslidelegend);
        s.get("shmusegrid", shmusegrid);
        s.get("shmshowoutliers", shmshowoutliers);
        s.get("shmshowdescription", shmshowdescription);
        s.get("shmshowname", shmshowname);
        s.get("shmusecolscheme", shmusecolscheme);
        s.get("shmshowcolschemelegend", shmshowcolschemelegend);
        s.get("shmruns", shmruns);
    }
    if (s.read(f, "PaletteColor") && s.array("PaletteColorArray", loadedpalette, 15, tocolour) >= 0)
        palettecolorsread = 1;
    if (s.read(f, "ClustersColor") && s.array("ClustersColorArray", loadedclustercolors, 15, tocolour) >= 0)
        clustercolorsread = 1;
    if (s.read(f, "CC2CCB"))
        s.array("CC2CCBArray", CC2CCB.data(), int(CC2CCB.size()), tobyte);
    if (s.read(f, "SaveClusterDialog")) {
        s.get("scdusecomma", scdusecomma);
        s.get("scdusetab", scdusetab);
        s.get("scdunasscb", scdunasscb);
        s.get("scdcbresults", scdcbresults);
        s.get("scdcbraw", scdcbraw);
        s.get("scdcbused", scdcbused);
    }
    if (s.read(f, "ExperimentTree")) {
        s.get("treeshowname", treeshowname);
        s.get("treeshowclassname", treeshowclassname);
        s.get("treeshowgrid", treeshowgrid);
        s.get("treeshoworfname", treeshoworfname);
        s.get("treeshoworfdesc", treeshoworfdesc);
        s.get("treehorzbar1", treehorzbar1);
        s.get("treehorzbar2", treehorzbar2);
        if (s.get("treedistancemeasure", treedistancemeasure) && (treedistancemeasure < 0 || treedistancemeasure > 2))
            treedistancemeasure = 0;
        if (!inrange(treehorzbar1, 0.0f, 0.95f))
            treehorzbar1 = 0.33f;
        if (!inrange(treehorzbar2, 0.0f, 0.95f))
            treehorzbar2 = 0.33f;
        // The seven sliders come as a whole or not at all.
        if (GetArraySize("TreeSliderArray", s.text) == 7)
            s.array("TreeSliderArray", TreeSliderArray, 7, toint);
    }
    if (s.read(f, "ChooseCMPublish")) {
        s.get("ccmtreecb", ccmtreecb);
        s.get("ccmheatcb", ccmheatcb);
        s.get("ccmnamecb", ccmnamecb);
    }
    if (s.read(f, "FishPreferences")) {
        s.get("fishslideglobalangle", fishslideglobalangle);
        s.get("fishslideglobdistance", fishslideglobdistance);
        s.get("fishslidesizename", fishslidesizename);
        s.get("fishslidesizeclass", fishslidesizeclass);
        s.get("fishshownamecb", fishshownamecb);
        s.get("fishshowclasscb", fishshowclasscb);
    }
    if (s.read(f, "RawWinPrefs")) {
        s.get("rawwincb1", rawwincb1);
        s.get("rawwincb2", rawwincb2);
        s.get("rawwincurvesheight", rawwincurvesheight);
    }
    if (s.read(f, "ProfileInspPrefs")) {
        s.get("profinuseorgdatacb", profinuseorgdatacb);
        s.get("profinshowaveragecb", profinshowaveragecb);
        s.get("profinshowkeepcb", profinshowkeepcb);
        s.get("profinshowminmaxcb", profinshowminmaxcb);
        s.get("profinshowprofilescb", profinshowprofilescb);
    }
    if (s.read(f, "SaveInOrganismPrefs")) {
        s.get("siosizex", siosizex);
        s.get("siosizey", siosizey);
        siosizex = std::max(siosizex, int32_t(400));
        siosizey = std::max(siosizey, int32_t(200));
    }
    fclose(f);
    return 1;
}

int KSPreferences::SaveKSPreferences()
{
    SafeFile file;
    FILE* f = file.open(prefsfilename.c_str());
    if (!f)
        return 1;
    OpenTag(f, "SaveFullHTML");
    PutOneValue(f, "sfhtmlsizex", "%d", sfhtmlsizex);
    PutOneValue(f, "sfhtmlsizey", "%d", sfhtmlsizey);
    PutOneValue(f, "sfhtmlquality", "%d", sfhtmlquality);
    PutOneValue(f, "sfhtmlincludepict", "%d", sfhtmlincludepict);
    PutOneValue(f, "sfhtmlincludepictindex", "%d", sfhtmlincludepictindex);
    PutOneValue(f, "sfhtmlinclude3dview", "%d", sfhtmlinclude3dview);
    PutOneValue(f, "sfhtmlincludenotes", "%d", sfhtmlincludenotes);
    CloseTag(f, "SaveFullHTML");

    OpenTag(f, "LastUpdateCheck");
    PutOneValue(f, "lastcheckday", "%d", lastcheckday);
    PutOneValue(f, "lastcheckmon", "%d", lastcheckmon);
    PutOneValue(f, "lastcheckyea", "%d", lastcheckyea);
    PutOneValue(f, "vercheckperiod", "%d", vercheckperiod);
    CloseTag(f, "LastUpdateCheck");

    OpenTag(f, "SaveHtml3D");
    PutOneValue(f, "sh3dpagetitle", "%s", sh3dpagetitle.c_str());
    PutOneValue(f, "sh3dapplettitle", "%s", sh3dapplettitle.c_str());
    PutOneValue(f, "sh3ddatafilename", "%s", sh3ddatafilename.c_str());
    PutOneValue(f, "sh3dappletsize", "%d", sh3dappletsize);
    PutOneValue(f, "sh3dincludegeneID", "%d", sh3dincludegeneID);
    PutOneValue(f, "sh3dincludeannot", "%d", sh3dincludeannot);
    PutOneValue(f, "sh3dautorotate", "%d", sh3dautorotate);
    CloseTag(f, "SaveHtml3D");

    OpenTag(f, "ClassMarkingSaveDialog");
    PutOneValue(f, "scmdcsvincludeused", "%d", scmdcsvincludeused);
    PutOneValue(f, "scmdcsvincluderejected", "%d", scmdcsvincluderejected);
    PutOneValue(f, "scmdcsvusenormalized", "%d", scmdcsvusenormalized);
    PutOneValue(f, "scmdincludeaddmarkers", "%d", scmdincludeaddmarkers);
    CloseTag(f, "ClassMarkingSaveDialog");

    OpenTag(f, "ClassMarkingPrefsSection");
    PutOneValue(f, "cmprshowcmname", "%d", cmprshowcmname);
    PutOneValue(f, "cmprshowcmdesc", "%d", cmprshowcmdesc);
    PutOneValue(f, "cmprslidename", "%d", cmprslidename);
    PutOneValue(f, "cmprslidedescr", "%d", cmprslidedescr);
    CloseTag(f, "ClassMarkingPrefsSection");

    OpenTag(f, "ClusteringPrefsSection");
    PutOneValue(f, "prclshow3dclustersize", "%d", prclshow3dclustersize);
    PutOneValue(f, "prclshowcenters", "%d", prclshowcenters);
    PutOneValue(f, "prclnbrofkmeans", "%d", prclnbrofkmeans);
    PutOneValue(f, "prclhorzsep", "%.2f", double(prclhorzsep));
    PutOneValue(f, "prclvertsep", "%.2f", double(prclvertsep));
    PutOneValue(f, "prclnonoiseallowed", "%d", prclnonoiseallowed);
    CloseTag(f, "ClusteringPrefsSection");

    OpenTag(f, "SaveHeatMapSection");
    PutOneValue(f, "shmslidex", "%d", shmslidex);
    PutOneValue(f, "shmslidey", "%d", shmslidey);
    PutOneValue(f, "shmslidesep", "%d", shmslidesep);
    PutOneValue(f, "shmslidename", "%d", shmslidename);
    PutOneValue(f, "shmslidedescr", "%d", shmslidedescr);
    PutOneValue(f, "smhslidelegend", "%d", smhslidelegend);
    PutOneValue(f, "shmusegrid", "%d", shmusegrid);
    PutOneValue(f, "shmshowoutliers", "%d", shmshowoutliers);
    PutOneValue(f, "shmshowdescription", "%d", shmshowdescription);
    PutOneValue(f, "shmshowname", "%d", shmshowname);
    PutOneValue(f, "shmusecolscheme", "%d", shmusecolscheme);
    PutOneValue(f, "shmshowcolschemelegend", "%d", shmshowcolschemelegend);
    // The file counts its own saves.
    PutOneValue(f, "shmruns", "%d", int(int64_t(shmruns) + 1));
    CloseTag(f, "SaveHeatMapSection");

    OpenTag(f, "PaletteColor");
    BHOpenArray(f, "PaletteColorArray", 15);
    for (int i = 0; i < 15; ++i)
        PutOneArrayValue(f, i, "%u", unsigned(genexpcolor[i]));
    CloseArray(f, "PaletteColorArray");
    CloseTag(f, "PaletteColor");

    OpenTag(f, "ClustersColor");
    BHOpenArray(f, "ClustersColorArray", 15);
    for (int i = 0; i < 15; ++i)
        PutOneArrayValue(f, i, "%u", unsigned(bgipalette[i]));
    CloseArray(f, "ClustersColorArray");
    CloseTag(f, "ClustersColor");

    OpenTag(f, "CC2CCB");
    BHOpenArray(f, "CC2CCBArray", int(CC2CCB.size()));
    for (size_t i = 0; i < CC2CCB.size(); ++i)
        PutOneArrayValue(f, int(i), "%u", unsigned(int32_t(CC2CCB[i])));
    CloseArray(f, "CC2CCBArray");
    CloseTag(f, "CC2CCB");

    OpenTag(f, "SaveClusterDialog");
    PutOneValue(f, "scdusecomma", "%d", scdusecomma);
    PutOneValue(f, "scdusetab", "%d", scdusetab);
    PutOneValue(f, "scdunasscb", "%d", scdunasscb);
    PutOneValue(f, "scdcbresults", "%d", scdcbresults);
    PutOneValue(f, "scdcbraw", "%d", scdcbraw);
    PutOneValue(f, "scdcbused", "%d", scdcbused);
    CloseTag(f, "SaveClusterDialog");

    OpenTag(f, "ExperimentTree");
    PutOneValue(f, "treeshowname", "%d", treeshowname);
    PutOneValue(f, "treeshowclassname", "%d", treeshowclassname);
    PutOneValue(f, "treeshowgrid", "%d", treeshowgrid);
    PutOneValue(f, "treeshoworfname", "%d", treeshoworfname);
    PutOneValue(f, "treeshoworfdesc", "%d", treeshoworfdesc);
    PutOneValue(f, "treehorzbar1", "%.2f", double(treehorzbar1));
    PutOneValue(f, "treehorzbar2", "%.2f", double(treehorzbar2));
    PutOneValue(f, "treedistancemeasure", "%d", treedistancemeasure);
    BHOpenArray(f, "TreeSliderArray", 7);
    for (int i = 0; i < 7; ++i)
        PutOneArrayValue(f, i, "%u", unsigned(TreeSliderArray[i]));
    CloseArray(f, "TreeSliderArray");
    CloseTag(f, "ExperimentTree");

    OpenTag(f, "ChooseCMPublish");
    PutOneValue(f, "ccmtreecb", "%d", ccmtreecb);
    PutOneValue(f, "ccmheatcb", "%d", ccmheatcb);
    PutOneValue(f, "ccmnamecb", "%d", ccmnamecb);
    CloseTag(f, "ChooseCMPublish");

    OpenTag(f, "FishPreferences");
    PutOneValue(f, "fishslideglobalangle", "%d", fishslideglobalangle);
    PutOneValue(f, "fishslideglobdistance", "%d", fishslideglobdistance);
    PutOneValue(f, "fishslidesizename", "%d", fishslidesizename);
    PutOneValue(f, "fishslidesizeclass", "%d", fishslidesizeclass);
    PutOneValue(f, "fishshownamecb", "%d", fishshownamecb);
    PutOneValue(f, "fishshowclasscb", "%d", fishshowclasscb);
    CloseTag(f, "FishPreferences");

    OpenTag(f, "RawWinPrefs");
    PutOneValue(f, "rawwincb1", "%d", rawwincb1);
    PutOneValue(f, "rawwincb2", "%d", rawwincb2);
    PutOneValue(f, "rawwincurvesheight", "%d", rawwincurvesheight);
    CloseTag(f, "RawWinPrefs");

    OpenTag(f, "ProfileInspPrefs");
    PutOneValue(f, "profinuseorgdatacb", "%d", profinuseorgdatacb);
    PutOneValue(f, "profinshowaveragecb", "%d", profinshowaveragecb);
    PutOneValue(f, "profinshowkeepcb", "%d", profinshowkeepcb);
    PutOneValue(f, "profinshowminmaxcb", "%d", profinshowminmaxcb);
    PutOneValue(f, "profinshowprofilescb", "%d", profinshowprofilescb);
    CloseTag(f, "ProfileInspPrefs");

    OpenTag(f, "ProjectExplorer");
    if (!proexppathname.empty())
        PutOneValue(f, "proexppathname", "%s", proexppathname.c_str());
    CloseTag(f, "ProjectExplorer");

    OpenTag(f, "SaveInOrganismPrefs");
    PutOneValue(f, "siosizex", "%d", siosizex);
    PutOneValue(f, "siosizey", "%d", siosizey);
    CloseTag(f, "SaveInOrganismPrefs");

    if (!file.commit())
        return 1;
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
    auto* app = dynamic_cast<chipapplication*>(thisapplication);
    return app ? app->preferences : nullptr;
}

void installpreferences()
{
    AppServices& s = appservices();
    s.newpreferences = createpreferences;
    s.deletepreferences = KSPreferences::Release;
    s.projectroot = [](KSPreferences* p) { return p->proexppathname; };
    kspreferences = []() -> clusterprefs* { return currentpreferences(); };
    treepreferences = []() -> exptreeprefs* { return currentpreferences(); };
    publishpreferences = []() -> publishprefs* { return currentpreferences(); };
    loadkspreferences = [](char force) {
        if (KSPreferences* p = currentpreferences())
            p->LoadKSPreferences(force);
    };
    savekspreferences = [] {
        if (KSPreferences* p = currentpreferences())
            p->SaveKSPreferences();
    };
}
