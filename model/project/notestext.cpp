/*
 * Marks and unmarks the lines in one pass each, telling a line start by the line feed before it.
 */
#include "model/project/notestext.h"

std::string notestext2save(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    out += '>';
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\n' && i + 1 < text.size())
            out += '>';
    }
    return out;
}

std::string notestext2load(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Only one mark goes: ">>a" gives ">a".
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '>' || (i > 0 && text[i - 1] != '\n'))
            out += text[i];
    return out;
}
