/*
 * Holds the cluster window's default sizes and separator positions, and the two seams through
 * which the tree pane maker and the publishing dialogs are reached. The PublishHooks defaults here
 * only show a message, except page3d, which answers through its dialog.
 */
#include "views/clusterpanes.h"

#include "engine/report.h"
#include "engine/seam.h"
#include "views/clusterwindow.h"

int16_t winsizew = 600, winsizeh = 730;
int16_t winsizewclo = 300, winsizehclo = 300;
int16_t winsizewclcmp = 800, winsizehclcmp = 800;
int32_t horzframepos = 136, vertframepos = 425;
uint32_t nbrattribtypes = 0;
unsigned char drawtaskcurves = 0;

namespace {
// constinit sets the seams up before any dynamic initialization, so the enrolments below find them
// ready.
constinit Seam<TreePaneMaker> treepaneseam("tree pane");
const SeamEnrolment treepaneseamenrolment(treepaneseam);
constinit Seam<PublishHooks> publishseam("publishing");
const SeamEnrolment publishseamenrolment(publishseam);
} // namespace

TreePaneMaker& treepanemaker() { return treepaneseam.get(); }
void settreepanemaker(TreePaneMaker* maker) { treepaneseam.set(maker); }
PublishHooks& publishhooks() { return publishseam.get(); }
void setpublishhooks(PublishHooks* hooks) { publishseam.set(hooks); }

void PublishHooks::savedialog(chipindi&)
{
    message(-1, "Saving from the cluster window is not available in this version.");
}

void PublishHooks::heatmap(chipindi&) { message(-1, "The heat-map publisher is not available."); }

void PublishHooks::cmpublish(Display3&)
{
    message(0, "Publishing the class-marking results\nis not available in this version.");
}

int PublishHooks::page3d(chipindi& solution)
{
    // The solution is only lent to the dialog, which ends with this call.
    PublishHTML3D dialog("Generate 3D", 400, 250, &solution, nullptr, 0);
    return dialog.ShowDialog();
}
