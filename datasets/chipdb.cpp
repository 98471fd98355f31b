#include "datasets/chipdb.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/tagtext.h"
#include "graphics/gadialog.h"
#include "graphics/stddialogs.h"

#include <cstring>

ChipDB::ChipDB()
{
    log.append("Log started\n");
    log.append("-----------\n");
}

ChipDB::~ChipDB() = default;

void ChipDB::SetLogLineColor(unsigned colour) { log.appendf("#%d#", int(colour)); }

int ChipDB::SetBasePath(const char* path)
{
    if (!path)
        return 1;
    root = path;
    SetLogLineColor(255);
    log.appendf("Base Path %s\n", root.c_str());
    rootlister.reset();
    selectedorganism = -1;
    // Installed before it is listed: the comments are read from its root.
    rootlister = std::make_unique<BHDirRootExplorer>(root.c_str(), &log, this, nullptr);
    rootlister->AllocateAndCompute();
    return 0;
}

DirRootMember* ChipDB::SelectedOrganism() const
{
    return rootlister && selectedorganism >= 0 ? rootlister->GetOrganism(selectedorganism) : nullptr;
}

int ChipDB::EditComments()
{
    if (!rootlister)
        return 0;
    DirRootMember* organism = SelectedOrganism();
    if (!organism)
        return 1;
    if (dialogwindow)
        dialogwindow->EndDraw();
    const bool has = !organism->comment.empty();
    auto* editor = new BHGetTextAndColor("Comments", 400, 60, "Comments", has ? organism->comment.c_str() : "My comments",
                                         nullptr, has ? organism->colour : 0xFF0000);
    if (editor->ShowDialog()) {
        organism->comment.clear();
        if (editor->field.text[0]) {
            organism->comment = editor->field.text;
            organism->colour = editor->colour;
        }
    }
    delete editor;
    if (dialogwindow)
        dialogwindow->BeginDraw();
    SaveComments(selectedorganism);
    return 1;
}

void ChipDB::SaveComments(int n)
{
    const DirRootMember* organism = rootlister ? rootlister->GetOrganism(n) : nullptr;
    if (!organism)
        return;
    std::string path;
    if (MemberPath(rootlister->path, organism->name.c_str(), path) != PathJoin::ok ||
        path.size() + 1 + strlen(kCommentFile) > kMaxDbPath) {
        message(-1, "Can't open %s%s/%s for writing.", rootlister->path.c_str(), organism->name.c_str(), kCommentFile);
        return;
    }
    path += std::string("/") + kCommentFile;
    SafeFile file;
    FILE* f = file.open(path.c_str());
    if (!f) {
        message(-1, "Can't open %s for writing.", path.c_str());
        return;
    }
    OpenTag(f, "OrganismComments");
    if (!organism->comment.empty())
        PutOneValue(f, "Comments", "%s", organism->comment.c_str());
    PutOneValue(f, "Color", "%d", int(organism->colour));
    CloseTag(f, "OrganismComments");
    if (!file.commit())
        message(-1, "Error while writing %s", path.c_str());
}
