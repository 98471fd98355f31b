/*
 * Lists the database's folders from disk and works out where its root lies. Both listers run in
 * the same order: allocate, fill from the directory, then finalise, which adds what a plain
 * listing lacks. For the root that is the comment and colour of the organisms; for a project
 * folder it is the type codes and the notes, which are read in parallel. The comparators order the
 * member pointers of such listings, and the hooks supply the saved root, samples and preferences
 * that the root functions start from.
 */
#include "datasets/projectdb.h"

#include "datasets/chipdb.h"
#include "datasets/projectnotes.h"
#include "engine/seam.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/configfolder.h"
#include "engine/makefolder.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "engine/tagtext.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

const ProjectKind kProjectKinds[5] = {
    {"ksg", "BKSG", "Clustering", 0x7F0000, true},
    {"ksp", "BKSP", "Class-Marking", 0x007F00, true},
    {"csv", "BCSV", "Dataset", 0x0080FF, false},
    {"ksc", "BKSC", "Classification", 0xFF8000, false},
    {"kst", "BKST", "Tree File", 0x4040C0, false},
};

// A null code is accepted and gives null, as an unknown one does; the result points into the
// static table and must not be freed.
const ProjectKind* ProjectKindOf(const char* code)
{
    for (const ProjectKind& k : kProjectKinds)
        if (code && !strcmp(code, k.code))
            return &k;
    return nullptr;
}

namespace {

using fileptr = std::unique_ptr<FILE, int (*)(FILE*)>;

// The comment file of an organism: root + name + "/KSComments.txt"; empty when it cannot be formed.
std::string commentpath(const std::string& root, const std::string& name)
{
    std::string folder;
    // The 1 counts the slash, so the length tested is that of the whole path returned below.
    if (MemberPath(root, name.c_str(), folder) != PathJoin::ok || folder.size() + 1 + strlen(kCommentFile) > kMaxDbPath)
        return {};
    return folder + "/" + kCommentFile;
}

// The sort passes the address of an array element, which is itself a member pointer, hence two
// dereferences.
const DirMember& member(const void* p) { return **static_cast<DirMember* const*>(p); }

} // namespace

// --- DirRootMember ---

int DirRootMember::LoadComment(const char* root)
{
    if (name.empty())
        return 1;
    const std::string path = commentpath(root ? root : "", name);
    fileptr f(path.empty() ? nullptr : fopen(path.c_str(), "r"), fclose);
    if (!f)
        return 2;
    // Cleared only once the file is open: a failed open leaves the earlier comment and colour in
    // place.
    comment.clear();
    BHString section;
    if (OpenSectionTag(f.get(), "OrganismComments", section, 0, 0) == 0) {
        if (const char* v = GetSectionValue("Comments", section)) {
            // Cut at the first LF, or at the first CR in a text without LF: "Liver\nsecond set"
            // gives "Liver".
            const char* cut = strchr(v, '\n');
            if (!cut)
                cut = strchr(v, '\r');
            if (cut)
                comment.assign(v, size_t(cut - v));
        }
        // The colour is stored in decimal, so "255" becomes 0x0000FF; text that is no number gives
        // 0, not kNoOrganismColour.
        if (const char* v = GetSectionValue("Color", section))
            colour = uint32_t(strtol(v, nullptr, 10));
    }
    return 0;
}

// --- DirProjectMember ---

namespace {

enum class notesread { done, cantopen, unread };

// Reads the member's notes quietly, or with the section reader's report.
notesread readnotes(DirProjectMember& m, const char* folder, char report)
{
    // Dropped first, so every failure below leaves null rather than the notes of an earlier read.
    m.notes.reset();
    std::string path;
    // A path that cannot be formed counts as done, so the callers report nothing for it.
    if (MemberPath(folder ? folder : "", m.name.c_str(), path) != PathJoin::ok)
        return notesread::done;
    fileptr f(fopen(path.c_str(), "r"), fclose);
    if (!f)
        return notesread::cantopen;
    std::string text;
    if (!ReadProjectNotes(f.get(), text, report))
        return notesread::unread;
    m.notes = std::make_unique<BHString>();
    m.notes->append(text.data(), text.size());
    return notesread::done;
}

void cantopen(const char* folder, const std::string& name)
{
    message(-1, "Can't open %s%s for reading.", folder, name.c_str());
}

} // namespace

int DirProjectMember::ExtractProjectNotes(const char* folder)
{
    // Only the failed open needs a message here; with report set to 1 the section reader tells of
    // unreadable notes itself.
    if (readnotes(*this, folder, 1) == notesread::cantopen)
        cantopen(folder, name);
    return 0;
}

const char* DirProjectMember::GetShortNotes() const
{
    // One buffer per thread serves all members: a second call overwrites the first text, so copy
    // it before asking for another.
    thread_local char buffer[101];
    const char* text = notes && notes->getText() ? notes->getText() : "";
    size_t n = 0;
    for (; n < 100 && text[n]; ++n)
        buffer[n] = text[n] == '\n' ? '_' : text[n];
    buffer[n] = 0;
    return buffer;
}

// --- BHDirRootExplorer ---

BHDirRootExplorer::BHDirRootExplorer(const char* root, BHString* textlog, ChipDB* controller, const char* comments)
    : BHDirExplorer(root, textlog), owner(controller), commentroot(comments ? comments : "")
{
}

void BHDirRootExplorer::AllocateAndCompute()
{
    AllocateStructure();
    FillDirStructure();
    FinalizeStructure();
}

void BHDirRootExplorer::FinalizeStructure()
{
    // The explorer's root is the path of its root lister (this one while it is being listed).
    std::string root;
    if (owner)
        root = owner->rootlister ? owner->rootlister->path : path;
    else if (!commentroot.empty())
        root = commentroot;
    else
        return;
    // LoadComment's result is ignored: an organism without a comment file just keeps its empty
    // comment and default colour.
    for (int n = 0; DirRootMember* m = GetOrganism(n); ++n)
        m->LoadComment(root.c_str());
}

// --- BHDirProjectExplorer ---

BHDirProjectExplorer::BHDirProjectExplorer(const char* folder, BHString* textlog) : BHDirExplorer(folder, textlog) {}

void BHDirProjectExplorer::AllocateAndCompute()
{
    AllocateStructure();
    FillDirStructure();
    FinalizeStructure();
}

void BHDirProjectExplorer::FinalizeStructure()
{
    std::vector<DirProjectMember*> projects;
    for (int i = 0; i < nbrfilled; ++i) {
        auto& m = static_cast<DirProjectMember&>(*members[size_t(i)]);
        // Hidden entries, folders and names without an extension are passed over and keep the code
        // "UNKN".
        const char* ext = m.visible && !m.isdir ? m.GetExtension() : nullptr;
        if (!ext)
            continue;
        const ProjectKind* kind = nullptr;
        for (const ProjectKind& k : kProjectKinds)
            if (!strcmp(ext, k.extension)) {
                kind = &k;
                break;
            }
        if (kind) {
            // Five bytes are the four characters and their NUL, which fill typecode exactly; a
            // longer code in the table would be cut without its NUL.
            memcpy(m.typecode, kind->code, 5);
            if (kind->notes)
                projects.push_back(&m);
        } else if (m.name == kCommentFile) {
            // The flag and the count change together, so that the count still matches the files
            // shown.
            m.visible = 0;
            --nbrvisiblefiles;
        }
    }
    // The notes, read side by side without a word; then, in listing order,
    // what went wrong is told from here.
    std::vector<notesread> got(projects.size());
    // Each index belongs to one part, which writes only that member's notes and that slot of got,
    // so no lock is needed.
    parallelparts(projects.size(), 16, [&](size_t from, size_t to, size_t) {
        for (size_t i = from; i < to; ++i)
            got[i] = readnotes(*projects[i], path.c_str(), 0);
    });
    for (size_t i = 0; i < projects.size(); ++i) {
        if (got[i] == notesread::cantopen)
            cantopen(path.c_str(), projects[i]->name);
        else if (got[i] == notesread::unread)
            readnotes(*projects[i], path.c_str(), 1);
    }
}

// --- sort keys ---

int projectnameup(const void* a, const void* b)
{
    const DirMember &x = member(a), &y = member(b);
    // Byte order, so capitals come before small letters: "Zebra" precedes "ant". An empty name
    // compares equal to anything.
    return x.name.empty() || y.name.empty() ? 0 : strcmp(x.name.c_str(), y.name.c_str());
}

int projectdateup(const void* a, const void* b)
{
    const DirMember &x = member(a), &y = member(b);
    // A later field counts only when the earlier ones tie: March 2024 comes before December 2023
    // although 3 is less than 12.
    if (x.year != y.year)
        return x.year > y.year ? -1 : 1;
    if (x.month != y.month)
        return x.month > y.month ? -1 : 1;
    if (x.day != y.day)
        return x.day > y.day ? -1 : 1;
    return 0;
}

int projectextup(const void* a, const void* b)
{
    const char* x = member(a).GetExtension();
    const char* y = member(b).GetExtension();
    if (!x || !y)
        return x ? 1 : y ? -1 : 0;
    return strcmp(x, y);
}

int projectsizeup(const void* a, const void* b)
{
    const int64_t x = member(a).size, y = member(b).size;
    // Compared rather than subtracted, since a 64-bit difference may not fit the int returned.
    return x > y ? -1 : x < y ? 1 : 0;
}

int projectnoteup(const void* a, const void* b)
{
    // The cast is unchecked, so sorting a listing of root members with this would read fields they
    // do not have.
    const auto& x = static_cast<const DirProjectMember&>(member(a));
    const auto& y = static_cast<const DirProjectMember&>(member(b));
    const char* nx = x.notes ? x.notes->getText() : nullptr;
    const char* ny = y.notes ? y.notes->getText() : nullptr;
    if (!nx || !ny)
        return nx ? 1 : ny ? -1 : 0;
    return strcmp(nx, ny);
}

// --- the root ---

namespace {
// Constant initialisation makes the seam ready before any dynamic initialiser runs, whatever the
// order of the source files.
constinit Seam<DatabaseHooks> databaseseam("project database");
const SeamEnrolment databaseseamenrolment(databaseseam);
} // namespace

DatabaseHooks& databasehooks() { return databaseseam.get(); }
void setdatabasehooks(DatabaseHooks* hooks) { databaseseam.set(hooks); }

std::string DatabaseRoot()
{
    DatabaseHooks& h = databasehooks();
    std::string root = h.savedroot();
    if (!root.empty())
        return root;
    const std::string data = datafolder();
    if (data.empty())
        return {};
    root = data + "Data/";
    std::error_code error;
    // Samples are copied only when the folder was made just now, so organisms the user deletes
    // later do not come back. The path is returned even when making the folder fails.
    if (std::filesystem::exists(root, error) || bhmkdirfull(root) != 0)
        return root;
    // A new database starts with the sample organisms.
    const std::string samples = h.samplefolder();
    if (samples.empty())
        return root;
    BHDirExplorer lister(samples.c_str(), nullptr);
    lister.AllocateAndCompute();
    for (int n = 0; const DirMember* m = lister.GetDirMember(n); ++n) {
        std::string from, to;
        // An organism whose paths cannot be formed or whose folder cannot be made is skipped, and
        // the others are still copied.
        if (MemberPath(samples, m->name.c_str(), from) != PathJoin::ok ||
            MemberPath(root, m->name.c_str(), to) != PathJoin::ok || bhmkdir(to) != 0)
            continue;
        // The destination comes first, then the source.
        copyfolder((to + "/").c_str(), (from + "/").c_str());
    }
    return root;
}

DirExpPrefs* ExplorerPreferences()
{
    return databasehooks().preferences();
}

std::string ExplorerRoot()
{
    const DirExpPrefs* prefs = ExplorerPreferences();
    // Without a preferred path this falls to DatabaseRoot, so merely asking for the root may
    // create and fill the folder.
    return prefs && !prefs->proexppathname.empty() ? prefs->proexppathname : DatabaseRoot();
}
