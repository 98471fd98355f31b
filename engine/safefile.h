// Writing a file without ever leaving a half-written one in its place: the
// text goes to a temporary file in the same folder, which replaces the
// target only when every write and the close succeeded.
#pragma once

#include <cstdio>
#include <string>

class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile() { abandon(); }
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // The stream to write to, or null when the folder cannot take a file.
    FILE* open(const char* path, bool binary = false);
    FILE* stream() const { return f; }
    // Closes and puts the file in place; false (target untouched) on any error.
    bool commit();
    // Drops what was written; the target is untouched.
    void abandon();

private:
    FILE* f = nullptr;
    std::string target, temp;
};

// For a program that quits at once: removes the temporary file of every
// SafeFile not yet put in place; from then on no SafeFile opens or commits.
void abandonunfinishedfiles();

// Writes a whole text in one go; false (target untouched) on failure.
bool writefileatomically(const char* path, const char* text, size_t length);
