// The experiment tree's sections. A section is read into a tree of its own
// and checked whole (counts, node links, values) before it is handed over:
// a damaged file leaves the tree that was there.
#include "model/project/exptreedata.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "engine/numbertext.h"
#include "engine/report.h"
#include "engine/tagtext.h"
#include "model/instance/pca.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t LOGTREE = 0x007F7F00;

double secondssince(uint32_t start) { return (tickcount() - start) / 60.0; }

// The section texts can be long (one line holds a value of every leaf): they
// are scanned here character by character, each number read from a short
// copy, so that no call runs over the whole rest of the text.
const char* skipto(const char* p, char c)
{
    while (*p && *p != c)
        ++p;
    return p;
}

const char* skiptoeither(const char* p, char a, char b)
{
    while (*p && *p != a && *p != b)
        ++p;
    return p;
}

// The whole number at p (its leading blanks passed over), 0 when none.
int32_t wholeat(const char* p)
{
    char token[24];
    size_t n = 0;
    while (*p == ' ')
        ++p;
    while (n + 1 < sizeof token && (p[n] == '-' || p[n] == '+' || (p[n] >= '0' && p[n] <= '9')))
        token[n] = p[n], ++n;
    token[n] = 0;
    return int32_t(strtol(token, nullptr, 10));
}

// The number at p as the C library reads it (leading blanks and line ends
// passed over), rounded to float.
float numberat(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    char token[128];
    size_t n = 0;
    while (n + 1 < sizeof token && p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\n' && p[n] != '\r')
        token[n] = p[n], ++n;
    token[n] = 0;
    return float(c_strtod(token, nullptr));
}

// The members of an array one after another: each value runs from its '='
// to the end of its line; a member must lie before the array's end line.
class arraywalk {
public:
    arraywalk(const char* name, BHString& section)
    {
        at = GetArrayStart(name, section);
        if (at)
            end = strstr(at, (std::string("  </array ") + name + ">").c_str());
    }
    // The next member's value (to its line end), or null when there is none.
    const char* next()
    {
        if (!at || !end)
            return nullptr;
        const char* eq = skipto(at, '=');
        if (!*eq || eq > end)
            return nullptr;
        at = skipto(eq + 1, '\n');
        return eq + 1;
    }

private:
    const char* at = nullptr;
    const char* end = nullptr;
};

// The members 0 to n - 1 of an array by their indices (null where one is
// missing; the first line of an index counts), in one walk over its lines.
std::vector<const char*> membersbyindex(const char* name, BHString& section, int32_t n)
{
    std::vector<const char*> members(size_t(n), nullptr);
    const char* text = section.getText();
    const char* header = text ? strstr(text, (std::string("  <array ") + name + " size=").c_str()) : nullptr;
    if (!header)
        return members;
    const char* end = strstr(header, (std::string("  </array ") + name + ">").c_str());
    for (const char* line = skipto(header, '\n'); *line;) {
        const char* start = line + 1;
        if (!*start || (end && start >= end))
            break;
        const char* eq = skiptoeither(start, '=', '\n');
        if (*eq == '=' && *start >= '0' && *start <= '9') {
            const int32_t k = wholeat(start);
            if (k >= 0 && k < n && !members[size_t(k)])
                members[size_t(k)] = eq + 1;
        }
        line = skipto(start, '\n');
    }
    return members;
}

// A text value: none when empty or beginning with a tab or a line end.
std::string textvalue(const char* v)
{
    if (!v || !*v || *v == '\t' || *v == '\r' || *v == '\n')
        return {};
    return std::string(v, size_t(skiptoeither(v, '\r', '\n') - v));
}

// The value of a line "key=value" among the lines before the section's
// first array, or null.
const char* headervalue(BHString& section, const char* key)
{
    const size_t n = strlen(key);
    for (const char* line = section.getText(); line && *line;) {
        const char* p = line;
        while (*p == ' ')
            ++p;
        if (p[0] == '<' && strncmp(p, "<array ", 7) == 0)
            return nullptr;
        if (strncmp(p, key, n) == 0 && p[n] == '=')
            return p + n + 1;
        line = skipto(p, '\n');
        if (*line)
            ++line;
    }
    return nullptr;
}

// A whole number of a count line, false when absent or not a number.
bool countvalue(BHString& section, const char* key, long& n)
{
    const char* v = headervalue(section, key);
    if (!v)
        return false;
    char token[24];
    size_t k = 0;
    while (k + 1 < sizeof token && v[k] && v[k] != '\n')
        token[k] = v[k], ++k;
    token[k] = 0;
    char* end = nullptr;
    n = strtol(token, &end, 10);
    return end != token;
}

// The node links of a stored tree: parent, first and second child (array
// positions, -1 none) of each node.
struct links {
    int32_t parent, child0, child1;
};

// Whether the links make one tree of N = 2L - 1 nodes: leaves first and
// childless, internal nodes with two children that name them as parent, the
// root last, every node reached once from it.
const char* checklinks(const std::vector<links>& l, int32_t leaves)
{
    const int32_t n = int32_t(l.size());
    if (n != 2 * leaves - 1)
        return "node count";
    const auto inrange = [n](int32_t i) { return i >= -1 && i < n; };
    for (int32_t k = 0; k < n; ++k) {
        const links& x = l[size_t(k)];
        if (!inrange(x.parent) || !inrange(x.child0) || !inrange(x.child1))
            return "node index";
        if (k < leaves && (x.child0 != -1 || x.child1 != -1))
            return "leaf with children";
        if (k >= leaves) {
            if (x.child0 < 0 || x.child1 < 0 || x.child0 == x.child1)
                return "node without two children";
            if (l[size_t(x.child0)].parent != k || l[size_t(x.child1)].parent != k)
                return "parent links";
        }
        if ((k == n - 1) != (x.parent == -1))
            return "root";
        if (x.parent >= 0 && l[size_t(x.parent)].child0 != k && l[size_t(x.parent)].child1 != k)
            return "parent links";
    }
    std::vector<uint8_t> seen(size_t(n), 0);
    std::vector<int32_t> stack{n - 1};
    int32_t reached = 0;
    while (!stack.empty()) {
        const int32_t k = stack.back();
        stack.pop_back();
        if (seen[size_t(k)])
            return "cycle";
        seen[size_t(k)] = 1;
        ++reached;
        if (l[size_t(k)].child0 >= 0) {
            stack.push_back(l[size_t(k)].child0);
            stack.push_back(l[size_t(k)].child1);
        }
    }
    return reached == n ? nullptr : "cycle";
}

// One name or description section into texts (G entries): 0 read, 1 not.
int loadtexts(FILE* f, const char* name, std::vector<std::string>& texts, const char* missing)
{
    BHString section;
    if (OpenSectionTag(f, name, section, 0, 0) != 0) {
        cwritef(0x0100007F, "%s", missing);
        return 1;
    }
    const char* p = section.getText();
    for (size_t g = 0; g < texts.size(); ++g) {
        const char* eq = p ? skipto(p, '=') : nullptr;
        const char* lf = eq && *eq ? skipto(eq, '\n') : nullptr;
        if (!lf || !*lf)
            return 1;
        size_t n = size_t(lf - eq - 1);
        if (n > 0 && eq[n] == '\r')
            --n;
        if (n > 0)
            texts[g].assign(eq + 1, n);
        p = lf;
    }
    return 0;
}

int loadorfs(FILE* f, ExpTree& tree, uint32_t start)
{
    if (loadtexts(f, "ExperimentTreeOrfName", tree.genenames, "Tree ORF names missing.\n") != 0)
        return 1;
    if (loadtexts(f, "ExperimentTreeOrfDescription", tree.genedescriptions, "Tree ORF descriptions missing.\n") != 0)
        return 1;
    cwritef(LOGTREE, "Tree orfs     [%.1f secs].\n", secondssince(start));
    return 0;
}

} // namespace

int readexptreetexts(FILE* f, ExpTree& tree, uint32_t start) { return loadorfs(f, tree, start); }

void writeexptree(FILE* f, const ExpTree& tree, uint8_t measure, int32_t selected, int32_t root,
                  const std::string& path)
{
    cwritef(0x017F0000, "Saving Tree : %s\n", path.c_str());

    OpenTag(f, "ExperimentTree");
    PutOneValue(f, "tnofgenes", "%d", tree.G);
    PutOneValue(f, "tnofnodes", "%d", tree.N);
    PutOneValue(f, "tnofmeasures", "%d", tree.L);
    PutOneValue(f, "TREEFILEVERSION", "%d", 2);
    PutOneValue(f, "fishselectedexp", "%d", selected);
    PutOneValue(f, "fishlastroot", "%d", root);
    PutOneValue(f, "distancemeasure", "%d", int(measure));
    const auto node = [&tree](int32_t k) -> const ExpTreeNode& { return *tree.nodes[size_t(k)]; };
    const auto index = [](const ExpTreeNode* n) { return n ? n->displayindex : -1; };
    BHOpenArray(f, "TreeNodeFullDistance", tree.N);
    for (int32_t k = 0; k < tree.N; ++k)
        PutOneArrayValue(f, k, "%.4f", double(node(k).height));
    CloseArray(f, "TreeNodeFullDistance");
    BHOpenArray(f, "TreeNodeArrayColor", tree.N);
    for (int32_t k = 0; k < tree.N; ++k)
        PutOneArrayValue(f, k, "%d", int(node(k).colour));
    CloseArray(f, "TreeNodeArrayColor");
    BHOpenArray(f, "TreeNodeArrayBackForward", tree.N);
    for (int32_t k = 0; k < tree.N; ++k) {
        const ExpTreeNode& n = node(k);
        PutOneArrayValue(f, k, "%d %d %d %d", index(n.parent), index(n.children[0]), index(n.children[1]),
                         n.identity);
    }
    CloseArray(f, "TreeNodeArrayBackForward");
    BHOpenArray(f, "TreeNodeArrayName", tree.N);
    for (int32_t k = 0; k < tree.N; ++k)
        PutOneArrayValueString(f, k, node(k).name.empty() ? "\t" : node(k).name.c_str());
    CloseArray(f, "TreeNodeArrayName");
    BHOpenArray(f, "TreeNodeArrayClass", tree.N);
    for (int32_t k = 0; k < tree.N; ++k)
        PutOneArrayValueString(f, k, node(k).cls.empty() ? "\t" : node(k).cls.c_str());
    CloseArray(f, "TreeNodeArrayClass");
    BHOpenArray(f, "TreeNodeRaw", tree.G);
    std::string line;
    std::vector<float> row(size_t(std::max(tree.L, 0)));
    for (int32_t g = 0; g < tree.G; ++g) {
        for (int32_t k = 0; k < tree.L; ++k)
            row[size_t(k)] = node(k).profile[size_t(g)];
        // "%.3f" at ordinary scale; data of concentrations keep their digits.
        line.clear();
        appenddatarow(line, row.data(), nullptr, row.size(), 3, '\t', false, "N");
        PutOneArrayValueString(f, g, line.c_str());
    }
    CloseArray(f, "TreeNodeRaw");
    CloseTag(f, "ExperimentTree");

    OpenTag(f, "ExperimentTreeOrfName");
    for (int32_t g = 0; g < tree.G; ++g)
        fprintf(f, "%d=%s\n", g, tree.genenames[size_t(g)].c_str());
    CloseTag(f, "ExperimentTreeOrfName");
    OpenTag(f, "ExperimentTreeOrfDescription");
    for (int32_t g = 0; g < tree.G; ++g)
        fprintf(f, "%d=%s\n", g, tree.genedescriptions[size_t(g)].c_str());
    CloseTag(f, "ExperimentTreeOrfDescription");

}

namespace {

// A damaged section's answer: the reason for the reader's message, and 3.
int damagedas(const char* reason, const char** why)
{
    *why = reason;
    return 3;
}

// The nodes of a version 2 tree: each one's colour, class, name, height and
// links (parent, children), the links checked before they are made. 0, or 3
// (with *why set when the section is damaged).
int readnodes(BHString& section, long leaves, ExpTree& tree, const char** why)
{
    long nodecount = 0;
    if (!countvalue(section, "tnofnodes", nodecount))
        return 3;
    if (nodecount != 2 * leaves - 1)
        return damagedas("node count", why);
    tree.N = int32_t(nodecount);
    std::vector<links> link(size_t(tree.N));
    arraywalk colours("TreeNodeArrayColor", section), classes("TreeNodeArrayClass", section),
        names("TreeNodeArrayName", section), heights("TreeNodeFullDistance", section),
        backforward("TreeNodeArrayBackForward", section);
    for (int32_t k = 0; k < tree.N; ++k) {
        ExpTreeNode& n = *tree.nodes[size_t(k)];
        n.leaf = k < tree.L ? 1 : 0;
        n.displayindex = k;
        const char* c = colours.next();
        const char* cl = classes.next();
        const char* nm = names.next();
        const char* h = heights.next();
        const char* bf = backforward.next();
        if (!c || !cl || !nm || !h || !bf)
            return 3;
        n.colour = uint32_t(wholeat(c));
        n.cls = textvalue(cl);
        n.name = textvalue(nm);
        n.height = numberat(h);
        // parent, first child, second child, identity
        const char* field[4] = {bf, nullptr, nullptr, nullptr};
        for (int i = 1; i < 4; ++i) {
            const char* sp = skiptoeither(field[i - 1], ' ', '\n');
            if (*sp != ' ')
                return 3;
            field[i] = sp + 1;
        }
        int32_t v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = *field[i] == '-' ? -1 : wholeat(field[i]);
        link[size_t(k)] = {v[0], v[1], v[2]};
        n.identity = wholeat(field[3]);
    }
    if (const char* bad = checklinks(link, tree.L))
        return damagedas(bad, why);
    for (int32_t k = 0; k < tree.N; ++k) {
        ExpTreeNode& n = *tree.nodes[size_t(k)];
        const links& x = link[size_t(k)];
        n.parent = x.parent >= 0 ? tree.nodes[size_t(x.parent)].get() : nullptr;
        n.children[0] = x.child0 >= 0 ? tree.nodes[size_t(x.child0)].get() : nullptr;
        n.children[1] = x.child1 >= 0 ? tree.nodes[size_t(x.child1)].get() : nullptr;
    }
    return 0;
}

// The leaves' values, gene by gene. 0, or 3 (with *why set when the
// section is damaged).
int readleafvalues(BHString& section, ExpTree& tree, const char** why)
{
    const char* text = section.getText();
    const char* p = GetArrayStart("TreeNodeRaw", section);
    if (!p) {
        message(-1, "There are no data in file.\n(TreeNodeRaw) section not found.");
        return 3;
    }
    try {
        for (int32_t k = 0; k < tree.N; ++k)
            tree.nodes[size_t(k)]->profile.assign(size_t(tree.G), TREEMISSING);
    } catch (const std::bad_alloc&) {
        return damagedas("counts", why);
    }
    for (int32_t g = 0; g < tree.G; ++g) {
        const char* eq = skipto(p, '=');
        if (!*eq) {
            message(-1, "Error while decoding (TreeNodeRaw) section (1).");
            cwritef(0x01007F00, "line %s\n", p);
            return 3;
        }
        p = eq + 1;
        for (int32_t n = 0; n < tree.L; ++n) {
            tree.nodes[size_t(n)]->profile[size_t(g)] = *p == 'N' ? TREEMISSING : numberat(p);
            p = skiptoeither(p, '\t', '\n');
            if (!*p) {
                message(-1, "Error while decoding (TreeNodeRaw) section (2).");
                return 3;
            }
            if (*p == '\n' && n < tree.L - 1) {
                const unsigned offset = unsigned(p - text);
                cwritef(loglevel::error, "************ Unexpected 'n' [%d,%d] %u\n", g, n, offset);
                const char* from = p - text > 50 ? p - 50 : text;
                for (int i = 0; i < 200 && from[i]; ++i)
                    cwritef(0x017F7F00, "%c", from[i]);
                cwritef(0x0100007F, "\n");
            }
            ++p;
        }
    }
    return 0;
}

} // namespace

int readexptree(FILE* f, const std::string& userpath, uint32_t start, ExpTreeRead& out)
{
    // A damaged section: the user who chose the file is told, a project's
    // reader only logs it.
    const auto damaged = [&](const char* why) {
        if (userpath.empty())
            cwritef(loglevel::error, "*** Error : damaged experiment tree (%s).\n", why);
        else
            message(-1, "The experiment tree in %s is damaged (%s).\nThe tree shown is unchanged.", userpath.c_str(),
                    why);
        return 3;
    };

    BHString section;
    if (OpenSectionTag(f, "ExperimentTree", section, 0, 0) != 0) {
        if (!userpath.empty())
            message(-1, "There are no experiment tree data present in file.");
        return 3;
    }
    cwritef(LOGTREE, "Tree loaded   [%.1f secs].\n", secondssince(start));

    long leaves = 0, genes = 0, version = 1, value = 0;
    if (!countvalue(section, "tnofmeasures", leaves))
        return 3;
    long measure = 0;
    if (countvalue(section, "distancemeasure", value) && value >= 0 && value <= 2)
        measure = value;
    if (!countvalue(section, "tnofgenes", genes))
        return 3;
    if (headervalue(section, "TREEFILEVERSION"))
        countvalue(section, "TREEFILEVERSION", version);
    cwritef(LOGTREE, "TreeFileType  [%d]\n", int(version));
    int32_t selected = -1, root = -1;
    if (countvalue(section, "fishselectedexp", value))
        selected = int32_t(value);
    if (countvalue(section, "fishlastroot", value))
        root = int32_t(value);
    cwritef(LOGTREE, "Measures      [%d]\n", int(leaves));
    cwritef(LOGTREE, "Genes         [%d]\n", int(genes));
    if (version != 1 && version != 2)
        return damaged("version");
    // Every leaf's value of every gene takes two characters at least.
    const size_t length = size_t(section.length());
    if (leaves < 1 || genes < 1 || double(leaves) * double(genes) * 2.0 > double(length))
        return damaged("counts");

    ExpTree tree;
    tree.L = int32_t(leaves);
    tree.G = int32_t(genes);
    tree.capacity = 2 * tree.L;
    try {
        tree.nodes.reserve(size_t(tree.capacity));
        for (int32_t k = 0; k < tree.capacity; ++k)
            tree.nodes.push_back(std::make_unique<ExpTreeNode>());
        tree.genenames.assign(size_t(tree.G), std::string());
        tree.genedescriptions.assign(size_t(tree.G), std::string());
    } catch (const std::bad_alloc&) {
        return damaged("counts");
    }

    if (version == 2) {
        const char* why = nullptr;
        if (const int r = readnodes(section, leaves, tree, &why))
            return why ? damaged(why) : r;
    } else {
        tree.N = tree.L;
        const std::vector<const char*> colours = membersbyindex("TreeNodeArrayColor", section, tree.L),
                                       classes = membersbyindex("TreeNodeArrayClass", section, tree.L),
                                       names = membersbyindex("TreeNodeArrayName", section, tree.L);
        for (int32_t k = 0; k < tree.L; ++k) {
            ExpTreeNode& n = *tree.nodes[size_t(k)];
            n.leaf = 1;
            n.identity = k;
            if (colours[size_t(k)])
                n.colour = uint32_t(wholeat(colours[size_t(k)]));
            if (classes[size_t(k)])
                n.cls = textvalue(classes[size_t(k)]);
            if (names[size_t(k)])
                n.name = textvalue(names[size_t(k)]);
        }
    }

    const uint32_t decodestart = tickcount();
    const char* why = nullptr;
    if (const int r = readleafvalues(section, tree, &why))
        return why ? damaged(why) : r;
    cwritef(LOGTREE, "Tree decode   [%.1f secs].\n", secondssince(decodestart));
    loadorfs(f, tree, start);
    out.tree = std::move(tree);
    out.version = int32_t(version);
    out.measure = uint8_t(measure);
    out.selected = selected;
    out.root = root;
    return 0;
}
