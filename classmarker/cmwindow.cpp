#include "classmarker/cmwindow.h"

#include "classmarker/cmdata.h"
#include "engine/report.h"

namespace {
ClassMarkingWindow none;
ClassMarkingWindow* installed = &none;

void nosavedialog(ks3indi&) { message(0, "The save dialog of the class-marking window is not available."); }
} // namespace

void (*cmsavedialog)(ks3indi& solution) = nosavedialog;

uint32_t ClassMarkingWindow::selectedclass() { return NOCLASS; }

ClassMarkingWindow& cmwindow() { return *installed; }

void setcmwindow(ClassMarkingWindow* window) { installed = window ? window : &none; }
