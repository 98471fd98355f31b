// The colouring schemes in a clustering project: the section "ColorScheme"
// with the manager's state, then one section "ColorScheme%d" per scheme with
// its name, its group names and the group of every gene.
#include "engine/report.h"
#include "engine/tagtext.h"
#include "treecompare/classsections.h"
#include "treecompare/colorscheme.h"
#include "views/clusterwindow.h"

#include <string>
#include <vector>

int ColorScheme::SaveColorScheme(FILE* f)
{
    OpenTag(f, "ColorScheme");
    PutOneValue(f, "isenabled", "%d", int(enabled));
    PutOneValue(f, "stripenabled", "%d", int(stripenabled));
    PutOneValue(f, "curnbrofschemes", "%d", int(nbrschemes));
    PutOneValue(f, "curselscheme", "%d", int(curscheme));
    CloseTag(f, "ColorScheme");
    for (int i = 0; i < nbrschemes; ++i) {
        const scheme& s = schemes[i];
        const std::string section = "ColorScheme" + std::to_string(i);
        const std::string names = section + "tablename", groups = section + "clusterobj";
        OpenTag(f, section.c_str());
        PutOneValue(f, "colschemename", "%s", s.name.c_str());
        PutOneValue(f, "nofcluster", "%d", int(s.lastgroup + 1));
        BHOpenArray(f, names.c_str(), int(s.groupnames.size()));
        for (size_t g = 0; g < s.groupnames.size(); ++g)
            PutOneArrayValueString(f, int(g), s.groupnames[g].c_str());
        CloseArray(f, names.c_str());
        BHOpenArray(f, groups.c_str(), int(s.stored.size()));
        for (size_t o = 0; o < s.stored.size(); ++o)
            PutOneArrayValue(f, int(o), "%d", int(s.stored[o]));
        CloseArray(f, groups.c_str());
        CloseTag(f, section.c_str());
    }
    return 0;
}

int ColorScheme::OpenColorScheme(FILE* f, BHString* buffer)
{
    BHString own;
    BHString& section = buffer ? *buffer : own;
    auto missing = [] {
        message(0, "%s", kMissingClassification);
        return 1;
    };
    long isenabled = 0, strip = 0, count = 0, selected = -1;
    if (opensection(f, "ColorScheme", section) != 0 || !sectionint(section, "isenabled", isenabled) ||
        !sectionint(section, "stripenabled", strip) || !sectionint(section, "curnbrofschemes", count) ||
        !sectionint(section, "curselscheme", selected))
        return missing();
    // A project never holds more schemes than the manager has room for.
    if (count < 0 || count > MAXSCHEMES - nbrschemes || selected < -1 || selected >= count)
        return missing();
    enabled = 1;
    stripenabled = strip ? 1 : 0;
    const int n = genes();
    tagindextype index;
    std::vector<const char*> members;
    std::vector<uint32_t> groups(size_t(n > 0 ? n : 1));
    for (long i = 0; i < count; ++i) {
        const std::string name = "ColorScheme" + std::to_string(i);
        std::string schemename;
        long groupcount = 0;
        if (opensection(f, name.c_str(), section) != 0 || !sectionvalue(section, "colschemename", schemename) ||
            !sectionint(section, "nofcluster", groupcount) || groupcount < 1 || groupcount > long(MAXGROUPS) ||
            !GetArrayIndex(index, section) ||
            !arraymembers(section, index, (name + "tablename").c_str(), int(groupcount), members)) {
            freetagindex(index);
            return missing();
        }
        std::vector<std::string> names;
        for (const char* m : members) {
            if (!m) {
                freetagindex(index);
                return missing();
            }
            names.push_back(membertext(m, 254));
        }
        const bool complete = arraymembers(section, index, (name + "clusterobj").c_str(), n, members);
        freetagindex(index);
        if (!complete)
            return missing();
        for (int o = 0; o < n; ++o) {
            long g = 0;
            if (!memberint(members[size_t(o)], 0, groupcount - 1, g))
                return missing();
            groups[size_t(o)] = uint32_t(g);
        }
        std::vector<const char*> pointers;
        for (const std::string& s : names)
            pointers.push_back(s.c_str());
        const char marked = groupcount == 2 && names[1] == "Marked genes" ? 1 : 0;
        redrawonadd = 0;
        AddOneColorScheme(groups.data(), schemename.substr(0, 255).c_str(), pointers.data(), marked,
                          int(pointers.size()));
        redrawonadd = 1;
    }
    curscheme = int16_t(selected);
    SetTableLines();
    return 0;
}

void savecolorschemesections(FILE* stream)
{
    if (colscheme)
        colscheme->SaveColorScheme(stream);
}

void opencolorschemesections(FILE* stream, BHString& section)
{
    if (colscheme)
        colscheme->OpenColorScheme(stream, &section);
}
