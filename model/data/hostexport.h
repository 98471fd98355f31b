// The host program's (GeneSpring's) hand-over file and the column order that
// maps its columns onto the data set's. chipcore::readgspdata reads the file;
// the column order of each experiment is remembered in "gscolxlt.txt" in the
// configuration folder, a file of records that are only ever appended:
//   the key line of the experiment (gspkeyline)
//   one "%ld " per file column: the data-set column it goes to, -1 dropped
//   32 characters '0' or '1': the attribute rows shown in experiment names
#pragma once

#include <cstdint>
#include <string>

// The hand-over file last read (empty for standard input); the
// classification goes back to it at the end.
extern std::string gspinoutfname;
// Value columns of the hand-over file last read.
extern uint32_t gspfilenbrmeasures;

// "gscolxlt.txt" in the configuration folder.
std::string gspcolorderfile();

// The key of the loaded host export: the experiment name and a tab, the
// attribute names joined by '|', then for each file column a tab and its
// attribute values (row 0 on, while the column has one) joined by '|'.
std::string gspkeyline();

// Takes the last complete record stored under key into xlat (its first
// gspfilenbrmeasures entries) and gspheadershown; 1 when one was found, else 0
// with xlat as before. The flags are all 1 unless the record gives them.
char getgspcolorderfromfile(const char* file, const std::string& key, long* xlat);

// Appends a record (key, the first gspfilenbrmeasures entries of xlat,
// gspheadershown); 1 when written. The file is replaced whole or not at all.
char setgspcolorderinfile(const char* file, const std::string& key, const long* xlat);

// The column order from a table of the host program copied to the clipboard,
// whose first row names the columns: 1 when it equals the translation in
// force, 0 when it changed gspcolxlat, -1 when the clipboard gives no usable
// table (the translation in force and its flags stay).
signed char getgspcolorderfromclip();
