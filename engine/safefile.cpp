#include "engine/safefile.h"

#include "engine/report.h"
#include "engine/seam.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> commitsrefused{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Temporary files not yet put in place, so that a program that must quit at
// once can take them away; after that no file is started or put in place.
struct unfinishedfiles {
    std::mutex lock;
    std::set<std::string> temps;
    std::vector<std::string> placed;  // the files put in place so far
    bool closed = false;
};

constinit Seam<PlacedOutputs> placedseam("outputs put in place", false);
const SeamEnrolment placedenrolment(placedseam);

// Notes a file put in place (under the lock); the hook is called once the lock is let go.
size_t noteplaced(unfinishedfiles& u, const std::string& name)
{
    u.placed.push_back(name);
    return u.placed.size();
}

void afterplaced(size_t count)
{
    if (count)
        placedseam->placed(count);
}

// After a quit was asked for, nothing more is put in place: the caller
// waits for the program to end.
[[noreturn]] void waitforquit()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

unfinishedfiles& unfinished()
{
    static unfinishedfiles* u = new unfinishedfiles;  // never destroyed: usable until the very end
    return *u;
}

bool writeall(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// The temporary name beside the target: the target's name and a suffix (its
// last six characters varied by mkstemp), the name cut so that the whole
// stays within what the folder allows.
std::string temporaryname(const std::string& target, const std::string& suffix = ".tmpXXXXXX")
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const size_t namestart = slash == std::string::npos ? 0 : slash + 1;
    long namemax = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (namemax <= 0)
        namemax = NAME_MAX;
    std::string name = target.substr(namestart);
    if (name.size() + suffix.size() > size_t(namemax))
        name.resize(size_t(namemax) > suffix.size() ? size_t(namemax) - suffix.size() : 0);
    return target.substr(0, namestart) + name + suffix;
}

// The folder that holds `target`.
std::string folderof(const std::string& target)
{
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string(".") : target.substr(0, slash ? slash : 1);
}

constinit Seam<RewriteSteps> rewriteseam("in-place rewrite steps", false);
const SeamEnrolment rewriteenrolment(rewriteseam);

// Puts on disk what the file open as `fd` holds, before anything relies on
// it (`step` names what the flush completes): false when the disk cannot
// take it. A file system that keeps nothing to flush (it says so with
// EINVAL) has nothing more to do.
bool flushed(int fd, rewritestep step)
{
    if (!rewriteseam->mayflush(step)) {
        errno = EIO;
        return false;
    }
    return fsync(fd) == 0 || errno == EINVAL;
}

// Puts on disk the names in the folder that holds `target` (a rename, a new
// name), so that a power cut after keeps them. Best done: a folder that
// cannot be flushed changes nothing already done.
void flushfolder(const std::string& target, rewritestep step)
{
    if (!rewriteseam->mayflush(step))
        return;
    const int fd = ::open(folderof(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
}

} // namespace

std::atomic<bool> resultwritefailed{false};

namespace {
// The descriptor a name of the program's own streams stands for, or -1.
int owndescriptor(const char* path)
{
    if (!strcmp(path, "/dev/stdout"))
        return 1;
    if (!strcmp(path, "/dev/stderr"))
        return 2;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t n = strlen(prefix);
        if (strncmp(path, prefix, n) != 0 || !path[n])
            continue;
        char* end = nullptr;
        const long fd = strtol(path + n, &end, 10);
        return *end || fd < 0 || fd > INT_MAX ? -1 : int(fd);
    }
    return -1;
}
} // namespace

FILE* openthrough(const char* path, const char* mode)
{
    const int own = owndescriptor(path);
    if (own < 0)
        return fopen(path, mode);
    const int fd = fcntl(own, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, mode[0] == 'r' ? "r" : "a");
    if (!f)
        close(fd);
    return f;
}

bool writtenthrough(const char* path)
{
    // What the name stands for as the system sees it.
    struct stat st;
    if (stat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return !S_ISREG(st.st_mode) || strncmp(path, "/dev/", 5) == 0 || strncmp(path, "/proc/", 6) == 0;
}

std::string linktarget(const std::string& path)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::string to(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = readlink(p.c_str(), to.data(), to.size());
        if (n <= 0 || size_t(n) >= to.size())
            return p;
        to.resize(size_t(n));
        const size_t slash = p.rfind('/');
        p = to[0] == '/' || slash == std::string::npos ? to : p.substr(0, slash + 1) + to;
    }
    return p;
}

std::string filenameproblem(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return "the name is longer than the system allows (" + std::to_string(PATH_MAX - 1) + " bytes)";
    for (const std::string& name : {path, linktarget(path)}) {
        size_t from = 0;
        while (from < name.size()) {
            const size_t slash = name.find('/', from);
            const size_t end = slash == std::string::npos ? name.size() : slash;
            const std::string folder = from == 0 ? std::string(".") : name.substr(0, from);
            long namemax = pathconf(folder.c_str(), _PC_NAME_MAX);
            if (namemax <= 0)
                namemax = NAME_MAX;
            if (end - from > size_t(namemax))
                return "the name '" + name.substr(from, 24) + "...' is longer than the file system allows (" +
                       std::to_string(namemax) + " bytes)";
            from = end + 1;
        }
    }
    return {};
}

namespace {
// The pattern of the copy of a file's former text an in-place rewrite keeps
// beside it: a form no person gives a backup by hand.
constexpr const char* kRewriteCopy = ".kv-rewrite-XXXXXX";
// The form of earlier versions, NAME.oldXXXXXX, which a dated backup
// ("data.csv.old241217") shares.
constexpr const char* kOlderRewriteCopy = ".oldXXXXXX";

// The copy's name (its last six characters varied): a name too long to take
// the suffix is cut and ends with a digest of the whole name, so that two
// files whose names begin alike never share a copy's name.
std::string rewritecopyname(const std::string& target)
{
    const std::string plain = temporaryname(target, kRewriteCopy);
    const size_t slash = target.rfind('/');
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
    if (plain.size() == target.size() + strlen(kRewriteCopy))
        return plain;
    uint64_t digest = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : name)
        digest = (digest ^ c) * 1099511628211ull;
    char mark[18];
    snprintf(mark, sizeof mark, "~%016llx", static_cast<unsigned long long>(digest));
    const size_t cut = plain.size() - strlen(kRewriteCopy);
    return plain.substr(0, cut > strlen(mark) ? cut - strlen(mark) : 0) + mark + kRewriteCopy;
}

// The first `n` bytes of a file (fewer when it is shorter).
std::string filehead(const std::string& path, size_t n)
{
    std::string text(n, '\0');
    FILE* f = fopen(path.c_str(), "rb");
    text.resize(f ? fread(text.data(), 1, n, f) : 0);
    if (f)
        fclose(f);
    return text;
}

// Whether a file cut by an earlier version's rewrite can be what `path`
// holds beside `copy`, that version's copy of its former text: a rewrite
// cut short ends the file without a line end (a whole text file has one),
// and the copy begins with the file's first line. A person's backup of a
// file whose last line has no end meets this too: it only ever warns.
bool cutbeside(const std::string& path, off_t size, const std::string& copy)
{
    if (size > 0) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char last = 0;
        const bool read = fd >= 0 && pread(fd, &last, 1, size - 1) == 1;
        if (fd >= 0)
            close(fd);
        if (!read || last == '\n' || last == '\r')
            return false;
    }
    constexpr size_t HEAD = 1 << 16;
    std::string first = filehead(path, HEAD);
    if (const size_t end = first.find('\n'); end != std::string::npos)
        first.resize(end + 1);
    return filehead(copy, first.size()) == first;
}

// Whether `name` in `folder` is a copy after `pattern` (a full path whose
// last six characters vary) and may hold the former text of the file `st`
// describes: a plain file of its own, not the file itself. The rewrite's own
// copy has that name only once it is whole. An earlier version's copy is
// made by mkstemp (mode 0600, six letters or digits, not all digits as a
// date) beside a file cut as that version's rewrite cuts it; a backup made
// by hand under umask 077 can meet all of that too.
bool rewritecopy(const std::string& folder, const std::string& name, const std::string& pattern, bool older,
                 const std::string& path, const struct stat& st)
{
    const size_t slash = pattern.rfind('/');
    const std::string stem = pattern.substr(slash == std::string::npos ? 0 : slash + 1, std::string::npos);
    if (name.size() != stem.size() || name.compare(0, stem.size() - 6, stem, 0, stem.size() - 6) != 0)
        return false;
    const std::string copypath = folder + "/" + name;
    struct stat copy;
    if (lstat(copypath.c_str(), &copy) != 0 || !S_ISREG(copy.st_mode) ||
        (copy.st_dev == st.st_dev && copy.st_ino == st.st_ino))
        return false;
    if (!older)
        return true;
    const std::string varied = name.substr(name.size() - 6);
    const auto alnum = [](char c) { return isalnum(static_cast<unsigned char>(c)) != 0; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return (copy.st_mode & 07777) == 0600 && std::all_of(varied.begin(), varied.end(), alnum) &&
           !std::all_of(varied.begin(), varied.end(), digit) && cutbeside(path, st.st_size, copypath);
}

// The first file beside the file `path` names that is a copy of its former
// text after the pattern of this version (`older` false) or of earlier ones.
std::string copybeside(const std::string& path, bool older)
{
    const std::string target = linktarget(path);
    struct stat st;
    if (stat(target.c_str(), &st) != 0)
        return {};
    const size_t slash = target.rfind('/');
    const std::string folder = folderof(target);
    const std::string beside = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string pattern = older ? temporaryname(target, kOlderRewriteCopy) : rewritecopyname(target);
    DIR* d = opendir(folder.c_str());
    if (!d)
        return {};
    std::string found;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (rewritecopy(folder, name, pattern, older, target, st)) {
            found = beside + name;
            break;
        }
    }
    closedir(d);
    return found;
}
} // namespace

std::string interruptedrewrite(const std::string& path)
{
    return copybeside(path, false);
}

std::string olderrewritecopy(const std::string& path)
{
    return copybeside(path, true);
}

namespace {
// A private temporary file beside the target, open for reading and writing:
// without a name where the file system allows and `mayhavenone` (named later
// through /proc, so that not even a killed program leaves it behind), else
// under `temp`.
int opentemporary(const std::string& target, std::string& temp, bool& unnamed, bool mayhavenone = true)
{
    temp = temporaryname(target);
    int fd = -1;
#ifdef O_TMPFILE
    if (mayhavenone && access("/proc/self/fd", X_OK) == 0)
        fd = ::open(folderof(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    unnamed = fd >= 0;
    if (!unnamed)
        fd = mkstemp(temp.data());
    return fd;
}
} // namespace

FILE* SafeFile::open(const char* path, bool binary)
{
    abandon();
    given = path;
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return nullptr;
    if (exists && S_ISREG(st.st_mode))
        if (const std::string side = interruptedrewrite(path); !side.empty())
            cwritef(loglevel::warning, "*** Warning : %s holds the text %s had before a rewrite of it was stopped; it is left "
                            "as it is.\n", side.c_str(), path);
    unfinishedfiles& u = unfinished();
    std::lock_guard<std::mutex> hold(u.lock);
    if (u.closed)
        return nullptr;
    if (writtenthrough(path)) {
        // A device or a pipe is never replaced by a plain file.
        how = way::through;
        target = path;
        f = openthrough(path, binary ? "wb" : "w");
        return f;
    }
    target = linktarget(path);
    how = exists && st.st_nlink > 1 ? way::inplace : way::replace;
    const int fd = opentemporary(target, temp, unnamed);
    if (fd < 0)
        return nullptr;
    // mkstemp makes the file private: a new file gets the mode a plain fopen
    // would give, a replaced one the mode (and owner) it had.
    if (exists) {
        fchmod(fd, st.st_mode & 07777);
        if (st.st_uid != geteuid() || st.st_gid != getegid())
            (void)!fchown(fd, st.st_uid, st.st_gid);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    f = fdopen(fd, binary ? "wb" : "w");
    if (!f) {
        close(fd);
        if (!unnamed)
            unlink(temp.c_str());
        return nullptr;
    }
    if (!unnamed)
        u.temps.insert(temp);
    return f;
}

namespace {
// Replaces the text of `to` by the whole of `from`, telling `step` after each
// block. `to` is emptied first: a copy cut short leaves a file visibly cut,
// never the new text followed by the end of the old one.
bool copyover(int from, int to, rewritestep step)
{
    if (lseek(from, 0, SEEK_SET) != 0 || ftruncate(to, 0) != 0 || lseek(to, 0, SEEK_SET) != 0)
        return false;
    char buf[1 << 16];
    off_t size = 0;
    for (;;) {
        const ssize_t n = read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0 || !writeall(to, buf, size_t(n)))
            return false;
        size += n;
        if (step != rewritestep::none)
            rewriteseam->reached(step);
    }
    return ftruncate(to, size) == 0;
}

// Gives the file `from` names (a path, or /proc/self/fd/N for an unnamed one)
// a free name after the pattern `name` (its last six characters varied);
// false when it cannot have one. A name is never taken from another file.
bool givename(const std::string& from, std::string& name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t seed = uint64_t(getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(uintptr_t(&name));
    for (int tries = 0; tries < 100; ++tries) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull + uint64_t(tries);
        for (size_t k = name.size() - 6; k < name.size(); ++k)
            name[k] = letters[(seed >> (6 * (k % 10))) % 62];
        if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::string ownpath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Keeps the text of the file open as `fd` beside `target` under the copy's
// name, given only once the copy is whole and flushed: a copy cut short
// never has a name a reader takes for it. `side` gets the name.
bool keepaside(int fd, const std::string& target, std::string& side, bool mayhavenone = true)
{
    std::string temp;
    bool unnamed = false;
    const int copy = opentemporary(target, temp, unnamed, mayhavenone);
    if (copy < 0)
        return false;
    rewriteseam->reached(rewritestep::asidestarted);
    side = rewritecopyname(target);
    const bool whole = copyover(fd, copy, rewritestep::asidepart) && flushed(copy, rewritestep::asidewhole);
    if (whole)
        rewriteseam->reached(rewritestep::asidewhole);
    const bool ok = whole && givename(unnamed ? ownpath(copy) : temp, side);
    close(copy);
    if (!unnamed)
        unlink(temp.c_str());
    // The copy's name on disk before the file's old text is given up.
    if (ok) {
        flushfolder(target, rewritestep::asidenamed);
        rewriteseam->reached(rewritestep::asidenamed);
    }
    // A file system that names no file through /proc takes a named copy.
    if (!ok && whole && unnamed)
        return keepaside(fd, target, side, false);
    return ok;
}
} // namespace

void setrewritesteps(RewriteSteps* steps)
{
    rewriteseam.set(steps);
}

// The whole temporary copy into the target itself, so that its other links
// see the new text. The old text is first kept beside the target (its name
// and ".kv-rewrite-XXXXXX"), and put back when the copy fails: a program
// killed in the middle leaves it there (and the new text in a temporary file
// that has a name).
bool SafeFile::copyinplace(int from)
{
    const int to = from < 0 ? -1 : ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    std::string side;
    const bool kept = to >= 0 && keepaside(to, target, side);
    // The new text on disk before the copy of the old one goes.
    const bool ok = kept && copyover(from, to, rewritestep::filepart) && flushed(to, rewritestep::textflushed);
    if (ok) {
        rewriteseam->reached(rewritestep::textflushed);
        rewriteseam->reached(rewritestep::filewhole);
    }
    if (kept && !ok) {
        // Put the old text back; when even that fails the copy stays.
        const int old = ::open(side.c_str(), O_RDONLY | O_CLOEXEC);
        if (old < 0 || !copyover(old, to, rewritestep::none) || fsync(to) != 0)
            side.clear();
        if (old >= 0)
            close(old);
    }
    if (kept && !side.empty())
        unlink(side.c_str());
    return to >= 0 && close(to) == 0 && ok;
}

namespace {
// Where the file cannot be named through /proc, its text goes to a named
// temporary file beside the target instead.
bool namedcopy(int fd, const std::string& target, std::string& name)
{
    std::string copy = temporaryname(target);
    const int to = mkstemp(copy.data());
    if (to < 0)
        return false;
    struct stat st;
    const bool ok = fstat(fd, &st) == 0 && fchmod(to, st.st_mode & 07777) == 0 &&
                    copyover(fd, to, rewritestep::none) && flushed(to, rewritestep::textflushed);
    if (close(to) == 0 && ok) {
        name = copy;
        return true;
    }
    unlink(copy.c_str());
    return false;
}
} // namespace

bool SafeFile::commit()
{
    if (!f)
        return false;
    // A replacing text is on disk before it takes the target's name, so that
    // a power cut leaves the old text or the new.
    const bool ok =
        fflush(f) == 0 && !ferror(f) && (how != way::replace || flushed(fileno(f), rewritestep::textflushed));
    if (ok && how == way::replace)
        rewriteseam->reached(rewritestep::textflushed);
    // An unnamed file lasts only while a descriptor holds it.
    const int held = unnamed ? fcntl(fileno(f), F_DUPFD_CLOEXEC, 0) : -1;
    const bool closed = fclose(f) == 0;
    f = nullptr;
    unfinishedfiles& u = unfinished();
    if (how == way::through) {
        size_t count = 0;
        if (ok && closed) {
            std::lock_guard<std::mutex> hold(u.lock);
            count = noteplaced(u, given);
        }
        afterplaced(count);
        return ok && closed;
    }
    std::unique_lock<std::mutex> hold(u.lock);
    u.temps.erase(temp);
    if (commitsrefused.load()) {
        if (!unnamed)
            unlink(temp.c_str());
        hold.unlock();
        if (held >= 0)
            close(held);
        waitforquit();
    }
    bool named = !unnamed, done = false;
    if (ok && closed && !u.closed && (!unnamed || held >= 0)) {
        if (how == way::inplace) {
            const int from = unnamed ? held : ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
            done = copyinplace(from);
            if (!unnamed && from >= 0)
                close(from);
        } else {
            named = named || givename(ownpath(held), temp) || namedcopy(held, target, temp);
            done = named && rename(temp.c_str(), target.c_str()) == 0;
        }
    }
    if (held >= 0)
        close(held);
    if (named && (!done || how == way::inplace))
        unlink(temp.c_str());
    const size_t count = done ? noteplaced(u, given) : 0;
    hold.unlock();
    if (done && how == way::replace) {
        flushfolder(target, rewritestep::folderflushed);
        rewriteseam->reached(rewritestep::folderflushed);
    }
    afterplaced(count);
    return done;
}

void SafeFile::abandon()
{
    if (!f)
        return;
    fclose(f);
    f = nullptr;
    // An unnamed file is gone with its descriptor.
    if (how == way::through || unnamed)
        return;
    unfinishedfiles& u = unfinished();
    std::lock_guard<std::mutex> hold(u.lock);
    u.temps.erase(temp);
    unlink(temp.c_str());
}

std::vector<std::string> filesputinplace()
{
    unfinishedfiles& u = unfinished();
    std::lock_guard<std::mutex> hold(u.lock);
    return u.placed;
}

void setplacedoutputs(PlacedOutputs* outputs)
{
    placedseam.set(outputs);
}

void refusecommits()
{
    commitsrefused.store(true);
}

void abandonunfinishedfiles()
{
    unfinishedfiles& u = unfinished();
    std::lock_guard<std::mutex> hold(u.lock);
    u.closed = true;
    for (const std::string& t : u.temps)
        unlink(t.c_str());
    u.temps.clear();
}

bool writefileatomically(const char* path, const char* text, size_t length)
{
    SafeFile file;
    FILE* f = file.open(path, true);
    if (!f)
        return false;
    if (length && fwrite(text, 1, length, f) != length) {
        file.abandon();
        return false;
    }
    return file.commit();
}

bool appendrecord(const char* path, const std::string& header, const std::string& record)
{
    // A record is added under the lock that puts files in place, so that
    // none is added once the program quits on a signal.
    unfinishedfiles& u = unfinished();
    std::unique_lock<std::mutex> hold(u.lock);
    if (commitsrefused.load() || u.closed) {
        hold.unlock();
        waitforquit();
    }
    FILE* own = writtenthrough(path) ? openthrough(path, "a") : nullptr;
    const int fd = own ? fileno(own) : ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // Where locks are not kept (some network file systems) the single write
    // still keeps each record whole.
    flock(fd, LOCK_EX);
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const off_t before = regular ? st.st_size : 0;
    const std::string text = (!regular || before == 0 ? header : std::string()) + record;
    bool ok = writeall(fd, text.data(), text.size());
    if (!ok && regular && ftruncate(fd, before) != 0)
        ok = false;
    ok = (own ? fclose(own) : close(fd)) == 0 && ok;
    const size_t count = ok ? noteplaced(u, path) : 0;
    hold.unlock();
    afterplaced(count);
    return ok;
}
