// The class-marking instance's parameters: the clustering's rows and those
// of the class-marker filter and method, the choice of the analysis and
// the parameter file.
#include "classmarker/cmpages.h"
#include "classmarker/cmparams.h"

#include "classmarker/ks3instance.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/stopwatch.h"
#include "model/distance/distance.h"
#include "model/data/clipboardtext.h"
#include "model/instance/criterion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// _Exit runs no destructors or exit handlers and need not flush streams, so the help window, the
// clipboard file and the open output are dealt with here first.
[[noreturn]] void quitnow()
{
    closehelp();
    removeclipboarddatafile();
    fflush(nullptr);
    std::_Exit(0);
}

// Finds the row-th listed entry, counting from 0 and passing over unlisted ones. With listed flags
// 1, 0, 1, row 1 gives the third entry. A negative number ends the table; a negative row or one
// past the listed entries gives nullptr.
const paramdefstr* listedcmrow(const paramdefstr* defs, int row)
{
    for (const paramdefstr* d = defs; row >= 0 && d->number >= 0; ++d)
        if (d->listed && row-- == 0)
            return d;
    return nullptr;
}

// Listed rows of the clustering's table before the class-marker filter's.
int clusteringrows(const paramdefstr* defs)
{
    int n = 0;
    for (const paramdefstr* d = defs; d->number >= 0; ++d)
        n += d->listed ? 1 : 0;
    return n;
}

// Acts only while classmarker is set, so loadsaveparams calls it after the mode is known.
void setwindows()
{
    if (classmarker) {
        setwinprop(4, -1, -1, -1, -1, 0, 1, "Interface/ClassCompWin.htm");
        setwinprop(1, -1, -1, -1, -1, 0, 1, "Interface/InterClosestClusterWin.htm");
        setwinprop(3, -1, -1, -1, -1, 0, 1, "Interface/ProgressWin.htm");
        setwinprop(8, 399, 175, 399, 175, 0, 0, "Interface/InterInfoWinGeneral.htm");
    }
}

} // namespace

// Settles the analysis in one of three ways: the clustering's own loading, a project that goes
// straight to class marking, or the choice window. The last two return 1 when settled, and the
// window returns 2 when the user cancels. The class-marker parameters are read first, so they are
// there in all three cases.
char ks3instance::loadsaveparams(char ask)
{
    cmloadparams(paramfilepath());
    // Batch use and a command line that does not answer the choice keep the
    // mode and read the clustering's rows as ever.
    if (!statoutfilename.empty() || (!cmaskanalysis && ksppath.empty())) {
        const char r = ks2instance::loadsaveparams(ask);
        if (classmarker) {
            snprintf(runtitlebuf, sizeof runtitlebuf, "M");
            setwindows();
        }
        return r;
    }
    loadparamvalues();
    // From here the timers stand still while the user decides. Each return below has to resume
    // them first; quitnow never comes back.
    timerclock::suspendalltimers();
    // A project skips the choice window and keeps this 2, which sets classmarker further down.
    int choice = 2;
    if (!ksppath.empty()) {
        // A class-marking project's data are filtered with its Master's
        // filter from the start, for this project alone, so that what the
        // filter reports is what the project's own does (opened wide when
        // the file holds none that can be read).
        cmopenfilterforproject();
        cmfilter own{};
        const bool master = kspmasterfilter(ksppath.c_str(), own);
        // The run's filter values are replaced only when the Master's filter was read. Otherwise
        // the values left by cmopenfilterforproject stay in force.
        if (master) {
            valfloor = own.floor, valceiling = own.ceiling, valmindiff = own.mindiff, valminratio = own.minratio;
            cmlogfirst = uint8_t(own.log), cmallownas = uint8_t(own.allownas);
        }
        cwritef(0x0100007F, master ? "KSP loading with its Master's filter\n" : "KSP loading with default\n");
        cmlogfilter(0x0100007F);
        cwritef(0x0100007F, "This filter is the project's own: a data set opened later takes the filter of the "
                            "run parameters.\n");
    } else {
        for (;;) {
            if (stoppending())
                quitnow();
            // The window answers 255 for Cancel and 254 for Quit: a signed byte.
            choice = static_cast<signed char>(getmainchoice(ask));
            if (choice == -1) {
                timerclock::resumealltimers();
                return 2;
            }
            // Quit is -2, but lower values are taken the same way. Answering no returns to the
            // choice window.
            if (choice <= -2) {
                if (yesno(0, "Sure to abort and quit now?"))
                    quitnow();
                continue;
            }
            // The clustering type and its distance parameters are set before the dialog opens. Of
            // the dialog's results, 2 goes back to the choice window, 0 cancels the opening and
            // the others accept.
            if (choice == 0 || choice == 1) {
                clusteringtype = uint8_t(choice);
                setdisttypeparams(disttype);
                const char r = editparams("Kestrivale Run parameters|HowTo/HowToChooseClustParam.htm",
                                          char(ask || gspcalling), true);
                if (r == 2)
                    continue;
                if (r == 0) {
                    // Cancel: the data are not opened.
                    timerclock::resumealltimers();
                    return 2;
                }
                break;
            }
            if (choice == 2)
                break;
            if (choice == 3) {
                choosemixtureofshares();
                break;
            }
            message(0, "Unexpected choice %d.", choice);
        }
    }
    classmarker = choice == 2 ? 1 : 0;
    if (choice == 1)
        instgmixcorr = 0;
    // Choices 1 and 2 give 1 and choice 0 gives 0. Choice 3 does not set clusteringtype in this
    // method, so there the result depends on the value it already has.
    doinitthepop = (classmarker || clusteringtype == 1) ? 1 : 0;
    // saveparamfilecore writes the analysis type from classmarker, so the file is saved only after
    // the flag is set.
    saveparamfile();
    timerclock::resumealltimers();
    if (classmarker) {
        snprintf(runtitlebuf, sizeof runtitlebuf, "M");
        setwindows();
    }
    return 1;
}

// Writes the analysis type, then the clustering's rows, then the class-marker rows. The first step
// that fails ends it with 0, and out may then hold part of the text.
char ks3instance::saveparamfilecore(BHString& out)
{
    if (!out.appendf(";Type of data analysis\nPARanalysistype %s\n", classmarker ? "ClassMarker" : "Clustering"))
        return 0;
    if (!ks2instance::saveparamfilecore(out))
        return 0;
    return cmsaveparams(out) ? 1 : 0;
}

// Numbers from 21 up, except 22 and 23, are offered to the class-marker parameters first, and
// those not taken there fall through to the clustering. Thus 21 is tried there first, while 20 and
// 22 go straight to the base.
void ks3instance::setparamvalue(unsigned number, const char* text)
{
    if (number >= 21 && number != 22 && number != 23 && cmsetparamvalue(number, text))
        return;
    ks2instance::setparamvalue(number, text);
}

// The run dialog shows the clustering's listed rows and then the filter's as one list. With 12
// clustering rows, row 14 is filter row 2. While editingcmparams is set, rows count in the
// method's table instead. A row past the table gives 0.
int ks3instance::ParamEntryType(int row, char** choices, char** helps)
{
    static const char* const yn[] = {"Yes", "No", nullptr};
    const paramdefstr* d = editingcmparams ? listedcmrow(cmmethodparamdef, row) : nullptr;
    if (!editingcmparams) {
        const int before = clusteringrows(paramdefs);
        if (row < before)
            return ks2instance::ParamEntryType(row, choices, helps);
        d = listedcmrow(cmfilterparamdef, row - before);
    }
    if (!d)
        return 0;
    const int kind = cmparamentrytype(d->number);
    // Kind 2 is a yes/no entry. The texts are static and stay valid after the return, but the
    // caller must not write to them, and the nullptr ends the list.
    if (kind == 2) {
        choices[0] = const_cast<char*>(yn[0]);
        choices[1] = const_cast<char*>(yn[1]);
        choices[2] = nullptr;
        helps[0] = helps[1] = helps[2] = nullptr;
    }
    return kind;
}

// Has to map rows exactly as ParamEntryType does, or an input would reach another parameter than
// the one displayed. A row past the table gives nullptr.
const char* ks3instance::ParamEntryInput(int row, const char* text, char force)
{
    const paramdefstr* d = editingcmparams ? listedcmrow(cmmethodparamdef, row) : nullptr;
    if (!editingcmparams) {
        const int before = clusteringrows(paramdefs);
        if (row < before)
            return ks2instance::ParamEntryInput(row, text, force);
        d = listedcmrow(cmfilterparamdef, row - before);
    }
    return d ? cmparamentry(d->number, text, force) : nullptr;
}

const char* ks3instance::ParamFullCheck(char context)
{
    // The clustering's check is skipped for context 1 and for the method dialog, whose rows are
    // not the clustering's.
    if (context == 1 || editingcmparams)
        return nullptr;
    return ks2instance::ParamFullCheck(context);
}

void ks3instance::updatecmparams()
{
    cmupdateparamtexts();
    saveparamfile();
}
