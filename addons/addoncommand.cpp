/*
 * Splits parameter text into arguments, quotes a command for showing, checks file names before
 * they become paths, and keeps the current add-on host. The argument list is what a host is given;
 * the shown line is made from it and never parsed back here. The host is reached through one seam
 * shared by all callers.
 */
#include "addons/addoncommand.h"

#include "engine/safefile.h"
#include "engine/seam.h"

#include <sys/stat.h>

bool splitparameters(const std::string& text, std::vector<std::string>& words)
{
    words.clear();
    std::string word;
    // Kept apart from word being non-empty, so that an empty pair of quotes still yields an
    // argument: a '' b gives three words, the second empty.
    bool inword = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inword)
                words.push_back(word);
            word.clear();
            inword = false;
            continue;
        }
        inword = true;
        if (c == '\'') {
            const size_t end = text.find('\'', i + 1);
            if (end == std::string::npos)
                return false;
            word.append(text, i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            size_t j = i + 1;
            for (; j < text.size() && text[j] != '"'; ++j) {
                // Before any other character the backslash stays, so "a\n" in the text gives three
                // characters: a, backslash, n.
                if (text[j] == '\\' && j + 1 < text.size() && (text[j + 1] == '"' || text[j + 1] == '\\'))
                    ++j;
                word.push_back(text[j]);
            }
            if (j >= text.size())
                return false;
            i = j;
        } else if (c == '\\' && i + 1 < text.size()) {
            word.push_back(text[++i]);
        } else {
            word.push_back(c);
        }
    }
    if (inword)
        words.push_back(word);
    return true;
}

std::string quotedword(const std::string& word)
{
    std::string q = "'";
    for (char c : word) {
        // it's becomes 'it'\''s': close the quote, add an escaped quote, open it again.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::string commanddisplay(const AddOnCommand& command)
{
    std::string line = quotedword(command.program);
    for (const std::string& a : command.arguments)
        line += " " + quotedword(a);
    if (!command.input.empty())
        line += " < " + quotedword(command.input);
    if (!command.output.empty())
        line += " > " + quotedword(command.output);
    else
        line += " &";
    return line;
}

bool pathinfolder(const std::string& folder, const std::string& name, std::string& path, std::string& why)
{
    path.clear();
    // A std::string can hold a zero byte, at which c_str() would end the name early for lstat.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        why = "\"" + name + "\" is not a file name inside the external program's folder";
        return false;
    }
    if (folder.empty() || folder.back() != '/') {
        why = "the external program has no folder of its own";
        return false;
    }
    const std::string p = folder + name;
    const std::string problem = filenameproblem(p);
    if (!problem.empty()) {
        why = problem;
        return false;
    }
    struct stat st;
    // A name that does not exist yet passes, as an output file is made only later.
    if (lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        why = p + " is a link";
        return false;
    }
    path = p;
    return true;
}

namespace {
// Constant initialisation puts the seam in place before any dynamic initialiser runs,
// hostenrolment below among them.
constinit Seam<AddOnHost> hostseam("add-on programs");
const SeamEnrolment hostenrolment(hostseam);
} // namespace

AddOnHost& addonhost() { return hostseam.get(); }
void setaddonhost(AddOnHost* host) { hostseam.set(host); }
