// The four ways of filling the experiment tree's leaves: experiments of the
// loaded data set over chosen genes (clustering data or the class-marking
// Master), the current result tab of the class-marking window, and the
// clusters of a solution (their average profiles or every gene).
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/instance.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "model/instance/chipcore.h"
#include "treecompare/exptree.h"
#include "treecompare/exptreedialogs.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterwindow.h"
#include "views/rawpane.h"

#include <cstring>
#include <new>

namespace {

// The experiment's name: its text after the last '|', when there is one.
std::string experimentname(uint32_t m)
{
    const char* a = m < nbrmeasures && attribname[m] ? attribname[m] : "";
    const char* bar = strrchr(a, '|');
    return bar && bar[1] ? std::string(bar + 1) : std::string(a);
}

// The class-marking tab shown, or null.
Display3* currenttab() { return maincontrol ? maincontrol->curdisplay : nullptr; }

// The experiments marked used in the enabled classes of a tab, class by class.
std::vector<uint32_t> usedexperiments(const Display3& p)
{
    std::vector<uint32_t> m;
    const int32_t ns = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    for (int32_t k = 0; k < p.nbrclass && k < MAXPAGECLASSES; ++k) {
        if (!p.isused[k])
            continue;
        for (int32_t s = std::max(p.begclass[k], 0); s < p.begclass[k + 1] && s < ns; ++s)
            if (p.ispersonvisible[s])
                m.push_back(uint32_t(s));
    }
    return m;
}

// The first leaf of experiment e, or -1.
int32_t leafof(const std::vector<uint32_t>& measures, int32_t e)
{
    for (size_t k = 0; k < measures.size(); ++k)
        if (measures[k] == uint32_t(e))
            return int32_t(k);
    return -1;
}

// The colour number a tab gives class k.
uint32_t classcolour(const Display3& p, int32_t k)
{
    return p.classes2c[k] >= 0 ? uint32_t(p.classes2c[k]) : uint32_t(k);
}

} // namespace

bool ExpTreeWindow::askmeasure(char ask)
{
    if (!ask)
        return true;
    ChooseTreeParam* d = new ChooseTreeParam("Choose distance measure", 250, 120, this);
    const int ok = d->ShowDialog();
    // The measure clicked stays, whether the dialog was accepted or not.
    distancemeasure = uint8_t(d->GetCoeff());
    delete d;
    return ok != 0;
}

bool ExpTreeWindow::roomfor(uint32_t leaves, uint32_t genes)
{
    const size_t need = treemerger::memoryneed(leaves, genes) +
                        2 * size_t(leaves) * (size_t(genes) * sizeof(float) + sizeof(ExpTreeNode) + 64);
    const size_t available = freememory();
    if (available && need > available) {
        message(-1, "Not enough memory for an experiment tree of %u leaves.", leaves);
        return false;
    }
    return true;
}

void ExpTreeWindow::treebuilt()
{
    if (!abortflag)
        markunsaved();
}

bool ExpTreeWindow::newtree(int32_t leaves, int32_t genes)
{
    DesallocateTree();
    G = genes;
    L = leaves;
    N = 0;
    capacity = 2 * leaves;
    bool made = AllocateTree();
    try {
        for (int32_t k = 0; made && k < L; ++k) {
            ExpTreeNode& n = *nodes[size_t(k)];
            n.profile.assign(size_t(G), TREEMISSING);
            n.leaf = 1;
            n.identity = k;
        }
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        DesallocateTree();
        message(-1, "Not enough memory for an experiment tree of %u leaves.", unsigned(leaves));
        CalcAllViewSize();
        PaintAll(0);
        return false;
    }
    N = L;
    return true;
}

void ExpTreeWindow::genetexts(int32_t slot, uint32_t gene)
{
    const genexptype* x = objdata && gene < objdataslots ? objdata[gene] : nullptr;
    if (x && x->name)
        genenames[size_t(slot)] = x->name;
    if (x && x->description)
        genedescriptions[size_t(slot)] = x->description;
}

int ExpTreeWindow::GetAllData(char ask)
{
    if (!askmeasure(ask))
        return 0;
    Display3* tab = currenttab();
    if (!classmarker) {
        // The genes of the solution shown, else of the data set.
        const groupoide* shown = dynamic_cast<const groupoide*>(grindishown);
        const chipcore* data = dynamic_cast<const chipcore*>(currentinstance);
        const uint32_t genes = shown ? shown->nbrobj : data ? data->objcount() : 0;
        std::vector<uint32_t> g(genes), m(nbrmeasures);
        for (uint32_t k = 0; k < genes; ++k)
            g[k] = k;
        for (uint32_t k = 0; k < nbrmeasures; ++k)
            m[k] = k;
        CreateTreeFromObjData(int(genes), int(nbrmeasures), g.data(), m.data(), 0);
    } else if (tab && tab->ID > 0) {
        CreateTreeFromCMResult(0);
    } else if (tab) {
        const std::vector<uint32_t> m = usedexperiments(*tab);
        cwritef(0x017F0000, "Real nbr of measures %d\n", int(m.size()));
        std::vector<uint32_t> g;
        for (uint32_t o = 0; objdata && o < tab->genecount; ++o)
            if (objdata[o] && objdata[o]->filterreason == 0)
                g.push_back(o);
        CreateTreeFromObjData(int(g.size()), int(m.size()), g.data(), m.data(), 0);
    }
    repaint();
    return 1;
}

int ExpTreeWindow::CreateTreeFromObjData(int genes, int measures, const uint32_t* geneindices,
                                         const uint32_t* measureindices, char ask)
{
    if (!askmeasure(ask))
        return 0;
    genes = std::max(genes, 0);
    measures = std::max(measures, 0);
    if (!roomfor(uint32_t(measures), uint32_t(genes)))
        return 1;
    cwritef(0x007F0000, "Received genes %d measures %d\n", genes, measures);
    if (!newtree(measures, genes))
        return 1;
    Display3* tab = classmarker ? currenttab() : nullptr;
    const int attribute = !classmarker && rawwin ? rawwin->table.chosenattribute() : -1;
    const unsigned char* separators = !classmarker && rawwin ? rawwin->separatorflags() : nullptr;
    for (int32_t k = 0; k < L; ++k) {
        ExpTreeNode& leaf = *nodes[size_t(k)];
        const uint32_t m = measureindices[k];
        leaf.name = experimentname(m);
        for (int32_t g = 0; g < G; ++g) {
            const uint32_t o = geneindices[g];
            const genexptype* x = objdata && o < objdataslots ? objdata[o] : nullptr;
            const float* v = !x ? nullptr : classmarker ? x->cmrowdata : x->data;
            leaf.profile[size_t(g)] = v && m < nbrmeasures ? v[m] : TREEMISSING;
        }
        if (!classmarker)
            leaf.cls = attribute < 0 ? "No class" : rawwin->table.attribvalue(attribute, int(m));
    }

    if (!classmarker) {
        // The colours change with the chosen attribute's value, cycling
        // through three; green for all when it groups no experiments.
        bool any = false;
        for (int32_t k = 0; separators && k < L && !any; ++k)
            any = measureindices[k] < MAXMEASURES && separators[measureindices[k]];
        static const uint32_t cycle[3] = {0x0000FF, 0xFF0000, 0x007F00};
        uint32_t run = 0, current = 0x0000FF;
        for (int32_t k = 0; k < L; ++k) {
            ExpTreeNode& leaf = *nodes[size_t(k)];
            if (!any) {
                leaf.colour = 0x007F00;
            } else if (attribute < 0) {
                leaf.colour = 0xB0B0B0;
            } else {
                if (measureindices[k] < MAXMEASURES && separators[measureindices[k]])
                    current = cycle[++run % 3];
                leaf.colour = current;
            }
        }
    } else if (tab && tab->ID == 0) {
        const std::vector<uint32_t> m(measureindices, measureindices + L);
        const Display3& p = *tab;
        for (int32_t c = 0; c < p.nbrclass && c < MAXPAGECLASSES; ++c) {
            if (!p.isused[c])
                continue;
            for (int32_t e = p.begclass[c]; e < p.begclass[c + 1]; ++e)
                if (const int32_t k = leafof(m, e); k >= 0) {
                    nodes[size_t(k)]->colour = bgipalette[uint32_t(c) % 15];
                    nodes[size_t(k)]->cls = p.classname[c] ? p.classname[c] : "";
                }
        }
        for (int32_t grp = 1; grp <= p.noflinklines; ++grp)
            for (int32_t c = 0; c < p.nbrclass && c < MAXPAGECLASSES; ++c) {
                if (!p.isused[c] || p.islinked[c] != grp)
                    continue;
                for (int32_t e = p.begclass[c]; e < p.begclass[c + 1]; ++e)
                    if (const int32_t k = leafof(m, e); k >= 0) {
                        nodes[size_t(k)]->classgroup = grp;
                        nodes[size_t(k)]->colour = bgipalette[uint32_t(grp + 8) % 15];
                    }
            }
    }
    for (int32_t g = 0; g < G; ++g)
        genetexts(g, geneindices[g]);
    ComputeTree(1);
    treebuilt();
    PaintAll(0);
    return 1;
}

int ExpTreeWindow::CreateTreeFromCMResult(char ask)
{
    Display3* tab = currenttab();
    if (!tab || tab->ID == 0)
        return 0;
    if (!askmeasure(ask))
        return 0;
    const Display3& p = *tab;
    const std::vector<uint32_t> measures = usedexperiments(p);
    // The marker rows, group by group and range by range.
    std::vector<int32_t> rows;
    for (int32_t g = 0; p.clagrp && g < p.nbrclassifs; ++g) {
        const cmclassgroup& grp = p.clagrp[g];
        if (grp.subgroups && grp.nbrsubgroups > 0) {
            for (int32_t s = 0; s < grp.nbrsubgroups; ++s)
                for (int32_t r = grp.subgroups[s].first; r <= grp.subgroups[s].last; ++r)
                    rows.push_back(r);
        } else {
            for (int32_t r = grp.first; r <= grp.last; ++r)
                rows.push_back(r);
        }
    }
    std::erase_if(rows, [&](int32_t r) { return r < 0 || r >= p.nbrmarks || !p.marks; });
    cwritef(0x017F0000, "Getting data from %d\n", int(p.iscomputed));
    cwritef(0x017F0000, "Real nbr of measures %d\n", int(measures.size()));
    cwritef(0x017F0000, "Nbrclassifs %d\n", int(p.nbrclassifs));
    cwritef(0x017F0000, "realnbrmeasures %d\n", int(measures.size()));
    cwritef(0x017F0000, "realnbrgenes %d\n", int(rows.size()));
    if (!roomfor(uint32_t(measures.size()), uint32_t(rows.size())))
        return 1;
    if (!newtree(int32_t(measures.size()), int32_t(rows.size())))
        return 1;
    // A class of the tab, widened to the classes linked with it, holds experiment e.
    const auto inside = [&](int32_t runclass, int32_t e) {
        if (runclass < 0)
            return false;
        for (int32_t k = 0; k < p.nbrclass && k < MAXPAGECLASSES; ++k)
            if (p.classes2c[k] == runclass && p.begclass[k] <= e && e < p.begclass[k + 1])
                return true;
        return false;
    };
    for (int32_t n = 0; n < L; ++n) {
        ExpTreeNode& leaf = *nodes[size_t(n)];
        const int32_t e = int32_t(measures[size_t(n)]);
        leaf.name = experimentname(uint32_t(e));
        for (int32_t s = 0; s < G; ++s) {
            const int32_t r = rows[size_t(s)];
            const markertype& mk = p.marks[r];
            const float v = p.marksdata && p.marksdata[r] ? p.marksdata[r][e] : TREEMISSING;
            const bool present = !mk.separator || inside(mk.classes[0], e) || inside(mk.classes[1], e);
            leaf.profile[size_t(s)] = present ? v : TREEMISSING;
        }
        int32_t cls = -1;
        for (int32_t k = 0; k < p.nbrclass && k < MAXPAGECLASSES && cls < 0; ++k)
            if (p.begclass[k] <= e && e < p.begclass[k + 1])
                cls = k;
        if (cls < 0) {
            cwritef(loglevel::error, "Table internal error (0)\n");
            cls = 0;
        }
        leaf.colour = bgipalette[classcolour(p, cls) % 15];
        leaf.cls = p.classname[cls] ? p.classname[cls] : "";
    }
    for (int32_t grp = 1; grp <= p.noflinklines; ++grp)
        for (int32_t c = 0; c < p.nbrclass && c < MAXPAGECLASSES; ++c) {
            if (!p.isused[c] || p.islinked[c] != grp)
                continue;
            for (int32_t e = p.begclass[c]; e < p.begclass[c + 1]; ++e)
                if (const int32_t k = leafof(measures, e); k >= 0)
                    nodes[size_t(k)]->classgroup = grp;
        }
    for (int32_t s = 0; s < G; ++s)
        genetexts(s, p.marks[rows[size_t(s)]].thegene);
    ComputeTree(1);
    treebuilt();
    PaintAll(0);
    return 1;
}

int ExpTreeWindow::CreateTreeFromClustering(chipindi* solution, char ask, char offerfull)
{
    if (!solution || solution->nbrgroups < 2) {
        message(-1, "Sorry, there must be at least two clusters.");
        return 0;
    }
    if (!askmeasure(ask))
        return 0;
    const chipindi& x = *solution;
    const bool full = offerfull && yesno(-1, "Do you want to use full data set ?");
    const bool outliers = full && x.phantom().grpsize > 0 && yesno(-1, "Include outliers ?");
    cwritef(0x017F7F00, "Generating clustering tree...");
    const group& phantom = x.phantom();
    std::vector<const group*> clusters;
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        clusters.push_back(&x.groupat(p));
    const auto clustername = [&](const group& g) -> std::string {
        const chipinfo* info = g.contents ? static_cast<const chipinfo*>(g.contents->info) : nullptr;
        if (info && info->name && *info->name)
            return info->name;
        if (&g == &phantom)
            return "Unclassified";
        return "ID " + std::to_string(g.grpnumber);
    };
    const int32_t genes = int32_t(nbrmeasures);
    if (full) {
        cwritef(0x007F0000, "Received genes %d measures %d\n", int(nbrmeasures), int(x.nbrgroups));
        if (outliers)
            clusters.push_back(&phantom);
        uint32_t leaves = 0;
        for (const group* g : clusters)
            leaves += g->grpsize;
        if (!roomfor(leaves, uint32_t(genes)))
            return 1;
        if (!newtree(int32_t(leaves), genes))
            return 1;
        int32_t k = 0;
        for (const group* g : clusters) {
            const std::string cls = clustername(*g);
            const bool outlier = g == &phantom;
            for (uint32_t i = 0; i < g->grpsize; ++i) {
                ExpTreeNode& leaf = *nodes[size_t(k++)];
                const genexptype* gene = objdata[g->slice[i]];
                leaf.cls = cls;
                leaf.name = gene && gene->name ? gene->name : "";
                leaf.colour = outlier ? 0x0000FF : bgipalette[g->grpnumber % 15];
                for (int32_t j = 0; gene && gene->data && j < G; ++j)
                    leaf.profile[size_t(j)] = gene->data[j];
            }
        }
    } else {
        cwritef(0x007F0000, "Received average profiles %d measures %d\n", int(nbrmeasures), int(x.nbrgroups));
        if (!roomfor(uint32_t(clusters.size()), uint32_t(genes)))
            return 1;
        if (!newtree(int32_t(clusters.size()), genes))
            return 1;
        for (int32_t c = 0; c < L; ++c) {
            const group& g = *clusters[size_t(c)];
            ExpTreeNode& leaf = *nodes[size_t(c)];
            leaf.cls = clustername(g);
            leaf.name = "Size " + std::to_string(g.grpsize);
            leaf.colour = bgipalette[g.grpnumber % 15];
            const chipinfo* info = g.contents ? static_cast<const chipinfo*>(g.contents->info) : nullptr;
            for (int32_t j = 0; info && info->mean.mean && j < G; ++j)
                leaf.profile[size_t(j)] = info->mean.mean[j];
        }
    }
    for (int32_t j = 0; j < G; ++j)
        genenames[size_t(j)] = attribname[j] ? attribname[j] : "";
    ComputeTree(1);
    treebuilt();
    PaintAll(0);
    return 1;
}
