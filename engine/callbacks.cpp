/*
 * Connects the engine to the user interface through global function pointers that can be replaced
 * one at a time. Each pointer starts on a default from the unnamed namespace, which forwards to
 * macApp or one of its graph windows, or does nothing. Engine code calls through the pointer, so a
 * function put in by an installer takes effect from the next call. The forwarding defaults use
 * macApp without testing it, so it must be set before they are called. Drawing defaults choose
 * between dialog and graph window by the current device number.
 */
#include "engine/callbacks.h"

#include "engine/cinterface.h"
#include "engine/shellhost.h"

#include <algorithm>
#include <cstring>

namespace {

// Window-numbered defaults act on that graph window directly (0..9 only).
SecWinBase* grwin(char window)
{
    // Plain char may be signed: -1 becomes 255 here and fails the test instead of being used as a
    // negative window number. The result can be null, so callers test it before use.
    const int n = static_cast<unsigned char>(window);
    return n < 10 ? macApp->SecWindow(n) : nullptr;
}

// Defaults with an empty body let the engine call these entries when no interface has installed
// anything; the text or request is simply dropped.
void null_cwrites(uint32_t, const char*) {}
void null_wrkwrites(const char*) {}
void null_orderlyquitrequest() {}
int null_winyn(const char* text, const char* help) { return macApp->ShowYesNo(text, help); }
int null_winmsg(const char* text, const char* help) { return macApp->ShowMessage(text, help); }
int null_winmenu(menulist list) { return macApp->ShowMenus(list); }
void null_showhelp(const char* path) { macApp->ShowHelpPage(path); }
void null_closehelp() {}
int null_readlocalfile(const char* name, char* buffer, long size) { return macApp->ReadLocalFile(name, buffer, size); }
int null_writelocalfile(const char* name, const char* buffer, long size)
{
    return macApp->WriteLocalFile(name, buffer, size);
}
void null_txt2clipboard(const char* text) { macApp->Txt2Clipboard(text); }
long null_clipboard2txt(char* buffer, long size) { return macApp->Clipboard2Txt(buffer, size); }
long null_clipboardtextlength() { return macApp->ClipboardTextLength(); }
void null_attachvorstatxt(void* view) { macApp->AttachVorstaTxt(view); }
void null_dettachvorstatxt() { macApp->DettachVorstaTxt(); }
void null_attachinfo(char present, char window) { macApp->AttachInfo(present, window); }
// The path is ignored unless a program installs its own function.
void null_setfile2load(const char*) {}
int null_ggastate() { return macApp->GetGGAState(); }
void null_closeallgrwins() {}
void null_showgrwinsnow() {}
void null_showgrwinsnowext(int) {}
int null_getmainchoice(char flag) { return macApp->ShowClusteringBox(flag); }
void null_selectgrdevice(signed char number) { macApp->SetSecondaryPort(number); }
int null_graphdisplayrequest(individual* indi, int a, char b)
{
    // Only the main task draws directly, through graphdisplayglobal. A call from any other task is
    // handed to macApp as a request, and its answer is returned instead.
    if (macApp->IsMainTask())
        return graphdisplayglobal(indi, a, b);
    return macApp->GraphDisplayRequest(indi, a, b);
}
void null_setgrclipping(int x1, int y1, int x2, int y2)
{
    // Device numbers from 10 up stand for a dialog, lower ones for graph windows. The same test
    // decides in getgrclipping, maymouserepeat and setfontstyle, so a change to the limit has to
    // be made in all four. Without a current graph window the call does nothing.
    if (macApp->GetGrDevice() >= 10)
        macApp->DialogSetClipping(x1, y1, x2, y2);
    else if (SecWinBase* w = macApp->CurrentSecWindow())
        w->WSetClipping(x1, y1, x2, y2);
}
int null_getgrclipping(int* x1, int* y1, int* x2, int* y2)
{
    *x1 = *y1 = *x2 = *y2 = 0;
    // The four outputs are zeroed beforehand, so a caller gets an empty rectangle, not leftover
    // values, when there is no current window. The return value is 0 in every case and tells
    // nothing about success.
    if (macApp->GetGrDevice() >= 10)
        macApp->DialogGetClipping(x1, y1, x2, y2);
    else if (SecWinBase* w = macApp->CurrentSecWindow())
        w->WGetClipping(x1, y1, x2, y2);
    return 0;
}
void null_getmousepos(int, int* x, int* y) { macApp->GetMousePos(x, y); }
void null_processwinmsgs() { macApp->PerformEvent(1); }
int null_savegrwinarea(char window, int x1, int y1, int x2, int y2)
{
    return macApp->ExportImage(window, x1, y1, x2, y2);
}
// The last argument, a text, is not passed on by this default. The answer of ShowAskXY is narrowed
// to char, so only small values come through unchanged.
char null_getsavegrwinareadata(int minx, int maxx, int miny, int maxy, int* x, int* y, const char*)
{
    return char(macApp->ShowAskXY(minx, maxx, miny, maxy, x, y));
}
int null_savegrwinarea2jpeg(char window, int x1, int y1, int x2, int y2, const char* path, int quality)
{
    return macApp->ExportImageToDisk(window, x1, y1, x2, y2, path, quality);
}
void null_getgrenv(unsigned*) {}
void null_maymouserepeat(int)
{
    if (macApp->GetGrDevice() >= 10)
        macApp->DialogSetMouseCanRepeat();
    else if (SecWinBase* w = macApp->CurrentSecWindow())
        w->SetMouseCanRepeat();
}
// There is no pixel access by default: getbitmapline answers null, which its callers must expect,
// and the two rectangle functions leave the caller's memory as it was.
void* null_getbitmapline(int) { return nullptr; }
void null_getgrrect(int, int, int, int, void*) {}
void null_putgrrect(int, int, int, int, void*) {}
void null_cleardevice() { macApp->SecClear(); }
void null_repaint() { macApp->SecRepaint(); }
void null_setwinsize(char window, int width, int height)
{
    // An unknown window number is ignored without a word, as in the other defaults that go through
    // grwin.
    if (SecWinBase* w = grwin(window))
        w->AllocateWHwinsize(width, height);
}
void null_setwinprop(char window, int minw, int minh, int maxw, int maxh, char flag, int menumode, const char* help)
{
    if (SecWinBase* w = grwin(window))
        w->SetMinMaxWH(minw, minh, maxw, maxh, flag, menumode, help);
}
void null_setfontstyle(char style)
{
    if (macApp->GetGrDevice() >= 10)
        macApp->dialogtextstyle = style;
    else if (SecWinBase* w = macApp->CurrentSecWindow())
        w->WSetFontStyle(style);
}
void null_setwinstate(char window, char show, char flag)
{
    if (SecWinBase* w = grwin(window))
        w->SetWinState(show, flag);
}
void null_getwinhw(char window, int* width, int* height)
{
    // Both outputs are written on either path, with 0 by 0 standing for a window that does not
    // exist.
    if (SecWinBase* w = grwin(window))
        w->GetWinWidHei(width, height);
    else
        *width = *height = 0;
}
void null_setgrcontrolwin(char) {}
void null_grwinstatus(const char*) {}
int null_graphpopdisplay(int count) { return macApp->PopDisplayAsked(count); }
char null_gettext(const char* prompt, char* buffer, size_t size)
{
    // The buffer serves as input and output: its text goes to ShowGetText as the proposal, and the
    // answer replaces it. The answer is held in a string first, so its length is known before
    // anything is copied.
    const std::string text = macApp->ShowGetText(prompt, buffer);
    // A size of 0 must be kept out, because size - 1 would wrap to a huge number. With size 256 an
    // answer of 300 characters is cut to 255 and the terminator goes in the last byte.
    if (size > 0) {
        const size_t n = std::min(text.size(), size - 1);
        memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    // Read after ShowGetText has run, since the flag tells how that call ended. An empty answer
    // that was not cancelled still returns 1, so a caller that needs a name must also check the
    // first character, as ExpMergerSaveDialog does.
    return macApp->gettextcancelled ? 0 : 1;
}
// The dialogs of macApp return 0 for success while these entries promise nonzero, so the result is
// turned round here and in the two other file dialogs.
char null_fname2read(std::string& path) { return macApp->ShowOpenDialog(path, nullptr, nullptr, 0) == 0 ? 1 : 0; }
char null_fname2readmul(std::vector<std::string>& paths, char flag, const char* title)
{
    return macApp->ShowOpenDialogMul(paths, title, nullptr, flag) == 0 ? 1 : 0;
}
// The second argument is dropped, so under this default the extension that ClassicSave passes does
// not reach the dialog.
char null_fname2write(std::string& path, const char*) { return macApp->ShowSaveDialog(path, nullptr, nullptr) == 0 ? 1 : 0; }
int null_setgetgrdevice() { return macApp->GetGrDevice(); }
int null_getstringwidth(int device, const char* text) { return macApp->SecGetStringWidth(device, text); }
void null_callback(char code, int32_t p1, int32_t p2) { macApp->HandleCallback(code, p1, p2); }
int null_grsynchronize(individual* indi, int a, void* data) { return macApp->GrSynchronizeCall(indi, a, data); }
// enables and helps go through untouched; their layout is a matter between the caller and
// SetToolBarState.
int null_settoolbarstate(const char* enables, const char* const* helps) { return macApp->SetToolBarState(enables, helps); }
void null_setaddonerecentmenu(const char* path) { macApp->AddOneRecentMenu(path); }
void null_runthreadcall(char code, int job, void* data) { macApp->RunThreadCall(code, job, data); }
int null_runthreadprogress(int done, int total, char flag, const char* text)
{
    return macApp->RunThreadProgress(done, total, flag, text);
}
void null_setwintitle(char window, const char* title)
{
    if (SecWinBase* w = grwin(window))
        w->SetWinTitle(title);
}
// Loads nothing and answers 0, leaving both output pointers alone.
int null_loadpicfromfile(char, const char*, int, void*, void*) { return 0; }
void null_popinitcallback(unsigned done, unsigned total) { macApp->HandlePopInit(done, total); }
// Shows nothing and changes none of the strings it is given.
void null_checklist(int, const char*, char**, const char*) {}
char null_EditParameterList(const char* title, char flag, char** labels, char** values, char** helps, char flag2,
                            const char* text, char** texts, const char* text2, char* text3)
{
    return macApp->ShowEditParams(title, flag, labels, values, helps, flag2, text, texts, text2, text3);
}
void null_registertool(const char*) {}
void null_registerhelp(const char*) {}
void null_setcursorstyle(int style) { macApp->SetCursorStyle(style); }
int null_Ask4Color(uint32_t colour, uint32_t* result) { return macApp->Ask4Color(colour, result); }
void null_GrOffScreenAlloc(char window, unsigned width, unsigned height)
{
    // Works on the numbered window, not the current one. GrOffScreenFree undoes it and must be
    // given the same number.
    if (SecWinBase* w = grwin(window))
        w->WTempAllocateOffScreen(width, height);
}
void null_GrOffScreenFree(char window)
{
    if (SecWinBase* w = grwin(window))
        w->ResetAllocateOffScreen();
}
// The text comes last in this entry but first in SecDrawStringVert.
void null_outtextxyvert(int x, int y, const char* text) { macApp->SecDrawStringVert(text, x, y); }

} // namespace

// The initial values are constants, so the pointers are valid even while other static objects are
// still being built. They are plain globals without a lock: install replacements before starting
// threads that call through them.
void (*cwrites)(uint32_t, const char*) = null_cwrites;
void (*wrkwrites)(const char*) = null_wrkwrites;
void (*orderlyquitrequest)() = null_orderlyquitrequest;
int (*winyn)(const char*, const char*) = null_winyn;
int (*winmsg)(const char*, const char*) = null_winmsg;
int (*winmenu)(menulist) = null_winmenu;
void (*showhelp)(const char*) = null_showhelp;
void (*closehelp)() = null_closehelp;
int (*readlocalfile)(const char*, char*, long) = null_readlocalfile;
int (*writelocalfile)(const char*, const char*, long) = null_writelocalfile;
void (*txt2clipboard)(const char*) = null_txt2clipboard;
long (*clipboard2txt)(char*, long) = null_clipboard2txt;
long (*clipboardtextlength)() = null_clipboardtextlength;
void (*attachvorstatxt)(void*) = null_attachvorstatxt;
void (*dettachvorstatxt)() = null_dettachvorstatxt;
void (*attachinfo)(char, char) = null_attachinfo;
void (*setfile2load)(const char*) = null_setfile2load;
int (*ggastate)() = null_ggastate;
void (*closeallgrwins)() = null_closeallgrwins;
void (*showgrwinsnow)() = null_showgrwinsnow;
void (*showgrwinsnowext)(int) = null_showgrwinsnowext;
int (*getmainchoice)(char) = null_getmainchoice;
void (*selectgrdevice)(signed char) = null_selectgrdevice;
// May be called from any task as long as the default is in place; a replacement has to sort out
// the calling task itself.
int (*graphdisplayrequest)(individual*, int, char) = null_graphdisplayrequest;
void (*setgrclipping)(int, int, int, int) = null_setgrclipping;
int (*getgrclipping)(int*, int*, int*, int*) = null_getgrclipping;
void (*getmousepos)(int, int*, int*) = null_getmousepos;
void (*processwinmsgs)() = null_processwinmsgs;
int (*savegrwinarea)(char, int, int, int, int) = null_savegrwinarea;
char (*getsavegrwinareadata)(int, int, int, int, int*, int*, const char*) = null_getsavegrwinareadata;
int (*savegrwinarea2jpeg)(char, int, int, int, int, const char*, int) = null_savegrwinarea2jpeg;
void (*getgrenv)(unsigned*) = null_getgrenv;
void (*maymouserepeat)(int) = null_maymouserepeat;
void* (*getbitmapline)(int) = null_getbitmapline;
void (*getgrrect)(int, int, int, int, void*) = null_getgrrect;
void (*putgrrect)(int, int, int, int, void*) = null_putgrrect;
void (*cleardevice)() = null_cleardevice;
void (*repaint)() = null_repaint;
void (*setwinsize)(char, int, int) = null_setwinsize;
void (*setwinprop)(char, int, int, int, int, char, int, const char*) = null_setwinprop;
void (*setfontstyle)(char) = null_setfontstyle;
void (*setwinstate)(char, char, char) = null_setwinstate;
void (*getwinhw)(char, int*, int*) = null_getwinhw;
void (*setgrcontrolwin)(char) = null_setgrcontrolwin;
void (*grwinstatus)(const char*) = null_grwinstatus;
int (*graphpopdisplay)(int) = null_graphpopdisplay;
// The size is that of the whole buffer including the terminator, and a replacement must keep
// within it.
char (*gettextcb)(const char*, char*, size_t) = null_gettext;
char (*fname2read)(std::string&) = null_fname2read;
char (*fname2readmul)(std::vector<std::string>&, char, const char*) = null_fname2readmul;
// The string is the proposed path on entry and the chosen one on return; nonzero means that a
// choice was made.
char (*fname2write)(std::string&, const char*) = null_fname2write;
int (*getgrdevice)() = null_setgetgrdevice;
int (*getstringwidth)(int, const char*) = null_getstringwidth;
void (*callback)(char, int32_t, int32_t) = null_callback;
int (*grsynchronize)(individual*, int, void*) = null_grsynchronize;
int (*settoolbarstate)(const char*, const char* const*) = null_settoolbarstate;
void (*addonerecentmenu)(const char*) = null_setaddonerecentmenu;
void (*runthreadcall)(char, int, void*) = null_runthreadcall;
int (*runthreadprogress)(int, int, char, const char*) = null_runthreadprogress;
void (*setwintitle)(char, const char*) = null_setwintitle;
int (*loadpicfromfile)(char, const char*, int, void*, void*) = null_loadpicfromfile;
void (*popinitcallback)(unsigned, unsigned) = null_popinitcallback;
void (*checklist)(int, const char*, char**, const char*) = null_checklist;

// Sixteen colours picked by index, from black at 0 to white at 15. Entries 1 to 6 are half
// strength and 8 places further on comes the same colour at full strength: 2 is 0x007F00 and 10 is
// 0x00FF00. Entries 7 and 8 are the two greys. The array is not const, so a change is seen by all
// its users.
uint32_t bgipalette[16] = {
    0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F, 0x007F7F, 0xB0B0B0,
    0x555555, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

char (*EditParameterList)(const char*, char, char**, char**, char**, char, const char*, char**, const char*,
                          char*) = null_EditParameterList;
void (*registertool)(const char*) = null_registertool;
void (*registerhelp)(const char*) = null_registerhelp;
void (*setcursorstyle)(int) = null_setcursorstyle;
int (*Ask4Color)(uint32_t, uint32_t*) = null_Ask4Color;
void (*GrOffScreenAlloc)(char, unsigned, unsigned) = null_GrOffScreenAlloc;
void (*GrOffScreenFree)(char) = null_GrOffScreenFree;
void (*outtextxyvert)(int, int, const char*) = null_outtextxyvert;

char monitoravailable = 0;
void setmonitoravailable(char flag) { monitoravailable = flag; }
// These two accept a pointer and ignore it, so calling them has no effect on drawing.
void setpencolorfunc(void*) {}
void setbrushfunc(void*) {}

// Taking the parameter type from the pointer itself makes a function with the wrong signature fail
// to compile. The value is stored as given: null does not bring the default back, and a later call
// through it would crash unless the caller tests first, as ExpMergerSaveDialog does for gettextcb
// and txt2clipboard. The old value is not returned, so code that wants to restore it must read the
// pointer beforehand.
#define KV_INSTALLER(installer, entry) \
    void installer(decltype(entry) f) { entry = f; }

// This first line defines settxtwritefunc(f), which does cwrites = f, and the rest follow the same
// pattern. A new entry needs its default, its pointer and a line here, with the declarations to
// match.
KV_INSTALLER(settxtwritefunc, cwrites)
KV_INSTALLER(setworkwritefunc, wrkwrites)
KV_INSTALLER(setorderlyquitrequestfunc, orderlyquitrequest)
KV_INSTALLER(setynfunc, winyn)
KV_INSTALLER(setmsgfunc, winmsg)
KV_INSTALLER(setmenufunc, winmenu)
KV_INSTALLER(setshowhelpfunc, showhelp)
KV_INSTALLER(setclosehelpfunc, closehelp)
KV_INSTALLER(setreadlocalfilefunc, readlocalfile)
KV_INSTALLER(setwritelocalfilefunc, writelocalfile)
KV_INSTALLER(settxt2clipboardfunc, txt2clipboard)
KV_INSTALLER(setclipboard2txtfunc, clipboard2txt)
KV_INSTALLER(setclipboardtextlengthfunc, clipboardtextlength)
KV_INSTALLER(setattachvorstatxtfunc, attachvorstatxt)
KV_INSTALLER(setdettachvorstatxtfunc, dettachvorstatxt)
KV_INSTALLER(setattachinfo, attachinfo)
KV_INSTALLER(setsetfile2loadfunc, setfile2load)
KV_INSTALLER(setggastatefunc, ggastate)
KV_INSTALLER(setcloseallgrwinsfunc, closeallgrwins)
KV_INSTALLER(setshowgrwinsnowfunc, showgrwinsnow)
KV_INSTALLER(setshowgrwinsnowextfunc, showgrwinsnowext)
KV_INSTALLER(setgetmainchoicefunc, getmainchoice)
KV_INSTALLER(setselectgrdevice, selectgrdevice)
KV_INSTALLER(setgraphrequestfunc, graphdisplayrequest)
KV_INSTALLER(setsetgrclippingfunc, setgrclipping)
KV_INSTALLER(setgetgrclippingfunc, getgrclipping)
KV_INSTALLER(setgetmouseposfunc, getmousepos)
KV_INSTALLER(setprocesswinmsgsfunc, processwinmsgs)
KV_INSTALLER(setsavegrwinareafunc, savegrwinarea)
KV_INSTALLER(setgetsavegrwinareadatafunc, getsavegrwinareadata)
KV_INSTALLER(setsavegrwinarea2jpegfunc, savegrwinarea2jpeg)
KV_INSTALLER(setgetgrfunc, getgrenv)
KV_INSTALLER(setmaymouserepeatfunc, maymouserepeat)
KV_INSTALLER(setgetbitmapfunc, getbitmapline)
KV_INSTALLER(setgetgrrectfunc, getgrrect)
KV_INSTALLER(setputgrrectfunc, putgrrect)
KV_INSTALLER(setgraphclearfunc, cleardevice)
KV_INSTALLER(setrepaintfunc, repaint)
KV_INSTALLER(setwinsizefunc, setwinsize)
KV_INSTALLER(setwinpropfunc, setwinprop)
KV_INSTALLER(setfontstylefunc, setfontstyle)
KV_INSTALLER(setwinstatefunc, setwinstate)
KV_INSTALLER(setgetwinhwfunc, getwinhw)
KV_INSTALLER(setgrcontrolwinfunc, setgrcontrolwin)
KV_INSTALLER(setgrstatusfunc, grwinstatus)
KV_INSTALLER(setpopdisplayfunc, graphpopdisplay)
KV_INSTALLER(setgettextfunc, gettextcb)
KV_INSTALLER(setfname2readfunc, fname2read)
KV_INSTALLER(setfname2readmulfunc, fname2readmul)
KV_INSTALLER(setfname2writefunc, fname2write)
KV_INSTALLER(setgetgrdevicefunc, getgrdevice)
KV_INSTALLER(setgetstringwidthfunc, getstringwidth)
KV_INSTALLER(setcallbackfunc, callback)
KV_INSTALLER(setgrsynchronizefunc, grsynchronize)
KV_INSTALLER(setsettoolbarstatefunc, settoolbarstate)
KV_INSTALLER(setaddonerecentmenufunc, addonerecentmenu)
KV_INSTALLER(setrunthreadcallfunc, runthreadcall)
KV_INSTALLER(setrunthreadprogressfunc, runthreadprogress)
KV_INSTALLER(setwintitlefunc, setwintitle)
KV_INSTALLER(setloadpicfromfilefunc, loadpicfromfile)
KV_INSTALLER(setpopinitcallback, popinitcallback)
KV_INSTALLER(setchecklistfunc, checklist)
KV_INSTALLER(setparameditfunc, EditParameterList)
KV_INSTALLER(setregistertoolfunc, registertool)
KV_INSTALLER(setregisterhelpfunc, registerhelp)
KV_INSTALLER(setsetcursorfunc, setcursorstyle)
KV_INSTALLER(setAsk4Colorfunc, Ask4Color)
KV_INSTALLER(setGrOffScreenAllocfunc, GrOffScreenAlloc)
KV_INSTALLER(setGrOffScreenFreefunc, GrOffScreenFree)
KV_INSTALLER(setouttextxyvertfunc, outtextxyvert)
