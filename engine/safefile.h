// Writing a file without ever leaving a half-written one in its place: the
// text goes to a temporary file in the same folder, which replaces the
// target only when every write, its flush to disk and the close succeeded
// (the folder is flushed after, so that a power cut leaves the old text or
// the new). Where the file system allows, that file has no name until then,
// so that not even a killed program leaves it behind.
//
// Only a plain file is ever replaced. A name that is a symbolic link writes
// the file the link names (the link stays); a file that is not a plain one
// (a device such as /dev/null, a named pipe, /dev/stdout) is written through; a file
// with other hard links is rewritten in place once the whole temporary copy
// exists, so that every link sees the new text; its old text waits beside it
// (its name and ".kv-rewrite-XXXXXX", a name it gets only once the copy is
// whole) until the new one is whole and on disk. A replaced file keeps its
// mode (and its owner where the user may give it).
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile() { abandon(); }
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // The stream to write to, or null when the folder cannot take a file.
    FILE* open(const char* path, bool binary = false);
    FILE* stream() const { return f; }
    // Writing through to a device or a pipe, where the position tells nothing.
    bool writesthrough() const { return how == way::through; }
    // Closes and puts the file in place; false (target untouched) on any error.
    bool commit();
    // Drops what was written; the target is untouched (a device or pipe
    // written through keeps what it got).
    void abandon();

private:
    enum class way { replace, inplace, through };
    bool copyinplace(int from);

    FILE* f = nullptr;
    way how = way::replace;
    bool unnamed = false;  // the temporary file has no name until it is put in place
    std::string given, target, temp;
};

// For a program that quits at once: removes the temporary file of every
// SafeFile not yet put in place; from then on no SafeFile opens or commits.
void abandonunfinishedfiles();
// For a program about to quit on a signal (safe in a signal handler): from
// then on a commit leaves its target untouched and never returns, so that a
// file is never put in place after the quit was asked for, nor its failure
// told before the program ends.
void refusecommits();

// The names (as given to open or appendrecord) of the files this program has
// put in place or added a record to, in order: after abandonunfinishedfiles
// the list is final, so that a program quitting on a signal can say which of
// its outputs are new.
std::vector<std::string> filesputinplace();
// Told after each file put in place or record added, with the count so far:
// a test tries a stop between two outputs. A point only tests replace; the
// default does nothing.
class PlacedOutputs {
public:
    virtual ~PlacedOutputs() = default;
    virtual void placed(size_t count) { (void)count; }
};
void setplacedoutputs(PlacedOutputs* outputs);

// The steps of a rewrite, told as each is reached, so that a test can stop
// the program at each in turn or see their order: those of an in-place
// rewrite (a file with other hard links), and the flushes to disk of both
// ways. A point only tests replace; the default does nothing.
enum class rewritestep {
    none,
    asidestarted,  // the copy of the old text is begun, under a temporary name
    asidepart,     // a block of the old text is in the copy (told after each)
    asidewhole,    // the copy is whole and flushed, still under its temporary name
    asidenamed,    // the copy has its name beside the file, the folder flushed
    filepart,      // a block of the new text is in the file (told after each)
    filewhole,     // the file holds the new text; the copy is still beside it
    textflushed,   // the new text is on disk: the target not yet replaced, or the copy still beside it
    folderflushed, // the folder holds the target's new name on disk (a file replaced)
};
class RewriteSteps {
public:
    virtual ~RewriteSteps() = default;
    virtual void reached(rewritestep step) { (void)step; }
    // Asked before each flush to disk, with the step the flush completes
    // (asidewhole, asidenamed, textflushed, folderflushed): false fails that
    // flush as a disk that cannot take the text would.
    virtual bool mayflush(rewritestep step)
    {
        (void)step;
        return true;
    }
};
void setrewritesteps(RewriteSteps* steps);

// Writes a whole text in one go; false (target untouched) on failure.
bool writefileatomically(const char* path, const char* text, size_t length);

// Appends one whole record with one write to the file opened for appending,
// under an exclusive lock, so that programs appending to one file at the same
// time lose and tear no record. `header` goes first when the file is empty.
// False when the file cannot be opened or the record not written (a plain
// file is then cut back to its former length).
bool appendrecord(const char* path, const std::string& header, const std::string& record);

// Whether a file of that name is written through rather than replaced: an
// existing device, pipe, or file named under /dev or /proc (/dev/stdout stays
// the stream the program was given, whatever it leads to).
bool writtenthrough(const char* path);

// A stream on a name written through: for /dev/stdout, /dev/stderr and
// /dev/fd/N (or /proc/self/fd/N) the program's own descriptor, shared, so that
// what goes there joins what the stream already holds; else the file opened
// with the mode given.
FILE* openthrough(const char* path, const char* mode);

// The file a name stands for: symbolic links followed (also one that names a
// file yet to be made); the name itself when it is no link.
std::string linktarget(const std::string& path);

// Why a file of that name cannot be written, before any work: the name is
// longer than the file system allows, a part of it too; empty when it can.
std::string filenameproblem(const std::string& path);

// The copy of a file's former text that an in-place rewrite stopped midway
// left beside it (its name and ".kv-rewrite-XXXXXX", a long name cut and
// ending with a digest of the whole), or empty: the file itself may then be
// cut short. Only this version's rewrite gives a copy that name.
std::string interruptedrewrite(const std::string& path);
// A file beside it that may be an earlier version's copy of its former text
// (its name and ".oldXXXXXX", private, beside a file without a last line end
// and begins as the copy does), or empty. A backup of a person's can look
// the same: it is worth a warning, never a refusal.
std::string olderrewritecopy(const std::string& path);

// Set when a result file of the run could not be written, so that the
// command line ends with the failure status.
extern std::atomic<bool> resultwritefailed;
