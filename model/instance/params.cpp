/*
 * Holds the two parameter tables of the clustering, one per criterion, together with the initial
 * values of the globals that the run parameters set. Rows common to both tables come from shared
 * macros, so a default or a label changed there changes in both. The tables differ only in the
 * label and help of row 2 and in the three extra mixture rows. A row's number, not its place in
 * the table, is its index into paravals.
 */
#include "model/instance/params.h"

namespace {

const char helpnbrgroups[] = "How many clusters of similar genes should be detected by Kestrivale.";
// Adjacent literals are joined with nothing between them, so each piece but the last ends in its
// own space; without it the text would read "processing.This".
const char helplogfirst[] =
    "When set (Yes), all activity measurements are replaced by their logarithm before any further processing. "
    "This is highly recommended when the measurements represent ratios.";
const char helpdisttype[] =
    "How should the similarity/difference between two profiles be computed. Please consult the manual for "
    "definitions of the available distance measures.";
const char helpcriterion[] =
    "What criterion should be used to associate genes within clusters.\nBeside the classic model based on a "
    "distance measure (to be specified here), it is also possible to fit a set of Gaussian distributions to the "
    "data.";
const char helpfarthest[] =
    "Whether the clusters should be seeded by the following popular method:\nSelect at random a datapoint as seed "
    "of the first cluster. Then seed the rest of the clusters by repeatedly finding a datapoint that is farthest "
    "from all the seeds selected so far, and adding that datapoint as seed of a new cluster.";
const char helpnonas[] =
    "When set (Yes), all profiles containing missing values are rejected. This is recommended, because distances "
    "are ill-defined with missing values.";
const char helpeisen[] =
    "Whether the classic Eisen dendrogram should be computed.\nNote that the dendrogram is limited to small data "
    "sets, and is intended only to illustrate the difference between hierarchical and non-hierarchical "
    "clustering.";
const char helpmaxprof[] =
    "The maximum number of genes to consider. If there are more genes in the data set, several ways of selecting "
    "from the set are available.";
const char helpgmixfast[] = "In case of Gaussians, whether the fast algorithm should be used instead of the standard one.";

// n fills both number and kind, which keeps them equal as the header demands: ROW(8, ...) gives 8
// in both. found starts at 0 in every row.
#define ROW(n, key, def, label, help, listed) {n, key, def, label, help, n, listed, 0, {0, 0}}

} // namespace

// The rows both criteria share: the first two, and those after the criterion's own.
#define FIRSTROWS                                                                                                      \
    ROW(0, "PARnbrgroups", "5", "Number of Clusters", helpnbrgroups, 0),                                               \
        ROW(1, "PARlogfirst", "No", "Log-transform data values", helplogfirst, 1)
// The end record, with number -1 and a null key, is part of this macro, so both tables are
// terminated and a new row must go before it. The last entry has no trailing comma; the table that
// uses the macro supplies it. A new number must be unused in both tables and below MAXPARAMS, 32,
// since it indexes paravals; the highest so far is 20.
#define LATERROWS                                                                                                      \
    ROW(3, "PARfarthestkmseeds", "No", "Cluster seeds by farthest", helpfarthest, 0),                                  \
        ROW(4, "PARzeromean", "Yes", "Zero-mean normalization", nullptr, 0),                                           \
        ROW(5, "PARonenorm", "Yes", "Unit-norm normalization", nullptr, 0),                                            \
        ROW(6, "PAReuclid", "No", "Force Euclidean Distance", nullptr, 0),                                             \
        ROW(7, "PARarccos", "Yes", "ArcCos on Correlation", nullptr, 0),                                               \
        ROW(8, "PARnoNAs", "No", "Reject data with N/A values", helpnonas, 0),                                         \
        ROW(9, "PARdoeisen", "No", "Compute Eisen dendrogram", helpeisen, 0),                                          \
        ROW(10, "PARmaxprof", "200000", "Max number of profiles", helpmaxprof, 0),                                     \
        ROW(11, "PARmindiff", "0", "Min difference distance", nullptr, 0),                                             \
        ROW(12, "PARmaxsimil", "10000", "Max similarity distance", nullptr, 0),                                        \
        ROW(13, "PARg2obuff", "260", "Size of group-to-obj buffer", nullptr, 0),                                       \
        ROW(14, "PARkMeantrials", "0", "k-Means stability trials", nullptr, 0),                                        \
        ROW(15, "PARkMeanfile", "", "k-Means result file to load", nullptr, 0),                                        \
        ROW(16, "PARcolmean0", "No", "Zero mean columns", nullptr, 0),                                                 \
        ROW(17, "PARgrptype", "Closest (minimal total variance)", "Group assignment criterion", nullptr, 0),           \
        {-1, nullptr, nullptr, nullptr, nullptr, -1, 0, 0, {0, 0}}

// Here place and number agree, from 0 to 17. In the mixture table they part after row 2: place 3
// holds number 20 and place 6 holds number 3, so a lookup must compare number. The tables are not
// const because found changes at loading, and each has its own rows, so marking one leaves the
// other alone.
paramdefstr dchpparamdef[] = {
    FIRSTROWS,
    ROW(2, "PARdisttype", "Pearson Coefficient", "Distance measure", helpdisttype, 1),
    LATERROWS,
};

// The mixture's criterion row names the criterion, and its own rows follow it.
paramdefstr ks2paramdef[] = {
    FIRSTROWS,
    ROW(2, "PARdisttype", "Pearson Coefficient", "Clustering Criterion", helpcriterion, 1),
    ROW(20, "PARgmixfast", "No", "Fast Gaussians", helpgmixfast, 0),
    ROW(18, "PARgmixconfidence", "0.7", "Gaussian Mixture min confidence", nullptr, 0),
    ROW(19, "PARgmixcover", "0.8", "Gaussian Mixture min cover", nullptr, 0),
    LATERROWS,
};

#undef FIRSTROWS
#undef LATERROWS
#undef ROW

// Static storage makes every entry null until a text is set, including numbers that no row uses.
char* paravals[MAXPARAMS];
// One entry more than MAXPARAMS leaves room for the closing null even if every number were listed.
const char* paranames[MAXPARAMS + 1];

// The order is shared with dchpdisthelp, and disttype indexes it: 2 means "Euclidean distance"
// here and the third text there. A new distance needs an entry at the same place in both, before
// the null.
const char* const dchpdistname[] = {"Pearson Coefficient", "Correlation (standard)", "Euclidean distance", nullptr};
const char* const dchpdisthelp[] = {
    "All profiles slid to zero mean, then normalized to length one. The distance is then the arccosine of scalar "
    "product.\nNote: genes with all measurements equal are rejected.",
    "All profiles are normalized to length one. The distance is then the arccosine of scalar product.\nNote: genes "
    "with all measurements zero are rejected.",
    "Standard Euclidean distance (i.e., square root of the sum of squares of differences in each dimension).",
    nullptr};
// The first entry is the same text as the default of row 17, so a rewording has to be made in both
// places.
const char* const dchpgrptypename[] = {"Closest (minimal total variance)", "Gaussian mixture", nullptr};
// Only these pointers can be changed, not the names they lead to. Switch distname and disthelp
// together, as one index serves both lists.
const char* const* distname = dchpdistname;
const char* const* disthelp = dchpdisthelp;
// Index 0 agrees with the default text of row 2, "Pearson Coefficient".
unsigned char disttype = 0;

unsigned char farthestkmseeds = 0;
unsigned char computeeisen = 0;
unsigned char subcolmeans = 0;
float mingrpdistance = 0.0f;
float maxdeviation = 10000.0f;
uint32_t sizeofgrp2objbuffer = 256;
uint32_t kmeanstrials = 0;
// Holds at most 255 bytes of name, as the last one is needed for the terminator.
char kmeansfilename[256];
