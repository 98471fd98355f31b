// Three-way comparators for the C library's qsort over the clustering's small
// records: negative when a comes first, positive when b does, 0 for a tie.
#pragma once

#include "model/data/dataset.h"

#include <cstdint>

struct objdisttype {
    double dist;
    uint32_t obj;
};

struct objobjdisttype {
    uint32_t obj;
    uint32_t id2;   // first group number
    uint32_t id3;   // second group number
    uint32_t rank;
    double value;
};

struct objfitvaltype {
    uint32_t obj;
    double value;
};

// A group number and an object number.
struct gidobjtype {
    uint32_t gid;
    uint32_t obj;
};

// A principal axis: its direction and its eigenvalue (later its share of the variance).
struct eigrestype {
    float axis[MAXMEASURES];
    double value;
};

struct valtype {
    float value;
};

// Join records of a tree: an identifier, then a distance; or an identifier
// with a size as the fifth 32-bit word.
struct joindisttype {
    uint32_t id;
    float dist;
};
struct joinsiztype {
    uint32_t id;
    uint32_t words[3];
    uint32_t size;
};

struct objstrtype {
    uint32_t nr;
    char* str;
};

int objdisttypedistup(const void* a, const void* b);
int objdisttypedistdn(const void* a, const void* b);
int objobjdisttypeid2updistup(const void* a, const void* b);
int objobjdisttypeid2updistdn(const void* a, const void* b);
int objobjdisttypeid3updistup(const void* a, const void* b);
int objfitvaltypevalup(const void* a, const void* b);
int objnrtypeup(const void* a, const void* b);   // records whose first word is unsigned
int gidsizeup(const void* a, const void* b);     // group up, then object down
int gidsizedn(const void* a, const void* b);     // two unsigned words, both down
int gspclassclassnrup(const void* a, const void* b);
int gspclassobjup(const void* a, const void* b);
int gspclassup(const void* a, const void* b);
int objstrtype_strup(const void* a, const void* b);
int genexptypepsortvaldn(const void* a, const void* b);  // over genexptype* entries
// Largest eigenvalue first. Never answers 0 (equal values answer -1 in both
// orders), so it is not a strict weak order: sort with it only where ties
// may fall in any order, and never with std::sort.
int zeigenvalascend(const void* a, const void* b);
int valtypeascend(const void* a, const void* b);
int valtypedescend(const void* a, const void* b);
int joindistascend(const void* a, const void* b);
int joinsizascend(const void* a, const void* b);
