// The help folder is complete: every page the program can open is there, the
// pages' links and pictures land, and the index leads to everything.
#include "docsupport.h"
#include "engine/version.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <regex>
#include <set>

namespace {

using namespace kvdocs;

// A help path names a page inside the help folder: relative, plain names, ".htm".
bool ishelppath(const std::string& text)
{
    // The whole text must match: "Dialogs/PCAWindow.htm" does, while "../index.htm" does not,
    // since a folder name may hold no dot.
    static const std::regex form("[A-Za-z0-9_]+(/[A-Za-z0-9_]+)*\\.htm");
    return std::regex_match(text, form);
}

bool sourcefile(const fs::path& file)
{
    const std::string ext = file.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".cc" || ext == ".hpp";
}

// The help paths the program's sources name, each with the first place that
// names it. Pages reach the help window by many roads (showhelp, the boxes'
// help buttons, the windows' own pages, the parameter editor's "title|page"),
// so every string literal that is a help path counts, without its anchor.
std::map<std::string, std::string> codehelppaths()
{
    // These names are skipped only directly under the source root (depth 0); a folder called
    // "data" further down is still scanned.
    static const std::set<std::string> notprogram = {"tests", "bench", "fuzz", "data", "docs", "scripts"};
    // Group 1 is the text between the quotes, with its anchor if it has one.
    static const std::regex literal("\"([^\"\\n]*\\.htm(#[^\"\\n]*)?)\"");
    std::map<std::string, std::string> paths;
    const fs::path root = sourcedir();
    // This form of the iterator throws on an error, so an unreadable folder fails the test instead
    // of shortening the scan.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // Hidden folders and those whose name starts with "build" are skipped at any depth.
            // The help folder is left out by its path from the root, so that only the program's
            // own code counts as naming a page.
            const bool skip = name[0] == '.' || name.rfind("build", 0) == 0 ||
                              (it.depth() == 0 && notprogram.count(name)) ||
                              it->path().lexically_relative(root) == fs::path("app/Help");
            // Without this call the next ++it would descend into the folder; continue alone skips
            // only its entry.
            if (skip)
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !sourcefile(it->path()))
            continue;
        std::istringstream lines(readtext(it->path()));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            // A plain search first, which spares the regex on lines that cannot match.
            if (line.find(".htm") == std::string::npos)
                continue;
            for (std::sregex_iterator m(line.begin(), line.end(), literal), end; m != end; ++m) {
                std::string page = (*m)[1].str();
                // Keeps what follows the last '|', then what precedes the first '#':
                // "Axes|Dialogs/PCAWindow.htm#top" becomes "Dialogs/PCAWindow.htm". Text without
                // either mark passes through unchanged.
                page = page.substr(page.rfind('|') == std::string::npos ? 0 : page.rfind('|') + 1);
                page = page.substr(0, page.find('#'));
                // emplace leaves an existing entry alone, so a page named in several places keeps
                // the one the directory walk met first.
                if (ishelppath(page))
                    paths.emplace(page, it->path().lexically_relative(root).generic_string() + ":" +
                                            std::to_string(number));
            }
        }
    }
    return paths;
}

// The targets of a page's links and pictures.
std::vector<std::string> targetsof(const std::string& html)
{
    // Group 2 is the value between double quotes; the attribute's name matches in either case.
    static const std::regex attribute("\\b(href|src)\\s*=\\s*\"([^\"]*)\"", std::regex::icase);
    std::vector<std::string> targets;
    for (std::sregex_iterator m(html.begin(), html.end(), attribute), end; m != end; ++m)
        targets.push_back((*m)[2].str());
    return targets;
}

bool haspicture(const std::string& target)
{
    // The size test comes first so that size() - 4 cannot wrap around on a short target; a bare
    // ".png" is no picture either.
    return target.size() > 4 && target.compare(target.size() - 4, 4, ".png") == 0;
}

bool hasanchor(const std::string& html, const std::string& anchor)
{
    const std::regex named("\\b(name|id)\\s*=\\s*\"" + anchor + "\"", std::regex::icase);
    return std::regex_search(html, named);
}

// A link's file relative to the help folder, or empty when it leaves the folder.
std::string landing(const std::string& page, const std::string& target)
{
    // From page "Dialogs/PCAWindow.htm", the target "../Images/pca.png" lands on "Images/pca.png".
    // A target that is only an anchor, such as "#top", lands on the page itself.
    const std::string file = target.substr(0, target.find('#'));
    if (file.empty())
        return page;
    const fs::path at = (fs::path(page).parent_path() / file).lexically_normal();
    // Normalizing folds each ".." into the folder before it, so one still in front points above
    // the help folder. An absolute target replaces the page's folder when joined, which
    // is_absolute() catches.
    if (at.is_absolute() || at.empty() || *at.begin() == "..")
        return std::string();
    return at.generic_string();
}

TEST(HelpFiles, EveryPageTheProgramOpensIsThere)
{
    const std::map<std::string, std::string> paths = codehelppaths();
    // The sources were found: the program opens dozens of pages.
    ASSERT_GE(paths.size(), 30u) << "the scan of " << sourcedir() << " found too few help paths";
    EXPECT_TRUE(paths.count("index.htm"));
    for (const auto& [page, where] : paths)
        EXPECT_TRUE(fs::is_regular_file(helpdir() / page)) << "no help page " << page << " (named at " << where << ")";
}

TEST(HelpFiles, LinksAndPicturesLandInsideTheHelp)
{
    const std::vector<std::string> pages = helppages();
    ASSERT_FALSE(pages.empty());
    for (const std::string& page : pages) {
        const std::string html = readtext(helpdir() / page);
        for (const std::string& target : targetsof(html)) {
            SCOPED_TRACE(page + " -> " + target);
            // Refuses targets that start with a scheme, such as "mailto:". This must come before
            // landing(), which would take such a target for a relative path.
            ASSERT_FALSE(std::regex_search(target, std::regex("^[A-Za-z][A-Za-z0-9+.-]*:")))
                << "the help reads without the network or other files";
            const std::string file = landing(page, target);
            ASSERT_FALSE(file.empty()) << "leaves the help folder";
            ASSERT_TRUE(fs::is_regular_file(helpdir() / file)) << "missing";
            if (haspicture(file)) {
                EXPECT_EQ(file.rfind("Images/", 0), 0u) << "pictures live in Images/";
            }
            const size_t hash = target.find('#');
            // For a link within the page, file is the page itself, so its anchor is looked up
            // there.
            if (hash != std::string::npos) {
                EXPECT_TRUE(hasanchor(readtext(helpdir() / file), target.substr(hash + 1))) << "no such anchor";
            }
        }
    }
}

TEST(HelpFiles, TheIndexLeadsToEveryPageAndPicture)
{
    // A breadth-first walk over the links. A file enters reached when it is first seen, not when
    // it is read, so pages that link to each other are queued once and the loop ends.
    std::set<std::string> reached = {"index.htm"};
    std::deque<std::string> queue = {"index.htm"};
    while (!queue.empty()) {
        const std::string page = queue.front();
        queue.pop_front();
        for (const std::string& target : targetsof(readtext(helpdir() / page))) {
            const std::string file = landing(page, target);
            // The order of the conditions matters: insert runs before the extension is tested, so
            // pictures are marked as reached although only pages are queued. Targets that do not
            // land on a file are passed over here; the test above reports them.
            if (!file.empty() && fs::is_regular_file(helpdir() / file) && reached.insert(file).second &&
                fs::path(file).extension() == ".htm")
                queue.push_back(file);
        }
    }
    std::error_code error;
    for (fs::recursive_directory_iterator it(helpdir(), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) {
            const std::string file = it->path().lexically_relative(helpdir()).generic_string();
            EXPECT_TRUE(reached.count(file)) << file << " cannot be reached from index.htm";
        }
}

TEST(HelpFiles, TheIndexGivesTheProgramsVersion)
{
    // The name, one space and kCitedVersion must stand together in the page's source, with no tag
    // between them, so the index has to change along with that constant.
    EXPECT_NE(readtext(helpdir() / "index.htm").find(std::string("Kestrivale ") + kCitedVersion), std::string::npos);
}

TEST(HelpFiles, PagesArePlainHtmlAndTheFolderIsSmall)
{
    uintmax_t bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(helpdir(), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) {
            bytes += it->file_size();
            const std::string ext = it->path().extension().string();
            EXPECT_TRUE(ext == ".htm" || ext == ".png") << it->path() << ": only pages and PNG pictures";
        }
    // The limit is 5,242,880 bytes for pages and pictures together, and the sum must stay below
    // it.
    EXPECT_LT(bytes, 5u * 1024 * 1024);
    for (const std::string& page : helppages()) {
        const std::string html = readtext(helpdir() / page);
        EXPECT_FALSE(std::regex_search(html, std::regex("<script|javascript:", std::regex::icase))) << page;
        // An empty title fails, as does one with a tag inside, since at least one character other
        // than '<' must stand between the tags.
        EXPECT_TRUE(std::regex_search(html, std::regex("<title>[^<]+</title>", std::regex::icase))) << page;
    }
}

} // namespace
