#pragma once
// The description of a clustering's web site: its clusters in list order,
// the unclassified group when it holds genes, and every gene's In, Out and
// closest cluster, computed once for the whole publication.
#include "publish/website.h"

class chipindi;

namespace publish {

// sortcolumn and inverted: the gene table's order (-1 for member order).
SiteData websitedata(chipindi& self, int sortcolumn, bool inverted);

} // namespace publish
