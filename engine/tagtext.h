// The tagged-text format: named sections of key=value lines and arrays.
//
//   <name>
//   key=value
//     <array items size=2>
//   0=first
//   1=second
//     </array items>
//   </name>
#pragma once

#include "engine/bhstring.h"

#include <cstdint>
#include <cstdio>

int OpenTag(FILE* stream, const char* name);
int CloseTag(FILE* stream, const char* name);
int PutOneValue(FILE* stream, const char* key, const char* format, ...) __attribute__((format(printf, 3, 4)));
int BHOpenArray(FILE* stream, const char* name, int size);
int CloseArray(FILE* stream, const char* name);
int PutOneArrayValueString(FILE* stream, int index, const char* text);
int PutOneArrayValue(FILE* stream, int index, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Reads section `name` into `section` (its lines, each ended by LF): 0 when
// found and complete, else 1 (with `report`, the user is told). Without
// `continuehere` the stream is rewound first.
int OpenSectionTag(FILE* stream, const char* name, BHString& section, char report, char continuehere);
// The same for a section that must open on the very next line.
int OpenSectionTagDirect(FILE* stream, const char* name, BHString& section, char report, char continuehere);

// Value of `key` (a line "key=value"), pointing into the section text; null when absent.
const char* GetSectionValue(const char* key, BHString& section);
int GetArraySize(const char* name, BHString& section);
const char* GetArrayStart(const char* name, BHString& section);

struct tagindexentry {
    char* name;
    const char* position;
};
struct tagindextype {
    tagindexentry* table = nullptr;
    int32_t count = 0;
};
void freetagindex(tagindextype& index);

struct arraymenberentrystr {
    char name[512] = "";
    int32_t count = 0;
    const char** table = nullptr;
};
void freearraycache(arraymenberentrystr& cache);

int GetArrayIndex(tagindextype& index, BHString& section);
// Text of member i (valid until the next call on this thread), or null.
const char* GetArrayMember(const char* name, int i, BHString& section, tagindextype* index,
                           arraymenberentrystr* cache, char sequential);

// Parse n blank-separated numbers; a value beginning with 'N' (NA, NaN) is
// the missing value 1e30. 1 when the text ended, 0 when n values were read
// and text remains.
int LoadXFloat(const char* text, float* values, int n);
int LoadXInt(const char* text, int32_t* values, int n);
