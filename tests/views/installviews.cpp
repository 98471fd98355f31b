// Every test of this binary runs as the program does: the class-marking
// classes make the run's objects, the views are the display of the
// solutions and own the windows' objects.
#include "classmarker/ks3instance.h"
#include "clusterfixture.h"
#include "views/solutionview.h"

namespace {
const bool installed = (installprototypes = installclassmarkerprototypes, views::installclusterviews(), true);
} // namespace
