/*
 * Takes a publication from the user's choices to the finished pages, and also exports a single 3D
 * page. The interactive publishwebsite asks for the options and settles the folder; its overload
 * then prepares the pictures folder, writes the 3D page, describes the clustering and calls
 * writesite. The pictures are drawn by the live windows through the callbacks from windowservices,
 * which change the group on screen and later restore it. The option dialogs, the notes and the
 * browser are reached through the installed PublishDialogs.
 */
#include "publish/websitepublisher.h"

#include "datasets/direxplorer.h"
#include "datasets/projectnotes.h"
#include "engine/callbacks.h"
#include "engine/makefolder.h"
#include "engine/report.h"
#include "engine/seam.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "publish/page3dscene.h"
#include "publish/websitedata.h"
#include "publish/websitepreview.h"
#include "views/clusterwindow.h"
#include "views/genetable.h"
#include "views/graphheader.h"
#include "views/solutionview.h"

#include <cstring>

namespace publish {

namespace {

constinit Seam<PublishDialogs> dialogsseam("publishing dialogs");
const SeamEnrolment dialogsseamenrolment(dialogsseam);

// The gene selected on screen is the user's pointer, not part of a published picture.
class NoSelectedGene {
public:
    // The selection is cleared for the lifetime of this object and put back by the destructor,
    // also on an early return. With no instance both ends do nothing.
    explicit NoSelectedGene(chipindi& self) : ci(self.chipinst())
    {
        if (ci)
            kept = ci->selectedgene, ci->selectedgene = -1;
    }
    ~NoSelectedGene()
    {
        if (ci)
            ci->selectedgene = kept;
    }
    NoSelectedGene(const NoSelectedGene&) = delete;
    NoSelectedGene& operator=(const NoSelectedGene&) = delete;

private:
    chipinstance* ci;
    int32_t kept = -1;
};

// Positions follow the order in which websitedata lists the groups: with 4 clusters, 0 to 3 are
// the clusters and 4 is the unclassified group.
const group* groupatposition(chipindi& self, int position)
{
    if (position < int(self.nbrgroups))
        return &self.groupat(uint32_t(position));
    return &self.phantom();
}

} // namespace

PublishDialogs& publishdialogs() { return dialogsseam.get(); }
void setpublishdialogs(PublishDialogs* dialogs) { dialogsseam.set(dialogs); }

// The callbacks keep a plain pointer to the clustering, which must therefore outlive them; the
// options are copied.
SiteServices windowservices(chipindi& self, const SiteOptions& options)
{
    SiteServices s;
    // Noted before any picture is drawn, because profilepicture selects one group after another
    // and afterpictures has to find its way back.
    group* const shown = grgroupshown;
    chipindi* const solution = &self;
    s.profilepicture = [solution, options](int position, const std::string& path) {
        views::selectnewgroup(*solution, const_cast<group*>(groupatposition(*solution, position)));
        NoSelectedGene unselected(*solution);
        views::publishcurveshtml(*solution, path.c_str(), options.width, options.height, options.quality);
    };
    s.thumbnail = [solution](int position, const std::string& path) {
        if (!gheader)
            return;
        selectgrdevice(0);
        NoSelectedGene unselected(*solution);
        const bool unclassified = position >= int(solution->nbrgroups);
        gheader->PaintOneGroup(solution, groupatposition(*solution, position), 0, unclassified ? 1 : 0, 0, 1);
        // This saves what is on the window's surface, so it has to follow the painting directly.
        savegrwinarea2jpeg(0, 0, 7, 75, 87, path.c_str(), 2);
    };
    s.afterpictures = [solution, shown]() {
        if (shown && grgroupshown != shown)
            views::selectnewgroup(*solution, shown);
        if (gheader)
            gheader->PaintHeaderFrame(solution);
    };
    // With no browser, open stays empty, which SiteServices allows.
    if (publishdialogs().browses())
        s.open = [](const std::string& path) { publishdialogs().openpage(path); };
    return s;
}

bool publishwebsite(chipindi& self, const SiteOptions& options, const std::string& site, const Page3DFields* page3d,
                    const SiteServices& services, int sortcolumn, bool inverted)
{
    // Outside save mode nothing is copied and the site folder itself stands in for the preview
    // folder.
    const std::string preview = options.save ? previewfolder() : site;
    if (preview.empty())
        return false;
    if (options.save) {
        const std::string images = site + "Images/";
        if (bhmkdirfull(images) != 0) {
            message(0, "Can't create %s", images.c_str());
            return false;
        }
        if (copyfolder(images.c_str(), (preview + "Images/").c_str()) != 0) {
            message(0, "Can't create %s", images.c_str());
            return false;
        }
    }
    // Changes go into a copy, so a failed 3D page can drop its link while the caller's options
    // stay as they were.
    SiteOptions written = options;
    if (options.view3d && page3d) {
        const std::string model = page3dscene(self, *page3d);
        const std::string viewer = options.save ? preview + "Java Classes/KSJava3DViewer/" : std::string();
        // Without its page the site does not link one.
        if (!savepage3d(site + "index3D.html", *page3d, page3dview(self), model, true, viewer))
            written.view3d = false;
    }
    SiteData data = websitedata(self, sortcolumn, inverted);
    data.notes = publishdialogs().notes();
    return writesite(data, written, site, services);
}

// The result reports a preview, not success: it is true once a preview has been attempted, and
// false after a cancel, a missing folder or a completed save.
bool publishwebsite(chipindi* solution, const char* folder, char saveMode)
{
    PublishDialogs& d = publishdialogs();
    if (!solution)
        return false;
    SiteOptions options;
    const std::string notes = d.notes();
    const bool hasnotes = notes.size() >= 2 && noteswritten(notes);
    // Action 0 gives up, 1 saves to a folder the user picks and 2 previews. Other values take the
    // folder and mode from the caller's arguments.
    const int action = d.websiteoptions(options, hasnotes);
    if (action == 0)
        return false;
    bool preview = false;
    std::string site;
    if (action == 2) {
        preview = true;
        options.save = false;
        site = previewfolder();
        if (site.empty())
            return false;
    } else if (action == 1) {
        char chosen[4096] = "";
        if (browsefolder(chosen, sizeof chosen, "Select html file folder", "Select html file folder") != 0 ||
            !*chosen)
            return false;
        options.save = true;
        // The slash is added because file names are appended directly to site; previewfolder
        // already returns one.
        site = std::string(chosen) + "/";
    } else {
        options.save = saveMode != 0;
        site = folder ? std::string(folder) + "/" : previewfolder();
    }
    if (!hasnotes)
        options.notes = false;
    Page3DFields fields;
    bool with3d = false;
    // The callback accepts only fields that pass page3dvalid. Its comma expression copies them out
    // and then answers true, so refused input never reaches the site.
    if (options.view3d) {
        // The dialog only collects the fields: the page is written with the site.
        const int code = d.page3d(
            false, true, fields, [&](const Page3DFields& f) { return page3dvalid(f) && (fields = f, true); },
            [](const Page3DFields&) {});
        // Leaving the 3D dialog without a result abandons the whole publication; the site is not
        // written without its 3D view.
        if (code <= 0)
            return false;
        with3d = true;
    }
    // Column 5 titled "Col. Scheme" sorts by the scheme: the pages keep the member order.
    const int column = !genetable ? -1 : genetable->sortcolumn == 5 && genetable->schemecolumn ? -1
                                                                                              : genetable->sortcolumn;
    const bool inverted = genetable && genetable->inverted;
    publishwebsite(*solution, options, site, with3d ? &fields : nullptr, windowservices(*solution, options),
                   column, inverted);
    return preview;
}

int publish3dpage(chipindi& self)
{
    return publish3dview(
        false, [&](const Page3DFields& f) { return page3dscene(self, f); }, [&] { return page3dview(self); });
}

// The model and view functions are called only when a save or preview needs them, so the model is
// built from the fields as they stand then.
int publish3dview(bool classmarking, const std::function<std::string(const Page3DFields&)>& model,
                  const std::function<Page3DView()>& view)
{
    PublishDialogs& d = publishdialogs();
    Page3DFields fields;
    const auto save = [&](const Page3DFields& f) {
        std::string path = "index.htm";
        // The path starts as a suggested name. With no file chooser, a refused choice or an empty
        // path, nothing is written and the answer is false.
        if (!fname2write || !fname2write(path, "htm") || path.empty())
            return false;
        if (!savepage3d(path, f, view(), model(f), false, previewfolder() + "Java Classes/KSJava3DViewer/"))
            return false;
        if (d.browses() && yesno(0, "Display html in the default browser ?"))
            d.openpage(path);
        return true;
    };
    const auto preview = [&](const Page3DFields& f) {
        const std::string folder = previewfolder();
        // The failure has already been reported by previewfolder, so this just stops.
        if (folder.empty())
            return;
        const std::string page = previewpage3d(folder, f, view(), model(f), false);
        if (!page.empty() && d.browses())
            d.openpage(page);
    };
    // Without the dialog the caller saves the picture.
    const int code = d.page3d(classmarking, false, fields, save, preview);
    // A negative code means there was no dialog and becomes 1; other codes pass through unchanged.
    return code < 0 ? 1 : code;
}

} // namespace publish
