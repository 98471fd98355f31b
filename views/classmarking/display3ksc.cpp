// The classification file of a result page: every marker row as a gene of
// its class group.
#include "views/classmarking/display3.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"

#include <string>

int Display3::SaveAsKSC(char withadditional)
{
    std::string path = "*.ksc";
    if (!fname2write || !fname2write(path, "ksc"))
        return 0;
    return WriteKSC(path.c_str(), withadditional);
}
