// What a clustering says about itself: the solution file's lines, the
// fitness line of the log, the information text, its entry into the
// classification comparison, the end-of-run report files and the
// classification handed back to the host program.
#include "engine/application.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/lineio.h"
#include "engine/numbertext.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "model/data/csvtext.h"
#include "model/data/dataset.h"
#include "model/data/hostexport.h"
#include "model/distance/chipindi.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// Puts a clustering into words for its readers: the log, the clipboard, solution and report files,
// and a host program. At the end of a run, printoptstatus builds complete records and passes them
// to addrunrecord, which appends them at once or, while holdrunrecords is set, queues them in
// heldrecords. The queue then waits for flushrunrecords to write it or droprunrecords to discard
// it. Saving and the host's return text walk the clusters by position and share one line format,
// so a change to one belongs in the other too.
bool holdrunrecords = false;

namespace {

// One pending append. The strings are owned copies, so a queued record stays valid after the
// solution it describes has changed.
struct runrecord {
    std::string path, header, text;
};
// Kept in call order, and flushed in that order, so the runs' lines do not change places.
std::vector<runrecord> heldrecords;

// One write under a lock: runs sharing the file lose no record.
bool appendrunrecord(const runrecord& r)
{
    if (appendrecord(r.path.c_str(), r.header, r.text))
        return true;
    cwritef(loglevel::error, "Can't open %s for append.\n", r.path.c_str());
    // This function never clears the flag, so a later append that succeeds does not hide an
    // earlier failure.
    resultwritefailed = true;
    return false;
}

// The result of an immediate append is not returned; a failure shows only in the log and in
// resultwritefailed.
void addrunrecord(runrecord r)
{
    if (holdrunrecords)
        heldrecords.push_back(std::move(r));
    else
        appendrunrecord(r);
}

// The maker and the product's page named in the information text.
const char makername[] = "the Kestrivale developers";
const char productpage[] = "https://kestrivale.org";

// An unlisted code gives an empty word, so its status line starts with the comma before the
// number; code 5 starts "SUCCESS,5,".
const char* statusword(unsigned char code)
{
    switch (code) {
    case 1:
        return "USRBREAK";
    case 2:
        return "MAXAGE";
    case 3:
        return "MAXGENS";
    case 4:
        return "MAXTIME";
    case 5:
        return "SUCCESS";
    default:
        return "";
    }
}

// The distance type's name, or null when the table has none for it.
const char* distancename()
{
    if (!distname)
        return nullptr;
    // The table ends with a null entry. Walking it instead of indexing by disttype keeps a type
    // beyond the end from reading past the table.
    for (unsigned t = 0; distname[t]; ++t)
        if (t == disttype)
            return distname[t];
    return nullptr;
}

} // namespace

// ---- Saving -----------------------------------------------------------------------

bool chipindi::beforesavesolution()
{
    individual* shown = windowhooks().shown();
    if (!shown) {
        message(0, "Solution not ready.");
        return false;
    }
    // The request goes to the solution on display, which need not be this one. Both branches that
    // end here return false, so the result does not tell "not ready" from "handed to choosesave".
    if (shown != this)
        return shown->beforesavesolution();
    windowhooks().choosesave(*this);
    return false;
}

bool chipindi::savesolution(FILE* stream)
{
    // An abandoned operation writes nothing, and nothing written is no save.
    if (stoppending() || nbrobj == 0 || !stream)
        return false;
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const group& g = groupat(p);
        const char* cname = infoat(p).name;
        for (uint32_t s = 0; s < g.grpsize; ++s) {
            const char* gene = objdata[g.slice[s]]->name;
            // An unnamed cluster is labelled by its position p, not its group number: the third
            // one reads "KS 02".
            if (cname)
                fprintf(stream, "%s\t%s\n", gene, cname);
            else
                fprintf(stream, "%s\tKS %02u\n", gene, p);
        }
    }
    // The stream's error flag is sticky, so this one test covers the fprintf calls above. Bytes
    // still in the buffer are not covered; the caller sees those failures on flush or close.
    return !ferror(stream);
}

const char* chipindi::emptysolution() const
{
    // Null means there is nothing to complain about, which includes having no genes at all.
    if (nbrobj == 0)
        return nullptr;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        if (groupat(p).grpsize > 0)
            return nullptr;
    return "No cluster was found: every gene is in the noise.";
}

void chipindi::afterpopload()
{
    // Cleared first, so kmeanstability already runs with the switch off.
    computeeisen = 0;
    kmeanstability();
}

// ---- The fitness line ------------------------------------------------------------------

void chipindi::indifitdisplay(char full)
{
    acquirethreaddata();
    // Where char is signed, a negative full still prints the long form below, but without the
    // emphasis.
    const uint32_t attribute = full > 0 ? LOGEMPHASIS : LOGBLACK;
    // Sizes largest first (the group number breaks ties, largest first too).
    gidobjtype pairs[256];
    const uint32_t n = std::min<uint32_t>(nbrgroups, 256);
    uint32_t multi = 0;
    for (uint32_t p = 0; p < n; ++p) {
        // In these pairs gid holds the cluster's size, not a group number. Sizes 5, 3 and 1 give
        // multi = 2 and print as "(2/3: 5 3 1)".
        pairs[p] = {groupat(p).grpsize, groupat(p).grpnumber};
        multi += pairs[p].gid > 1;
    }
    // gidsizedn answers in the style of a qsort comparison; std::sort needs a strict "comes
    // before", hence the test for a negative result.
    std::sort(pairs, pairs + n, [](const gidobjtype& a, const gidobjtype& b) { return gidsizedn(&a, &b) < 0; });
    const double value = fitvalue();
    if (full) {
        std::string line = kv_format("%lf (%u/%u:", value, multi, nbrgroups);
        const uint32_t shown = std::min<uint32_t>(n, 10);
        for (uint32_t i = 0; i < shown; ++i)
            line += kv_format(" %u", pairs[i].gid);
        if (n <= 10) {
            line += ")";
        } else {
            // The tail counts all clusters of the smallest size, including those already listed.
            // Sizes 9 8 7 6 5 4 3 2 2 1 1 1 show the first ten and then "...3x1)".
            const uint32_t smallest = pairs[n - 1].gid;
            uint32_t same = 0;
            for (uint32_t i = n; i-- > 0 && pairs[i].gid == smallest;)
                ++same;
            line += kv_format("...%ux%u)", same, smallest);
        }
        cwritef(attribute, "%s", line.c_str());
    } else {
        cwritef(attribute, "%lf (%u/%u)", value, multi, nbrgroups);
    }
    if (fromclassif)
        cwritef(LOGEMPHASIS, "%s", gspcalling ? " (GeneSpring)" : " (Foreign)");
}

void chipindi::fulltextdisplay()
{
    indifitdisplay(1);
}

void chipindi::fulltextdisplay(char**)
{
    indifitdisplay(1);
}

// ---- Information text -------------------------------------------------------------------

unsigned char chipindi::infotext2clip(BHString* text)
{
    // Text is appended piece by piece, so a return of 0 can leave a partial sentence behind. Use
    // the text only when the result is 1.
    if (!text)
        return 0;
    const char* release = thisapplication ? thisapplication->globalreleasename() : "";
    if (!text->appendf("The %u expression profiles were clustered into %u clusters in Kestrivale ", nbrobj,
                       nbrgroups) ||
        !text->appendf("%s (%s, %s), using the ", release ? release : "", makername, productpage))
        return 0;
    // gmixcorr counts only together with gmixcost; on its own it still yields the classic model.
    const char* model = gmixcost && gmixcorr ? "Correlated Gaussians clustering model"
                        : gmixcost           ? "Gaussian Clustering model"
                                             : "Classic (distance-based) clustering model";
    if (!text->appendf("%s.", model))
        return 0;
    const char* metric = distancename();
    if (!metric || !*metric) {
        message(0, "Unknown distance metric.");
        return 0;
    }
    if (!text->appendf(" The distance metric used was the %s", metric) ||
        !text->append(logfirst ? " (all data were first replaced by their logarithm)." : "."))
        return 0;
    if (gmixcost) {
        // The phantom group holds the unclassified genes and is looked up only when there are
        // genes. One outlier reads "One profile was identified as outlier", none reads "No
        // profiles were identified as outliers".
        const uint32_t outliers = nbrobj ? phantom().grpsize : 0;
        const std::string subject = outliers == 0   ? "No profiles were"
                                    : outliers == 1 ? "One profile was"
                                                    : kv_format("%u profiles were", outliers);
        if (!text->appendf(" %s identified as outlier%s and left unclassified.", subject.c_str(),
                           outliers == 1 ? "" : "s"))
            return 0;
    }
    return 1;
}

// ---- End of a run ---------------------------------------------------------------------

void chipindi::printoptstatus(unsigned char code, char flag)
{
    individual::printoptstatus(code, flag);
    uint32_t found = 0;
    for (uint32_t p = 0; p < nbrgroups; ++p)
        found += groupat(p).grpsize > 0;
    if (nbrobj && found < nbrofkmeans)
        cwritef(loglevel::warning, "*** Warning : The run found only %u non-empty clusters of the %u asked.\n",
                found, nbrofkmeans);
    const chipinstance* ci = chipinst();
    // Without an instance the seed is written as 0, which looks the same as a real seed of 0.
    const long seed = ci ? long(ci->runseed) : 0L;

    if (!outputfilename.empty()) {
        std::string header = "WEIGHTED_DATA,Weight";
        for (uint32_t j = 0; j < nbrmeasures; ++j) {
            header += ',';
            appendcsvtext(header, attribname[j]);
        }
        header += "\n";
        std::string text;
        for (uint32_t p = 0; p < nbrgroups; ++p) {
            const uint32_t size = groupat(p).grpsize;
            // Seed 42, cluster 3 and 17 genes give the label "42 3(17)" and the weight 17. An
            // empty cluster still gets its row, with weight 0.
            text += kv_format("\"%ld %u(%u)\",%u", seed, p, size, size);
            const float* mean = infoat(p).mean.mean;
            appenddatarow(text, mean, nullptr, nbrmeasures, 6, ',', true, "NA");
            text += "\n";
        }
        addrunrecord({outputfilename, header, text});
    }

    if (!statoutfilename.empty()) {
        std::string text;
        // The settings go into the record's text and its header stays empty, so each run sharing
        // the file brings its own block. A reload adds only the status line.
        if (!reloadunderway) {
            text += "Datafile,";
            appendcsvtext(text, pop ? pop->instfilename.c_str() : "");
            text += "\n";
            text += kv_format("NbrGroups,%u\n", nbrofkmeans);
            text += kv_format("ZeroMean,%u\n", unsigned(mean0norm));
            text += kv_format("UnitSize,%u\n", unsigned(mean1norm));
            text += kv_format("EuclidDist,%u\n", unsigned(useeuclidean));
            if (optavailable && bestkmeanstrial.count > 0)
                text += kv_format("\"Bestk-MeansValue\",%.6f\n", bestkmeanstrial.cost);
            else
                text += "\"Bestk-MeansValue\",Unknown\n";
            text += "EndStatus,EndCode,EndValue,EndTime(s),h:m:s,EndGeneration,RunSeed\n";
        }
        // The time the best solution was found at, in tenths of a second.
        const unsigned long t = pop ? (unsigned long)pop->besttime * 10 / 100 : 0;
        text += statusword(code);
        text += kv_format(",%u,%.6f,%lu.%lu,%s,%lu,%ld\n", unsigned(code), fitvalue(), t / 10, t % 10,
                          sec10th2str(uint32_t(t)), pop ? (unsigned long)pop->generation : 0UL, seed);
        addrunrecord({statoutfilename, std::string(), std::move(text)});
    }
}

bool flushrunrecords()
{
    bool all = true;
    for (const runrecord& r : heldrecords)
        all = appendrunrecord(r) && all;
    // Failed records are dropped as well, so a second flush does not retry them. holdrunrecords
    // keeps its value.
    heldrecords.clear();
    return all;
}

void droprunrecords()
{
    heldrecords.clear();
}

// ---- The host program's return file -------------------------------------------------------

void chipindi::beforeshutdown()
{
    // When a condition fails, nothing is written at all, so an existing return file stays as it
    // was.
    if (!macApp->hoststartflag || macApp->toolrunflag || stoppending() ||
        gspcalling <= 1 || nbrobj == 0 || classmarker || !valid)
        return;
    BHString text;
    bool ok = true;
    // -1 returns this clustering, 0 or more a compared classification. Any other value, or a class
    // that is not found, leaves the text empty, and that empty text is still delivered.
    if (classif2return == -1) {
        for (uint32_t p = 0; p < nbrgroups && ok; ++p) {
            const group& g = groupat(p);
            const char* cname = infoat(p).name;
            for (uint32_t s = 0; s < g.grpsize && ok; ++s) {
                const char* gene = objdata[g.slice[s]]->name;
                ok = cname ? text.appendf("%s\t%s\n", gene, cname) : text.appendf("%s\tKS %02u\n", gene, p);
            }
        }
    } else if (const comparatorclass* compared = classif2return >= 0 ? windowhooks().comparedclass(classif2return)
                                                                     : nullptr) {
        const comparatorclass& c = *compared;
        for (const comparatorcell& cell : c.cells) {
            // The gene number comes from another classification, so it is checked before it
            // indexes objdata.
            if (cell.excluded || cell.gene >= nbrobj)
                continue;
            if (!(ok = text.appendf("%s\t%s %02u\n", objdata[cell.gene]->name, c.name.c_str(), cell.classnr)))
                break;
        }
    }
    if (!gspinoutfname.empty()) {
        // A failed append skips the write, so an incomplete list never replaces the file.
        if (!ok || !writefileatomically(gspinoutfname.c_str(), text.getText(), size_t(text.length())))
            message(0, "Can't write data to\n%s.", gspinoutfname.c_str());
        return;
    }
    fwrite(text.getText(), 1, size_t(text.length()), stdout);
    // Pushes the text to the reader now instead of leaving it in the buffer until the process
    // ends.
    fflush(stdout);
}

