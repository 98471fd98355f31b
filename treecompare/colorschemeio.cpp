// The colouring schemes' exchange with files and the clipboard. Until the
// classification formats are read and written here, each command says so.
#include "engine/report.h"
#include "treecompare/colorscheme.h"

namespace {
void notyet(const char* what) { message(0, "%s is not available in this version.", what); }
}  // namespace

void ColorScheme::HandleClipboard() { notyet("Pasting a coloring scheme from a gene list"); }

char ColorScheme::CreateColorSchemeFromMemory(const char*, const char*, char)
{
    notyet("Making a coloring scheme from a gene list");
    return 0;
}

void ColorScheme::HandleOpen() { notyet("Opening a coloring scheme file"); }

void ColorScheme::HandleSave(int) { notyet("Saving a coloring scheme"); }

void ColorScheme::HandleCopy2Clipboard(int) { notyet("Copying a coloring scheme"); }
