// Reading the project sections of the comparator and the colouring schemes:
// sections found in the order they were written, values and whole arrays
// taken in one walk over their lines.
#pragma once

#include "engine/bhstring.h"
#include "engine/tagtext.h"

#include <cstdio>
#include <string>
#include <vector>

// The words of every incomplete section.
constexpr const char* kMissingClassification = "Missing classification parameters";

// Reads section `name` into `section`: 0 when found. The sections follow one
// another as they were written, so the search starts where the last one
// ended and, when it fails there, starts again from the top of the file
// (which then tells the user of a section it cannot find).
int opensection(FILE* stream, const char* name, BHString& section);

// The value of `key` up to its line end; false when absent.
bool sectionvalue(BHString& section, const char* key, std::string& value);
// A whole number (leading blanks allowed, nothing but blanks after it).
bool sectionint(BHString& section, const char* key, long& value);

// The members 0 to count - 1 of array `name` of the section (indexed by
// `index`, made once per section with GetArrayIndex): members[i] points at
// member i's value, which ends at a line end; a member the array lacks stays
// null. False when the array is missing.
bool arraymembers(BHString& section, tagindextype& index, const char* name, int count,
                  std::vector<const char*>& members);

// A member's value as a whole number in [low, high]; false otherwise.
bool memberint(const char* value, long low, long high, long& number);
// The first `count` whole numbers of a member (blanks between them).
bool memberints(const char* value, long* numbers, int count);
// A member's text up to its line end, at most `most` characters.
std::string membertext(const char* value, size_t most);
