/*
 * Builds the two per-gene pointer tables that distances and means read, the panelled column copies
 * of distance profiles, and the mean over all genes. The tables start out pointing at the genes'
 * own data, whereas a column copy holds values of its own, so a changed profile does not reach a
 * copy until that copy is made again. Lookups go by address: workcolumns matches a table's pointer
 * to the copy made from it, and gapsof matches that copy's pointer to its incomplete genes.
 * makeinstwrkdata has to succeed before makeglobalmean, which reads instwrkdata4mean.
 */
#include "model/data/workdata.h"

#include "engine/kvalloc.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "model/data/dataset.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

float** instwrkdata = nullptr;
float** instwrkdata4mean = nullptr;
meantype* globalmean = nullptr;
uint32_t workdataversion = 0;

namespace {

// Above this size the column copy is not made: distances are then computed
// gene by gene from the profiles, at the same values.
constexpr size_t MAXCOLUMNBYTES = size_t(256) << 20;

// A column copy of a table of profiles: the instance's working profiles,
// and the mixture's auxiliary profiles its starting k-means runs on.
struct columncopy {
    float* columns = nullptr;
    uint32_t stride = 0;
    // Borrowed, and compared by address alone to recognise the table; it is never freed here.
    float* const* source = nullptr;
    std::vector<uint32_t> gaps;   // the genes that miss a value
    std::vector<float*> gaprows;  // their profiles
    // Owned, one level deep: its source is the storage of gaprows, so gaprows must not grow once
    // this copy is made.
    columncopy* gapcopy = nullptr;  // and their column copy
    // That copy with zeros for the missing values, and each gap gene's
    // missing measures (see columngaps).
    float* zeroed = nullptr;
    std::vector<uint32_t> missfrom, missing;

    columncopy() = default;
    columncopy(const columncopy&) = delete;
    columncopy& operator=(const columncopy&) = delete;
    ~columncopy() { drop(); }

    void drop()
    {
        free(columns);
        columns = nullptr;
        source = nullptr;
        stride = 0;
        gaps.clear();
        gaprows.clear();
        delete gapcopy;
        gapcopy = nullptr;
        free(zeroed);
        zeroed = nullptr;
        missfrom.clear();
        missing.clear();
    }

    // Leaves columns null, which the lookups take as no copy, when the table is empty, a gene has
    // no profile, the size is over the limit or memory runs out. The size test adds a whole panel
    // to allow for padding: with 100 measures, 670,832 genes still fit in the 256 MiB and one more
    // does not.
    void make(float* const* rows, uint32_t genes)
    {
        drop();
        const uint32_t d = nbrmeasures;
        if (!rows || !genes || !d || (size_t(genes) + COLUMNPANEL) * d * sizeof(float) > MAXCOLUMNBYTES)
            return;
        for (uint32_t o = 0; o < genes; ++o)
            if (!rows[o])
                return;
        // The last panel is padded to its full width.
        const size_t panels = (size_t(genes) + COLUMNPANEL - 1) / COLUMNPANEL;
        // On cache-line boundaries, so that a tile of 16 genes is one line.
        const size_t bytes = panels * COLUMNPANEL * d * sizeof(float);
        float* c = static_cast<float*>(kv_tablealloc(bytes));
        if (!c)
            return;
        // Each panel is its own, so the panels are filled on every core; only
        // the last one's padding is cleared.
        parallelparts(panels, 1, [&](size_t begin, size_t end, size_t) {
            for (size_t panel = begin; panel < end; ++panel) {
                // With 600 genes there are three panels, and the last starts at gene 512 and is 88
                // wide. Gene 300 lies in panel 1 at place 44, so its measure j is at base[j * 256
                // + 44].
                float* base = c + panel * COLUMNPANEL * d;
                const uint32_t first = uint32_t(panel * COLUMNPANEL);
                const uint32_t width = std::min(COLUMNPANEL, genes - first);
                // makezeroed reads whole panels, padding included, so the unused places must hold
                // a defined value.
                if (width < COLUMNPANEL)
                    for (uint32_t j = 0; j < d; ++j)
                        std::fill(base + size_t(j) * COLUMNPANEL + width, base + size_t(j + 1) * COLUMNPANEL, 0.0f);
                for (uint32_t i = 0; i < width; ++i) {
                    const float* p = rows[first + i];
                    for (uint32_t j = 0; j < d; ++j)
                        base[size_t(j) * COLUMNPANEL + i] = p[j];
                }
            }
        });
        columns = c;
        stride = COLUMNPANEL;
        source = rows;
        // Genes are visited in ascending order, so gaps is sorted and gaprows runs parallel to it.
        // A value counts as missing only when it equals MISSINGVALUE exactly.
        for (uint32_t o = 0; o < genes; ++o)
            if (std::find(rows[o], rows[o] + d, MISSINGVALUE) != rows[o] + d) {
                gaps.push_back(o);
                gaprows.push_back(rows[o]);
            }
        // Every gene of the gap copy misses a value, so there gaps.size() equals genes and the
        // recursion stops after one level. For the same reason a table in which all genes have
        // gaps gets the list but no gap copy.
        if (!gaps.empty() && gaps.size() < genes) {
            gapcopy = new columncopy;
            gapcopy->make(gaprows.data(), uint32_t(gaprows.size()));
            makezeroed();
        }
    }

    // Correlations over a gene's present values are its zero-filled
    // profile's dot products, and the missing measures' squares apart.
    void makezeroed()
    {
        const uint32_t d = nbrmeasures;
        if (!gapcopy || !gapcopy->columns)
            return;
        const size_t panels = (gaps.size() + COLUMNPANEL - 1) / COLUMNPANEL;
        const size_t floats = panels * COLUMNPANEL * d;
        zeroed = static_cast<float*>(kv_tablealloc(floats * sizeof(float)));
        if (!zeroed)
            return;
        for (size_t i = 0; i < floats; ++i)
            zeroed[i] = gapcopy->columns[i] == MISSINGVALUE ? 0.0f : gapcopy->columns[i];
        // One entry more than there are gap genes, so that each gene's end is the next one's
        // start. If the first gene misses measures 1 and 4 and the second measure 2, missfrom is
        // 0, 2, 3 and missing is 1, 4, 2.
        missfrom.reserve(gaps.size() + 1);
        missfrom.push_back(0);
        for (float* row : gaprows) {
            for (uint32_t j = 0; j < d; ++j)
                if (row[j] == MISSINGVALUE)
                    missing.push_back(j);
            missfrom.push_back(uint32_t(missing.size()));
        }
    }
};

columncopy working, auxiliary;

void makecolumns(uint32_t genes)
{
    working.make(instwrkdata, genes);
}

} // namespace

// A successful call raises workdataversion by two, once in freeinstwrkdata and once here, so kept
// versions should be compared for equality, not counted. A gene without an objdata entry gets null
// in both tables, and one such null is enough for the column copy to be left out.
bool makeinstwrkdata(uint32_t genes)
{
    freeinstwrkdata();
    ++workdataversion;
    instwrkdata = kv_alloc_array<float*>(genes);
    if (!instwrkdata) {
        message(0, "Can't allocate instwrkdata.");
        return false;
    }
    instwrkdata4mean = kv_alloc_array<float*>(genes);
    if (!instwrkdata4mean) {
        message(0, "Can't allocate instwrkdata4mean.");
        freeinstwrkdata();
        return false;
    }
    for (uint32_t o = 0; o < genes; ++o)
        instwrkdata[o] = instwrkdata4mean[o] = objdata[o] ? objdata[o]->data : nullptr;
    setmeanscale(instwrkdata4mean, nullptr, genes);
    makecolumns(genes);
    return true;
}

void refreshworkcolumns(uint32_t genes)
{
    // The version changes and the old copy goes even when there is no table to make a new one
    // from.
    ++workdataversion;
    working.drop();
    if (instwrkdata)
        makecolumns(genes);
}

void freeinstwrkdata()
{
    ++workdataversion;
    // The copy goes together with its table because a later table could be allocated at the same
    // address, and workcolumns would then hand out the old values for it.
    working.drop();
    kv_free(instwrkdata);
    kv_free(instwrkdata4mean);
    instwrkdata = instwrkdata4mean = nullptr;
}

bool makeglobalmean(uint32_t genes)
{
    freeglobalmean();
    globalmean = new (std::nothrow) meantype;
    if (!globalmean || !globalmean->alloc(nbrmeasures, false)) {
        const char* const failures[] = {"Can't allocate data.\n", "Can't allocate sums.\n",
                                        "Can't allocate squares.\n", "Can't allocate count.\n"};
        // A failed alloc may have obtained some of the arrays, so each one still null gets its own
        // log line before the rest is released.
        if (globalmean) {
            const void* arrays[] = {globalmean->mean, globalmean->sums, globalmean->squares, globalmean->counts};
            for (int i = 0; i < 4; ++i)
                if (!arrays[i])
                    cwritef(loglevel::error, "%s", failures[i]);
        }
        freeglobalmean();
        return false;
    }
    // getmean takes a list of gene numbers, so the mean over all genes needs the list 0 to genes -
    // 1, which is released once the mean is computed.
    uint32_t* all = kv_alloc_array<uint32_t>(genes);
    if (!all) {
        freeglobalmean();
        return false;
    }
    for (uint32_t o = 0; o < genes; ++o)
        all[o] = o;
    getmean(globalmean, all, genes, instwrkdata4mean, 0);
    kv_free(all);
    return true;
}

void freeglobalmean()
{
    delete globalmean;
    globalmean = nullptr;
}

// The stride is written only when a copy is found; on null the caller's variable keeps its old
// value.
const float* workcolumns(float* const* profiles, uint32_t* stride)
{
    for (const columncopy* c : {&working, &auxiliary})
        if (c->columns && profiles == c->source) {
            *stride = c->stride;
            return c->columns;
        }
    return nullptr;
}

// The pointers returned lead into the copy's own vectors and buffers, so they hold only until that
// copy is next made or dropped. A table without gaps gives a count of 0 with known set, and
// columns or zeroed stay null where that part was not made.
columngaps gapsof(const float* columns)
{
    for (const columncopy* c : {&working, &auxiliary})
        if (columns && c->columns == columns) {
            columngaps g{c->gaps.data(), uint32_t(c->gaps.size()), true, c->gaprows.data()};
            if (c->gapcopy && c->gapcopy->columns) {
                g.columns = c->gapcopy->columns;
                g.stride = c->gapcopy->stride;
                if (c->zeroed) {
                    g.zeroed = c->zeroed;
                    g.missfrom = c->missfrom.data();
                    g.missing = c->missing.data();
                }
            }
            return g;
        }
    return {};
}

void setauxcolumns(float* const* profiles, uint32_t genes)
{
    if (profiles)
        auxiliary.make(profiles, genes);
    else
        auxiliary.drop();
}
