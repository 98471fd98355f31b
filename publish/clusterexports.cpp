/*
 * Builds the texts that the cluster window's save dialog writes. The four text builders share one
 * walk, eachgene, which passes a callback the gene index, the cluster position and a flag for
 * unclassified genes, so their lines come in the same order and each callback decides what to
 * skip. The result table first reads its figures serially into a row list, then formats the rows
 * in parallel parts that are joined in order. Gene records, experiment names and the experiment
 * count come from the globals objdata, attribname and nbrmeasures, so these must belong to the
 * same data as the solution passed in.
 */
#include "publish/clusterexports.h"

#include "engine/numbertext.h"
#include "engine/parallel.h"
#include "engine/runflags.h"
#include "model/data/csvcells.h"
#include "model/data/csvtext.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const char* text(const char* s) { return s ? s : ""; }

// std::to_chars ignores the locale, so the decimal sign stays a point and cannot be mistaken for
// the comma separator. 0.5 becomes "0.5000" and 2e10 becomes "2.0000e+10". If the conversion fails
// nothing is appended; the callers write the separators themselves, so the cell is left empty and
// the columns still line up.
void appendfixed4(std::string& out, double v)
{
    char buffer[400];
    // A mixture's densities run to 1e22 and more: past a billion the digits say
    // nothing and the exponent is what a reader needs.
    const auto format = std::fabs(v) >= 1e9 ? std::chars_format::scientific : std::chars_format::fixed;
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, format, 4);
    if (r.ec == std::errc())
        out.append(buffer, r.ptr);
}

// Each gene of each cluster in list order, then the unclassified genes:
// f(gene, position, is unclassified).
template <class F>
void eachgene(const chipindi& x, F f)
{
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        const group& g = x.groupat(p);
        for (uint32_t k = 0; k < g.grpsize; ++k)
            f(g.slice[k], p, false);
    }
    // Unclassified genes get the position nbrgroups, one past the last cluster. A callback must
    // therefore test the flag before it passes the position to infoat.
    const group& u = x.phantom();
    for (uint32_t k = 0; k < u.grpsize; ++k)
        f(u.slice[k], x.nbrgroups, true);
}

const genexptype& gene(uint32_t o) { return *objdata[o]; }

}  // namespace

bool exportable(const chipindi& x) { return !Fastabortrequested && !faststoprequested && x.nbrobj > 0; }

std::string gsctext(const chipindi& x)
{
    std::string out;
    char cell[32];
    eachgene(x, [&](uint32_t o, uint32_t p, bool unclassified) {
        if (unclassified)
            return;
        // An unnamed cluster is labelled by its position padded to two digits: position 3 gives
        // "KS 03", position 12 gives "KS 12".
        out.append(text(gene(o).name)) += '\t';
        if (const char* name = x.infoat(p).name) {
            out.append(name);
        } else {
            snprintf(cell, sizeof cell, "KS %02u", p);
            out.append(cell);
        }
        out += '\n';
    });
    return out;
}

std::string ksctext(const chipindi& x)
{
    std::string out;
    char cell[48];
    eachgene(x, [&](uint32_t o, uint32_t p, bool unclassified) {
        out.append(text(gene(o).name));
        // Returns before infoat is reached, since p is no valid cluster here. With five clusters,
        // numbered 0 to 4, these lines carry 5.
        if (unclassified) {
            snprintf(cell, sizeof cell, "\t%u\t1.0\t1\tUnclassified\n", p);
            out.append(cell);
            return;
        }
        snprintf(cell, sizeof cell, "\t%u\t1.0\t0", p);
        out.append(cell);
        if (const char* name = x.infoat(p).name)
            out.append("\t").append(name);
        out += '\n';
    });
    return out;
}

std::string resulttable(chipindi& x, const tableoptions& o)
{
    // Must run before the row loop below, which copies the per-gene figures out of the solution.
    x.preparegetgenesolutiondata();
    const char sep = o.comma ? ',' : '\t';
    const uint32_t m = nbrmeasures;
    // Text cells: quoted with the comma; with the tab, and for the cluster's
    // name, as they stand unless they hold the separator, a quote or a line break.
    const auto textcell = [&](std::string& out, const char* s) {
        if (o.comma)
            appendcsvtext(out, s);
        else
            appendcsvcell(out, text(s), sep);
    };
    const auto endline = [&](std::string& out) {
        // Takes off a single separator, the one after the last cell. Without cluster or value
        // columns the header "Name,Description," becomes "Name,Description".
        if (!out.empty() && out.back() == sep)
            out.pop_back();
        out += '\n';
    };

    std::string out;
    out.append("Name").append(1, sep).append("Description").append(1, sep);
    if (o.clusters)
        for (const char* t : {"Cluster", "InDistance", "OutDistance", "Fit(%)", "Selected"})
            out.append(t).append(1, sep);
    // The working values come before the raw ones, and the row loop below lists the same pairs in
    // the same order; change both together or the headings no longer match their columns.
    for (const auto& [on, suffix] : {std::pair{o.used, "(Used)"}, std::pair{o.raw, "(Raw)"}})
        if (on)
            for (uint32_t j = 0; j < m; ++j) {
                // The suffix belongs to the cell: quoted, it goes inside the quotes.
                textcell(out, (std::string(text(attribname[j])) + suffix).c_str());
                out += sep;
            }
    endline(out);

    // The rows in order with their figures, taken from the solution one gene
    // after another; the text of the rows is made in parts on the work threads.
    struct row {
        uint32_t gene, position;
        bool unclassified;
        genesoldatatype figures;
    };
    std::vector<row> rows;
    rows.reserve(x.nbrobj);
    eachgene(x, [&](uint32_t g, uint32_t p, bool unclassified) {
        rows.push_back({g, p, unclassified, genesoldatatype{}});
        if (o.clusters)
            x.getgenesolutiondata(&rows.back().figures, g);
    });
    constexpr size_t grain = 256;
    std::vector<std::string> parts(partcount(rows.size(), grain));
    // Each part appends to its own string and just reads the shared rows, so the threads need no
    // lock.
    parallelparts(rows.size(), grain, [&](size_t b, size_t e, size_t part) {
        std::string& text = parts[part];
        // A size estimate that saves reallocations: 20 bytes a value and 64 for the rest. With 10
        // experiments, 256 rows reserve 67584 bytes; a longer text simply grows the string.
        text.reserve((e - b) * (size_t(m) * 20 + 64));
        char cell[32];
        for (size_t i = b; i < e; ++i) {
            const row& r = rows[i];
            const genexptype& g = gene(r.gene);
            textcell(text, g.name);
            text += sep;
            textcell(text, g.description);
            text += sep;
            if (o.clusters) {
                // The flag is tested first because infoat has no entry for the position of an
                // unclassified gene; the visible column below guards itself in the same way and
                // writes 0.
                if (r.unclassified) {
                    text.append("Unclassified");
                } else if (const char* name = x.infoat(r.position).name) {
                    appendcsvcell(text, name, sep);
                } else {
                    snprintf(cell, sizeof cell, "%u", r.position);
                    text.append(cell);
                }
                text += sep;
                appendfixed4(text, r.figures.indist);
                text += sep;
                appendfixed4(text, r.figures.outdist);
                text += sep;
                // The fit is held as a fraction and written as a percentage: 0.875 gives
                // "87.5000".
                appendfixed4(text, r.figures.fit * 100.0);
                text += sep;
                text.append(std::to_string(r.unclassified ? 0 : int(x.infoat(r.position).visible))) += sep;
            }
            for (const auto& [on, values] : {std::pair{o.used, g.data}, std::pair{o.raw, g.origdata}})
                if (on)
                    appenddatarow(text, values, nullptr, m, 6, sep, false, "NA");
            endline(text);
        }
    });
    size_t total = out.size();
    for (const std::string& part : parts)
        total += part.size();
    out.reserve(total);
    // Joining by part index restores the row order, whichever thread finished first.
    for (const std::string& part : parts)
        out += part;
    return out;
}

std::string datasettext(const chipindi& x, bool unclassified, uint32_t* rows)
{
    std::string out;
    appendheadernames(out);
    for (uint32_t j = 0; j < nbrmeasures; ++j) {
        out += ',';
        appendcsvtext(out, attribname[j]);
    }
    out += '\n';
    uint32_t n = 0;
    eachgene(x, [&](uint32_t g, uint32_t p, bool outlier) {
        // Clusters are filtered by their visible mark, unclassified genes by the caller's choice.
        // The conditional also keeps infoat from being called with the position past the last
        // cluster.
        if (outlier ? !unclassified : !x.infoat(p).visible)
            return;
        const genexptype& e = gene(g);
        appendcsvtext(out, e.name);
        out += ',';
        appendcsvtext(out, e.description);
        appenddatarow(out, e.origdata, nullptr, nbrmeasures, 6, ',', true, "NA");
        out += '\n';
        ++n;
    });
    // The count covers gene lines without the header, and a caller that does not need it may pass
    // null.
    if (rows)
        *rows = n;
    return out;
}
