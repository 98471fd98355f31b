#include "classmarker/cmwindow.h"

#include "classmarker/cmdata.h"

namespace {
ClassMarkingWindow none;
ClassMarkingWindow* installed = &none;
} // namespace

uint32_t ClassMarkingWindow::selectedclass() { return NOCLASS; }

ClassMarkingWindow& cmwindow() { return *installed; }

void setcmwindow(ClassMarkingWindow* window) { installed = window ? window : &none; }
