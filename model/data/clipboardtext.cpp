/*
 * Copies the clipboard's text into a growing malloc'd buffer that passes to the caller on success
 * and is freed here on failure.
 */
#include "model/data/clipboardtext.h"

#include "engine/callbacks.h"
#include "engine/report.h"

#include <cstdlib>

char* readclipboardtext(long* length)
{
    *length = 0;
    // The growing loop would take an empty clipboard for a full one.
    if (!clipboardtextlength || clipboardtextlength() <= 0) {
        message(0, "The clipboard holds no text.\nCopy a table of genes first.");
        return nullptr;
    }
    constexpr long MB = 1048576;
    char* text = nullptr;
    for (long size = MB; size < 10 * MB; size += MB) {
        char* grown = static_cast<char*>(realloc(text, size_t(size)));
        if (!grown) {
            free(text);
            message(0, "Out of memory.");
            return nullptr;
        }
        text = grown;
        const long got = clipboard2txt(text, size);
        // A read of size - 1 bytes or more may have been cut off, so it is repeated with a larger
        // buffer.
        if (got < size - 1) {
            text[got] = 0;
            *length = got;
            return text;
        }
    }
    free(text);
    message(0, "Data exceeds max size of 10MB.");
    return nullptr;
}
