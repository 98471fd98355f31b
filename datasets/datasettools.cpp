/*
 * Connects the explorer's dataset buttons to the dialogs that do the work. installdatasettools
 * registers one object whose overrides pass each call on to a Run function and hand its result
 * back. Until it has run, datasettools() answers with the base class defaults, which report the
 * tools as unavailable.
 */
#include "datasets/datasettools.h"

#include "datasets/dataimport.h"
#include "datasets/editattributes.h"
#include "datasets/excludeexp.h"
#include "datasets/expmerger.h"
#include "datasets/filterwindow.h"
#include "engine/seam.h"

namespace {
constinit Seam<DatasetTools> toolsseam("dataset tools");
const SeamEnrolment toolsseamenrolment(toolsseam);
} // namespace

DatasetTools& datasettools() { return toolsseam.get(); }
void setdatasettools(DatasetTools* tools) { toolsseam.set(tools); }

void installdatasettools()
{
    struct Tools : DatasetTools {
        bool available() override { return true; }
        int importdata(ChipDB&, const char* file, const char* folder) override
        {
            return RunImportWizardInOrganism(file, folder);
        }
        int merge(ChipDB& explorer) override { return RunDatasetMerger(explorer); }
        int filter(ChipDB& explorer, const char* path, const char* name) override
        {
            return RunFilterDataset(explorer, path, name);
        }
        int editattributes(ChipDB& explorer, const char* path, const char* name) override
        {
            return RunAttributeEditor(explorer, path, name);
        }
        int exclude(ChipDB& explorer, const char* path, const char* name) override
        {
            return RunExperimentRemover(explorer, path, name);
        }
    };
    // Static because the seam keeps using this object through its address, which must stay valid
    // after the function has returned.
    static Tools tools;
    setdatasettools(&tools);
}
