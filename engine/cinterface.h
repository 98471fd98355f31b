// The engine's C interface: the one way the user interface drives the
// engine. Loading, run and save functions run on the GA worker task; the
// graph-window entries run on the main task while the worker may compute,
// and hold MMIlock while they reach the best solution's display operations.
#pragma once

#include "engine/runflags.h"

#include <cstdint>

class individual;
typedef char** menulist;

// Run control.
// 0 without an instance (or nothing loaded) or when the user stopped at the
// stop question; 1 when the instance refuses; 2 at the maximum age without
// running; else the generation loop's stop code.
unsigned char ga_optimize();
// Whether the problem declined the last ga_optimize (a question before the
// run answered no): no run was made.
bool ga_optimizedeclined();
unsigned char Optimize(void* data, int caller);
void abortrequest();
void fastabortrequest();
void interruptrequest();
// One notion of unsaved work: every change a project file keeps marks it, a
// project save (or a fresh open) clears it, and leaving asks only while it is set.
void markunsaved();
void marksaved();
bool isunsaved();
// Non-zero when the current results may be discarded.
unsigned char ga_canclose(int reason, const char* text);
void ga_cleanup();
unsigned char MMIreset(char flag);
unsigned char dialogrunning();

// Run settings.
unsigned getmaxage();
void setmaxage(unsigned n);
void updatemaxage(unsigned n);
unsigned getgenstep();
void setstep(unsigned n);
unsigned char getgenandage(uint32_t* generation, uint32_t* age);
void setpopsavestep(unsigned n);
void setpopulationsize(unsigned n);
void setthreadconfig(unsigned n);

// Loading and exchanging data. readinstance: 0 failed, 1 loaded with a
// solution, -1 data loaded without one, other values cancelled.
signed char readinstance(const char* path);
signed char randinstance();
signed char reruninstance();
// The hand-over block made (the caller frees it with freedata4ext), or null.
void* randinstance4ext();
void* readinstance4ext(const char* path);
int setinstancememio(void* in, void* out);
int freedata4ext(void* data);
const char* getdatafromclipboard();
unsigned char putresultinclipboard();
void updateinstancenow();
const char* importdata();

// Saving.
bool beforesavesolution();
bool savesolutiondirect();
unsigned char savesolution(const char* path);
// Member n of the fitness order (1 the best member; 0 the best ever).
unsigned char savesolindi(int n, const char* path);
bool saveinstance(const char* path);
int savepopulation(const char* path);
int loadpopulation(const char* path);
const char* getsavefilefilter();

// Parameter entry.
int paramentrytype(int row, char** choices, char** helps);
const char* paramentryinput(int row, const char* text, char force);
const char* paramfullcheck(char context);

// Graph windows: w is the graph window (device) number.
const char* grmousedn(int x, int y, int w);
const char* grmousehint(int x, int y, int w);
void grmouseup(int x, int y, int w);
unsigned char grmouseok4drag(int x, int y, int w);
void grmousedrag(int x0, int y0, int x, int y, int w);
void grmousedrop(int x0, int y0, int x, int y, int w);
void grmousewheel(int x, int y, int w, int delta);
void grkeydn(char key, char modifiers, int x, int y, int w);
int cmdgrkeydn(char key, char modifiers, int x, int y);
int grpopup(int x, int y, int w, menulist list);
void grpopupoptcall(int x, int y, int w, int choice);
void grsetwinsize(int width, int height, int w, char flag);
void spendtime();
int grshowwinsatstart();
int callgraphuserfunc();
int calluserfunc();
int callpreloopfunc();
int showpop();
// Runs the individual's synchronised graphics call (main task only).
int grsynchronizecall(individual* indi, int a, void* data);
// Draws the individual into the graph windows, then repaints (main task only).
int graphdisplayglobal(individual* indi, int a, char b);
// n = 0: the best ever; n = 1, 2, ...: that member of the fitness order.
int graphdisplayindi(int n);

// The engine application object.
int createapplication(const char* path);
void deleteapplication();
const char* softwarename();
const char* releasename();
const char* globalreleasename();
const char* buildnumber();
int netversionavailable();
const char* netversion(char** texts, char* a, char* b, char* c, char* d, char flag);
const char* runoptionname();
const char* stopoptionname();
const char* grwinhelp(int window, int x, int y);
int showgrwinscallback(int n);
int threadcall(int job, void* data);
int threadcallend(int job, void* data);
const char* runtitle();
int runtool(int tool);
int runhelp(int topic);

// Threads (not supported: the population says so) and the stubs of the
// distributed scheduler, which is never started.
void SuspendAllThreads();
void ResumeAllThreads();
void SetPriorityOfAllThreads(int priority);
int algoisMP();
int algoisMASTER();
int setoneparslave();
void setlocalspeed(int);
void getslaveloads(int*);
void loadini();
void setmainwinhandle(void*);

// Parameter-list shim; the program calls none of them.
void setnuberofgaparameters(int n);
void setgaparameterstring(const char* text);
void ga_startup();
void rvdll_ga_shutdown();
