// The colouring schemes in a clustering project: the manager's state and
// its schemes handed over as the project's data (model/project/panesections.h),
// which reads and writes the sections.
#include "engine/bhstring.h"
#include "model/project/panesections.h"
#include "treecompare/colorscheme.h"
#include "views/clusterwindow.h"

#include <algorithm>
#include <string>
#include <vector>

// Hands over copies, so the data stays valid when the manager changes. The stored groups are
// taken, not the shown ones.
void ColorScheme::Export(schemedata& data) const
{
    data.enabled = enabled;
    data.strip = stripenabled;
    data.selected = curscheme;
    data.schemes.clear();
    for (int i = 0; i < nbrschemes; ++i) {
        const scheme& s = schemes[i];
        data.schemes.push_back({s.name, s.stored, s.groupnames, s.lastgroup, s.marked});
    }
}

int ColorScheme::SaveColorScheme(FILE* f)
{
    schemedata data;
    Export(data);
    writeschemes(f, data);
    return 0;
}

int ColorScheme::OpenColorScheme(FILE* f, BHString* buffer)
{
    BHString own;
    schemedata data;
    Export(data);
    const int held = nbrschemes;
    // The data already carries the schemes held before the read, so the loop below adds only the
    // entries from index `held` on.
    const int status = readschemes(f, buffer ? *buffer : own, uint32_t(std::max(genes(), 0)), data);
    enabled = data.enabled;
    stripenabled = data.strip;
    // Keeps each addition from redrawing the shown solution while several are loaded; it is
    // switched on again after the loop.
    redrawonadd = 0;
    for (size_t i = size_t(held); i < data.schemes.size(); ++i)
        addscheme(data.schemes[i]);
    redrawonadd = 1;
    if (status == 0) {
        // addscheme selects what it adds, so the saved selection can be set only after the loop,
        // and it is set only when the read succeeded.
        curscheme = data.selected;
        SetTableLines();
    }
    return status;
}

void savecolorschemesections(FILE* stream)
{
    if (colscheme)
        colscheme->SaveColorScheme(stream);
}

void opencolorschemesections(FILE* stream, BHString& section)
{
    if (colscheme)
        colscheme->OpenColorScheme(stream, &section);
}
