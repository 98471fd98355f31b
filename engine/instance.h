// The problem instance: the data the genetic algorithm optimises on. The
// population asks it, at fixed points of its life, to read, prepare and
// describe itself, to supply per-thread scratch data and to answer
// questions; the base answers every question with a neutral default.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class population;
struct threaddatatype;

class instance {
public:
    instance();
    virtual ~instance();
    instance(const instance&) = delete;
    instance& operator=(const instance&) = delete;

    virtual instance* newone();
    virtual void cleanit();
    virtual bool MMIreset(char flag, population* pop);
    virtual bool docreatetrace();
    virtual bool randinstance(unsigned char statmode, population* pop);
    virtual bool readinstance(const char* name, unsigned char statmode, population* pop, char flag);
    // The path of the data file made from the clipboard, or null.
    virtual const char* getdatafromclipboard();
    virtual bool putresultinclipboard(population* pop);
    // Negative: fill by initialisation jobs; 0: failure; positive: filled here.
    virtual signed char fillpopulation(population* pop, const char* name);
    virtual void beforenewinstance(char rerun);
    // Parameter editing: the row's kind; an entry's or the set's error text, or null.
    virtual int ParamEntryType(int row, char** choices, char** helps);
    virtual const char* ParamEntryInput(int row, const char* text, char force);
    virtual const char* ParamFullCheck(char context);
    virtual int runtool(int tool);
    virtual void runhelp(int topic);
    virtual bool onattachinstance(population* pop);
    virtual void prepareinstance(population* pop, char mode);
    virtual void restoreinstance(population* pop);
    virtual bool servermustreoptimize(unsigned, population* pop);
    virtual bool updateinstance(population* pop);
    virtual int presortfunc(population* pop);
    virtual void paramsetup();
    virtual bool canoptimize(population* pop);
    virtual void onpopinitfailure(population* pop);
    // Negative: no opinion; 0: the results may not be lost; positive: they may.
    virtual signed char canquit(population* pop);
    virtual void freeinstance();
    // A job of the auxiliary worker task and its end on the main task.
    virtual int threadcall(int job, void* data) { (void)job, (void)data; return 0; }
    virtual int threadcallend(int job, void* data) { (void)job, (void)data; return 0; }
    virtual void free2update();
    virtual bool saveinstance(const char* name, population* pop);
    virtual void popstats(population* pop);
    // A new hand-over block owned by the caller (freed with freedata4ext), or null.
    virtual void* randinstance4ext();
    virtual void* readinstance4ext(const char* name);
    virtual void* setinstancememio(void* in, void* out);
    virtual void freedata4ext(void* data);
    virtual bool extdata2instance(void* data);
    virtual bool savetodisk(int fd);
    virtual bool loadfmdisk(int fd, population* pop);
    virtual void logwrite(FILE* stream);
    virtual bool newthreaddata(threaddatatype** out);
    virtual void deletethreaddata(threaddatatype* td);
    virtual bool allocthreaddata(threaddatatype* td);
    virtual void freethreaddata(threaddatatype* td);
    virtual const char* runtitle();
    // Writes the run's parameters to the log (the log pane's "Params").
    virtual void paramdescription() {}

    uint16_t size = 0;
    void* outsidedata = nullptr;  // data block shared with an outside program
    std::string name;             // the data source; "UNDEFINED" when nothing is loaded
    uint32_t stampsize = 0;       // bytes of one solution in the trace; 0 = no trace
    void* memin = nullptr;
    void* memout = nullptr;
    bool preparationrefused = false;
};

extern instance* currentinstance;
