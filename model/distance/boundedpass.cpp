// The closest cluster of every gene from bounds on its distances, so that a
// k-means pass computes only the values the bounds cannot settle.
//
// A cluster whose mean moved a little since a line of its distances was
// computed (a reference line of the cache) is, for every gene, within that
// movement of the distance in that line (the triangle inequality: of the
// Euclidean distance, or of the angle between unit-length profiles under a
// correlation distance), give or take the rounding of both computed values.
// A gene for which one cluster's upper bound lies below every other
// cluster's lower bound goes to that cluster whatever the exact values are;
// only the genes the bounds cannot settle get values computed, exactly as
// the lines would hold them. So every choice, tie and pass is the one the
// full lines would give.
#include "model/distance/boundedpass.h"

#include "model/distance/chipindi.h"

#include "engine/parallel.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The mark of a gene that misses a value (see profilenorms).
constexpr uint8_t GAPS = 2;

constexpr double PI = 3.141592653589793;

// Where a cluster's values come from, and how far its own may lie from them.
struct boundsource {
    const float* values;  // exact values of the mean, or of a reference mean
    uint32_t group;
    bool exact;
    // Euclidean: the value lies in [v * lowscale - lowshift, v * highscale
    // + highshift]. Angular: in v -+ near when v lies in [from, to], else
    // v -+ far.
    double lowscale, lowshift, highscale, highshift;
    double from, to, near, far;

    void setexact(const float* v, uint32_t g)
    {
        values = v;
        group = g;
        exact = true;
        lowscale = highscale = 1.0;
        lowshift = highshift = near = far = 0.0;
        from = -HUGE_VAL;
        to = HUGE_VAL;
    }
    // A Euclidean reference line of a mean `drift` away.
    void seteuclidean(const float* v, uint32_t g, double drift, const distanceerror& e)
    {
        setexact(v, g);
        exact = false;
        // From the reference value to the exact distance of the reference,
        // by the drift to that of the mean, and to the value computed for
        // it; a hair more for the rounding of these products themselves.
        const double r = e.relative + 1e-12, a = e.absolute * (1.0 + 1e-9);
        lowscale = (1.0 - r) / (1.0 + r);
        lowshift = (a * lowscale + drift * (1.0 - r) + a) * (1.0 + 1e-9);
        highscale = (1.0 + r) / (1.0 - r);
        highshift = (a * highscale + drift * (1.0 + r) + a) * (1.0 + 1e-9);
    }
    // An angular reference line of a mean at the angle `drift`, with dot
    // products within eta of the cosines of the exact angles.
    void setangular(const float* v, uint32_t g, double drift, double eta)
    {
        setexact(v, g);
        exact = false;
        // Cosines eta apart are at most 2 asin(sqrt(eta / 2)) apart as
        // angles, and at most 2 asin(eta / (2 sin a)) when both angles lie
        // in [a, pi - a]. A value is the angle of its rounded dot product
        // over pi, rounded to single precision (h); the reference's and the
        // mean's are each eta from the exact cosines, and the exact angles
        // differ by at most the drift.
        const double a = 0.1, h = std::ldexp(1.0, -24) + 1e-15;
        const double wide = 2.0 * std::asin(std::min(1.0, std::sqrt(eta / 2.0)));
        const double close = 2.0 * std::asin(std::min(1.0, eta / (2.0 * std::sin(a))));
        const double grow = 1.0 + 1e-9;
        near = (2.0 * h + (2.0 * close + drift) / PI) * grow + 1e-15;
        far = (2.0 * h + (2.0 * wide + drift) / PI) * grow + 1e-15;
        from = ((a + 2.0 * wide + drift) / PI + 2.0 * h) * grow + 1e-15;
        to = 1.0 - from;
        lowshift = highshift = 0.0;
    }
    double slack(double v) const { return v >= from && v <= to ? near : far; }
    double lower(uint32_t o) const
    {
        const double v = values[o];
        // A Euclidean value beyond single precision bounds nothing (the scan
        // still meets it when it is exact).
        if (exact)
            return v;
        if (!(v <= double(FLT_MAX)))
            return -HUGE_VAL;
        return v * lowscale - lowshift - slack(v);
    }
    double upper(uint32_t o) const
    {
        const double v = values[o];
        return exact ? v : v * highscale + highshift + slack(v);
    }
};

// The same bounds in single precision, widened so that their own rounding
// keeps them bounds: each product, sum and difference rounds by at most
// 2^-24 of its size, far less than the millionth (and the 2^-22 of the
// angular values, all below 1) added here; the angular range narrows.
struct fastbound {
    float highscale, highshift, lowscale, lowshift;
    float from, to, near, far;
    bool exact;
};

inline fastbound fastof(const boundsource& s)
{
    if (s.exact)
        return {1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true};
    const double up = 1.0 + 1e-6, down = 1.0 - 1e-6, pad = std::ldexp(1.0, -22);
    return {float(s.highscale * up),
            float(s.highshift * up) + FLT_MIN,
            float(s.lowscale * down),
            float(s.lowshift * up) + FLT_MIN,
            float(s.from * up + pad),
            float(s.to * down - pad),
            float(s.near * up + pad),
            float(s.far * up + pad),
            false};
}

// The smallest upper bound of the gene's values; a cluster whose lower bound
// lies above it cannot be the closest (nor tie with it).
inline double smallestupper(const boundsource* src, uint32_t k, uint32_t o)
{
    double b = HUGE_VAL;
    for (uint32_t p = 0; p < k; ++p) {
        const double h = src[p].upper(o);
        b = h < b ? h : b;
    }
    return b;
}

inline bool candidate(const boundsource& s, uint32_t o, double b)
{
    return !(s.lower(o) > b);
}

// The bounds of eight values of a source, as fastbound gives them.
template <bool ANGULAR>
inline void lowereight(const fastbound& f, const eightfloats& v, eightfloats& l)
{
    if (f.exact) {
        l = v;
    } else if (ANGULAR) {
        l = v - (v >= f.from && v <= f.to ? eightfloats{} + f.near : eightfloats{} + f.far);
    } else {
        // A value beyond single precision bounds nothing.
        const eightfloats largest = eightfloats{} + FLT_MAX;
        l = v <= largest ? v * f.lowscale - f.lowshift : eightfloats{} - HUGE_VALF;
    }
}

template <bool ANGULAR>
inline void uppereight(const fastbound& f, const eightfloats& v, eightfloats& h)
{
    if (f.exact)
        h = v;
    else if (ANGULAR)
        h = v + (v >= f.from && v <= f.to ? eightfloats{} + f.near : eightfloats{} + f.far);
    else
        h = v * f.highscale + f.highshift;
}

// The common case for eight genes from o on: a gene is settled when a
// single source has a lower bound not above the smallest upper bound (that
// source gives it, in winner[i], with its upper bound in high[i] and the
// smallest lower bound of the others in lowother[i]). open[i] is set for a
// gene left to the exact rules, with that smallest upper bound in high[i].
// The scans start from (start, own cluster) when fresh, else from the
// records. Genes marked in `irregular` are always left open; those marked
// GAPS (a missing value: no bound holds for them) are not counted in
// `needs`, as their values come from their own pass. The records are not
// written.
template <bool ANGULAR>
KV_WIDEVECTORS void settleeight(const boundsource* src, const fastbound* fb, uint32_t k, objdisttype2* rec,
                                size_t o, bool* open, float* high, float* lowother, uint32_t* winner, bool fresh,
                                double start, const uint8_t* irregular, eightints* needs, uint64_t* cands)
{
    const float inf = HUGE_VALF;
    const eightfloats infinite = {inf, inf, inf, inf, inf, inf, inf, inf};
    eightfloats minhigh = infinite;
    eightints nan = {};
    for (uint32_t p = 0; p < k; ++p) {
        eightfloats v;
        memcpy(&v, src[p].values + o, sizeof v);
        nan |= v != v;
        eightfloats h;
        uppereight<ANGULAR>(fb[p], v, h);
        minhigh = h < minhigh ? h : minhigh;
    }
    eightints count = {}, arg = {};
    eightfloats others = infinite;
    for (uint32_t p = 0; p < k; ++p) {
        eightfloats v;
        memcpy(&v, src[p].values + o, sizeof v);
        eightfloats l;
        lowereight<ANGULAR>(fb[p], v, l);
        const eightints cand = l <= minhigh;
        count -= cand;
        arg = cand ? eightints{} + int(p) : arg;
        others = cand ? others : (l < others ? l : others);
    }
    eightints settled = (count == 1) & ~nan;
    eightints gaps = {};
    if (irregular) {
        uint64_t marks;
        memcpy(&marks, irregular + o, sizeof marks);
        for (int i = 0; i < 8; ++i) {
            settled[i] &= -int((marks >> (8 * i) & 0xFF) == 0);
            gaps[i] = -int((marks >> (8 * i) & 0xFF) == GAPS);
        }
    }
    eightints left = {};
    for (int i = 0; i < 8; ++i) {
        const double from = fresh ? start : rec[o + i].dist;
        open[i] = !(settled[i] && double(minhigh[i]) < from);
        left[i] = -int(open[i]);
        high[i] = minhigh[i];
        lowother[i] = others[i];
        winner[i] = src[arg[i]].group;
    }
    // The genes left open: the sources they could not rule out (a bit per
    // source, up to 64), the stale ones counted per source and lane.
    if (!(left[0] | left[1] | left[2] | left[3] | left[4] | left[5] | left[6] | left[7]))
        return;
    int lanes[8], nl = 0;
    for (int i = 0; i < 8; ++i) {
        cands[i] = 0;
        if (left[i])
            lanes[nl++] = i;
    }
    for (uint32_t p = 0; p < k; ++p) {
        eightfloats v;
        memcpy(&v, src[p].values + o, sizeof v);
        eightfloats l;
        lowereight<ANGULAR>(fb[p], v, l);
        const eightints cand = ~(l > minhigh) & left;
        if (!fb[p].exact)
            needs[p] -= cand & ~gaps;
        if (p < 64)
            for (int j = 0; j < nl; ++j)
                cands[lanes[j]] |= uint64_t(cand[lanes[j]] & 1) << p;
    }
}

// Genes waiting for a cluster's values, as a share of all (1 / FILLSHARE),
// from which the cluster gets a whole new line: a pass over the column copy
// costs about as much as that share of the genes one by one. Open genes
// past 1 / OPENSHARE of all for each cluster they wait for: every such
// cluster gets its line.
constexpr size_t FILLSHARE = 25, OPENSHARE = 150;
// A pass that left more than 1 / MOVINGSHARE of the genes open: the next
// one starts with fresh lines for every cluster.
constexpr size_t MOVINGSHARE = 16;
// Clusters at most for the bounded passes (more: full lines).
constexpr uint32_t MAXBOUNDCLUSTERS = 256;

// A gene the bounds left open, with a bound above its smallest value, the
// clusters that bound did not rule out (a bit per list position; with more
// than 64 clusters they are looked for again) and the smallest lower bound
// of the others.
struct opengene {
    uint32_t gene;
    double bound;
    uint64_t candidates;
    double others;
};

// Clusters at most whose candidates an open gene keeps as bits.
constexpr uint32_t CANDIDATEBITS = 64;

struct boundsearch {
    std::vector<boundsource> src;
    std::vector<fastbound> fast;
    std::vector<std::vector<opengene>> partopen;
    std::vector<std::vector<uint32_t>> partmovers;
    std::vector<uint32_t> partneeds;  // per part and cluster: open genes needing its values
    std::vector<size_t> partpairs;    // per part: values computed
    std::vector<opengene> open;
    std::vector<uint32_t> movers, settledmovers, gapmovers, needs, claimed;
    std::vector<const float*> means;
    std::vector<float*> outs;
    std::vector<int32_t> hints;  // per group number, the reference slot it last drew on
    size_t lastopen = 0;         // genes the last pass left open
};

// Under a correlation distance the profiles have unit length up to
// rounding: how far, and which do not (a profile of zeros, marked 1), per
// data set; and the genes that miss a value (GAPS), whose values are no
// angle in the space of the means' (only the measures they have count).
// Under the Euclidean distance such a gene needs no mark: its distances
// are those of the measures it has, and the triangle inequality holds in
// that subspace, within the movement of the whole means.
struct profilenorms {
    uint64_t key = 0;
    double deviation = 0.0;         // largest | |x| - 1 | of the others
    std::vector<uint8_t> irregular;  // per gene (and 8 more, for the blocks' loads)
};

// The length of a vector, and how far it is from unit length at most.
inline double lengthof(const float* v, uint32_t d)
{
    double q = 0.0;
    for (uint32_t j = 0; j < d; ++j)
        q += double(v[j]) * double(v[j]);
    return std::sqrt(q);
}

constexpr double UNITSLACK = 1e-4;  // more than that from unit length: no angular bounds

const profilenorms& norms(const chipindi& x, uint64_t key)
{
    thread_local profilenorms n;
    if (n.key == key)
        return n;
    n.key = key;
    n.deviation = 0.0;
    n.irregular.assign(size_t(x.nbrobj) + 8, 0);
    for (uint32_t o = 0; o < x.nbrobj; ++o) {
        const float* v = x.wrkdata[o];
        if (!nounknownvalues && std::find(v, v + nbrmeasures, MISSINGVALUE) != v + nbrmeasures) {
            n.irregular[o] = GAPS;
            continue;
        }
        const double dev = std::fabs(lengthof(x.wrkdata[o], nbrmeasures) - 1.0) * (1.0 + 1e-12) + 1e-15;
        if (dev > UNITSLACK)
            n.irregular[o] = 1;
        else
            n.deviation = std::max(n.deviation, dev);
    }
    return n;
}

// The angle between two vectors of about unit length, as an upper bound.
double anglebetween(const float* a, const float* b, uint32_t d)
{
    const double la = lengthof(a, d), lb = lengthof(b, d);
    double q = 0.0;
    for (uint32_t j = 0; j < d; ++j) {
        const double t = double(a[j]) / la - double(b[j]) / lb;
        q += t * t;
    }
    return 2.0 * std::asin(std::min(1.0, std::sqrt(q) / 2.0)) * (1.0 + 1e-9) + 1e-12;
}

// What the passes found of each gene, kept between them (the bounds of
// Hamerly's k-means): the cluster slot that was nearest by a margin of
// exact distances (Euclidean, or angles under a correlation). Between two
// passes no gene's distance to a slot changes by more than that slot's mean
// moved, so a gene stays with its slot while twice the largest movements
// summed since stay below its margin. The margins are stored with the sum
// at the time added, so that one comparison tells.
struct genestate {
    uint64_t key = 0;
    const G2Obuff* cache = nullptr;
    uint32_t genes = 0, slots = 0, dims = 0;
    std::vector<double> margin;     // per gene: margin + moved when set; -inf: none
    std::vector<uint32_t> nearest;  // per gene: the slot
    std::vector<float> means;       // per slot: its mean at the last pass
    std::vector<uint8_t> used, now; // per slot: used at the last pass, at this one
    double moved = 0.0;             // twice the largest movement, summed over the passes
    bool usable = false;            // margins can settle genes in this pass
    bool dropped = false;           // a slot was given up since margins were first kept
    bool settable = false;          // and new ones can be set
    bool angular = false;

    void forget()
    {
        std::fill(margin.begin(), margin.end(), -HUGE_VAL);
        moved = 0.0;
        dropped = false;
    }
    // The margin of exact distances that computed values give: from the
    // smallest lower bound of the other slots and the upper bound of the
    // nearest, low * lowfactor - high * highfactor - shift (coefficients set
    // for the pass), less a hair for this arithmetic's own rounding.
    double lowfactor = 0.0, highfactor = 0.0, shift = 0.0;
    double marginof(double low, double high) const
    {
        // Values far below the 1e30 a scan starts from, whatever the
        // movements a margin allows.
        if (!(low < 1e28) || !(low > high))
            return -HUGE_VAL;
        return low * lowfactor - high * highfactor - shift - 1e-12 * (std::fabs(low) + std::fabs(high));
    }
    void set(uint32_t o, uint32_t slot, double low, double high)
    {
        const double m = settable ? marginof(low, high) : -HUGE_VAL;
        margin[o] = m > 0.0 ? m + moved : -HUGE_VAL;
        nearest[o] = slot;
    }
    // Whether the eight genes from o on all keep their slots.
    // The genes that miss a value have their own pass: their margins are
    // endless, and they keep nothing of a slot.
    bool holdeight(uint32_t o, const uint8_t* irregular) const
    {
        fourdoubles a, b;
        memcpy(&a, margin.data() + o, sizeof a);
        memcpy(&b, margin.data() + o + 4, sizeof b);
        const fourdoubles m = fourdoubles{} + moved;
        const fourlongs over = (a > m) & (b > m);
        if (!(over[0] & over[1] & over[2] & over[3]))
            return false;
        if (!dropped)
            return true;
        const uint32_t* s = nearest.data() + o;
        for (int l = 0; l < 8; ++l)
            if (!now[s[l]] && !(irregular && irregular[o + l] == GAPS))
                return false;
        return true;
    }
    // The margins of the genes settled among the eight from o on.
    void seteight(uint32_t o, const bool* open, const uint32_t* winner, const float* low, const float* high)
    {
        for (int l = 0; l < 8; ++l)
            if (!open[l])
                set(o + l, winner[l], low[l], high[l]);
    }
};

// Means this far from unit length at most, under a correlation, for the
// margins to be set or used.
constexpr double MEANSLACK = 1e-6;

// Brings the kept margins to this pass: how far each used slot's mean moved
// since the last pass; a slot used now and not then (or other data) starts
// them afresh.
void preparestate(genestate& st, const chipindi& x, uint64_t key, const distanceerror& err,
                  const profilenorms* unit, bool fresh)
{
    const uint32_t n = x.nbrobj, slots = x.groupslots + 1, d = nbrmeasures;
    bool restart = st.key != key || st.cache != x.g2obuff || st.genes != n || st.slots != slots || st.dims != d;
    if (restart) {
        st.key = key;
        st.cache = x.g2obuff;
        st.genes = n;
        st.slots = slots;
        st.dims = d;
        st.margin.assign(n, -HUGE_VAL);
        st.nearest.assign(n, 0);
        st.means.assign(size_t(slots) * d, 0.0f);
        st.used.assign(slots, 0);
        st.moved = 0.0;
    }
    st.now.assign(slots, 0);
    st.angular = err.kind == distanceerror::ANGULAR;
    bool unitmeans = true;
    double largest = 0.0;
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        const uint32_t g = x.conttab[p].grpnumber;
        const float* mean = x.infoof(g).mean.mean;
        float* last = st.means.data() + size_t(g) * d;
        st.now[g] = 1;
        if (st.angular && std::fabs(lengthof(mean, d) - 1.0) > MEANSLACK)
            unitmeans = false;
        if (!st.used[g]) {
            restart = true;
        } else if (memcmp(last, mean, size_t(d) * sizeof *mean) != 0) {
            double move;
            if (st.angular) {
                move = anglebetween(mean, last, d);
            } else {
                double q = 0.0;
                for (uint32_t j = 0; j < d; ++j) {
                    const double t = double(mean[j]) - double(last[j]);
                    q += t * t;
                }
                move = std::sqrt(q) * (1.0 + 1e-12);
            }
            largest = std::max(largest, move);
        }
        memcpy(last, mean, size_t(d) * sizeof *mean);
    }
    for (uint32_t g = 0; g < slots && !st.dropped; ++g)
        st.dropped = st.used[g] && !st.now[g];
    st.used = st.now;
    // Long before the sum grows out of precision, start afresh.
    if (restart || !(st.moved < 1e6)) {
        st.forget();
        // No margin is ever set for a gene that misses a value: they stand
        // until the next start afresh.
        if (st.angular && unit && !nounknownvalues)
            for (uint32_t o = 0; o < n; ++o)
                if (unit->irregular[o] == GAPS)
                    st.margin[o] = HUGE_VAL;
    } else {
        st.moved += 2.0 * largest * (1.0 + 1e-12);
    }
    if (st.angular) {
        // Angles: pi (low - high), less each value's distance from its angle
        // (the rounded cosine's, wide; the rounding to single precision, a
        // tick) at either end, then and now.
        const double ex = unit->deviation, e = MEANSLACK;
        const double eta = (err.relative * (1.0 + ex) * (1.0 + e) + ex + e + ex * e) * (1.0 + 1e-9) + 1e-15;
        const double wide = 2.0 * std::asin(std::min(1.0, std::sqrt(eta / 2.0))) * (1.0 + 1e-9);
        const double tick = std::ldexp(1.0, -24) + 1e-15;
        st.lowfactor = st.highfactor = PI;
        st.shift = (4.0 * wide + 4.0 * PI * tick) * (1.0 + 1e-9);
    } else {
        // Distances: the exact ones from the values, (low - a) / (1 + r) and
        // (high + a) / (1 - r), must stay apart by more than the values
        // may stray now: D (1 -+ r) -+ a.
        const double r = err.relative + 1e-12, a = err.absolute * (1.0 + 1e-9);
        st.lowfactor = (1.0 - r) / (1.0 + r);
        st.highfactor = (1.0 + r) / (1.0 - r);
        st.shift = (a * st.lowfactor + a * st.highfactor + 2.0 * a) * (1.0 + 1e-9);
    }
    st.settable = fresh && unitmeans;
    st.usable = st.settable && !restart;
}

// The first round of a pass over the genes [b, e), part `part` of the
// pass: the genes their margins keep in their slots, then the bounds for the
// others, eight at a time; the genes left open and the genes that move go to
// the part's lists.
template <bool ANGULAR>
KV_WIDEVECTORS void settlepart(boundsearch& w, genestate& st, const chipindi& x, objdisttype2* rec, size_t b, size_t e,
                               size_t part, uint32_t k, bool fresh, double start, const uint8_t* irregular)
{
    std::vector<opengene>& open = w.partopen[part];
    std::vector<uint32_t>& moving = w.partmovers[part];
    open.clear();
    moving.clear();
    uint32_t* needs = w.partneeds.data() + part * k;
    size_t i = b;
    bool left[8];
    float high[8], low[8];
    eightints lanes[MAXBOUNDCLUSTERS];
    for (uint32_t p = 0; p < k; ++p)
        lanes[p] = eightints{};
    uint32_t winner[8];
    uint64_t cands[8];
    for (; i + 8 <= e; i += 8) {
        // Eight genes that keep their slots by their margins: only those
        // whose slot is not their cluster need a record.
        if (st.usable && st.holdeight(uint32_t(i), irregular)) {
            if (memcmp(st.nearest.data() + i, x.objgroup + i, 8 * sizeof(uint32_t)) != 0)
                for (int l = 0; l < 8; ++l) {
                    const uint32_t o = uint32_t(i + l);
                    if (st.nearest[o] != x.objgroup[o] && !(irregular && irregular[o] == GAPS)) {
                        rec[o].dist = 0.0;
                        rec[o].grp = st.nearest[o];
                        moving.push_back(o);
                    }
                }
            continue;
        }
        settleeight<ANGULAR>(w.src.data(), w.fast.data(), k, rec, i, left, high, low, winner, fresh, start,
                             irregular, lanes, cands);
        if (st.settable)
            st.seteight(uint32_t(i), left, winner, low, high);
        // Nothing more to do for eight genes settled in their clusters.
        if (fresh && !(left[0] | left[1] | left[2] | left[3] | left[4] | left[5] | left[6] | left[7]) &&
            memcmp(winner, x.objgroup + i, sizeof winner) == 0)
            continue;
        for (int l = 0; l < 8; ++l) {
            const uint32_t o = uint32_t(i + l);
            if (left[l]) {
                if (fresh) {
                    rec[o].dist = start;
                    rec[o].grp = x.objgroup[o];
                }
                // A gene that misses a value has its own pass (gappass).
                if (!irregular || irregular[o] != GAPS)
                    open.push_back({o, double(high[l]), cands[l], double(low[l])});
            } else if (!fresh || winner[l] != x.objgroup[o]) {
                rec[o].dist = high[l];
                rec[o].grp = winner[l];
                if (winner[l] != x.objgroup[o])
                    moving.push_back(o);
            }
        }
    }
    for (uint32_t p = 0; p < k; ++p)
        for (int l = 0; l < 8; ++l)
            needs[p] += uint32_t(lanes[p][l]);
    // The last few genes go to the exact rules.
    for (; i < e; ++i) {
        const uint32_t o = uint32_t(i);
        if (irregular && irregular[o] == GAPS)
            continue;
        if (fresh) {
            rec[o].dist = start;
            rec[o].grp = x.objgroup[o];
        }
        const double bound = smallestupper(w.src.data(), k, o);
        opengene g = {o, bound, 0, HUGE_VAL};
        for (uint32_t p = 0; p < k; ++p) {
            const double low = w.src[p].lower(o);
            if (!(low > bound)) {
                if (p < CANDIDATEBITS)
                    g.candidates |= uint64_t(1) << p;
                if (!w.src[p].exact)
                    ++needs[p];
            } else {
                g.others = std::min(g.others, low);
            }
        }
        open.push_back(g);
    }
}

} // namespace

// Whether the bounds may stand in for full lines: distances without missing
// values (Euclidean, or the angle of a correlation), a cache keeping
// reference lines for at least twice the clusters (each cluster holds its
// source and may get a new line).
static bool boundsusable(chipindi& x, distanceerror* err, uint64_t* key)
{
    G2Obuff* c = x.g2obuff;
    if (!chipindi::boundedsearch || x.gmixfast || x.gmixasin || x.gmixcost || x.sourcegroup || !c ||
        c->size < x.nbrobj || !x.nbrgroups)
        return false;
    *err = distanceerrors();
    if (err->kind == distanceerror::NONE)
        return false;
    // Under a correlation the genes that miss a value come from their own
    // column copy; a mean that misses one bounds nothing: full lines.
    uint32_t stride = 0;
    if (!nounknownvalues && NORMALIZEDATA && !gapsof(workcolumns(x.wrkdata, &stride)).known)
        return false;
    for (uint32_t p = 0; !nounknownvalues && p < x.nbrgroups; ++p) {
        const float* m = x.infoof(x.conttab[p].grpnumber).mean.mean;
        if (std::find(m, m + nbrmeasures, MISSINGVALUE) != m + nbrmeasures)
            return false;
    }
    *key = G2Obuff::keyof(&x);
    return *key && x.nbrgroups <= MAXBOUNDCLUSTERS && c->refsusable(*key) && 2 * x.nbrgroups + 4 <= c->refactive;
}

// Whole lines of their own means for the listed clusters, into reference
// slots; false (none filled) when the cache had no slot left.
static bool fillsources(chipindi& x, boundsearch& w, const uint32_t* which, uint32_t count)
{
    G2Obuff& cache = *x.g2obuff;
    w.claimed.clear();
    w.means.resize(count);
    w.outs.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        w.means[i] = x.infoof(w.src[which[i]].group).mean.mean;
        const int32_t slot = cache.refclaim(w.means[i]);
        if (slot < 0) {
            for (uint32_t c : w.claimed)
                cache.refforget(int32_t(c));
            return false;
        }
        w.claimed.push_back(uint32_t(slot));
        w.outs[i] = cache.refline(slot);
    }
    uint32_t stride = 0;
    const float* columns = workcolumns(x.wrkdata, &stride);
    for (uint32_t i0 = 0; i0 < count; i0 += 16) {
        const uint32_t m = count - i0 < 16 ? count - i0 : 16;
        getdistlines(w.outs.data() + i0, w.means.data() + i0, m, x.wrkdata, x.nbrobj, columns, stride);
    }
    for (uint32_t i = 0; i < count; ++i)
        w.src[which[i]].setexact(w.outs[i], w.src[which[i]].group);
    return true;
}

// The genes that miss a value, which no bound holds: every cluster's value
// over their own column copy, scanned in list order from the records as
// the bounded pass starts them; those whose record then names another
// cluster than their own into `movers`, in gene order.
static void gappass(chipindi& x, boundsearch& w, objdisttype2* rec, bool fresh, double start,
                    std::vector<uint32_t>& movers)
{
    movers.clear();
    uint32_t stride = 0;
    const columngaps gaps = gapsof(workcolumns(x.wrkdata, &stride));
    if (!gaps.count)
        return;
    // The clusters with a line of their own values have them already.
    const uint32_t k = x.nbrgroups;
    thread_local std::vector<float> values;
    w.means.clear();
    for (uint32_t p = 0; p < k; ++p)
        if (!w.src[p].exact)
            w.means.push_back(x.infoof(w.src[p].group).mean.mean);
    const uint32_t m = uint32_t(w.means.size());
    values.resize(size_t(m) * gaps.count);
    w.outs.resize(m);
    for (uint32_t i = 0; i < m; ++i)
        w.outs[i] = values.data() + size_t(i) * gaps.count;
    nbrgetdist.store(nbrgetdist.load(std::memory_order_relaxed) + m * gaps.count, std::memory_order_relaxed);
    getgaplines(w.outs.data(), w.means.data(), m, gaps, gaps.count);
    for (uint32_t i = 0; i < gaps.count; ++i) {
        const uint32_t o = gaps.genes[i];
        if (fresh) {
            rec[o].dist = start;
            rec[o].grp = x.objgroup[o];
        }
        for (uint32_t p = 0, c = 0; p < k; ++p) {
            const boundsource& s = w.src[p];
            const double v = s.exact ? double(s.values[o]) : double(w.outs[c++][i]);
            if (v < rec[o].dist) {
                rec[o].dist = v;
                rec[o].grp = s.group;
            }
        }
        if (rec[o].grp != x.objgroup[o])
            movers.push_back(o);
    }
}

// Each cluster's source: its lent line, a kept line of its mean, or the
// kept line of the nearest mean with the bounds that drift allows; the
// clusters with none near into w.needs, to get a line made now.
static void choosesources(chipindi& x, boundsearch& w, const distanceerror& err, const profilenorms* unit)
{
    const bool angular = err.kind == distanceerror::ANGULAR;
    G2Obuff& cache = *x.g2obuff;
    const uint32_t k = x.nbrgroups, n = x.nbrobj, d = nbrmeasures;
    w.src.resize(k);
    w.needs.clear();
    for (uint32_t p = 0; p < k; ++p) {
        const uint32_t g = x.conttab[p].grpnumber;
        boundsource& s = w.src[p];
        s.setexact(nullptr, g);
        if (const float* line = cache.lineof(g); line && !cache.hasmarks(g)) {
            s.setexact(line, g);
            continue;
        }
        const float* mean = x.infoof(g).mean.mean;
        int32_t slot = cache.reffind(mean);
        if (slot >= 0) {
            s.setexact(cache.refline(slot), g);
            continue;
        }
        double drift = 0.0;
        slot = cache.refnearest(mean, &drift, g < w.hints.size() ? w.hints[g] : -1);
        if (slot >= 0) {
            if (w.hints.size() <= g)
                w.hints.resize(size_t(g) + 1, -1);
            w.hints[g] = slot;
        }
        if (slot >= 0 && !angular) {
            s.seteuclidean(cache.refline(slot), g, drift, err);
            continue;
        }
        if (slot >= 0) {
            // Dot products within eta of the cosines: the rounding of the
            // sums, and the lengths' distance from 1.
            const float* ref = cache.refmean(slot);
            const double em = std::fabs(lengthof(mean, d) - 1.0), er = std::fabs(lengthof(ref, d) - 1.0);
            const double ex = unit->deviation, e = std::max(em, er);
            if (e <= UNITSLACK) {
                const double eta = (err.relative * (1.0 + ex) * (1.0 + e) + ex + e + ex * e) * (1.0 + 1e-9) + 1e-15;
                s.setangular(cache.refline(slot), g, anglebetween(mean, ref, d), eta);
                continue;
            }
        }
        w.needs.push_back(p);
    }
    // After a pass that left many genes open (the means move much, as in
    // the first passes from new seeds), every cluster gets its line first.
    if (w.lastopen * MOVINGSHARE >= n)
        for (uint32_t p = 0; p < k; ++p)
            if (!w.src[p].exact)
                w.needs.push_back(p);
}

// The bounds alone, gene by gene, in parts of whole blocks of eight genes:
// the genes they leave open into w.open, the genes they settle elsewhere
// into w.settledmovers, and per part how many open genes each cluster's
// values would help. The number of parts.
static size_t settlebybounds(chipindi& x, boundsearch& w, genestate& st, objdisttype2* rec, bool fresh,
                             double start, bool angular, const uint8_t* irregular)
{
    const uint32_t k = x.nbrgroups, n = x.nbrobj;
    const size_t grain = std::max<size_t>(1024, (size_t(1) << 15) / k / 8 * 8);
    const size_t parts = partcount(n, workgrainlimit && grain > workgrainlimit ? workgrainlimit : grain);
    if (w.partopen.size() < parts) {
        w.partopen.resize(parts);
        w.partmovers.resize(parts);
    }
    w.partneeds.assign(parts * k, 0);
    parallelparts(n, grain, [&](size_t b, size_t e, size_t part) {
        if (angular)
            settlepart<true>(w, st, x, rec, b, e, part, k, fresh, start, irregular);
        else
            settlepart<false>(w, st, x, rec, b, e, part, k, fresh, start, nullptr);
    });
    w.open.clear();
    w.settledmovers.clear();
    for (size_t part = 0; part < parts; ++part) {
        w.open.insert(w.open.end(), w.partopen[part].begin(), w.partopen[part].end());
        w.settledmovers.insert(w.settledmovers.end(), w.partmovers[part].begin(), w.partmovers[part].end());
    }
    w.lastopen = w.open.size();
    return parts;
}

// A cluster that many open genes wait for gets a whole new line (without a
// slot left, which boundsusable rules out, the values are computed one by
// one instead). So do all the clusters open genes wait for when the genes
// are many: each costs about as much as OPENSHARE values.
static void fillwaitedfor(chipindi& x, boundsearch& w, size_t parts)
{
    const uint32_t k = x.nbrgroups, n = x.nbrobj;
    w.needs.clear();
    uint32_t waitedfor = 0;
    for (uint32_t p = 0; p < k; ++p) {
        size_t total = 0;
        for (size_t part = 0; part < parts; ++part)
            total += w.partneeds[part * k + p];
        waitedfor += total && !w.src[p].exact;
        if (!w.src[p].exact && total * FILLSHARE >= n)
            w.needs.push_back(p);
    }
    if (w.open.size() * OPENSHARE >= size_t(waitedfor) * n) {
        w.needs.clear();
        for (uint32_t p = 0; p < k; ++p) {
            size_t total = 0;
            for (size_t part = 0; part < parts; ++part)
                total += w.partneeds[part * k + p];
            if (total && !w.src[p].exact)
                w.needs.push_back(p);
        }
    }
    if (!w.needs.empty())
        fillsources(x, w, w.needs.data(), uint32_t(w.needs.size()));
}

// The open genes b to e of w.open: the values of the clusters the bounds
// could not rule out, computed as the lines would hold them, then the scan;
// a gene's margin is kept where it holds. Its movers into w.partmovers[part].
static void scanopenpart(chipindi& x, boundsearch& w, genestate& st, objdisttype2* rec, const uint8_t* irregular,
                         size_t b, size_t e, size_t part)
{
    const uint32_t k = x.nbrgroups;
    std::vector<uint32_t>& moving = w.partmovers[part];
    moving.clear();
    // The part's candidates, and the pairs whose values are computed
    // side by side; then the scans.
    thread_local std::vector<uint32_t> cands, genes;
    thread_local std::vector<const float*> means;
    thread_local std::vector<float> values;
    thread_local std::vector<double> lows;
    cands.clear();
    genes.clear();
    means.clear();
    lows.resize(k <= CANDIDATEBITS ? 0 : (e - b) * k);
    for (size_t i = b; i < e; ++i) {
        const uint32_t o = w.open[i].gene;
        const auto take = [&](uint32_t p) {
            cands.push_back(p);
            if (!w.src[p].exact) {
                means.push_back(w.means[p]);
                genes.push_back(o);
            }
        };
        if (k <= CANDIDATEBITS) {
            for (uint64_t bits = w.open[i].candidates; bits; bits &= bits - 1)
                take(uint32_t(__builtin_ctzll(bits)));
        } else {
            double* low = lows.data() + (i - b) * k;
            for (uint32_t p = 0; p < k; ++p) {
                low[p] = w.src[p].lower(o);
                if (!(low[p] > w.open[i].bound))
                    take(p);
            }
        }
        cands.push_back(NOCLUSTER);
    }
    values.resize(genes.size());
    getdistpairsfrom(values.data(), means.data(), genes.data(), genes.size(), x.wrkdata);
    w.partpairs[part] = genes.size();
    size_t j = 0, c = 0;
    for (size_t i = b; i < e; ++i) {
        const uint32_t o = w.open[i].gene;
        double best = rec[o].dist;
        uint32_t grp = rec[o].grp;
        // The two smallest values, for the gene's margin.
        double first = HUGE_VAL, second = HUGE_VAL;
        uint32_t nearest = NOCLUSTER;
        for (uint32_t p; (p = cands[c++]) != NOCLUSTER;) {
            const boundsource& s = w.src[p];
            const double v = s.exact ? double(s.values[o]) : double(values[j++]);
            if (v < best) {
                best = v;
                grp = s.group;
            }
            if (v < first) {
                second = first;
                first = v;
                nearest = s.group;
            } else if (v < second) {
                second = v;
            }
        }
        rec[o].dist = best;
        rec[o].grp = grp;
        if (grp != x.objgroup[o])
            moving.push_back(o);
        if (!st.settable || (irregular && irregular[o]) || nearest != grp)
            continue;
        // The clusters the bounds ruled out lie farther still.
        if (k <= CANDIDATEBITS) {
            second = std::min(second, w.open[i].others);
        } else {
            const double* low = lows.data() + (i - b) * k;
            for (uint32_t p = 0; p < k; ++p)
                if (low[p] > w.open[i].bound)
                    second = std::min(second, low[p]);
        }
        st.set(o, grp, second, first);
    }
}

// Every open gene scanned, in parts; the values computed go to the count.
// The number of parts.
static size_t scanopen(chipindi& x, boundsearch& w, genestate& st, objdisttype2* rec, const uint8_t* irregular)
{
    const uint32_t k = x.nbrgroups;
    w.means.resize(k);
    for (uint32_t p = 0; p < k; ++p)
        w.means[p] = x.infoof(w.src[p].group).mean.mean;
    const size_t opengrain = std::max<size_t>(64, (size_t(1) << 13) / k);
    const size_t openparts =
        partcount(w.open.size(), workgrainlimit && opengrain > workgrainlimit ? workgrainlimit : opengrain);
    if (w.partmovers.size() < openparts) {
        w.partopen.resize(openparts);
        w.partmovers.resize(openparts);
    }
    w.partpairs.assign(openparts, 0);
    parallelparts(w.open.size(), opengrain, [&](size_t b, size_t e, size_t part) {
        scanopenpart(x, w, st, rec, irregular, b, e, part);
    });
    size_t pairs = 0;
    for (size_t part = 0; part < openparts; ++part)
        pairs += w.partpairs[part];
    nbrgetdist.store(nbrgetdist.load(std::memory_order_relaxed) + uint32_t(pairs), std::memory_order_relaxed);
    return openparts;
}

bool boundedpass(chipindi& x, objdisttype2* rec, bool fresh, double start, std::vector<uint32_t>* movers)
{
    distanceerror err;
    uint64_t key = 0;
    if (!boundsusable(x, &err, &key))
        return false;
    const bool angular = err.kind == distanceerror::ANGULAR;
    G2Obuff& cache = *x.g2obuff;
    // The task's own scratch, named by a reference: the work threads that
    // run the parts below must reach this one, not theirs.
    thread_local boundsearch scratch;
    boundsearch& w = scratch;
    const uint32_t k = x.nbrgroups;
    const profilenorms* unit = angular ? &norms(x, key) : nullptr;
    cache.refround();

    choosesources(x, w, err, unit);
    if (!w.needs.empty() && !fillsources(x, w, w.needs.data(), uint32_t(w.needs.size()))) {
        cache.refendround();
        return false;
    }
    w.fast.resize(k);
    for (uint32_t p = 0; p < k; ++p)
        w.fast[p] = fastof(w.src[p]);
    const uint8_t* irregular = unit ? unit->irregular.data() : nullptr;
    thread_local genestate kept;
    genestate& st = kept;
    preparestate(st, x, key, err, unit, fresh);

    const size_t parts = settlebybounds(x, w, st, rec, fresh, start, angular, irregular);
    if (!w.open.empty()) {
        fillwaitedfor(x, w, parts);
        const size_t openparts = scanopen(x, w, st, rec, irregular);
        if (movers) {
            // The movers of both rounds, each in gene order, merged.
            w.movers.clear();
            for (size_t part = 0; part < openparts; ++part)
                w.movers.insert(w.movers.end(), w.partmovers[part].begin(), w.partmovers[part].end());
            movers->resize(w.settledmovers.size() + w.movers.size());
            std::merge(w.settledmovers.begin(), w.settledmovers.end(), w.movers.begin(), w.movers.end(),
                       movers->begin());
        }
    } else if (movers) {
        movers->assign(w.settledmovers.begin(), w.settledmovers.end());
    }
    if (angular && !nounknownvalues) {
        gappass(x, w, rec, fresh, start, w.gapmovers);
        if (movers && !w.gapmovers.empty()) {
            w.movers.swap(*movers);
            movers->resize(w.movers.size() + w.gapmovers.size());
            std::merge(w.movers.begin(), w.movers.end(), w.gapmovers.begin(), w.gapmovers.end(), movers->begin());
        }
    }
    cache.refendround();
    return true;
}
