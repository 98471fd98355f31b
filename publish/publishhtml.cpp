/*
 * Publishing runs to its end inside the constructor, whose caller then reads lastwaspreview.
 */
#include "publish/publishhtml.h"

#include "publish/websitepublisher.h"

PublishHTMLclusters::PublishHTMLclusters(chipindi* solution_, const char* folder, char savemode_)
    : solution(solution_), savemode(savemode_)
{
    lastwaspreview = publish::publishwebsite(solution, folder, savemode) ? 1 : 0;
}
