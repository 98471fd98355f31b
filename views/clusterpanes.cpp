#include "views/clusterpanes.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "model/data/dataset.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"

#include <cstdlib>
#include <cstring>

int16_t winsizew = 600, winsizeh = 730;
int16_t winsizewclo = 300, winsizehclo = 300;
int16_t winsizewclcmp = 800, winsizehclcmp = 800;
int32_t horzframepos = 136, vertframepos = 425;
uint32_t nbrattribtypes = 0;
unsigned char drawtaskcurves = 0;

ExpTreePane* (*maketreepane)(int window) = [](int window) { return new ExpTreePane(window); };

int32_t GraphComperator::AddOneClassification(const uint32_t* groupofgene, uint32_t unassigned, uint32_t nbrgenes,
                                              char, const char* name, char, char, individual*, double,
                                              const float*, const void*)
{
    bool any = false;
    for (uint32_t o = 0; o < nbrgenes && !any; ++o)
        any = groupofgene[o] != unassigned;
    if (!groupofgene || !any) {
        message(0, "Can't show an empty solution.");
        return -1;
    }
    if (classes.size() >= 9) {
        message(0, "Too many classifications. Please remove one first.");
        return -1;
    }
    comparatorclass c;
    c.name = name ? name : "";
    c.cells.reserve(nbrgenes);
    for (uint32_t o = 0; o < nbrgenes; ++o)
        c.cells.push_back({o, groupofgene[o], uint8_t(groupofgene[o] == unassigned ? 1 : 0)});
    classes.push_back(std::move(c));
    repaint = 1;
    return int32_t(classes.size()) - 1;
}

// ---- Colouring schemes ----------------------------------------------------------

ColorScheme::~ColorScheme()
{
    for (scheme* s : owned)
        delete s;
}

void ColorScheme::AddOneColorScheme(const int32_t* groupofgene, uint32_t genes, const char* name,
                                    char* const* groupnames, char marked)
{
    if (nbrschemes >= MAXSCHEMES || !groupofgene)
        return;
    scheme* s = new scheme;
    s->name = name ? name : "";
    s->marked = marked;
    int32_t groups = 0;
    for (uint32_t o = 0; o < genes; ++o)
        if (groupofgene[o] >= groups)
            groups = groupofgene[o] + 1;
    bool unclassified = false;
    s->classofgene.resize(genes ? genes : 1);
    for (uint32_t o = 0; o < genes; ++o) {
        // Genes of group -1 form one extra group after the others.
        s->classofgene[o] = groupofgene[o] >= 0 ? groupofgene[o] : groups;
        unclassified |= groupofgene[o] < 0;
    }
    bool namesended = !groupnames;
    for (int32_t g = 0; g < groups; ++g) {
        if (!namesended && !groupnames[g])
            namesended = true;
        s->names.push_back(!namesended ? std::string(groupnames[g]) : kv_format("Cluster %u", unsigned(g)));
    }
    if (unclassified)
        s->names.push_back("Unclassified");
    for (std::string& n : s->names)
        s->nameptrs.push_back(n.data());
    s->nameptrs.push_back(nullptr);
    owned.push_back(s);
    ownednames[nbrschemes] = s->nameptrs.data();
    ownedtables[nbrschemes] = s->classofgene.data();
    classnames = ownednames;
    classofgene = ownedtables;
    curscheme = nbrschemes++;
}
