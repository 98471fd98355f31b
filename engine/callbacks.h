// The engine's table of calls to the user interface.
//
// Each entry is a replaceable function pointer whose default forwards to the
// application object `macApp` or to one of its graph windows. Callers always
// call through the entry; the installers connect another user interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class individual;
// Carries no length, so the function that builds a list and the one that reads it must agree on
// how it ends. winmenu takes one to show, and grpopup in cinterface.cpp is handed one by the
// interface.
typedef char** menulist;

// The entries are plain pointers, not atomics, so an installer must not run while another thread
// may be calling through the same entry. A new entry needs this declaration, one definition and an
// installer below.
extern void (*cwrites)(uint32_t attribute, const char* text);
extern void (*wrkwrites)(const char* text);
extern void (*orderlyquitrequest)();
extern int (*winyn)(const char* text, const char* help);
extern int (*winmsg)(const char* text, const char* help);
extern int (*winmenu)(menulist list);
extern void (*showhelp)(const char* path);
extern void (*closehelp)();
// The caller owns the buffer and passes its size along. The same holds for clipboard2txt, where
// clipboardtextlength gives the number of bytes to plan for.
extern int (*readlocalfile)(const char* name, char* buffer, long size);
extern int (*writelocalfile)(const char* name, const char* buffer, long size);
extern void (*txt2clipboard)(const char* text);
extern long (*clipboard2txt)(char* buffer, long size);
// Bytes of text on the clipboard (0 when it holds none).
extern long (*clipboardtextlength)();
extern void (*attachvorstatxt)(void* view);
extern void (*dettachvorstatxt)();
extern void (*attachinfo)(char present, char window);
extern void (*setfile2load)(const char* path);
extern int (*ggastate)();
extern void (*closeallgrwins)();
extern void (*showgrwinsnow)();
extern void (*showgrwinsnowext)(int);
extern int (*getmainchoice)(char flag);
// The event functions of cinterface.cpp call this under the engine lock, before they hand the
// event to the best individual. They narrow an int window number to signed char, so numbers have
// to stay within -128 to 127.
extern void (*selectgrdevice)(signed char number);
// Has the same signature as graphdisplayglobal in cinterface.cpp, so that function can be
// installed here without an adapter.
extern int (*graphdisplayrequest)(individual* indi, int a, char b);
extern void (*setgrclipping)(int x1, int y1, int x2, int y2);
// The results come back through the four pointers, in the same order that setgrclipping takes its
// values.
extern int (*getgrclipping)(int* x1, int* y1, int* x2, int* y2);
extern void (*getmousepos)(int device, int* x, int* y);
extern void (*processwinmsgs)();
extern int (*savegrwinarea)(char window, int x1, int y1, int x2, int y2);
// The corners are ordered differently from savegrwinarea: both x bounds come first, then both y
// bounds. All four are int, so the compiler accepts a call with the middle two swapped.
extern char (*getsavegrwinareadata)(int minx, int maxx, int miny, int maxy, int* x, int* y, const char* text);
extern int (*savegrwinarea2jpeg)(char window, int x1, int y1, int x2, int y2, const char* path, int quality);
extern void (*getgrenv)(unsigned* env);
extern void (*maymouserepeat)(int);
extern void* (*getbitmapline)(int);
// No buffer size is passed, so the caller must provide room for the whole rectangle. putgrrect has
// the identical type, and mixing up the two entries or their installers still compiles.
extern void (*getgrrect)(int x1, int y1, int x2, int y2, void* buffer);
extern void (*putgrrect)(int x1, int y1, int x2, int y2, void* buffer);
extern void (*cleardevice)();
// graphdisplayglobal calls this after an individual has drawn itself, even when the drawing
// returned 0.
extern void (*repaint)();
extern void (*setwinsize)(char window, int width, int height);
extern void (*setwinprop)(char window, int minw, int minh, int maxw, int maxh, char flag, int menumode,
                          const char* help);
extern void (*setfontstyle)(char style);
extern void (*setwinstate)(char window, char show, char flag);
// Width comes before height, in spite of the name. This matches setwinsize and the pairs of limits
// in setwinprop.
extern void (*getwinhw)(char window, int* width, int* height);
extern void (*setgrcontrolwin)(char);
extern void (*grwinstatus)(const char* text);
extern int (*graphpopdisplay)(int count);
// The text prompt (named apart from the C library's gettext).
// Copies the entered text into buffer (at most size - 1 characters); 0 when cancelled.
extern char (*gettextcb)(const char* prompt, char* buffer, size_t size);
// The path comes back through a std::string, so its length has no fixed limit, unlike the buffer
// of gettextcb. The interface must therefore be built with a compatible C++ library.
extern char (*fname2read)(std::string& path);
extern char (*fname2readmul)(std::vector<std::string>& paths, char flag, const char* title);
extern char (*fname2write)(std::string& path, const char* text);
extern int (*getgrdevice)();
extern int (*getstringwidth)(int device, const char* text);
extern void (*callback)(char code, int32_t p1, int32_t p2);
// Has the same signature as grsynchronizecall in cinterface.cpp, which returns 0 for a null
// individual and otherwise passes a and data on.
extern int (*grsynchronize)(individual* indi, int a, void* data);
// Neither enables nor helps comes with a count, so caller and installed function must agree on how
// many items there are.
extern int (*settoolbarstate)(const char* enables, const char* const* helps);
extern void (*addonerecentmenu)(const char* path);
// job and data have the types that threadcall and threadcallend take in cinterface.cpp. data is
// untyped, so both ends must agree on what it points to and keep it alive for as long as the job
// uses it.
extern void (*runthreadcall)(char code, int job, void* data);
extern int (*runthreadprogress)(int done, int total, char flag, const char* text);
extern void (*setwintitle)(char window, const char* title);
extern int (*loadpicfromfile)(char window, const char* path, int a, void* p1, void* p2);
extern void (*popinitcallback)(unsigned done, unsigned total);
extern void (*checklist)(int a, const char* text, char** texts, const char* text2);

// The 16 standard colours, 0x00BBGGRR (a clustering preparation replaces some).
extern uint32_t bgipalette[16];

// The arrays arrive without a count, as in settoolbarstate. The strings are not const, so an
// installed function may write into them, and callers must not pass string literals.
extern char (*EditParameterList)(const char* title, char flag, char** labels, char** values, char** helps,
                                 char flag2, const char* text, char** texts, const char* text2, char* text3);
extern void (*registertool)(const char* text);
extern void (*registerhelp)(const char* text);
extern void (*setcursorstyle)(int style);
// The chosen colour is returned through result, separately from the int return value, so every
// colour value stays usable.
extern int (*Ask4Color)(uint32_t colour, uint32_t* result);
extern void (*GrOffScreenAlloc)(char window, unsigned width, unsigned height);
extern void (*GrOffScreenFree)(char window);
extern void (*outtextxyvert)(int x, int y, const char* text);

// constexpr at namespace scope gives each including source file its own copy, so these two need no
// definition elsewhere, unlike the extern names.
constexpr unsigned char MAXROW = 24;
constexpr unsigned char MAXCOL = 79;

// Lets wrkwritef write its work lines.
extern char monitoravailable;
void setmonitoravailable(char flag);
// There is no pen or brush entry: colours are set by the drawing primitives.
void setpencolorfunc(void*);
// Takes void* instead of a decltype, so the compiler checks nothing about the argument.
void setbrushfunc(void*);

// decltype ties each typed installer to its entry, so changing an entry's signature changes the
// installer too, and an outdated function no longer compiles. A lambda fits only when it captures
// nothing.
void settxtwritefunc(decltype(cwrites) f);
void setworkwritefunc(decltype(wrkwrites) f);
void setorderlyquitrequestfunc(decltype(orderlyquitrequest) f);
// winyn and winmsg have the same type, so exchanging the arguments of this installer and the next
// compiles without a warning.
void setynfunc(decltype(winyn) f);
void setmsgfunc(decltype(winmsg) f);
void setmenufunc(decltype(winmenu) f);
void setshowhelpfunc(decltype(showhelp) f);
void setclosehelpfunc(decltype(closehelp) f);
void setreadlocalfilefunc(decltype(readlocalfile) f);
void setwritelocalfilefunc(decltype(writelocalfile) f);
void settxt2clipboardfunc(decltype(txt2clipboard) f);
void setclipboard2txtfunc(decltype(clipboard2txt) f);
void setclipboardtextlengthfunc(decltype(clipboardtextlength) f);
void setattachvorstatxtfunc(decltype(attachvorstatxt) f);
void setdettachvorstatxtfunc(decltype(dettachvorstatxt) f);
// Not every installer ends in func: this one, setselectgrdevice and setpopinitcallback do not.
// Search by the decltype argument to find the installer of an entry.
void setattachinfo(decltype(attachinfo) f);
void setsetfile2loadfunc(decltype(setfile2load) f);
void setggastatefunc(decltype(ggastate) f);
void setcloseallgrwinsfunc(decltype(closeallgrwins) f);
void setshowgrwinsnowfunc(decltype(showgrwinsnow) f);
void setshowgrwinsnowextfunc(decltype(showgrwinsnowext) f);
void setgetmainchoicefunc(decltype(getmainchoice) f);
void setselectgrdevice(decltype(selectgrdevice) f);
void setgraphrequestfunc(decltype(graphdisplayrequest) f);
void setsetgrclippingfunc(decltype(setgrclipping) f);
void setgetgrclippingfunc(decltype(getgrclipping) f);
void setgetmouseposfunc(decltype(getmousepos) f);
void setprocesswinmsgsfunc(decltype(processwinmsgs) f);
void setsavegrwinareafunc(decltype(savegrwinarea) f);
void setgetsavegrwinareadatafunc(decltype(getsavegrwinareadata) f);
void setsavegrwinarea2jpegfunc(decltype(savegrwinarea2jpeg) f);
// Here the installer's name differs from the entry it takes, getgrenv. setgraphclearfunc for
// cleardevice and setparameditfunc for EditParameterList are similar cases.
void setgetgrfunc(decltype(getgrenv) f);
void setmaymouserepeatfunc(decltype(maymouserepeat) f);
void setgetbitmapfunc(decltype(getbitmapline) f);
void setgetgrrectfunc(decltype(getgrrect) f);
void setputgrrectfunc(decltype(putgrrect) f);
void setgraphclearfunc(decltype(cleardevice) f);
void setrepaintfunc(decltype(repaint) f);
// The entry's own name starts with set, and it is not doubled here, while setsetgrclippingfunc and
// setsetcursorfunc do double it.
void setwinsizefunc(decltype(setwinsize) f);
void setwinpropfunc(decltype(setwinprop) f);
void setfontstylefunc(decltype(setfontstyle) f);
void setwinstatefunc(decltype(setwinstate) f);
void setgetwinhwfunc(decltype(getwinhw) f);
void setgrcontrolwinfunc(decltype(setgrcontrolwin) f);
void setgrstatusfunc(decltype(grwinstatus) f);
void setpopdisplayfunc(decltype(graphpopdisplay) f);
void setgettextfunc(decltype(gettextcb) f);
void setfname2readfunc(decltype(fname2read) f);
void setfname2readmulfunc(decltype(fname2readmul) f);
void setfname2writefunc(decltype(fname2write) f);
void setgetgrdevicefunc(decltype(getgrdevice) f);
void setgetstringwidthfunc(decltype(getstringwidth) f);
void setcallbackfunc(decltype(callback) f);
void setgrsynchronizefunc(decltype(grsynchronize) f);
void setsettoolbarstatefunc(decltype(settoolbarstate) f);
void setaddonerecentmenufunc(decltype(addonerecentmenu) f);
void setrunthreadcallfunc(decltype(runthreadcall) f);
void setrunthreadprogressfunc(decltype(runthreadprogress) f);
void setwintitlefunc(decltype(setwintitle) f);
void setloadpicfromfilefunc(decltype(loadpicfromfile) f);
void setpopinitcallback(decltype(popinitcallback) f);
void setchecklistfunc(decltype(checklist) f);
void setparameditfunc(decltype(EditParameterList) f);
void setregistertoolfunc(decltype(registertool) f);
void setregisterhelpfunc(decltype(registerhelp) f);
void setsetcursorfunc(decltype(setcursorstyle) f);
void setAsk4Colorfunc(decltype(Ask4Color) f);
void setGrOffScreenAllocfunc(decltype(GrOffScreenAlloc) f);
void setGrOffScreenFreefunc(decltype(GrOffScreenFree) f);
void setouttextxyvertfunc(decltype(outtextxyvert) f);
