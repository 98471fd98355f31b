/*
 * Forwards the shell's engine driver calls to the engine's C interface, turning C strings into
 * std::string and integer flags into bool on the way. The driver object has no data members: the
 * state is the engine's own, so a second driver would address the same engine. Only the two
 * questions asked about a file to open combine several engine globals and name tests. The install
 * functions at the end belong to start-up and give the lower layers their implementations before
 * the engine is used.
 */
#include "shell/enginecalls.h"
#include "shell/engineapps.h"
#include "shell/publishwiring.h"

#include "classmarker/cmparams.h"
#include "classmarker/ks3instance.h"
#include "datasets/datasettools.h"
#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "model/data/clipboardtext.h"
#include "model/data/datafilecheck.h"
#include "model/instance/chipinstance.h"
#include "platform/qtgraphics.h"
#include "publish/choosesave.h"
#include "publish/heatmappublish.h"
#include "treecompare/colorscheme.h"
#include "treecompare/comparator.h"
#include "treecompare/exptree.h"
#include "views/solutionview.h"

namespace {

// Null becomes an empty string, so a caller that must tell the two apart tests the pointer itself,
// as mousehint does.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// The engine's C interface, one call each.
class EngineCalls : public EngineDriver {
public:
    // The leading :: is needed wherever an override shares its name with the engine function.
    // Without it this call would turn the C string back into a std::string and call itself without
    // end.
    void createapplication(const std::string& exefolder) override { ::createapplication(exefolder.c_str()); }
    void deleteapplication() override { ::deleteapplication(); }
    std::string releasename() override { return text(::releasename()); }
    int start(int argc, char** argv) override
    {
        return macrvga_main(argc, argv);
    }
    // The code is passed on as it is, not as a bool: -1 (data only) and 0 (failed) mean different
    // things to the shell.
    int readinstance(const std::string& source) override { return ::readinstance(source.c_str()); }
    std::string datafromclipboard() override { return text(clipboarddatafile()); }
    int optimize() override { return ga_optimize(); }
    bool genandage(unsigned* generation, unsigned* age) override
    {
        // Both start at zero, so the caller gets 0 and 0 if the engine fills in nothing. The
        // outputs are written even when the result is false, so neither pointer may be null.
        uint32_t g = 0, a = 0;
        const bool known = getgenandage(&g, &a) != 0;
        *generation = g, *age = a;
        return known;
    }
    unsigned maxage() override { return getmaxage(); }
    void setmaxage(unsigned n) override { ::setmaxage(n); }
    void userfunction() override { callgraphuserfunc(); }
    void abort() override { abortrequest(); }
    void fastabort() override { fastabortrequest(); }
    bool canclose(int reason, const char* path) override { return ga_canclose(reason, path) != 0; }
    std::string openrefusal(const std::string& path) override
    {
        // The host program's hand-over is read by a reader of its own; a project from its data section.
        if (gspcalling)
            return {};
        // The second argument is true only when none of the three name tests matches, which has
        // the file checked as plain data.
        return datafileopenrefusal(path, !isksgname(path.c_str()) && !iskspname(path.c_str()) &&
                                             !iskssname(path.c_str()));
    }
    bool asksanalysis(const std::string& path) override
    {
        // A project knows its analysis; batch use and the host program's hand-over are not asked.
        return cmaskanalysis && statoutfilename.empty() && !gspcalling && !isksgname(path.c_str()) &&
               !iskspname(path.c_str());
    }
    void removetemporaryfiles() override { removeclipboarddatafile(); }
    void cleanup() override { ga_cleanup(); }
    // Only a flag that fits in a char arrives unchanged.
    int mmireset(int flag) override { return MMIreset(char(flag)); }
    void threadcall(int code, void* data) override { ::threadcall(code, data); }
    void threadcallend(int code, void* data) override { ::threadcallend(code, data); }
    int graphdisplay(individual* object, int n, char flag) override { return graphdisplayglobal(object, n, flag); }
    int grsynchronize(individual* object, int n, void* data) override { return grsynchronizecall(object, n, data); }
    void spendtime() override { ::spendtime(); }
    std::string runtitle() override { return text(::runtitle()); }
    std::string mousedn(int x, int y, int window) override { return text(grmousedn(x, y, window)); }
    bool mousehint(int x, int y, int window, std::string& hint) override
    {
        // The hint is overwritten in either case and ends up empty for null. An empty but non-null
        // hint still returns true.
        const char* h = grmousehint(x, y, window);
        hint = text(h);
        return h != nullptr;
    }
    bool mouseok4drag(int x, int y, int window) override { return grmouseok4drag(x, y, window) != 0; }
    void mousedrag(int x0, int y0, int x, int y, int window) override { grmousedrag(x0, y0, x, y, window); }
    void mousedrop(int x0, int y0, int x, int y, int window) override { grmousedrop(x0, y0, x, y, window); }
    void popupoption(int x, int y, int window, int choice) override { grpopupoptcall(x, y, window, choice); }
    int graphdisplayindi(int n) override { return ::graphdisplayindi(n); }
    int showpop() override { return ::showpop(); }
    bool beforesavesolution() override { return ::beforesavesolution(); }
    bool savesolution(const std::string& path) override { return ::savesolution(path.c_str()) != 0; }
    bool savesolutiondirect() override { return ::savesolutiondirect(); }
    int runtool(int tool) override { return ::runtool(tool); }
    void grkeydn(char key, char modifiers, int x, int y, int window) override
    {
        ::grkeydn(key, modifiers, x, y, window);
    }
    int cmdgrkeydn(char key, char modifiers, int x, int y) override { return ::cmdgrkeydn(key, modifiers, x, y); }
    int paramentrytype(int row, char** values, char** helps) override { return ::paramentrytype(row, values, helps); }
    // Returns the engine's pointer without the conversion used elsewhere, because null means the
    // value was accepted and a std::string could not say so. The parameter also hides the helper
    // function text in here.
    const char* paramentryinput(int row, const char* text, char force) override
    {
        return ::paramentryinput(row, text, force);
    }
    const char* paramfullcheck(char context) override { return ::paramfullcheck(context); }
};

} // namespace

// Making the driver calls nothing in the engine; the application object exists only after
// createapplication.
std::unique_ptr<EngineDriver> makeEngineDriver() { return std::make_unique<EngineCalls>(); }

void wiredesktop()
{
    kv_install_qt_graphics();
    // Has to run before createapplication, since the engine makes a ks3application only from this
    // call on.
    installengineapplications();
    installdatasettools();
    wireanalysis();
}

// Also called by itself when only the analysis is wanted; it installs no graph window services and
// no application class.
void wireanalysis()
{
    installclassmarkerprototypes();
    views::installclusterviews();
    installcolorschemes();
    installcomparator();
    installexperimenttree();
    installpublish();
    installpublishhooks();
}
