// The engine application object: what the engine asks of the application
// (its name and versions, help pages of graph windows, the run and stop
// command texts, data import, background jobs of an analysis). The desktop
// shell installs a factory for its own subclass; headless, the engine makes
// a plain BHapplication.
#pragma once

#include <cstdint>
#include <string>

class individual;
class instance;
class population;
class ProjectNotesWin;

class BHapplication {
public:
    BHapplication() = default;
    virtual ~BHapplication() = default;
    BHapplication(const BHapplication&) = delete;
    BHapplication& operator=(const BHapplication&) = delete;

    virtual BHapplication* newone();
    virtual void cleanit();
    virtual int threadcall(int job, void* data);
    virtual int threadcallend(int job, void* data);
    virtual const char* softwarename();
    virtual const char* releasename();
    virtual const char* globalreleasename();
    virtual const char* buildnumber();
    virtual int netversionavailable();
    virtual const char* netversion(char** texts, char* a, char* b, char* c, char* d, char flag);
    // Help page of a graph window, or null.
    virtual const char* grwinhelp(int window, int x, int y, individual* solution);
    virtual void showgrwinscallback(int n);
    virtual const char* runoptionname();
    virtual const char* stopoptionname();
    // Path of the data file an import wrote, or null.
    virtual const char* importdata();
    virtual int exitretcode(int code);
    virtual const char* memdebugproc();
    // At the end of each clustering preparation: the new-version notice, when due.
    virtual void checknewnetversion() {}
    // The notes pane made by each clustering preparation (null when released).
    virtual void setnoteswin(ProjectNotesWin* pane) { (void)pane; }

    // The new-version answer of the update check.
    uint8_t netstatus = 0;
    int32_t netbuild = 0;
    std::string netversiontext;
    // Recorded each time a population attaches its instance.
    population* pop = nullptr;
    instance* inst = nullptr;
    individual* best = nullptr;
};

extern BHapplication* thisapplication;

// How the engine makes its application object: the plain one unless the
// program installs another.
class ApplicationMaker {
public:
    virtual ~ApplicationMaker() = default;
    virtual BHapplication* make();
};
// Null puts the plain one back.
void setapplicationmaker(ApplicationMaker* maker);
BHapplication* newapplication();
