// The options that dialogs, panes and publishers remember from one run to the
// next, and the two files that hold them: "KestrivalePrefs.ini" (everything
// but the project explorer's selection) and "KestrivaleExpPrefs.ini" (the
// project database root and the selected organism), both tagged text in the
// configuration folder.
//
// The engine application object makes, loads and deletes it; the windows of
// the program read the public fields when they open and write them back when
// they close or apply. No lock: each field is used by the task that shows its
// window. The clustering fields come from the model's `clusterprefs`, which
// is how the model reaches them, the experiment tree's from `exptreeprefs`,
// the publishing dialogs' from `publishprefs`.
#pragma once

#include "datasets/projectdb.h"
#include "model/instance/chipinstance.h"
#include "publish/publishprefs.h"
#include "treecompare/exptreeprefs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class KSPreferences : public clusterprefs, public exptreeprefs, public DirExpPrefs, public publishprefs {
public:
    // folder: where both files live, ending in '/'. Reads nothing.
    explicit KSPreferences(const std::string& folder);
    // Saves both files.
    ~KSPreferences();
    KSPreferences(const KSPreferences&) = delete;
    KSPreferences& operator=(const KSPreferences&) = delete;

    // Reads the main file once (again only with force): 1 when already loaded
    // or read, 0 when the file cannot be opened (fields unchanged).
    int LoadKSPreferences(char force);
    // 0 when written, 1 when the file could not be written (the old one stays).
    int SaveKSPreferences();
    // The colours read from the file (or chosen since) into the live tables.
    void ApplyColours() const;
    // The colours chosen by the user, kept as the ones to apply from now on.
    void KeepColours();
    int SaveDirExpPreferences() override;
    // 1 when the file was opened, 0 when it cannot be.
    int LoadDirExpPreferences() override;

    // The keys of the main file, section by section, as read and written.
    static std::vector<std::pair<std::string, std::string>> KeyTable();
    // Saves of the main file by this object.
    int Saves() const { return saves; }
    // How the engine application object lets go of its preferences: the main
    // file is saved unless something saved it already, then the object is
    // freed without the destructor's saves.
    static void Release(KSPreferences* prefs);
    // The program's own, in its configuration folder.
    static KSPreferences* Create();

    int8_t prefsloaded = 0;
    std::string prefsfilename, expprefsfilename;
    uint32_t loadedclustercolors[15] = {};
    uint32_t loadedpalette[15] = {};
    int8_t clustercolorsread = 0, palettecolorsread = 0;

    int32_t sfhtmlsizex = 800, sfhtmlsizey = 400, sfhtmlquality = 2;
    int32_t sfhtmlincludepict = 1, sfhtmlincludepictindex = 1, sfhtmlinclude3dview = 1, sfhtmlincludenotes = 1;
    int32_t lastcheckmon = 0, lastcheckday = 0, lastcheckyea = 0;
    int8_t vercheckperiod = 0;
    std::string sh3dpagetitle = "My page title";
    std::string sh3dapplettitle = "My applet title";
    std::string sh3ddatafilename = "dataname";
    int32_t sh3dappletsize = 600;
    int8_t sh3dincludegeneID = 0, sh3dincludeannot = 0, sh3dautorotate = 1;
    // siosizex, siosizey, proexppathname and proexpselectedorganism: DirExpPrefs.

    int8_t prclshow3dclustersize = 1, prclshowcenters = 1;
    // prclnbrofkmeans, prclhorzsep, prclvertsep, prclnonoiseallowed and the
    // cmpr* label columns of the class-marking window: clusterprefs.
    // The heat-map publisher's sliders and boxes: publishprefs.
    int32_t shmruns = 0;
    // CC2CCB (the copy's column boxes): clusterprefs.
    // scdusecomma, scdusetab, scdunasscb, scdcbresults, scdcbraw and scdcbused: publishprefs.
    // scmdcsvincludeused, scmdcsvincluderejected, scmdcsvusenormalized and
    // scmdincludeaddmarkers (the class-marking save dialog): publishprefs.
    // The experiment tree's sections ("ExperimentTree", "ChooseCMPublish",
    // "FishPreferences"): exptreeprefs.
    // The profile and gene-list inspectors' boxes, sizes and kept cluster,
    // and the PCA window's boxes: clusterprefs.

private:
    int saves = 0;
    bool saveondelete = true;
};

// Lets the layers below reach the engine application object's preferences.
void installpreferences();
// The preferences of the engine application object, or null.
KSPreferences* currentpreferences();
