// A class-marking window over a small loaded data set: the graph host that
// answers prompts and questions from a script, a recorder of the texts
// drawn, and the fixture that opens the window and fills result pages.
#pragma once

#include "cmfixture.h"
#include "grtesthost.h"

#include "classmarker/cmparams.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "graphics/buttons.h"
#include "graphics/scrollbar.h"
#include "graphics/slider.h"
#include "model/instance/chipcore.h"
#include "views/classmarking/cmtables.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterframe.h"

#include <array>
#include <cstring>
#include <deque>
#include <tuple>


// A graph host that answers prompts and questions from a script and keeps
// the messages and the texts drawn.
struct PageHost : GraphTestHost {
    int ShowMessage(const char* text, const char*) override
    {
        messages.push_back(text);
        return 0;
    }
    int ShowYesNo(const char* text, const char*) override
    {
        questions.push_back(text);
        return yes;
    }
    std::string ShowGetText(const char* prompt, const char*) override
    {
        prompts.push_back(prompt);
        if (answers.empty())
            return "";
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    // The log lines with their attribute words.
    void AppendText(uint32_t attribute, const char* text) override
    {
        logged.push_back({attribute, text ? text : ""});
        GraphTestHost::AppendText(attribute, text);
    }
    // A stop asked for, as the Stop button asks it, once a run's progress of
    // this kind (1 cross-validation, 0 train-and-test) reaches `stopat`.
    int RunThreadProgress(int done, int, char flag, const char*) override
    {
        if (stopat > 0 && flag == stopflag && done == stopat)
            abortrequest();
        return 0;
    }
    // Button faces: the stock picture of each, with its rectangle.
    void InterDrawPicture(int device, int picture, int x1, int y1, int x2, int y2) override
    {
        pictures.push_back({device, picture, x1, y1, x2, y2});
    }
    struct Picture {
        int device, number, x1, y1, x2, y2;
    };
    // The face drawn last over (left, top)-(right, ...), -1 when none.
    int face(int left, int top, int right) const
    {
        for (auto p = pictures.rbegin(); p != pictures.rend(); ++p)
            if (p->x1 == left && p->y1 == top && p->x2 == right)
                return p->number;
        return -1;
    }
    std::vector<Picture> pictures;
    std::vector<std::string> messages, questions, prompts;
    std::vector<std::pair<uint32_t, std::string>> logged;
    std::deque<std::string> answers;
    int yes = 1;
    int stopat = 0;
    char stopflag = 1;
};

// Records where text is drawn.
struct TextPlaces : GrServices {
    TextPlaces() { setgrservices(this); }
    ~TextPlaces() override { setgrservices(nullptr); }
    void DrawString(Image16&, const GrRect& clip, const char* text, int x, int y, GrColor, char) override
    {
        texts.push_back({text, x, y, clip});
    }
    bool drawn(const std::string& t) const
    {
        for (const auto& r : texts)
            if (r.text == t)
                return true;
        return false;
    }
    struct Record {
        std::string text;
        int x, y;
        GrRect clip;
    };
    std::vector<Record> texts;
};

// The worker's jobs run in place, then their ends, as the shell does; the
// method's parameters at their defaults, its parameter file in the home.
struct InPlaceRuns {
    explicit InPlaceRuns(ks3instance& inst) : previous(runthreadcall)
    {
        running = &inst;
        setrunthreadcallfunc(&runjob);
        cmresetparams();
        paramfilename = std::string(getenv("HOME")) + "/bchipprm.txt";
    }
    ~InPlaceRuns()
    {
        setrunthreadcallfunc(previous);
        running = nullptr;
        paramfilename.clear();
        cmresetparams();
    }
    InPlaceRuns(const InPlaceRuns&) = delete;
    InPlaceRuns& operator=(const InPlaceRuns&) = delete;
    static void runjob(char, int job, void* data)
    {
        running->threadcall(job, data);
        running->threadcallend(job, data);
    }
    static inline ks3instance* running = nullptr;
    decltype(runthreadcall) previous;
};

class Page : public CMTest {
protected:
    Page()
    {
        g.SetMainTask();
        g.win(0).AllocateWH(800, 600);
        selectgrdevice(0);
        classmarker = 1;
        for (int i = 0; i < 15; ++i) {
            genexpcolor[i] = 0x000010u * uint32_t(i + 1) + 0x080000u;
            genexpcolordown[i] = 0x100000u + 0x000800u * uint32_t(i);
        }
        NAcolor = 0x808080;
    }
    ~Page() override
    {
        delete maincontrol;
        maincontrol = nullptr;
        classmarker = 0;
        memset(maybeused, 0, sizeof maybeused);
    }

    // Genes with values in every sample, classes in adjacent runs; the
    // window made over them, the Master filled.
    void open(const std::vector<std::vector<float>>& rows, const std::vector<uint32_t>& classes)
    {
        load(rows, classes);
        for (uint32_t o = 0; o < genes; ++o) {
            genexptype* x = objdata[o];
            x->cmrowdata = static_cast<float*>(malloc(sizeof(float) * nbrmeasures));
            memcpy(x->cmrowdata, x->cmcolumndata, sizeof(float) * nbrmeasures);
        }
        memset(maybeused, 1, nbrmeasures);
        inst.setobjcount(genes);
        inst.heatmaxvalue = 3.0f;
        maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, &inst, nullptr);
        master().ExtractClassInfo(att2class);
    }
    // Twelve genes over 3 classes of 4 samples.
    void openstandard()
    {
        std::vector<std::vector<float>> rows;
        for (int g = 0; g < 12; ++g) {
            std::vector<float> r;
            for (int s = 0; s < 12; ++s)
                r.push_back(float((g * 7 + s * 3) % 11) / 10.0f - 0.5f);
            rows.push_back(r);
        }
        open(rows, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2});
    }
    // Readings of genes (rows) over samples named "Class|Sample", filtered and
    // prepared for a run as the analysis prepares them.
    void loadreadings(const std::vector<std::string>& names, const std::vector<std::vector<float>>& rows)
    {
        freeclasstables();
        ASSERT_TRUE(putreadings(rows, names));
        genes = uint32_t(rows.size());
        inst.setobjcount(genes);
        ASSERT_EQ(inst.applydatafilter(), 1);
        ASSERT_TRUE(inst.makeclasstables());
        delete instcmdta;
        instcmdta = new cmdtatype;
        ASSERT_EQ(instcmdta->getdata(&inst), 1);
    }
    // Raw intensities of 200 genes over samples of the named classes (in
    // adjacent runs), filtered and prepared for a run as the analysis
    // prepares them; a class whose name starts with "B" is high in the even
    // genes, the others in the odd ones.
    void loadraw(const std::vector<std::string>& classes)
    {
        const uint32_t n = uint32_t(classes.size());
        std::vector<std::string> names;
        for (uint32_t s = 0; s < n; ++s)
            names.push_back(classes[s] + "|" + char('a' + classes[s][0] - 'A') + std::to_string(s));
        std::vector<std::vector<float>> rows(200, std::vector<float>(n));
        for (uint32_t gi = 0; gi < 200; ++gi)
            for (uint32_t s = 0; s < n; ++s) {
                const float base = 300.0f + float((gi * 37 + s * 11) % 97) * 2.0f;
                const bool high = gi % 2 == 0 ? classes[s][0] == 'B' : classes[s][0] != 'B';
                rows[gi][s] = base + (high ? 1500.0f + float(gi) : 0.0f);
            }
        loadreadings(names, rows);
    }
    Display3& master() { return *maincontrol->displays[0]; }
    Display3& page(int n) { return *maincontrol->displays[n]; }

    // A global marker list: gene, the four class slots, negative flag.
    void setmarkers(std::initializer_list<std::tuple<uint32_t, std::array<int32_t, 4>, bool>> list)
    {
        freemarkers(markers, nbrmarkers);
        nbrmarkers = uint32_t(list.size());
        markers = new markertype[nbrmarkers];
        uint32_t i = 0;
        for (const auto& [gene, slots, neg] : list) {
            markers[i].thegene = gene;
            memcpy(markers[i].classes, slots.data(), sizeof markers[i].classes);
            markers[i].negative = neg;
            markers[i].signoise = 1.0 + i;
            ++i;
        }
    }
    // A result page filled from the markers, as a run's end does.
    Display3& result(int n = 1)
    {
        Display3& p = page(n);
        p.CopyHeader(&master());
        p.PrepareDisplay();
        std::vector<uint8_t> tags(nbrmeasures, 1);
        p.PutCrossValidation(tags.data(), nullptr, nullptr, 2, 1.0, 1, 5, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0);
        p.hasvalidationtag = 0;
        p.SetHeadH();
        return p;
    }
    // A result page in its 3-D view: classes C0 (e0-e4) and C1 (e5-e9),
    // markers g0 and g1 (C0) and g2 (C1) on X, Y and Z.
    Display3& result3d()
    {
        std::vector<std::vector<float>> rows = {{-2, -1, 0, 1, 2, 3, 2, 1, 0, -1},
                                                {1, 0, 2, -1, 1, 0, -2, -1, 2, 1},
                                                {0, 1, -1, 2, -2, 1, 3, 1, -1, 0}};
        open(rows, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
        setmarkers({{0, {0, -1, -1, -1}, false}, {1, {0, -1, -1, -1}, false}, {2, {1, -1, -1, -1}, false}});
        Display3& r = result();
        for (int m = 0; m < r.nbrmarks; ++m) {
            const int gene = int(r.marks[m].thegene);
            (gene == 0 ? r.selectx : gene == 1 ? r.selecty : r.selectz) = m;
        }
        r.dispmode = PageView::Space3D;
        r.framew = 800;
        r.vframepos1 = 560;
        return r;
    }
    uint16_t pixel(int x, int y)
    {
        g.win(0).FlushBuffer();
        auto lock = g.win(0).LockImage();
        return lock.image().pixel(x, y);
    }

    PageHost g;
    ks3instance inst;
};
