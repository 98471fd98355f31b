#include "publish/publishhtml.h"

#include "engine/report.h"

PublishHTMLclusters::PublishHTMLclusters(chipindi* solution_, const char*, char savemode_)
    : solution(solution_), savemode(savemode_)
{
    message(-1, "Saving the clusters as a web site is not available in this version.");
}
