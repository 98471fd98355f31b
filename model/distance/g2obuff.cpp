/*
 * Lends a fixed pool of lines, each holding one group's values for all genes, and has them filled
 * by the individual passed in. A line goes from free to lent to filled, and is free again once its
 * group is invalidated; a null index[g] means group g holds none. Beside the pool, reference slots
 * keep copies of finished lines with the mean they were computed from, so a group whose mean
 * recurs gets a copy instead of a computation. The slots are valid under one key only, so keyof
 * and refsusable come before any search of them.
 */
#include "model/distance/g2obuff.h"

#include "engine/kvalloc.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Non-zero lets groups of fewer than two genes take a pool line too; zero keeps the pool for
// larger groups, and a small one is then served only under force, from defaultline.
unsigned char G2Odobuffersingletons = 0;

namespace {

// The squared distance of two means, roughly (eight sums side by side);
// without b, the squared length of a.
KV_WIDEVECTORS float squaredapart(const float* a, const float* b, uint32_t n)
{
    // Separate sums let the loop run on vectors without reordering any float addition. With n =
    // 19, two rounds put 16 values in the eight sums and the tail loop takes the last 3.
    float acc[8] = {};
    uint32_t j = 0;
    for (; j + 8 <= n; j += 8)
        for (int l = 0; l < 8; ++l) {
            const float t = a[j + l] - (b ? b[j + l] : 0.0f);
            acc[l] += t * t;
        }
    float s = 0.0f;
    for (; j < n; ++j) {
        const float t = a[j] - (b ? b[j] : 0.0f);
        s += t * t;
    }
    for (int l = 0; l < 8; ++l)
        s += acc[l];
    return s;
}

// Takes the pointer by reference so that it ends up null: the methods test their tables for null,
// and a failed allocation runs through the teardown twice.
template <typename T>
void release(T*& p)
{
    kv_free(p);
    p = nullptr;
}

// Allocates n zeroed entries into p; on failure shows the message.
template <typename T>
bool take(T*& p, size_t n, const char* failure)
{
    p = kv_alloc_array<T>(n);
    if (!p)
        message(0, "%s", failure);
    return p != nullptr;
}

} // namespace

void G2Obuff::CG2Oalloc(char* ok, unsigned long n, instance* i)
{
    size = uint32_t(n);
    inst = i;
    // An instance of another kind gives null here, and then no variance tables are made at all.
    const chipinstance* ci = dynamic_cast<const chipinstance*>(i);
    variancebuffers = ci ? uint8_t(ci->variancebuffermode()) : 0;
    poolsize = sizeofgrp2objbuffer;
    *ok = 1;
    const size_t lines = poolsize;
    // The chain stops at the first failure, so one message is shown and the tables after it are
    // not allocated by this call.
    bool good = take(index, size, "Cannot allocate index vector.") &&
                (!variancebuffers || take(indexvar, size, "Cannot allocate indexvar vector.")) &&
                take(lineused, size, "Cannot allocate lineused vector.") &&
                take(lentstamp, size, "Cannot allocate lineused vector.") &&
                take(markstamp, size, "Cannot allocate lineused vector.") &&
                take(used, lines, "Cannot allocate used vector.") &&
                take(buffer, lines, "Cannot allocate buffer vector.") &&
                take(donewithvars, lines, "Cannot allocate donewithvars vector.") &&
                take(hasempties, lines, "Cannot allocate hasempties vector.") &&
                (!variancebuffers || take(buffervar, lines, "Cannot allocate buffervar vector.")) &&
                take(defaultline, size, "Cannot allocate defaultline vector.") &&
                (!variancebuffers || take(defaultlinevar, size, "Cannot allocate defaultlinevar vector."));
    if (good) {
        // The lines in one zeroed block: the pages of lines never lent are
        // never touched.
        if (!(lineblock = static_cast<float*>(kv_calloc(lines, size_t(size ? size : 1) * sizeof(float))))) {
            message(0, "Cannot allocate buffer matrix.");
            good = false;
        }
        for (size_t p = 0; p < lines && good; ++p) {
            buffer[p] = lineblock + p * (size ? size : 1);
            if (variancebuffers && !(buffervar[p] = kv_alloc_array<uint8_t>(size))) {
                message(0, "Cannot allocate buffervar matrix.");
                good = false;
            }
        }
        if (!good) {
            for (size_t p = 0; buffervar && p < lines; ++p)
                release(buffervar[p]);
            release(lineblock);
            release(buffer);
            release(buffervar);
        }
    }
    if (!good) {
        // Nothing half made is left for a caller that goes on: without
        // tables every value is computed one by one.
        *ok = 0;
        CG2Ofreenull();
        return;
    }
    for (uint32_t g = 0; index && g < size; ++g)
        index[g] = nullptr;
    // -1 stands for no line, since 0 is a valid line number.
    for (uint32_t g = 0; lineused && g < size; ++g)
        lineused[g] = -1;
    for (uint32_t p = 0; used && p < poolsize; ++p)
        used[p] = 0;
    allocrefs();
}

void G2Obuff::freerefs()
{
    // Must come before the frees: it still writes to reftouch, over refslots entries.
    refdrop();
    free(refblock);
    free(refmeans);
    free(reftouch);
    free(reflengths);
    refblock = refmeans = reflengths = nullptr;
    reftouch = nullptr;
    refslots = refactive = refdims = 0;
}

void G2Obuff::allocrefs()
{
    // Also lets the method run again for another size. The test for a zero size below guards the
    // division by it.
    freerefs();
    if (!size || !nbrmeasures || !index)
        return;
    // Address space for many lines; only the slots in use are ever touched.
    const uint32_t slots = uint32_t(std::min<size_t>(MAXREFLINES, std::max<size_t>(8, REFBYTES / (size_t(size) * 4))));
    // One slot is a line of size floats, a mean, a use stamp and a length. With 10000 genes a line
    // takes 40000 bytes, which sets how many slots REFBYTES pays for, within 8 and MAXREFLINES.
    // Zeroed stamps mark every slot as empty.
    refblock = static_cast<float*>(kv_calloc(size_t(slots) * size, sizeof(float)));
    refmeans = static_cast<float*>(kv_calloc(size_t(slots) * nbrmeasures, sizeof(float)));
    reftouch = static_cast<uint32_t*>(kv_calloc(slots, sizeof(uint32_t)));
    reflengths = static_cast<float*>(kv_calloc(slots, sizeof(float)));
    refslots = slots;
    if (!refblock || !refmeans || !reftouch || !reflengths) {
        // Only a shortcut: without it every line is computed.
        freerefs();
        return;
    }
    // Remembers the measure count that the means were laid out for; refsusable refuses the slots
    // if nbrmeasures has changed since.
    refdims = nbrmeasures;
}

void G2Obuff::CG2Ofreenull()
{
    release(lineblock);
    // Needs poolsize as it was at allocation, which is why the counts are zeroed last.
    if (buffervar)
        for (uint32_t p = 0; p < poolsize; ++p)
            release(buffervar[p]);
    release(buffer);
    release(buffervar);
    release(index);
    release(indexvar);
    release(defaultline);
    release(defaultlinevar);
    release(lineused);
    release(lentstamp);
    release(markstamp);
    release(used);
    release(donewithvars);
    release(hasempties);
    freerefs();
    size = 0;
    poolsize = 0;
}

double G2Obuff::computeone(unsigned long g, unsigned long obj, individual* indi)
{
    return static_cast<chipindi*>(indi)->g2ovalue(uint32_t(g), uint32_t(obj));
}

double G2Obuff::CG2Oget(unsigned long g, unsigned long obj, individual* indi)
{
    // A line is read as it stands: entries marked by CG2Oinvalidobjs are filled in by
    // CG2Oniceline, not here.
    if (const float* line = lineof(g))
        return line[obj];
    return computeone(g, obj, indi);
}

// Lends group g the first free line, or returns the one it already has; null when the pool is used
// up or g is out of range. A newly lent line still holds whatever its last group left, so the
// caller must fill it before anyone reads it.
float* G2Obuff::CG2Olineset(unsigned long g)
{
    if (g >= size || !index)
        return nullptr;
    if (index[g])
        return index[g];
    for (uint32_t p = 0; p < poolsize; ++p)
        if (!used[p]) {
            lineused[g] = int32_t(p);
            // Stamp 0 means "no line": skip it when the count wraps.
            lentstamp[g] = ++lendings ? lendings : ++lendings;
            used[p] = 1;
            hasempties[p] = 0;
            index[g] = buffer[p];
            return index[g];
        }
    return nullptr;
}

// Gives the line back without clearing it. The line number is needed to free the line, so lineused
// is reset last.
void G2Obuff::CG2Oinvalid(unsigned long g)
{
    if (g >= size || !index || !index[g])
        return;
    index[g] = nullptr;
    used[lineused[g]] = 0;
    lineused[g] = -1;
}

// Notes which lending each group holds now, for CG2Okeepmarked to compare with later. A plain flag
// would not do: a group marked with stamp 7 that gives up its line and borrows again under stamp 9
// holds other values, and 7 against 9 shows it.
void G2Obuff::CG2Omark()
{
    for (uint32_t g = 0; markstamp && g < size; ++g)
        markstamp[g] = index[g] ? lentstamp[g] : 0;
}

// Keeps a line only if it is the same lending as at CG2Omark and has had no entries marked for
// recomputation; any other line goes back to the pool.
void G2Obuff::CG2Okeepmarked(unsigned long g)
{
    if (g < size && index && index[g] && markstamp[g] == lentstamp[g] && markstamp[g] != 0 &&
        !hasempties[lineused[g]])
        return;
    CG2Oinvalid(g);
}

// lineused keeps its old numbers, so it may be read only after index[g] has been found non-null,
// as the methods here do.
void G2Obuff::CG2Oinvalidall()
{
    for (uint32_t g = 0; index && g < size; ++g)
        index[g] = nullptr;
    for (uint32_t p = 0; used && p < poolsize; ++p)
        used[p] = 0;
}

template <typename Obj>
void G2Obuff::invalidateobjs(const Obj* objs, unsigned k)
{
    if (k == 0 || !used)
        return;
    // Those genes' values are to be recomputed: no kept line holds them.
    refdrop();
    // Free lines need no marks, because they are filled anew when lent.
    for (uint32_t p = 0; p < poolsize; ++p) {
        if (!used[p])
            continue;
        hasempties[p] = 1;
        for (unsigned i = 0; i < k; ++i)
            if (objs[i] < size)
                buffer[p][objs[i]] = MISSINGVALUE;
    }
}

void G2Obuff::CG2Oinvalidobjs(const unsigned long* objs, unsigned k)
{
    invalidateobjs(objs, k);
}

void G2Obuff::CG2Oinvalidobjs(const uint32_t* objs, unsigned k)
{
    invalidateobjs(objs, k);
}

// Returns group g's line with its values in place. Without a pool line, a zero force gives null
// and a non-zero one gives defaultline. That line is shared and not entered in index, so its
// contents last only until the next forced call that needs it.
float* G2Obuff::CG2Oniceline(unsigned long g, individual* x, char force)
{
    chipindi* indi = static_cast<chipindi*>(x);
    if (g >= size || !index)
        return nullptr;
    if (float* line = index[g]) {
        const int32_t p = lineused[g];
        if (!hasempties[p])
            return line;
        indi->g2ofill(uint32_t(g), line, true);
        return line;
    }
    float* line = nullptr;
    if (!G2Odobuffersingletons && indi->grouptab[g].grpsize < 2) {
        if (!force)
            return nullptr;
        line = defaultline;
    } else {
        line = CG2Olineset(g);
        if (!line) {
            if (!force)
                return nullptr;
            line = defaultline;
        }
    }
    // A line of the same mean kept aside holds the very values.
    const uint64_t key = keyof(indi);
    const bool refs = key && refsusable(key);
    const float* mean = indi->infoof(uint32_t(g)).mean.mean;
    if (refs && mean) {
        const int32_t slot = reffind(mean);
        if (slot >= 0) {
            memcpy(line, refline(slot), size_t(size) * sizeof *line);
            return line;
        }
    }
    indi->g2ofill(uint32_t(g), line, false);
    // Kept after the fill, so that the next group or call with this mean finds finished values.
    if (refs && mean)
        refkeep(mean, line);
    return line;
}

// Does the work of CG2Oniceline for many groups, without force, gathering the lines to compute
// into one call. Groups that find no free line are passed over and keep a null index[g].
void G2Obuff::CG2Onicelines(const uint32_t* groups, uint32_t count, individual* x)
{
    chipindi* indi = static_cast<chipindi*>(x);
    if (!index)
        return;
    const uint64_t key = keyof(indi);
    const bool refs = key && refsusable(key);
    thread_local std::vector<uint32_t> pending;
    thread_local std::vector<float*> lines;
    // The vectors outlive the call to reuse their storage, so they still hold the last call's
    // entries.
    pending.clear();
    lines.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t g = groups[i];
        // This also skips a group listed twice: its first turn has set index[g], though the line
        // is filled only at the end.
        if (g >= size || (index[g] && !hasempties[lineused[g]]))
            continue;
        if (index[g] || (!G2Odobuffersingletons && indi->grouptab[g].grpsize < 2)) {
            // Marked entries, or no line to lend: as one by one.
            CG2Oniceline(g, indi, 0);
            continue;
        }
        float* line = CG2Olineset(g);
        if (!line)
            continue;
        const float* mean = indi->infoof(g).mean.mean;
        const int32_t slot = refs && mean ? reffind(mean) : -1;
        if (slot >= 0) {
            // Copied at once, since the refkeep calls below may hand this slot to another mean.
            memcpy(line, refline(slot), size_t(size) * sizeof *line);
            continue;
        }
        pending.push_back(g);
        lines.push_back(line);
    }
    if (pending.empty())
        return;
    indi->g2ofillmany(pending.data(), lines.data(), uint32_t(pending.size()));
    // Two groups of the batch with equal means are both computed, but share one slot, as refclaim
    // finds the first one's.
    for (size_t i = 0; refs && i < pending.size(); ++i)
        if (const float* mean = indi->infoof(pending[i]).mean.mean)
            refkeep(mean, lines[i]);
}

// ---- Reference lines ----------------------------------------------------------

uint64_t G2Obuff::keyof(const individual* x)
{
    const chipindi* indi = static_cast<const chipindi*>(x);
    if (!indi || indi->gmixfast || indi->gmixasin || sum1norm || !indi->wrkdata || !indi->nbrobj || !nbrmeasures)
        return 0;
    uint32_t stride = 0;
    const float* columns = workcolumns(indi->wrkdata, &stride);
    // Whatever the values depend on: the profiles (table and rows), the
    // distance and its switches.
    const uint64_t parts[] = {uint64_t(uintptr_t(indi->wrkdata)),
                              uint64_t(uintptr_t(indi->wrkdata[0])),
                              uint64_t(uintptr_t(indi->wrkdata[indi->nbrobj - 1])),
                              uint64_t(uintptr_t(columns)),
                              uint64_t(workdataversion),
                              uint64_t(indi->nbrobj) << 32 | nbrmeasures,
                              uint64_t(NORMALIZEDATA) << 16 | uint64_t(arccosnow()) << 8 | nounknownvalues};
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : parts)
        for (int b = 0; b < 64; b += 8)
            h = (h ^ ((v >> b) & 0xFF)) * 1099511628211ull;
    // Zero is taken as the sign for no reference lines.
    return h ? h : 1;
}

// Prepares the slots for this key, emptying them if they were filled under another. The searches
// do not check the key themselves and look only at the first refactive slots, so this must run
// before them.
bool G2Obuff::refsusable(uint64_t key)
{
    if (!refslots || refdims != nbrmeasures)
        return false;
    if (key != refkey) {
        refdrop();
        refkey = key;
    }
    // A few lines more than the clusters: those of the last means of each.
    refactive = std::min<uint32_t>(refslots, std::max<uint32_t>(MINREFLINES, 2 * nbrofkmeans + 8));
    return true;
}

// A stamp of 0 is what makes a slot empty; means and values stay in memory unread. Clearing refkey
// makes the next refsusable start afresh.
void G2Obuff::refdrop()
{
    for (uint32_t s = 0; reftouch && s < refslots; ++s)
        reftouch[s] = 0;
    refkey = 0;
    refclock = refpin = 0;
}

uint32_t G2Obuff::reftick()
{
    // The use count orders the slots; long before it wraps, start afresh
    // (between rounds, while no slot is held).
    if (refclock >= 0xFFFFFF00u && !refpin) {
        // The slot contents still belong to this key, so it is put back; otherwise the next
        // refsusable would empty the slots again.
        const uint64_t key = refkey;
        refdrop();
        refkey = key;
    }
    // Counts up before returning, so the first stamp is 1 and a used slot never looks empty.
    return ++refclock;
}

// Finds the slot whose mean is equal bit for bit, so its line can stand in exactly. A mean with
// -0.0 for 0.0 does not match and merely costs a computation. The stamp is tested first because a
// zeroed empty slot would match an all-zero mean.
int32_t G2Obuff::reffind(const float* mean)
{
    const size_t bytes = size_t(refdims) * sizeof(float);
    for (uint32_t s = 0; s < refactive; ++s)
        if (reftouch[s] && memcmp(refmeans + size_t(s) * refdims, mean, bytes) == 0) {
            reftouch[s] = reftick();
            return int32_t(s);
        }
    return -1;
}

int32_t G2Obuff::refnearest(const float* mean, double* drift, int32_t hint)
{
    // The nearest slot by a quick single-precision measure, the hint first
    // and then the others whose lengths alone do not put them farther
    // (| |m| - |r| | <= |m - r|); then its distance with care, as an upper
    // bound.
    int32_t best = -1;
    float nearest = 0.0f;
    const float length = std::sqrt(squaredapart(mean, nullptr, refdims));
    const auto consider = [&](uint32_t s) {
        // With length 5 and a best squared distance of 4, a slot of length 8 is at least 3 away; 9
        // is not below 4, so its mean is not read.
        const float apart = length - reflengths[s];
        if (best >= 0 && apart * apart >= nearest)
            return;
        const float q = squaredapart(mean, refmeans + size_t(s) * refdims, refdims);
        if (best < 0 || q < nearest) {
            best = int32_t(s);
            nearest = q;
        }
    };
    // A good hint makes nearest small from the start, so the length test rules out more of the
    // others.
    if (hint >= 0 && uint32_t(hint) < refactive && reftouch[hint])
        consider(uint32_t(hint));
    for (uint32_t s = 0; s < refactive; ++s)
        if (reftouch[s] && int32_t(s) != hint)
            consider(s);
    // With no filled slot, drift is left unset; callers must look at the result first.
    if (best < 0)
        return -1;
    reftouch[best] = reftick();
    const float* r = refmeans + size_t(best) * refdims;
    double q = 0.0;
    for (uint32_t j = 0; j < refdims; ++j) {
        const double t = double(mean[j]) - double(r[j]);
        q += t * t;
    }
    // Each square and sum rounds in double precision: a hair more covers it.
    *drift = std::sqrt(q) * (1.0 + 1e-12);
    return best;
}

// Gives the slot for this mean: the one that has it already, else an empty one, else the one
// unused for longest. Slots stamped at or after a non-zero refpin are in use and stay: with refpin
// 20 and stamps 12, 25 and 7, the third is taken. Returns -1 if all are held. For a new mean the
// line still has the former values, so the caller must write it before it is searched for.
int32_t G2Obuff::refclaim(const float* mean)
{
    int32_t slot = reffind(mean);
    if (slot < 0) {
        uint32_t oldest = 0;
        for (uint32_t s = 0; s < refactive; ++s) {
            if (refpin && reftouch[s] >= refpin)
                continue;
            if (slot < 0 || reftouch[s] < oldest) {
                slot = int32_t(s);
                oldest = reftouch[s];
            }
            // Nothing is older than an empty slot, so the search can end.
            if (!oldest)
                break;
        }
        if (slot < 0)
            return -1;
        memcpy(refmeans + size_t(slot) * refdims, mean, size_t(refdims) * sizeof(float));
        reflengths[slot] = std::sqrt(squaredapart(mean, nullptr, refdims));
    }
    reftouch[slot] = reftick();
    return slot;
}

void G2Obuff::refkeep(const float* mean, const float* values)
{
    const int32_t slot = refclaim(mean);
    // The values may already lie in the slot's own line, and memcpy must not be given overlapping
    // memory.
    if (slot >= 0 && refline(slot) != values)
        memcpy(refline(slot), values, size_t(size) * sizeof *values);
}
