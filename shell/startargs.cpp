/*
 * Turns the process arguments, the engine's command line and document names into values the shell
 * can act on. The functions keep no state between calls and treat paths as plain text, without
 * looking at the disk. hostprogrammode takes joined text such as joinotherparams builds, while
 * handoverpath goes through single arguments and needs a folder ending in "/", as
 * applicationfolder returns it. datafileoption expects a list shaped like that of
 * splitcommandline, with the folder at index 0.
 */
#include "shell/startargs.h"

#include <cstring>

namespace {

constexpr size_t kMaxArgs = 32;
constexpr size_t kMaxArgLength = 254;

bool endswith(const std::string& s, const char* tail)
{
    const size_t n = strlen(tail);
    // The size test comes first: with a shorter s the subtraction would wrap round and compare
    // would throw.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

std::string joinotherparams(int argc, const char* const* argv)
{
    std::string s;
    for (int i = 1; i < argc; ++i) {
        s += '#';
        s += argv[i];
    }
    return s;
}

int qtswitch(int argc, const char* const* argv, int i)
{
    // Those of the application, its windows and style, and of X11.
    static const char* const valued[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                         "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                                         "geometry", "style", "stylesheet"};
    static const char* const plain[] = {"reverse", "widgetcount", "nograb", "dograb"};
    static const char* const joined[] = {"style=", "stylesheet=", "qmljsdebugger="};
    if (i <= 0 || i >= argc || !argv[i] || argv[i][0] != '-')
        return 0;
    const char* name = argv[i] + (argv[i][1] == '-' ? 2 : 1);
    for (const char* v : valued)
        if (strcmp(name, v) == 0)
            return i + 1 < argc ? 2 : -1;
    for (const char* v : plain)
        if (strcmp(name, v) == 0)
            return 1;
    // Reached by "-style=fusion", which does not equal "style" above; its value sits in the same
    // argument, so one is taken.
    for (const char* v : joined)
        if (strncmp(name, v, strlen(v)) == 0)
            return 1;
    return 0;
}

std::string folderof(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string applicationfolder(const std::string& exepath)
{
    std::string folder = folderof(exepath);
    // Inside a bundle the executable lies three levels below the folder that holds it.
    if (endswith(folder, ".app/Contents/MacOS/")) {
        // The tail goes with its leading slash: "/Apps/X.app/Contents/MacOS/" becomes
        // "/Apps/X.app", from which folderof yields "/Apps/".
        std::string bundle = folder.substr(0, folder.size() - strlen("/Contents/MacOS/"));
        return folderof(bundle);
    }
    return folder;
}

bool hostprogrammode(const std::string& otherparams) { return otherparams.find("GSPRING") != std::string::npos; }

bool handoverpath(const std::vector<std::string>& args, const std::string& appfolder, std::string& path)
{
    for (const std::string& a : args) {
        const size_t g = a.find("GSPRING");
        if (g == std::string::npos)
            continue;
        const size_t slash = a.find('/', g);
        // The first argument with "GSPRING" decides; without a name after its slash the search
        // ends and path stays unchanged.
        if (slash == std::string::npos || slash + 1 >= a.size())
            return false;
        path = appfolder + a.substr(slash + 1);
        return true;
    }
    return false;
}

std::vector<std::string> splitcommandline(const std::string& folder, const std::string& text, bool* toomany)
{
    std::vector<std::string> args;
    args.push_back(folder.substr(0, kMaxArgLength));
    if (toomany)
        *toomany = false;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // One token: a space ends it unless inside quotes; a closing quote ends it at once.
        std::string token;
        int quotes = 0;
        while (i < n) {
            const char c = text[i];
            // A blank met while quotes is 1 belongs to the word, so -l"my file.csv" stays whole;
            // an unclosed quote runs to the end of the text.
            if (c == ' ' && quotes != 1)
                break;
            token += c;
            ++i;
            if (c == '"' && ++quotes == 2)
                break;
        }
        args.push_back(token.substr(0, kMaxArgLength));
        while (i < n && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        // Argument 0 counts, so 31 words fit. Blanks after the last word are already skipped and
        // do not set toomany.
        if (args.size() >= kMaxArgs) {
            // Only a word left over is worth a warning.
            if (toomany)
                *toomany = i < n;
            break;
        }
    }
    return args;
}

std::string datafileoption(const std::vector<std::string>& args)
{
    std::string file;
    for (size_t k = 1; k < args.size(); ++k) {
        if (args[k].compare(0, 2, "-l") != 0)
            continue;
        // A later "-l" replaces an earlier one, even when nothing follows it.
        file.clear();
        for (size_t i = 2; i < args[k].size(); ++i)
            if (args[k][i] != '"')
                file += args[k][i];
    }
    return file;
}

DocumentKind documentkind(const std::string& path)
{
    if (path.size() <= 4)
        return DocumentKind::Ignore;
    // Extensions of three letters are recognised: "data.json" has a "j" here and counts as
    // NoExtension. The comparisons below are case-sensitive, so ".CSV" ends as Unknown.
    if (path[path.size() - 4] != '.')
        return DocumentKind::NoExtension;
    const std::string ext = path.substr(path.size() - 4);
    if (ext == ".csv" || ext == ".ksp" || ext == ".ksg")
        return DocumentKind::Open;
    if (ext == ".ksd" || ext == ".kse" || ext == ".ksf")
        return DocumentKind::HandOver;
    if (ext == ".gsc")
        return DocumentKind::GeneList;
    if (ext == ".ksc")
        return DocumentKind::Classification;
    return DocumentKind::Unknown;
}
