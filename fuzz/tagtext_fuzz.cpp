// Feeds arbitrary bytes to the tagged-text reader as a settings or project file.
#include "fuzzsupport.h"
#include "engine/lineio.h"
#include "engine/tagtext.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HeadlessHost* host = fuzzhost();
    host->asked.clear();
    // A C library may refuse a buffer of size zero, so an empty input can end here.
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f)
        return 0;
    macfgets_reset();
    BHString s;
    for (const char* name : {"Prefs", "A", "S"}) {
        // A section is passed over only when the call returns nonzero and left no text; text that
        // came with a nonzero result is still read.
        if (OpenSectionTag(f, name, s, 1, 0) != 0 && !s.getText())
            continue;
        GetSectionValue("size", s);
        GetArraySize("A", s);
        GetArrayStart("A", s);
        tagindextype index;
        GetArrayIndex(index, s);
        arraymenberentrystr cache;
        // Starts one below the first member; index and cache carry over from pass to pass and are
        // freed after the loop.
        for (int i = -1; i < 4; ++i) {
            GetArrayMember("A", i, s, nullptr, nullptr, 0);
            GetArrayMember("A", i, s, &index, &cache, 1);
        }
        freearraycache(cache);
        freetagindex(index);
        if (const char* v = GetSectionValue("v", s)) {
            float x[8];
            int32_t n[8];
            LoadXFloat(v, x, 8);
            LoadXInt(v, n, 8);
        }
    }
    OpenSectionTagDirect(f, "A", s, 1, 1);
    fclose(f);
    return 0;
}
