// The process arguments and the engine command line, as plain functions.
#pragma once

#include <string>
#include <vector>

// The other arguments of the process joined, each preceded by "#".
std::string joinotherparams(int argc, const char* const* argv);
// The switches Qt takes from every program's command line (-style fusion,
// -platform offscreen, -reverse...), with one or two dashes: how many
// arguments the one at argv[i] takes with its value, 0 when it is not one of
// them. -1 for a switch whose value is missing.
int qtswitch(int argc, const char* const* argv, int i);
// The folder of a path, ending in "/"; empty when the path holds no "/".
std::string folderof(const std::string& path);
// The folder that holds the application: the folder around a bundle when the
// executable lies in "<name>.app/Contents/MacOS/", else the executable's folder.
std::string applicationfolder(const std::string& exepath);
// Host-program mode: an argument holds "GSPRING".
bool hostprogrammode(const std::string& otherparams);
// The hand-over file named by the argument that holds "GSPRING": the
// application folder followed by the text after the first "/" that follows
// "GSPRING". False when no argument holds "GSPRING/..." with a name after it.
bool handoverpath(const std::vector<std::string>& args, const std::string& appfolder, std::string& path);

// Splits an engine command line into at most 32 arguments, argument 0 being
// the executable's folder; double quotes group words and stay in the words.
// Sets toomany when the limit cut the line.
std::vector<std::string> splitcommandline(const std::string& folder, const std::string& text, bool* toomany);
// The data file of the last argument that begins with "-l", quotes removed.
std::string datafileoption(const std::vector<std::string>& args);

// What opening a document does, by its extension.
enum class DocumentKind { Ignore, NoExtension, Open, HandOver, GeneList, Classification, Unknown };
DocumentKind documentkind(const std::string& path);
