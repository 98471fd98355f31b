// What the shell asks of the engine, in one place: the real driver calls the
// engine's C interface, tests drive the shell with a fake.
#pragma once

#include <string>

class individual;

class EngineDriver {
public:
    virtual ~EngineDriver() = default;

    // The engine application object (created at start-up, deleted at quit);
    // exefolder is the executable's folder, for the files kept beside it.
    virtual void createapplication(const std::string& exefolder) = 0;
    virtual void deleteapplication() = 0;
    virtual std::string releasename() = 0;

    // Starts the engine for one open with its argument vector (argument 0 the
    // executable's folder): builds the population and the problem instance.
    virtual int start(int argc, char** argv) = 0;
    // 1 a solution was read, -1 data only, 0 failed, any other value cancelled.
    virtual int readinstance(const std::string& source) = 0;
    // The data file made from the clipboard's table; empty when there is none.
    virtual std::string datafromclipboard() = 0;

    // 2 when the population's age had reached its maximum (nothing run).
    virtual int optimize() = 0;
    virtual bool genandage(unsigned* generation, unsigned* age) = 0;
    virtual unsigned maxage() = 0;
    virtual void setmaxage(unsigned n) = 0;
    virtual void userfunction() = 0;
    // Stop at the end of the current step (the engine polls its flags).
    virtual void abort() = 0;
    // Stop everything at once: the program is ending.
    virtual void fastabort() = 0;
    // Whether the current results may be given up (asks when they are not saved).
    virtual bool canclose(int reason, const char* path) = 0;
    // Why the file cannot be opened at all (a folder, unreadable, UTF-16, cut
    // short), asked before the open data are let go; empty when it may be.
    virtual std::string openrefusal(const std::string& path) { (void)path; return {}; }
    // Whether opening this file asks for the analysis (a data file, not a project).
    virtual bool asksanalysis(const std::string& path) { (void)path; return false; }
    // Removes what the engine keeps in the temporary folder (the program is ending).
    virtual void removetemporaryfiles() {}
    // Disposes of the population, the instance, the best solution and the fitness prototype.
    virtual void cleanup() = 0;

    // Main-task services of the request slot and the idle pass.
    virtual int mmireset(int flag) = 0;
    virtual void threadcall(int code, void* data) = 0;
    virtual void threadcallend(int code, void* data) = 0;
    virtual int graphdisplay(individual* object, int n, char flag) = 0;
    virtual int grsynchronize(individual* object, int n, void* data) = 0;
    virtual void spendtime() = 0;
    virtual std::string runtitle() = 0;

    // Graph-window presses (the engine takes its own lock).
    virtual std::string mousedn(int x, int y, int window) = 0;
    // False when the engine has no hint for that point.
    virtual bool mousehint(int x, int y, int window, std::string& hint) = 0;
    virtual bool mouseok4drag(int x, int y, int window) = 0;
    virtual void mousedrag(int x0, int y0, int x, int y, int window) = 0;
    virtual void mousedrop(int x0, int y0, int x, int y, int window) = 0;
    // An engine item of a graph window's context menu, chosen at (x, y).
    virtual void popupoption(int x, int y, int window, int choice) = 0;

    // The main window's commands (main task; the engine takes its own lock).
    // Draws the best ever solution (0) or member n of the fitness order.
    virtual int graphdisplayindi(int n) { (void)n; return 0; }
    // The population view: asks "In graphic mode?" and calls back PopDisplayAsked, or lists it in the log.
    virtual int showpop() { return 0; }
    // Whether a solution may be saved now; then saved to a path, or where it came from.
    virtual bool beforesavesolution() { return false; }
    virtual bool savesolution(const std::string& path) { (void)path; return false; }
    virtual bool savesolutiondirect() { return false; }
    virtual int runtool(int tool) { (void)tool; return 0; }
    // A key for graph window `window` at (x, y); a key with modifiers first (non-zero: used).
    virtual void grkeydn(char key, char modifiers, int x, int y, int window)
    {
        (void)key, (void)modifiers, (void)x, (void)y, (void)window;
    }
    virtual int cmdgrkeydn(char key, char modifiers, int x, int y)
    {
        (void)key, (void)modifiers, (void)x, (void)y;
        return 0;
    }

    // The run-parameter editor's entries (main task, while the worker that asked waits).
    // How listed parameter `row` is edited: 0 typed, 1 from the value list (values
    // and helps filled, ended by a null entry; 32 entries each), 2 yes or no.
    virtual int paramentrytype(int row, char** values, char** helps)
    {
        (void)row, (void)helps;
        values[0] = nullptr;
        return 0;
    }
    // Null when the value is taken as the parameter's new setting, else the error text.
    virtual const char* paramentryinput(int row, const char* text, char force)
    {
        (void)row, (void)text, (void)force;
        return nullptr;
    }
    // Null when the whole parameter set of the context holds together, else the error text.
    virtual const char* paramfullcheck(char context)
    {
        (void)context;
        return nullptr;
    }
};
