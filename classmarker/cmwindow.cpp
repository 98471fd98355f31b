/*
 * Keeps the current class-marking window and save dialog in two file-local seams, which the
 * getters and setters below share, and supplies default behaviour that implementations may
 * override.
 */
#include "classmarker/cmwindow.h"

#include "classmarker/cmdata.h"
#include "engine/report.h"
#include "engine/seam.h"
#include "model/data/dataset.h"

#include <cstring>

namespace {
// Constant initialisation makes the seam exist before any dynamic initialiser runs, including the
// enrolment that refers to it.
constinit Seam<ClassMarkingWindow> cmwindowseam("class-marking window");
const SeamEnrolment cmwindowseamenrolment(cmwindowseam);

constinit Seam<CMSaveDialog> cmsaveseam("class-marking save dialog");
const SeamEnrolment cmsaveseamenrolment(cmsaveseam);
} // namespace

void CMSaveDialog::show(ks3indi&) { message(0, "The save dialog of the class-marking window is not available."); }
CMSaveDialog& cmsavedialog() { return cmsaveseam.get(); }
void setcmsavedialog(CMSaveDialog* dialog) { cmsaveseam.set(dialog); }

uint32_t ClassMarkingWindow::selectedclass() { return NOCLASS; }

std::string CMRunPage::sampleclassname(uint32_t sample)
{
    const char* a = sample < MAXMEASURES && attribname[sample] ? attribname[sample] : "";
    // Without a '|' the whole name is returned: "A|s1" gives "A", "s1" gives "s1".
    return std::string(a, strcspn(a, "|"));
}

ClassMarkingWindow& cmwindow() { return cmwindowseam.get(); }

void setcmwindow(ClassMarkingWindow* window) { cmwindowseam.set(window); }
