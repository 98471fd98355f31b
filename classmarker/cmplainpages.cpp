/*
 * Runs the class-marker pages with no widgets, keeping in each page the control values a window
 * would hold. A run takes a page from nextfreepage, which copies the Master's header into it, and
 * runsucceeded later hands the filled page to commit, which counts, shows and places it. The tab
 * count and the shown index are shared state: the count moves in commit, not when a page is handed
 * out. WindowlessMarking forwards requests to the page set that open creates, and does nothing or
 * returns a fallback before that.
 */
#include "classmarker/cmplainpages.h"

#include "classmarker/cmdata.h"
#include "engine/cinterface.h"
#include "engine/kvalloc.h"

#include <algorithm>

namespace {
// The longest tab name the window's strip keeps, in bytes.
constexpr size_t TABNAMESIZE = 254;
} // namespace

CMPlainPage::CMPlainPage(ks3instance* instance, population* pop, int id) : CMPage(instance, pop)
{
    ID = int8_t(id);
    const char* release = releasename();
    releasecopy = kv_strdup(release ? release : "");
    begclass[0] = 0;
    begclass[1] = int32_t(nbrmeasures);
    selclass = 0;
    SetHeadH();
}

void CMPlainPage::SetHeadH()
{
    placeheader(kept.assigned > 0);
    placebody(0);
}

// The Master (ID 0) keeps its own assigned and unused values; result pages take them from the
// source along with the cell size.
void CMPlainPage::CopyHeader(const CMPage* src)
{
    if (!src)
        return;
    CMPage::CopyHeader(src);
    const cmpagecontrols from = src->controls();
    kept.cellwidth = from.cellwidth, kept.cellheight = from.cellheight;
    if (ID > 0)
        kept.assigned = from.assigned, kept.unused = from.unused;
    placebody(0);
}

cmpagecontrols CMPlainPage::controls() const
{
    cmpagecontrols c = CMPage::controls();
    c.cellwidth = kept.cellwidth, c.cellheight = kept.cellheight;
    c.assigned = kept.assigned, c.unused = kept.unused;
    return c;
}

void CMPlainPage::tabtaken(const cmpagecontrols& shown)
{
    kept.cellwidth = shown.cellwidth, kept.cellheight = shown.cellheight;
    // A negative count means the project gave none, so the kept one stays.
    if (shown.assigned >= 0)
        kept.assigned = shown.assigned;
    if (shown.unused >= 0)
        kept.unused = shown.unused;
    CalcClassGrpMax();
    droplonelinks();
    PrepareMultiClassGroups();
    SetHeadH();
}

CMPlainPages::CMPlainPages(ks3instance* instance, population* pop)
{
    cminstance = instance;
    names.assign(CMPAGES, std::string());
    names[0] = "Master";
    for (int i = 0; i < CMPAGES; ++i) {
        own[i] = std::make_unique<CMPlainPage>(instance, pop, i);
        pages[i] = own[i].get();
        pages[i]->container = this;
        if (i > 0)
            names[size_t(i)] = "Result " + std::to_string(i);
    }
}

CMPage* CMPlainPages::nextfreepage()
{
    if (curnbroftab >= CMPAGES)
        return nullptr;
    // The counter advances even if the run never commits: the same page is then handed out again,
    // but named "Result 2" instead of "Result 1".
    ++computecounter;
    names[size_t(curnbroftab)] = "Result " + std::to_string(computecounter);
    CMPage* page = pages[curnbroftab];
    page->CopyHeader(pages[0]);
    return page;
}

void CMPlainPages::commit(CMPage& page)
{
    // A page already counted is not counted again when it is committed a second time.
    if (page.ID >= curnbroftab && curnbroftab < CMPAGES)
        ++curnbroftab;
    shown = page.ID;
    placeshown();
}

void CMPlainPages::placeshown()
{
    CMPage& page = *pages[shown];
    page.placeparts(page.controls());
}

std::string CMPlainPages::tabname(int tab) const
{
    // A negative tab becomes a huge size_t, so it too gets the empty name.
    return size_t(tab) < names.size() ? names[size_t(tab)] : std::string();
}

void CMPlainPages::takestrip(int tabs, const std::vector<std::string>& tabnames)
{
    // As the strip keeps a name: without its leading spaces, cut to its room.
    for (int t = 0; t < tabs && t < CMPAGES && size_t(t) < tabnames.size(); ++t) {
        const std::string& name = tabnames[size_t(t)];
        // For a name of spaces alone the search gives npos, which substr would throw on; the size
        // gives an empty name instead. "  ab" starts at 2 and becomes "ab".
        const size_t from = std::min(name.find_first_not_of(' '), name.size());
        names[size_t(t)] = name.substr(from, TABNAMESIZE);
    }
}

void CMPlainPages::projecttaken(int page)
{
    if (page >= 0 && page < CMPAGES)
        shown = page;
    placeshown();
}

void WindowlessMarking::open(ks3instance& inst, population* pop, int, int)
{
    plain = std::make_unique<CMPlainPages>(&inst, pop);
}

void WindowlessMarking::samplesfiltered()
{
    if (plain)
        plain->pages[0]->CorrectMayBeUsedSample();
}

void WindowlessMarking::takeclasses(const uint32_t* sampleclass)
{
    if (plain && plain->pages[0]->takeclasses(sampleclass))
        plain->pages[0]->UpdateCanTrainCanCompute(1);
}

uint32_t WindowlessMarking::selectedclass()
{
    const CMPage* page = plain ? plain->currentpage() : nullptr;
    return page && page->selclass >= 0 && uint32_t(page->selclass) < nbrclasses ? uint32_t(page->selclass) : NOCLASS;
}

void WindowlessMarking::shown()
{
    if (plain)
        plain->placeshown();
}

void WindowlessMarking::runsucceeded(CMRunPage& run, int code)
{
    CMPage& page = static_cast<CMPage&>(run);
    page.takemarkers();
    page.selclass = 0;
    page.UpdateCanTrainCanCompute(0);
    page.takerun(code);
    // Committed last, so that the page is placed with its markers and run result already taken.
    if (plain)
        plain->commit(page);
}

void installwindowlessmarking()
{
    // Static, because the installed pointer must outlive this call.
    static WindowlessMarking windowless;
    setcmwindow(&windowless);
}
