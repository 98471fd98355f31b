#include "classmarker/cmwindow.h"

#include "classmarker/cmdata.h"
#include "engine/report.h"
#include "engine/seam.h"

namespace {
constinit Seam<ClassMarkingWindow> cmwindowseam("class-marking window");
const SeamEnrolment cmwindowseamenrolment(cmwindowseam);

constinit Seam<CMSaveDialog> cmsaveseam("class-marking save dialog");
const SeamEnrolment cmsaveseamenrolment(cmsaveseam);
} // namespace

void CMSaveDialog::show(ks3indi&) { message(0, "The save dialog of the class-marking window is not available."); }
CMSaveDialog& cmsavedialog() { return cmsaveseam.get(); }
void setcmsavedialog(CMSaveDialog* dialog) { cmsaveseam.set(dialog); }

uint32_t ClassMarkingWindow::selectedclass() { return NOCLASS; }

ClassMarkingWindow& cmwindow() { return cmwindowseam.get(); }

void setcmwindow(ClassMarkingWindow* window) { cmwindowseam.set(window); }
