#pragma once
// The interactive 3-D page: a canvas drawn by the program's own viewer
// script, with the scene text carried inside the page (a page opened from
// disk may not read files from a script) and written beside it as well.
#include <string>

namespace publish {

struct Page3DFields {
    std::string pagetitle = "My Page";
    std::string applettitle = "My Applet Title";
    std::string datafile = "mydata";
    std::string size = "600";
    bool geneids = false;
    bool annotations = false;  // only counts while gene IDs are included
    bool animate = false;
};

// The view's settings the page carries.
struct Page3DView {
    bool hulls = true;  // as the user left the view
    float dscreen = 0, teta1 = 0, teta2 = 0;
};

// Whether the fields allow a page: none empty, a data file name without
// '/', a size from 350 to 2000.
bool page3dvalid(const Page3DFields& fields);

// The model: the optional INCLUDEIDS / INCLUDEANNOT lines, then the scene.
// classmarking: only INCLUDEIDS (experiment names).
std::string page3dmodel(const Page3DFields& fields, const std::string& scene, bool classmarking = false);

// The page text. website: with the rollover script and the back button.
std::string page3dhtml(const Page3DFields& fields, const Page3DView& view, const std::string& model, bool website);

// The folder of a page path, up to and including its last '/' (empty when none).
std::string folderof(const std::string& path);

// Writes the model (folder + "Java Classes/" + data file) and the page;
// copies the viewer from viewersource (ending with '/') into the page's
// "Java Classes/KSJava3DViewer/" unless it is empty. Messages on failure;
// false when anything could not be written.
bool savepage3d(const std::string& pagepath, const Page3DFields& fields, const Page3DView& view,
                const std::string& model, bool website, const std::string& viewersource);

// A preview: the model into previewfolder + "Java Classes/" and the page
// "temphtml<n>.htm" (n running 0..9 over the previews since start) into
// previewfolder. The page's path, or empty on failure.
std::string previewpage3d(const std::string& previewfolder, const Page3DFields& fields, const Page3DView& view,
                          const std::string& model, bool website);
// The number of pages written since start (names the previews).
int& htmlcount();

} // namespace publish
