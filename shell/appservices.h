// What the program lends the engine application object (shell/engineapps.h
// AppServices): its preferences, the add-on registry, the project notes, the
// import wizard and the project explorer, the class-marker analysis'
// background jobs (cross-validation, train-and-test) and, for the help pages,
// what the cluster and class-marking windows show. A test replaces one of
// them by deriving from it.
#pragma once

#include "shell/engineapps.h"

class ProgramServices : public AppServices {
public:
    KSPreferences* newpreferences(const std::string& exefolder) override;
    void deletepreferences(KSPreferences* preferences) override;
    std::string projectroot(KSPreferences* preferences) override;
    ExtAddOns* newaddons() override;
    void deleteaddons(ExtAddOns* registry) override;
    bool showaddons(ExtAddOns* registry) override;
    bool addonoutput(ExtAddOns* registry, int* type, std::string* text) override;
    bool setnotestext(ProjectNotesWin* notes, const std::string& text) override;
    std::string importwizard() override;
    std::string projectexplorer(const std::string& root) override;
    int threadcall(instance* current, int code, void* page) override;
    int threadcallend(instance* current, int code, void* page) override;
    bool classmarkerresulttab() override;
    bool classmarkerreorder() override;
    int classmarkerfilter() override;
    int infotab() override;
    int searchtab() override;
    DisplayMode displaymode(individual* solution) override;
};
