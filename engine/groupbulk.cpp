// Many objects moved in a row: the statistics hear of every move as
// group::put (or group::rawput) tells them, but the slices are laid out once
// at the end rather than shifted at every move.
#include "engine/groupoide.h"

#include <cstring>
#include <vector>

namespace {

// What the moves of one call need besides the tables (kept between calls).
struct bulkscratch {
    std::vector<uint32_t> start, size;  // per group number, the slice before the moves
    std::vector<uint32_t> movedobj, movedto;
};

} // namespace

void groupoide::bulkput(const uint32_t* objs, const uint32_t* targets, uint32_t n)
{
    movemany(objs, targets, 0, n, true);
}

void groupoide::bulkput(const uint32_t* objs, uint32_t target, uint32_t n)
{
    movemany(objs, nullptr, target, n, true);
}

void groupoide::bulkrawput(const uint32_t* objs, uint32_t target, uint32_t n)
{
    movemany(objs, nullptr, target, n, false);
}

void groupoide::movemany(const uint32_t* objs, const uint32_t* targets, uint32_t target, uint32_t n, bool tell)
{
    // A few moves cost less one by one than a new layout.
    if (n < bulkminimum || !conttab) {
        for (uint32_t i = 0; i < n; ++i) {
            group& T = grouptab[targets ? targets[i] : target];
            if (tell)
                T.put(objs[i]);
            else
                T.rawput(objs[i]);
        }
        return;
    }
    thread_local bulkscratch w;
    const uint32_t slots = groupslots;
    w.start.resize(size_t(slots) + 1);
    w.size.resize(size_t(slots) + 1);
    for (uint32_t g = 0; g <= slots; ++g) {
        const group& grp = grouptab[g];
        w.start[g] = grp.grpsize ? uint32_t(grp.slice - objorder) : 0;
        w.size[g] = grp.grpsize;
    }
    w.movedobj.clear();
    w.movedto.clear();
    // The one member a group is left with, for the statistics that read it.
    uint32_t lone = 0;
    const auto onlymember = [&](uint32_t g) {
        for (uint32_t k = 0; k < w.size[g]; ++k)
            if (objgroup[objorder[w.start[g] + k]] == g)
                return objorder[w.start[g] + k];
        for (size_t i = w.movedto.size(); i-- > 0;)
            if (w.movedto[i] == g && objgroup[w.movedobj[i]] == g)
                return w.movedobj[i];
        return nbrobj;
    };
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t o = objs[i], t = targets ? targets[i] : target, s = objgroup[o];
        group& T = grouptab[t];
        group& S = grouptab[s];
        if (t == s) {
            // rawput tells the target of an object that is already there too.
            if (!tell)
                T.contents->info->preput(o);
            continue;
        }
        if (!T.isphantom() && T.grpsize == 0) {
            // A group would open: lay out what moved so far, then move as usual.
            layoutbulk(w.start.data(), w.size.data(), w.movedobj.data(), w.movedto.data(),
                       uint32_t(w.movedobj.size()));
            if (tell)
                T.put(o);
            else
                T.rawput(o);
            movemany(objs + i + 1, targets ? targets + i + 1 : nullptr, target, n - i - 1, tell);
            return;
        }
        T.contents->info->preput(o);
        if (!S.isphantom()) {
            if (S.grpsize == 1) {
                lone = o;
                S.slice = &lone;
                S.contents->info->emptyupdate();
            } else {
                S.contents->grphash = 0;
            }
        }
        objgroup[o] = t;
        ++T.grpsize;
        T.contents->grphash = 0;
        w.movedobj.push_back(o);
        w.movedto.push_back(t);
        S.damaged = 1;
        --S.grpsize;
        if (!S.isphantom() && S.grpsize == 0) {
            // Closed: the record goes behind the remaining used records.
            for (uint32_t p = S.contsidx(); p + 1 < nbrgroups; ++p)
                conttab[p].exchange(conttab[p + 1]);
            --nbrgroups;
            S.slice = nullptr;
        } else if (tell && !S.isphantom() && S.grpsize == 1) {
            lone = onlymember(s);
            S.slice = &lone;
        }
        if (tell)
            T.contents->info->putupdate(o, S.contents);
        T.contents->grphash = 0;
    }
    layoutbulk(w.start.data(), w.size.data(), w.movedobj.data(), w.movedto.data(), uint32_t(w.movedobj.size()));
}

void groupoide::layoutbulk(const uint32_t* start, const uint32_t* size, const uint32_t* movedobj,
                           const uint32_t* movedto, uint32_t moves)
{
    thread_local std::vector<uint32_t> first, fill, arrivals, order, begins;
    const uint32_t slots = groupslots;
    // The arrivals of each group, in the order they came.
    first.assign(size_t(slots) + 2, 0);
    for (uint32_t i = 0; i < moves; ++i)
        ++first[movedto[i] + 1];
    for (uint32_t g = 0; g <= slots; ++g)
        first[g + 1] += first[g];
    arrivals.resize(moves ? moves : 1);
    fill.assign(first.begin(), first.end());
    for (uint32_t i = 0; i < moves; ++i)
        arrivals[fill[movedto[i]]++] = movedobj[i];
    // Each group: the members that stayed, in their order, then the arrivals;
    // the used groups in list order, the phantom group last.
    order.resize(nbrobj ? nbrobj : 1);
    uint32_t pos = 0;
    const auto lay = [&](group& g) {
        const uint32_t gn = g.grpnumber, begin = pos;
        for (uint32_t k = 0; k < size[gn]; ++k) {
            const uint32_t x = objorder[start[gn] + k];
            if (objgroup[x] == gn)
                order[pos++] = x;
        }
        for (uint32_t i = first[gn]; i < first[gn + 1]; ++i)
            if (objgroup[arrivals[i]] == gn)
                order[pos++] = arrivals[i];
        return begin;
    };
    begins.resize(size_t(slots) + 1);
    for (uint32_t p = 0; p < nbrgroups; ++p)
        begins[conttab[p].group->grpnumber] = lay(*conttab[p].group);
    begins[slots] = lay(phantom());
    memcpy(objorder, order.data(), size_t(nbrobj) * sizeof *objorder);
    for (uint32_t g = 0; g <= slots; ++g) {
        group& grp = grouptab[g];
        if (!grp.grpsize) {
            grp.setslice(nullptr);
            continue;
        }
        grp.setslice(objorder + begins[g]);
        for (uint32_t k = 0; k < grp.grpsize; ++k)
            objpos[grp.slice[k]] = k;
    }
}
