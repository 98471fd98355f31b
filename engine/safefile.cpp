#include "engine/safefile.h"

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporary files not yet put in place, so that a program that must quit at
// once can take them away; after that no file is started or put in place.
struct unfinishedfiles {
    std::mutex lock;
    std::set<std::string> temps;
    bool closed = false;
};

unfinishedfiles& unfinished()
{
    static unfinishedfiles* u = new unfinishedfiles;  // never destroyed: usable until the very end
    return *u;
}

} // namespace

FILE* SafeFile::open(const char* path, bool binary)
{
    abandon();
    target = path;
    temp = target + ".tmpXXXXXX";
    unfinishedfiles& u = unfinished();
    std::lock_guard<std::mutex> hold(u.lock);
    if (u.closed)
        return nullptr;
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return nullptr;
    // mkstemp makes the file private; give it the mode a plain fopen would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    f = fdopen(fd, binary ? "wb" : "w");
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        return nullptr;
    }
    u.temps.insert(temp);
    return f;
}

bool SafeFile::commit()
{
    if (!f)
        return false;
    const bool ok = fflush(f) == 0 && !ferror(f);
    const bool closed = fclose(f) == 0;
    f = nullptr;
    unfinishedfiles& u = unfinished();
    std::lock_guard<std::mutex> hold(u.lock);
    u.temps.erase(temp);
    if (ok && closed && !u.closed && rename(temp.c_str(), target.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

void SafeFile::abandon()
{
    if (!f)
        return;
    fclose(f);
    f = nullptr;
    unfinishedfiles& u = unfinished();
    std::lock_guard<std::mutex> hold(u.lock);
    u.temps.erase(temp);
    unlink(temp.c_str());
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
