/*
 * Owns the annotation, experiment tree and notes panes of a project and answers the window and
 * tree-section hooks from them. installprojectpanes registers both hook objects; makepanes builds
 * the panes and reads the tree from the project file, and freepanes takes them down. The tree
 * sections look at the same shared panes, so they offer nothing while no tree exists.
 */
#include "datasets/projectpanes.h"

#include "datasets/annotdb.h"
#include "datasets/projectnotes.h"
#include "engine/application.h"
#include "engine/ks3main.h"
#include "engine/report.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"
#include "model/project/ksgproject.h"
#include "model/project/treekeeper.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

class ProjectPanes : public WindowHooks {
public:
    // The tree must exist before openprojecttree runs, since the callback reads into it; with no
    // project path or no readable file it stays as constructed.
    void makepanes(chipinstance& ci) override
    {
        annotations.reset(new BHAnnotDB(exefilename.c_str(), int(ci.NBROBJ)));
        tree.reset(new ExpTreeKeeper);
        notes.reset(new ProjectNotesWin(7));
        if (thisapplication)
            thisapplication->setnoteswin(notes.get());
        openprojecttree(ci, [this](FILE* f) { tree->open(f); });
    }

    void freepanes() override
    {
        tree.reset();
        // The application was given a plain pointer to the notes window, so it is cleared before
        // the window is destroyed.
        if (notes && thisapplication)
            thisapplication->setnoteswin(nullptr);
        notes.reset();
        annotations.reset();
    }

    bool haspane(ProjectPane pane) override
    {
        switch (pane) {
        case ProjectPane::tree: return tree != nullptr;
        case ProjectPane::notes: return notes != nullptr;
        case ProjectPane::header: return false;
        }
        return false;
    }

    // False means there is no notes pane and leaves text untouched; true with an empty text means
    // the pane holds nothing written.
    bool projectnotes(std::string& text) override
    {
        if (!notes)
            return false;
        // The placeholder the window starts with is no one's notes.
        text = notes->text();
        if (!noteswritten(text))
            text.clear();
        return true;
    }

    void setprojectnotes(const std::string& text) override
    {
        if (notes)
            notes->LoadNotes(text);
    }

    std::unique_ptr<BHAnnotDB> annotations;
    std::unique_ptr<ExpTreeKeeper> tree;
    std::unique_ptr<ProjectNotesWin> notes;
};

ProjectPanes panes;

// The kept tree's sections while the panes exist.
class KeptTreeSections : public PaneSections {
public:
    bool takes() override { return panes.tree && !panes.tree->legacy(); }
    void save(FILE* f) override
    {
        if (panes.tree)
            panes.tree->save(f);
    }
};

} // namespace

// ksgpath wins when both paths are set; with neither, read is not called. The file is closed once
// read returns, so read must not keep it.
void openprojecttree(const chipinstance& ci, const std::function<void(FILE*)>& read)
{
    const std::string& project = !ci.ksgpath.empty() ? ci.ksgpath : ci.ksppath;
    if (project.empty())
        return;
    cwritef(0x100007F, "Opening Tree %s\n", project.c_str());
    if (FILE* f = fopen(project.c_str(), "r")) {
        read(f);
        fclose(f);
    } else {
        message(0, "Can't open the experiment tree of\n%s.", project.c_str());
    }
}

void installprojectpanes()
{
    static KeptTreeSections sections;
    setwindowhooks(&panes);
    settreesections(&sections);
}
