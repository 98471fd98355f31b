#include "engine/safefile.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* SafeFile::open(const char* path, bool binary)
{
    abandon();
    target = path;
    temp = target + ".tmpXXXXXX";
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
    }
    return f;
}

bool SafeFile::commit()
{
    if (!f)
        return false;
    const bool ok = fflush(f) == 0 && !ferror(f);
    const bool closed = fclose(f) == 0;
    f = nullptr;
    if (ok && closed && rename(temp.c_str(), target.c_str()) == 0)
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
    unlink(temp.c_str());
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
