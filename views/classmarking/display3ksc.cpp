// The classification file of a result page: every marker row as a gene of
// its class group.
#include "views/classmarking/display3.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"

#include <string>

int Display3::WriteKSC(const char* path, char withadditional)
{
    // Everything is formed first: a file that cannot be written is left as it was.
    std::string out;
    cwritef(0x017F0000, "Save ksc");
    for (int32_t g = 0; clagrp && marks && g < nbrclassifs; ++g) {
        const cmclassgroup& grp = clagrp[g];
        const std::string cname = cmcleancell(GetCName(marks[grp.first].classes[0]).c_str());
        cwritef(0, "ID %d Size %d Classif %s\n", int(g), int(grp.last - grp.first + 1), cname.c_str());
        for (int32_t s = 0; s < grp.nbrsubgroups; ++s) {
            const cmsubgroup& sub = grp.subgroups[s];
            cwritef(0, "Sub %d\n", int(s));
            int32_t end = sub.last;
            if (!withadditional && sub.hasseparator && sub.firstseparator >= 0)
                end = sub.firstseparator - 1;
            for (int32_t m = sub.first; m <= end && m < nbrmarks; ++m) {
                const genexptype* gene = objdata ? objdata[marks[m].thegene] : nullptr;
                cwritef(0, "%d -> %s\n", int(m), gene && gene->description ? gene->description : "");
                out += cmcleancell(gene ? gene->name : "");
                out += kv_format("\t%d\t1.0\t0\t", int(g));
                out += cname;
                out += '\n';
            }
        }
    }
    SafeFile file;
    FILE* f = file.open(path);
    if (!f) {
        message(0, "Can't open %s for writing.", path);
        return 0;
    }
    if (fwrite(out.data(), 1, out.size(), f) != out.size() || !file.commit()) {
        message(0, "Can't write %s.\nThe previous file, if any, is unchanged.", path);
        return 0;
    }
    return 1;
}

int Display3::SaveAsKSC(char withadditional)
{
    std::string path = "*.ksc";
    if (!fname2write || !fname2write(path, "ksc"))
        return 0;
    return WriteKSC(path.c_str(), withadditional);
}
