/*
 * Turns a 3-D scene and the dialog's fields into a web page with a canvas. The fields are expected
 * to have passed page3dvalid; page3dmodel puts the option lines before the scene, and savepage3d
 * or previewpage3d writes that model to its own file and then the page from page3dhtml, which
 * carries the same model as a script string. The page finds its viewer by a relative path, so the
 * Java Classes folder has to sit beside it.
 */
#include "publish/page3d.h"

#include "datasets/direxplorer.h"
#include "engine/makefolder.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/typednumber.h"
#include "publish/website.h"
#include "publish/websitetext.h"

#include <cstdio>
#include <cstdlib>

namespace publish {

namespace {

// The largest float has 39 digits before the point, so with sign, point and two decimals it still
// fits the 64 bytes.
std::string fixed2(float v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(v));
    return text;
}

bool writetext(const std::string& path, const std::string& text)
{
    if (writefileatomically(path.c_str(), text.data(), text.size()))
        return true;
    message(0, "Can't open %s for writing.", path.c_str());
    return false;
}

} // namespace

// Returned by reference because saving and previewing both increment this one counter.
int& htmlcount()
{
    static int count = 0;
    return count;
}

bool page3dvalid(const Page3DFields& f)
{
    if (f.pagetitle.empty() || f.applettitle.empty() || f.datafile.empty() || f.size.empty())
        return false;
    // The name is appended to the Java Classes folder as it stands, so a slash or a dot name would
    // point away from a plain file in it.
    if (f.datafile.find('/') != std::string::npos || f.datafile == "." || f.datafile == "..")
        return false;
    const long long size = typedwhole(f.size.c_str(), 0);
    // Both ends count: 350 and 2000 pass, 349 and 2001 do not.
    return size >= 350 && size <= 2000;
}

std::string page3dmodel(const Page3DFields& f, const std::string& scene, bool classmarking)
{
    std::string model;
    if (f.geneids) {
        model += "INCLUDEIDS\n";
        // Annotations ticked without the IDs add nothing, and class marking leaves them out even
        // when both are ticked.
        if (f.annotations && !classmarking)
            model += "INCLUDEANNOT\n";
    }
    return model + scene;
}

// Titles, attribute values and the model are escaped differently (appendhtml, htmltext,
// appendjsstring) because they land in different parts of the page; new user text needs the one
// for its place.
std::string page3dhtml(const Page3DFields& f, const Page3DView& view, const std::string& model, bool website)
{
    const long long size = typedwhole(f.size.c_str(), 0);
    // Size 600 gives a frame 610 wide around a canvas of 600 by 700.
    const std::string wide = std::to_string(size + 10);
    std::string page = "<HTML>\n<HEAD>\n<META HTTP-EQUIV = \"Content-Type\" CONTENT = \"text/html; "
                       "charset=iso-8859-1\">\n<TITLE>";
    appendhtml(page, f.pagetitle);
    page += "</TITLE>\n";
    if (website)
        page += rolloverscript();
    page += "</HEAD>\n<BODY bgcolor=\"#FFFFFF\" background=\"Java%20Classes/KSJava3DViewer/background.gif\">\n";
    appendbanner(page, "Java%20Classes/KSJava3DViewer/KS5.gif", false);
    if (website)
        page += "<br>\n<a href=\"index.html\" onMouseOut=\"MM_swapImgRestore()\" "
                "onMouseOver=\"MM_swapImage('Image3','','Images/ButBackDown.gif',1)\"><img "
                "src=\"Images/ButBackUp.gif\" alt=\"Back to index\" name=\"Image3\" width=\"98\" height=\"22\" "
                "border=\"0\"></a><br>\n";
    page += "<br>\n";
    page += "<table width=\"100%\" border=\"2\" cellspacing=\"0\" cellpadding=\"0\" bordercolor=\"#330066\">\n"
            "  <tr>\n    <td width=\"160\"><img src=\"Java%20Classes/KSJava3DViewer/BHLit.gif\" width=\"159\" "
            "height=\"80\"></td>\n    <td bgcolor=\"#FFFF99\"><p align=\"justify\"><font size=\"-1\">"
            "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Drag the figure with the mouse to turn it, and use the \n"
            "        mouse wheel to zoom in and out. A click stops the rotation that starts with \n"
            "        the page. When the names are included, the name of the point under the \n"
            "        pointer is written below the figure. The figure needs JavaScript, nothing else \n"
            "        and no network connection.</font> \n      </p>\n      </td>\n  </tr>\n</table>\n";
    page += "<br>\n<table width=\"" + wide +
            "\" border=\"3\" cellpadding=\"0\" cellspacing=\"0\" align=\"center\" bordercolor=\"#003366\">\n"
            "  <tr>\n    <td width=\"" + wide + "\" bgcolor=\"#003399\"><div align=\"center\"><font "
            "color=\"#FFFFFF\"><strong>";
    appendhtml(page, f.applettitle);
    page += "</strong></font></div></td>\n  </tr>\n  <tr>\n    <td width=\"" + wide + "\">";
    page += "<canvas id=\"viewer3d\" width=\"" + std::to_string(size) + "\" height=\"" + std::to_string(size + 100) +
            "\" data-model=\"" + htmltext(f.datafile) + "\" data-hulls=\"" + (view.hulls ? "YES" : "NO") +
            "\" data-dscreen=\"" + fixed2(view.dscreen) + "\" data-teta1=\"" + fixed2(view.teta1) +
            "\" data-teta2=\"" + fixed2(view.teta2) + "\"" + (f.animate ? " data-autostart=\"50\"" : "") +
            ">This figure needs a browser that runs JavaScript.</canvas>\n"
            "<div id=\"viewer3dname\">&nbsp;</div>\n";
    // The browser runs scripts in page order: the canvas and the model variable have to come
    // before viewer3d.js.
    page += "<script type=\"text/javascript\">\nvar viewer3dmodel = \"";
    appendjsstring(page, model);
    page += "\";\n</script>\n<script type=\"text/javascript\" "
            "src=\"Java%20Classes/KSJava3DViewer/viewer3d.js\"></script>\n";
    page += "      </td>\n  </tr>\n</table>\n</BODY>\n</HTML>\n";
    return page;
}

// Keeps the slash so names can be appended directly: out/page.htm gives out/, while page.htm gives
// an empty string, which savepage3d refuses.
std::string folderof(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool savepage3d(const std::string& pagepath, const Page3DFields& f, const Page3DView& view, const std::string& model,
                bool website, const std::string& viewersource)
{
    const std::string folder = folderof(pagepath);
    if (folder.empty())
        return false;
    const std::string classes = folder + "Java Classes/";
    const std::string viewer = classes + "KSJava3DViewer/";
    for (const std::string& level : {classes, viewer})
        if (bhmkdirfull(level) != 0) {
            message(0, "Can't create %s", level.c_str());
            return false;
        }
    if (!viewersource.empty() && copyfolder(viewer.c_str(), viewersource.c_str()) != 0) {
        message(0, "Can't create %s", viewer.c_str());
        return false;
    }
    if (!writetext(classes + f.datafile, model))
        return false;
    // The page comes last, so a failed folder, viewer copy or model leaves no new page behind,
    // though files already written stay.
    if (!writetext(pagepath, page3dhtml(f, view, model, website)))
        return false;
    ++htmlcount();
    return true;
}

std::string previewpage3d(const std::string& previewfolder, const Page3DFields& f, const Page3DView& view,
                          const std::string& model, bool website)
{
    const std::string classes = previewfolder + "Java Classes/";
    if (!writetext(classes + f.datafile, model))
        return {};
    // With the counter at 12 the page is temphtml2.htm, so names repeat after ten and older
    // previews are overwritten. Saved pages move the number on too.
    const std::string page = previewfolder + "temphtml" + std::to_string(htmlcount() % 10) + ".htm";
    if (!writetext(page, page3dhtml(f, view, model, website)))
        return {};
    ++htmlcount();
    return page;
}

} // namespace publish
