/*
 * Reads one folder level into DirMember records, and copies files on top of that listing. The
 * constructor counts the entries, AllocateStructure makes that many empty records, and
 * FillDirStructure opens the folder again to fill them, so the steps must run in that order. The
 * folder may change between the two readings, so the getters and counts look only at the first
 * nbrfilled records. Member paths are joined by MemberPath, which refuses names that lead out of
 * the folder. copyfolder lists the source with an explorer that has no log and passes the files
 * one by one to copyfile.
 */
#include "datasets/direxplorer.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/kvsort.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "engine/safefile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kGrey = 128;
// The log takes colours as decimal numbers between '#' marks, so this one is written "#8388608#".
constexpr int kBlue = 0x800000;

// Lets dirptr close the folder on every way out of a function, early returns included.
struct dircloser {
    void operator()(DIR* d) const { closedir(d); }
};
using dirptr = std::unique_ptr<DIR, dircloser>;

// Whether the entry is a directory: the folder reading tells, or, where the
// file system does not say, the entry itself (a link stays a file).
bool isdirectory(DIR* d, const dirent* e)
{
    if (e->d_type != DT_UNKNOWN)
        return e->d_type == DT_DIR;
    struct stat st;
    // An entry whose status cannot be read counts as a file.
    return fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

PathJoin MemberPath(const std::string& folder, const char* name, std::string& out)
{
    out.clear();
    if (!name || !name[0] || strchr(name, '/') || !strcmp(name, ".") || !strcmp(name, ".."))
        return PathJoin::badname;
    // The folder's closing '/' is already in its size, and the terminating zero is not counted: a
    // folder of 1,000 bytes takes a name of up to 23, which just fills a 1,024-byte buffer.
    if (folder.size() + strlen(name) > kMaxDbPath)
        return PathJoin::toolong;
    out = folder + name;
    return PathJoin::ok;
}

// --- DirMember ---

const char* DirMember::GetExtension() const
{
    // "liver.tar.gz" gives "gz", ".profile" gives "profile" and "notes." gives null. The result
    // points into the name, so it is good only while the name is unchanged.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return nullptr;
    return name.c_str() + dot + 1;
}

const char* DirMember::GetLastModDateStr() const
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // One buffer per thread for all members: two dates needed in the same statement must be copied
    // first. A record without a date, such as a directory's, reads "0 Jan 0".
    thread_local char buffer[128];
    if (month >= 0 && month < 12)
        snprintf(buffer, sizeof buffer, "%d %s %d", day, months[month], year);
    else
        snprintf(buffer, sizeof buffer, "%d %d %d", day, month, year);
    return buffer;
}

const char* DirMember::GetFileSizeStr() const
{
    thread_local char buffer[128];
    const float s = float(size);
    // The units are decimal and the limits are tested before rounding: 1500 gives "1.5 KB", and
    // 999960 is still below a million, so it gives "1000.0 KB".
    if (size < 1000)
        snprintf(buffer, sizeof buffer, "%d B", int(size));
    else if (size < 1000000)
        snprintf(buffer, sizeof buffer, "%.1f KB", double(s) * 0.001);
    else
        snprintf(buffer, sizeof buffer, "%.1f MB", double(s) * 0.000001);
    return buffer;
}

// --- BHDirExplorer ---

BHDirExplorer::BHDirExplorer(const char* folder, BHString* textlog) : log(textlog)
{
    if (folder) {
        path = folder;
        haspath = true;
    }
    // "/data/yeast/" has depth 3.
    for (char c : path)
        pathdepth += c == '/';
    PrepareDir();
}

// A virtual call made here would not reach a derived class, so a lister that overrides
// DesallocateStructure to free more must do so from its own destructor.
BHDirExplorer::~BHDirExplorer() { BHDirExplorer::DesallocateStructure(); }

void BHDirExplorer::logf(const char* format, ...)
{
    if (!log)
        return;
    va_list ap;
    va_start(ap, format);
    log->vappendf(format, ap);
    va_end(ap);
}

// Adds to nbrentries rather than setting it. To list the folder again, call DesallocateStructure
// first, which zeroes the count, then this, then AllocateAndCompute. A null, unreadable or
// unopenable folder leaves the count as it was, which after construction means an empty listing.
void BHDirExplorer::PrepareDir()
{
    if (!haspath) {
        logf("#255#Error no directory sent\n");
        return;
    }
    logf("Exploring %s\n", path.c_str());
    if (AccessDir(path.c_str()) != 0) {
        logf("#255#Error directory non accessible\n");
        return;
    }
    logf("Directory OK\n");
    dirptr d(opendir(path.c_str()));
    if (!d)
        return;
    while (readdir(d.get()))
        ++nbrentries;
}

int BHDirExplorer::AccessDir(const char* folder) const { return access(folder, R_OK) == 0 ? 0 : 1; }

void BHDirExplorer::AllocateStructure()
{
    if (nbrentries == 0)
        return;
    members.reserve(size_t(nbrentries));
    // NewMember is virtual, so the records get the derived lister's kind. The base constructor
    // could not do this: there the call would give plain DirMember records.
    for (int i = 0; i < nbrentries; ++i)
        members.push_back(NewMember());
}

void BHDirExplorer::DesallocateStructure()
{
    for (DirMember* m : members)
        delete m;
    members.clear();
    nbrentries = nbrfilled = nbrdirs = nbrvisibledirs = nbrvisiblefiles = 0;
}

void BHDirExplorer::AllocateAndCompute()
{
    AllocateStructure();
    FillDirStructure();
    PrintDir();
}

int BHDirExplorer::FillDirStructure()
{
    if (nbrentries == 0)
        return 0;
    dirptr d(opendir(path.c_str()));
    if (!d) {
        logf("#255#Unable to open directory\n");
        return 0;
    }
    std::vector<DirMember*> files;
    // Entries that appeared since the count are left out. If some have vanished, the last records
    // stay empty and nbrfilled stops short of members.size().
    while (nbrfilled < int(members.size())) {
        const dirent* e = readdir(d.get());
        if (!e)
            break;
        DirMember& m = *members[size_t(nbrfilled)];
        m.name = e->d_name;
        if (isdirectory(d.get(), e)) {
            m.isdir = 1;
            ++nbrdirs;
        }
        if (e->d_name[0] != '.') {
            m.visible = 1;
            if (!m.isdir)
                files.push_back(&m);
        }
        ++nbrfilled;
    }
    // The status of the visible files, read side by side: each member gets its own.
    const int fd = dirfd(d.get());
    // Each task writes only to its own members, so no lock is needed. The names are looked up
    // relative to fd, which belongs to the open folder, so d must not be closed before this is
    // done.
    parallelparts(files.size(), 64, [&](size_t from, size_t to, size_t) {
        for (size_t i = from; i < to; ++i) {
            DirMember& m = *files[i];
            // A link gives its target's size and date; a failure leaves 0.
            struct stat st;
            struct tm t;
            if (fstatat(fd, m.name.c_str(), &st, 0) == 0 && gmtime_r(&st.st_mtime, &t)) {
                m.size = st.st_size;
                m.year = t.tm_year + 1900;
                m.month = t.tm_mon;
                m.day = t.tm_mday;
            }
        }
    });
    // Logged afterwards from one thread, since all lines go into the same string; this also keeps
    // them in listing order.
    if (log)
        for (const DirMember* m : files) {
            logf("#%d#Ask size for %s%s\n", kGrey, path.c_str(), m->name.c_str());
            logf("#%d#Stat %lld\n", kGrey, static_cast<long long>(m->size));
        }
    ComputeValidMembers();
    return 0;
}

void BHDirExplorer::ComputeValidMembers()
{
    nbrvisibledirs = nbrvisiblefiles = 0;
    for (int i = 0; i < nbrfilled; ++i) {
        const DirMember& m = *members[size_t(i)];
        if (m.visible)
            ++(m.isdir ? nbrvisibledirs : nbrvisiblefiles);
    }
}

void BHDirExplorer::PrintDir()
{
    if (!log)
        return;
    // The bracketed counts include hidden entries. A folder with ".", "..", ".x", "a.csv" and
    // "sub" logs 5 entries, files 1 (2) and directories 1 (3).
    logf("#%d#Max files %d\n", kBlue, nbrentries);
    logf("#%d#Files %d (%d)\n", kBlue, nbrvisiblefiles, nbrfilled - nbrdirs);
    logf("#%d#Directories %d (%d)\n", kBlue, nbrvisibledirs, nbrdirs);
    logf("#%d#-------------------\n", kBlue);
    for (int i = 0; i < nbrfilled; ++i) {
        const DirMember& m = *members[size_t(i)];
        if (m.name.empty())
            continue;
        if (!m.visible)
            logf("#%d#%d Name %s\n", 255, i + 1, m.name.c_str());
        else if (m.isdir)
            logf("#%d#%d Directory %s\n", 0x8000, i + 1, m.name.c_str());
        else
            logf("#%d#%d File %s\n", kBlue, i + 1, m.name.c_str());
    }
}

DirMember* BHDirExplorer::GetDirMember(int n) const
{
    if (n < 0)
        return nullptr;
    for (int i = 0; i < nbrfilled; ++i) {
        DirMember* m = members[size_t(i)];
        // n goes down only at a visible directory, because the tests before it stop the condition
        // early. With directory a, file b and directory c, n = 1 drops to 0 at a and returns c.
        if (m->isdir && m->visible && n-- == 0)
            return m;
    }
    return nullptr;
}

DirMember* BHDirExplorer::GetFileMember(int n) const
{
    if (n < 0)
        return nullptr;
    for (int i = 0; i < nbrfilled; ++i) {
        DirMember* m = members[size_t(i)];
        if (!m->isdir && m->visible && n-- == 0)
            return m;
    }
    return nullptr;
}

const char* BHDirExplorer::CreatePath2Member(const DirMember* m)
{
    // Shared by all explorers on the thread, so a call on another one overwrites the path too.
    thread_local std::string buffer;
    if (!m || m->name.empty())
        return nullptr;
    const PathJoin j = MemberPath(path, m->name.c_str(), buffer);
    if (j == PathJoin::toolong)
        logf("#255#Path too long %s%s\n", path.c_str(), m->name.c_str());
    return j == PathJoin::ok ? buffer.c_str() : nullptr;
}

void BHDirExplorer::SortMembers(int (*compare)(const void*, const void*))
{
    std::vector<DirMember*> scratch(members.size());
    // The comparator gets the addresses of two member pointers, as qsort would pass them, not the
    // members themselves. Records left unfilled are sorted as well, so it must cope with empty
    // names.
    kv_mergesort(members.data(), scratch.data(), members.size(),
                 [compare](DirMember* a, DirMember* b) { return compare(&a, &b) < 0; });
}

// --- copies ---

int copyfile(const char* destination, const char* source)
{
    std::unique_ptr<FILE, int (*)(FILE*)> in(fopen(source, "rb"), fclose);
    if (!in) {
        message(-1, "Can't open %s for reading.", source);
        return 1;
    }
    SafeFile out;
    FILE* f = out.open(destination, true);
    if (!f) {
        message(-1, "Can't open %s for writing.", destination);
        return 1;
    }
    char block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, in.get())) > 0) {
        // A short write, as on a full disk, gives up the new file, so the destination keeps its
        // old content.
        if (fwrite(block, 1, got, f) != got) {
            out.abandon();
            message(-1, "Error while writing %s", destination);
            return 1;
        }
    }
    // fread returns 0 both at the end and on an error. Without this test a copy cut short by a
    // read error would be committed as complete.
    if (ferror(in.get())) {
        out.abandon();
        message(-1, "Error while reading %s", source);
        return 1;
    }
    if (!out.commit()) {
        message(-1, "Error while writing %s", destination);
        return 1;
    }
    return 0;
}

int copyfolder(const char* destination, const char* source)
{
    BHDirExplorer lister(source, nullptr);
    lister.AllocateAndCompute();
    const std::string from = source ? source : "", to = destination ? destination : "";
    for (int i = 0;; ++i) {
        const DirMember* m = lister.GetFileMember(i);
        if (!m)
            return 0;
        std::string s, d;
        // If the first join fails the second is not tried and d stays empty, so the message below
        // puts the two paths together itself.
        const bool joined = MemberPath(from, m->name.c_str(), s) == PathJoin::ok &&
                            MemberPath(to, m->name.c_str(), d) == PathJoin::ok;
        if (!joined || copyfile(d.c_str(), s.c_str()) != 0) {
            message(-1, "Error while copying %s to %s", joined ? s.c_str() : (from + m->name).c_str(),
                    joined ? d.c_str() : (to + m->name).c_str());
            return 1;
        }
    }
}
