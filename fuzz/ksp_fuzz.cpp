// Feeds arbitrary class-marking projects to the project reader: a small
// data set (12 genes, 6 samples in two classes) is opened once in a
// class-marking window; each input is read into a window freshly built for
// it, as when a ".ksp" file is opened, and its first line is also parsed
// as a marker line.
#include "classmarker/cmdata.h"
#include "classmarker/cmparams.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "fuzzsupport.h"
#include "graphics/graphwindows.h"
#include "model/data/dataset.h"
#include "views/classmarking/maincontrol.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

const char kspsample[] = "Name,Description,\"A|s1\",\"A|s2\",\"A|s3\",\"B|s4\",\"B|s5\",\"B|s6\"\n"
                          "g0,d,1,2,3,4,5,6\ng1,d,1.1,2.1,2.9,0,1,0\ng2,d,0.9,2,3.2,5,5,5\n"
                          "g3,d,5,1,0,1,1,1\ng4,d,5.2,1.1,0.1,2,2,3\ng5,d,4.8,0.9,0.2,7,8,9\n"
                          "g6,d,0,0,9,1,2,1\ng7,d,0.1,0.2,8.8,3,3,3\ng8,d,0.2,0.1,9.1,4,4,4\n"
                          "g9,d,3,3,3,0,0,0\ng10,d,3.1,2.9,3.2,1,1,1\ng11,d,,2,1,2,2,2\n";

struct FuzzHost : ShellHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(0);
};

void openfilter()
{
    cmlogfirst = 0, valceiling = 1e6f, valfloor = -1e6f, valmindiff = 0, valminratio = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzHost* host = nullptr;
    static ks3instance* inst = nullptr;
    static const std::string path = [] {
        const auto dir = fuzzfolder("ksp");
        host = new FuzzHost;
        macApp.set(host);
        host->window->AllocateWH(800, 600);
        selectgrdevice(0);
        classmarker = 1;
        const std::string csv = (dir / "sample.csv").string();
        FILE* f = fopen(csv.c_str(), "wb");
        fputs(kspsample, f);
        fclose(f);
        inst = new ks3instance;
        const bool read = inst->readcsvdata(csv.c_str(), nullptr, 0);
        openfilter();
        if (!read || !inst->applydatafilter() || !inst->makeclasstables())
            abort();
        return (dir / "project.ksp").string();
    }();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    delete maincontrol;
    maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, inst, nullptr);
    maincontrol->displays[0]->ExtractClassInfo(att2class);
    inst->ksppath = path;
    maincontrol->LoadKSP(path.c_str());
    openfilter();

    const std::string text(reinterpret_cast<const char*>(data), size);
    markertype marker;
    LoadOneMarker(&marker, text.substr(0, text.find('\n')).c_str());
    return 0;
}
