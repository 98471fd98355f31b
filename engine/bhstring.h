// Growable text buffer: every text builder of the program appends to one.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// How a text's block grows: realloc; tests of the out-of-memory path
// install their own. Null leaves the block as it was.
class TextAllocator {
public:
    virtual ~TextAllocator() = default;
    virtual void* resize(void* block, size_t bytes);
};
void settextallocator(TextAllocator* allocator);

class BHString {
public:
    BHString();
    ~BHString();
    BHString(const BHString&) = delete;
    BHString& operator=(const BHString&) = delete;

    // 1 on success, 0 when the buffer could not grow (the text is then unchanged).
    int32_t append(const char* text);
    int32_t append(const char* text, size_t n);
    int32_t appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t vappendf(const char* format, va_list ap);
    char* getText() const { return intbuf; }
    void reset()
    {
        if (curlen > 0) {
            curlen = 0;
            intptr = intbuf;
            *intptr = 0;
        }
    }

    // Cuts the text to `len` characters (never grows it).
    void truncate(int32_t len)
    {
        if (len >= 0 && len < curlen) {
            curlen = len;
            intptr = intbuf + len;
            *intptr = 0;
        }
    }
    int32_t length() const { return curlen; }
    int32_t capacity() const { return curmaxlen; }


    // Makes room for n more characters plus the terminator (a text built
    // in pieces of known size then grows once); false when impossible.
    bool reserve(size_t n);

    char* intbuf;
    char* intptr;
    const char* creturn;
    int32_t curlen;
    int32_t curmaxlen;
};
