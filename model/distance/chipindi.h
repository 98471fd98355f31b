// The distance-criterion clustering of the loaded genes ("Closest (minimal
// total variance)"): a grouping individual whose objects are genes and whose
// groups are clusters, the phantom group holding the genes assigned to no
// cluster. Its cost is the total within-cluster sum of squared distances to
// the cluster means, to be minimised. Each cluster's statistics object is a
// chipinfo; distances between cluster means and genes are cached per thread
// (G2Obuff). The operators change a clustering a little (split, merge, move
// a few genes) and bring it back to a k-means optimum.
//
// The Gaussian-mixture individual derives from this class and sets the
// criterion flags; with them clear every operation is the one described here.
#pragma once

#include "engine/fitness.h"
#include "engine/groupoide.h"
#include "engine/parallel.h"
#include "model/distance/chipinfo.h"
#include "model/distance/classstr.h"
#include "model/distance/g2obuff.h"
#include "model/distance/sortkeys.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

class BHString;
class chipinstance;
struct chipthreaddata;

// One gene of a clustering as the exports read it: its identity, its
// distance to its own cluster and to the closest other one, and the fit
// (out - in) / (in + out).
struct genesoldatatype {
    const char* name;           // the gene record's (not owned)
    const char* description;
    double indist;
    double outdist;             // 1e30 when there is no other cluster
    double fit;
    uint32_t closest;           // the closest other cluster, -1 for none
};

// One gene's k-means record: the closest cluster found and its distance
// (the second best and the variant serve the Gaussian mixture).
struct objdisttype2 {
    double dist;
    uint32_t grp;
    double dist2;
    uint32_t grp2;
    uint8_t variant;
};

// A gene's closest cluster other than its own, and the distance to it; the
// cluster is -1 while to be recomputed.
struct outgidtype {
    double dist;
    uint32_t grp;
};

// A k-means trial: its cost, its cluster count and one cluster number a gene.
struct stamptype {
    double cost = 0.0;
    uint32_t count = 0;
    std::vector<uint32_t> cluster;
};

// A reference optimum is known (bestkmeanstrial); every data read clears it.
extern unsigned char optavailable;
extern stamptype bestkmeanstrial;

constexpr uint32_t NOCLUSTER = 0xFFFFFFFFu;

// Margin records sorted into runs of equal `run`: the first record of each
// run gets rank 0 and the others 1, 2, ... (a record whose two clusters are
// the same is out, rank NOCLUSTER, and does not break the run). The rank-0
// records with a cluster are swapped to the front; returns their number.
template <uint32_t objobjdisttype::*run>
uint32_t firstofeachcluster(objobjdisttype* rec, uint32_t n)
{
    uint32_t last = NOCLUSTER, rank = 0;
    for (uint32_t i = 0; i < n; ++i) {
        objobjdisttype& r = rec[i];
        if (last != NOCLUSTER && r.*run == last) {
            r.rank = ++rank;
        } else if (r.id2 == r.id3) {
            r.rank = NOCLUSTER;
        } else {
            last = r.*run;
            rank = 0;
            r.rank = 0;
        }
    }
    uint32_t m = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (rec[i].rank == 0 && rec[i].id2 != NOCLUSTER)
            std::swap(rec[i], rec[m++]);
    return m;
}
// Bound on the rounds of mildmutate before the individual is restarted.
constexpr unsigned MILDMUTATEROUNDS = 32;

class chipindi : public groupoide {
public:
    chipindi();
    ~chipindi() override;
    using groupoide::operator==;
    using groupoide::postcross;

    // --- operations of individual ---
    individual* newone() override;
    void cleanit() override;
    void preofflinecostf() override;
    FITTYPE* costf() override;
    void exactfitness() override;
    void setnewbest(individual* source) override;
    void localassign(const individual& source) override;
    unsigned extraindisperoperator() override;
    bool prepare4createnewpop(void* data, unsigned mode) override;
    bool finishcreatenewpop(void* data, unsigned mode) override;
    individual& operator=(const individual& source) override;
    void resetindi() override;
    void randomfill() override;
    bool preinitindi() override;
    bool initindi(int mode) override;
    bool betterold(individual* old) override;
    bool stopfunc() override;
    void mutate() override;
    void postopfunc(int op) override;
    // The expert menu (chipuserfunc.cpp); the graph window's request goes to
    // the solution shown.
    int userfunc() override;
    int graphuserfunc() override;
    // The clustering project (ksgproject.cpp): the whole file for this
    // solution, to path (asked for when null) or to an open stream; 0 when
    // written. The member lines of this solution's table; 1.
    virtual int saveksgsolution(const char* path, FILE* stream);
    virtual int saveksggroups(FILE* stream);
    // Solutions are read by the instance's loadKSG; 1.
    virtual int loadksggroups(FILE* stream);
    void postpopinitmessage() override;
    void textdisplay(unsigned position) override;
    // The fitness line; the solution reports give the full one.
    void indifitdisplay(char flag) override;
    bool grshowwinsatstart() override;
    // --- the graph windows: drawn and answered by the display installed
    // above the model (model/hooks/displayhooks.h); without one nothing is drawn
    // and no event is taken ---
    int graphdisplay(int n, char flag) override;
    void graphstatusdisplay(int n) override;
    void grsetwinsize(int width, int height, int device, char fast) override;
    const char* grmousedn(int x, int y, int window) override;
    bool grmouseok4drag(int x, int y, int window) override;
    void grmousedrag(int x0, int y0, int x, int y, int window) override;
    void grmousedrop(int x0, int y0, int x, int y, int window) override;
    void grmousewheel(int x, int y, int window, int delta) override;
    void grkeydn(char key, char modifiers, int x, int y, int window) override;
    int cmdgrkeydn(char key, char modifiers, int x, int y) override;
    const char* grmousehint(int x, int y, int window) override;
    int grpopup(int x, int y, int window, char** items) override;
    void grpopupoptcall(int x, int y, int window, int choice) override;
    void spendtime() override;
    bool loadfmdisk(int fd) override;
    bool setinstancedescription(instance* inst) override;
    bool postprepareinstance(instance* inst) override;
    void solution2extdata(void* data) override;
    void assignthreaddata(threaddatatype* td) override;
    void copythreaddata(individual* other) override;
    void unassignthreaddata() override;
    void doacquirethreaddata() override;

    // --- operations of groupoide ---
    groupoide& operator=(const groupoide& source) override;
    void preparegroupok4cross(groupoide* other) override;
    void postcross(groupoide* donor, groupoide* receiver) override;

    // --- operations of its own ---
    virtual chipindi& operator=(const chipindi& source);
    // The clustering of a stored classification.
    virtual chipindi& operator=(const classstr& c);
    virtual bool setwrkdata4variants();
    virtual bool setgenevariants(unsigned variant);
    // Completes the current assignment into an evaluated solution.
    virtual bool getsolutionfromo2grp();
    virtual void updateclosestdata();
    virtual void getclosestgroups(objdisttype2* rec, int pass, char single);
    virtual void assign2closestgroups(objdisttype2* rec, uint32_t* counts);
    // k-means to nbrofkmeans clusters; the number of used clusters.
    virtual unsigned dokmeans(unsigned long k, char, char, char central, char, char seedsgiven, char keepsingletons,
                              char keepseeds);
    virtual unsigned wipeoutliers(G2Obuff*, char*, float limit, char skipinjected);
    virtual FITTYPE* CalinskiHarabasz();
    virtual bool mildlocimp();
    virtual bool localimprovement(unsigned char, char);
    virtual void mildmutate();
    virtual void mildmutate2();
    virtual const float* getdrawdata(unsigned long obj);
    // The value of cluster g for one gene, and the filling of g's cache line
    // (all entries, or only those marked 1e30); the criterion lives here.
    virtual double g2ovalue(uint32_t g, uint32_t obj);
    virtual void g2ofill(uint32_t g, float* line, bool onlymarked);
    // Fills the lines of several clusters at once (all entries).
    virtual void g2ofillmany(const uint32_t* groups, float* const* lines, uint32_t count);

    void freeit();
    // Keeps n seed genes in kmseeds (its size follows the number of clusters).
    void keepseeds(const uint32_t* seeds, uint32_t n);
    // Gives every cache line back and clears the clusters' line flags.
    void uncleang2o();
    void updategdata(group* g, char nofill);
    bool flock(unsigned long minsize, G2Obuff* other, char* touched, char update);
    void checkmeans();
    void splitgroup(uint32_t gene);
    unsigned fluctmutate(unsigned m, unsigned trials, char keepbest, char unique);
    // The partition equals the stamp's up to the numbering of clusters.
    bool operator==(const stamptype& s) const;
    void kmeanstability() {}
    void resetg2ostore() {}
    void putg2otostore(G2Obuff*) {}
    void getg2ofmstore(G2Obuff*, char fill);
    static void savestampsinbin(const char* file, const stamptype* stamps, unsigned count);

    // --- helpers ---
    void resetoutgid(uint32_t obj);
    // The cluster's lent line entry for the gene, else the value computed.
    double clustervalue(uint32_t g, uint32_t obj);
    // Cluster g's cache line; with force a line is always answered.
    float* clusterline(uint32_t g, bool force);
    chipinfo& infoof(uint32_t g) const { return *static_cast<chipinfo*>(grouptab[g].contents->info); }
    chipinfo& infoat(uint32_t pos) const { return *static_cast<chipinfo*>(conttab[pos].info); }
    // The thread's extra scratch individual, bound to this one's thread.
    chipindi* scratchindi();
    // Copies the saved individual back and gives back the used clusters'
    // lines, except those that still hold the saved clusters' values.
    void restorefrom(chipindi& saved);
    // Remembers the lent lines before a trial change (see G2Obuff::CG2Omark).
    void marklines();
    void givebackusedlines();
    // Clears `changed` of every used cluster and starts a batch of moves
    // whose full mean recomputations are left to finishbatch.
    void startbatch();
    // Ends the batch: with `recompute`, every changed cluster's mean from
    // its members (noasin as given), as after a bulk move; without, the
    // recomputations the moves would have made (changed clusters of 2 or more).
    void finishbatch(bool recompute, char noasin);
    // The thread data's work buffers (a task-local stand-in when the
    // individual holds none large enough): objbuff1/2, charbuff1..3,
    // odstbuff1 and objscore.
    uint32_t* objbuff(int k);
    uint8_t* charbuff(int k);
    objdisttype2* odstbuff();
    objobjdisttype* scorebuff();
    // Recomputes every used cluster's mean and variance and evaluates; the
    // mixture first restarts from the clusters (false with too many).
    bool evaluatesolution(bool markmixture);
    chipinstance* chipinst() const;
    double fitvalue() const;
    bool faststop() const;
    void keepalive() const;

    // --- solution data for the exports, reports and displays ---
    // Gives each used cluster its web colour.
    virtual void gethtmlgroupcolors();
    // Called once before a series of getgenesolutiondata calls.
    virtual void preparegetgenesolutiondata();
    virtual void getgenesolutiondata(genesoldatatype* rec, unsigned long gene);
    // The records of every gene at once (recs[gene]; those of genes in no
    // cluster are left as they are): getgenesolutiondata's figures, the
    // distances made in one pass over the data for all the means.
    virtual void getallgenesolutiondata(genesoldatatype* recs);
    bool beforesavesolution() override;
    // One line per clustered gene: its name and its cluster's name or "KS %02u".
    bool savesolution(FILE* stream) override;
    // Every gene in the noise: no cluster to write.
    const char* emptysolution() const override;
    void afterpopload() override;
    // Hands the classification back to the host program at the end.
    void beforeshutdown() override;
    // The stop reason, then the weighted-results and run-statistics files.
    void printoptstatus(unsigned char code, char flag) override;
    void fulltextdisplay() override;
    virtual void fulltextdisplay(char** text);
    // The information text of the clustering; 1 when complete.
    virtual unsigned char infotext2clip(BHString* text);
    // Brings the principal-axis coordinates of the changed clusters' means
    // (and of their genes with missing values) up to date.
    void updatepcamean();

    // --- fields ---
    DMINfitness costfitness;
    DMINfitness chfitness;
    uint8_t gmixcost = 0;
    uint8_t gmixcorr = 0;
    uint8_t gmixfast = 0;
    uint8_t gmixasin = 0;
    float** wrkdata = nullptr;
    float** wrkdata4mean = nullptr;
    G2Obuff* g2obuff = nullptr;
    outgidtype* outgid = nullptr;
    // The one block of every cluster's mean record.
    struct arenafree {
        void operator()(char* p) const;
    };
    std::unique_ptr<char, arenafree> meanarena;
    double* objworth = nullptr;  // per-gene worth of the mixture; null (all 0) under the distance criterion
    double worthof(uint32_t o) const { return objworth ? objworth[o] : 0.0; }
    // Companion of objworth that no criterion computes yet: left null, so that
    // a population of large data sets does not carry a table per member.
    double* nonborobjworth = nullptr;
    chipthreaddata* threaddata = nullptr;
    uint8_t resetting = 0;
    uint8_t colourstrip = 0;       // the colouring-scheme strip of window 0 is open
    uint32_t lastdrawticks = 0;    // ticks the last 2-D or 3-D drawing took
    uint8_t fromclassif = 0;
    uint8_t locimp = 0;
    uint32_t* kmseeds = nullptr;
    uint32_t kmseedcount = 0;  // entries of kmseeds (the number of clusters when kept)
    uint8_t inkmeans = 0;
    groupinfo* sourcegroup = nullptr;
    uint8_t evalflag = 0;
    uint8_t bulkmove = 0;
    // Within a batch of moves (startbatch), putupdate leaves the full mean
    // recomputations to the batch's end; the means come out bit for bit the same.
    uint8_t batching = 0;
    // Set while restorefrom copies: the lines it keeps are checked there.
    uint8_t keeplines = 0;

    // Clusters for which the mixture makes a restart.
    static inline uint32_t maxnbrkmgroups = 256;
    // Off: every move recomputes both means at once, and an undone trial
    // gives back every used cluster's line (the tests compare).
    static inline bool batchmeans = true;
    static inline bool keepcleanlines = true;
    // Off: the assignment passes move genes one put at a time (the tests compare).
    static inline bool bulkassign = true;
    // Off: every assignment pass reads full cache lines instead of settling
    // genes from bounds on the kept lines (the tests compare).
    static inline bool boundedsearch = true;
};

// For every used cluster g of 2 or more members and every gene o marked in
// `todo` outside it: visit(o, g, v), v the cluster's value for the gene
// (from its line when there is one; `densities` asks for the density line).
// Clusters come in list order; within a cluster the genes are shared out
// over the work threads, so `visit` may touch gene o's own data only. The
// fast mixture's values may update a cluster's variances: they stay on
// this thread.
template <class F>
void visitothergroups(chipindi& x, const uint8_t* todo, bool densities, F&& visit)
{
    if (!densities && !x.gmixfast) {
        // Distances only: the lines to be filled are filled together, then
        // the genes are shared out, each meeting the clusters in list order.
        thread_local std::vector<uint32_t> groupsbuffer;
        thread_local std::vector<const float*> linesbuffer;
        std::vector<uint32_t>& groups = groupsbuffer;
        std::vector<const float*>& lines = linesbuffer;
        groups.clear();
        lines.clear();
        for (uint32_t p = 0; p < x.nbrgroups; ++p)
            if (x.groupat(p).grpsize >= 2)
                groups.push_back(x.groupat(p).grpnumber);
        if (x.g2obuff && x.g2obuff->size >= x.nbrobj)
            x.g2obuff->CG2Onicelines(groups.data(), uint32_t(groups.size()), &x);
        for (uint32_t g : groups)
            lines.push_back(x.clusterline(g, false));
        const size_t k = groups.size();
        parallelparts(x.nbrobj, std::max<size_t>(256, (size_t(1) << 15) / (k + 1)), [&](size_t b, size_t e, size_t) {
            for (size_t i = b; i < e; ++i) {
                const uint32_t o = uint32_t(i);
                if (!todo[o])
                    continue;
                for (size_t c = 0; c < k; ++c)
                    if (x.objgroup[o] != groups[c])
                        visit(o, groups[c], lines[c] ? double(lines[c][o]) : x.g2ovalue(groups[c], o));
            }
        });
        return;
    }
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        const group& grp = x.groupat(p);
        if (grp.grpsize < 2)
            continue;
        const uint32_t g = grp.grpnumber;
        const float* line = x.clusterline(g, densities);
        const auto genes = [&](size_t b, size_t e, size_t) {
            for (size_t i = b; i < e; ++i) {
                const uint32_t o = uint32_t(i);
                if (!todo[o] || x.objgroup[o] == g)
                    continue;
                visit(o, g, line ? double(line[o]) : x.g2ovalue(g, o));
            }
        };
        if (x.gmixfast && !line)
            genes(0, x.nbrobj, 0);
        else
            parallelparts(x.nbrobj, size_t(1) << 12, genes);
    }
}

// The run's -s and -w records are appended at its end, or, while held, kept
// until the caller knows the run's outcome (the command line: a run that
// fails writes no record). Flushing appends them, telling each that cannot be
// written (false); dropping forgets them.
extern bool holdrunrecords;
bool flushrunrecords();
void droprunrecords();

// Creators for the engine's bootstrap.
individual* newchipindi();
FITTYPE* newchipfitness();
