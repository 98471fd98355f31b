// What the save dialog of the cluster window writes of a clustering: the
// host program's classification list (".gsc"), the classification file
// (".ksc"), the result table (tab- or comma-separated) and the data set of
// the selected clusters. Each is built whole in memory, so that nothing is
// written before it is complete.
#pragma once

#include <cstdint>
#include <string>

class chipindi;

// No fast abort or fast stop is pending and the solution holds genes.
bool exportable(const chipindi& x);

// "%s\t%s\n" (gene, cluster name) or "%s\tKS %02u\n" (gene, cluster
// position) for each gene of each cluster; no line for the unclassified genes.
std::string gsctext(const chipindi& x);
// "%s\t%d\t1.0\t0" and "\t%s\n" (named) or "\n" for each gene of each
// cluster, then "%s\t%d\t1.0\t1\tUnclassified\n" with the cluster count for
// each unclassified gene.
std::string ksctext(const chipindi& x);

struct tableoptions {
    bool comma = false;     // else tab-separated
    bool clusters = true;   // cluster, in and out distances, fit, visible flag
    bool used = false;      // the working values
    bool raw = true;        // the values as read
};
// Every gene of every cluster, then the unclassified ones: a header line and
// one line each, every line ended by a line feed, no trailing separator.
// With the comma the gene names, descriptions and experiment names are
// quoted (a quote inside doubled). Brings the per-gene data up to date.
std::string resulttable(chipindi& x, const tableoptions& o);

// The data set of the visible clusters (and, with unclassified, the genes of
// no cluster) in the program's own format, the values as read; rows: the
// gene lines.
std::string datasettext(const chipindi& x, bool unclassified, uint32_t* rows);
