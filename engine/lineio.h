// Line input and output for texts from any platform: lines may end in CR,
// LF, CR LF or LF CR. Lines that begin with ';' are comments for rvgets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Next line into buffer (at most size - 1 characters), without its line end;
// null at the end of the file.
char* macfgets(char* buffer, int32_t size, FILE* stream);
// Next line of any length; false at the end of the file.
bool macfgets(std::string& line, FILE* stream);
// Forgets the remembered line end (as at the end of a file).
void macfgets_reset();

// Next line that does not begin with ';'.
char* rvgets(char* buffer, int32_t size, FILE* stream);
bool rvgets(std::string& line, FILE* stream);
// The same over a text in memory; the cursor moves past the line.
char* rvgets(char* buffer, int32_t size, const char** cursor);
bool rvgets(std::string& line, const char** cursor);

int rvprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes at the cursor (the caller provides the room), terminates, moves the cursor past the text.
int rvprintf(char** cursor, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "hh:mm:ss.t" from tenths of a second; valid until the next call on this thread.
const char* sec10th2str(uint32_t tenths);

void start_chrono();
void print_chrono(const char* text);
double get_real_chrono();
double get_user_chrono();
double get_sys_chrono();
