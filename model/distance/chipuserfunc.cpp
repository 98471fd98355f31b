// The expert menu of a distance-criterion solution: looks into the solution
// (members, means, distances, sums of squares), tries what-if changes and
// reports their cost, tests whether the solution is a k-means fixed point,
// sets switches for the next data read and saves the solution as a stamp.
#include "model/distance/chipindi.h"

#include "engine/callbacks.h"
#include "engine/lineio.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/rvrandom.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "model/data/csvtext.h"
#include "model/data/dataset.h"
#include "model/distance/distance.h"
#include "model/distance/sortkeys.h"
#include "model/hooks/displayhooks.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Longest answer taken from a prompt (object lists can be long).
constexpr size_t ANSWERSIZE = 1 << 16;

// An entry's position is the number runitem switches on. Inserting or moving one means renumbering
// the cases there and QUITITEM.
const char* const menuitems[] = {
    "Limit size of data read",
    "Distance between two ORFs",
    "List members of a group",
    "Detail a group",
    "Print all averages",
    "Print all sums of squares",
    "Reevaluate population",
    "Print a group",
    "Locally optimize population",
    "Move object(s) into group(s)",
    "Add group(s) to a group",
    "Impose a group",
    "Mark object list in graph",
    "Extract data of a group",
    "Next load grpid by data",
    "Load GeneSpring Classification for next file",
    "Check best's k-Meanness",
    "Check best's Pearsonness",
    "Test k-Means on perturbations",
    "Time of best solution",
    "Save best in .bin",
    "Graph compare with this",
    "Graph do not compare",
    "Quit",
};
// Index of the last entry, "Quit". userfunc pushes entries 0 through 23 and leaves the menu on 23,
// so runitem never receives it.
constexpr int QUITITEM = 23;

// The user's answer; false when the prompt was cancelled or left empty.
bool ask(const char* prompt, std::string& answer)
{
    // Zero-filled, so the text is terminated even if the prompt writes nothing, and on the heap
    // because 64 KB is a lot for a stack frame.
    std::vector<char> buffer(ANSWERSIZE, 0);
    const char given = gettextcb(prompt, buffer.data(), buffer.size());
    answer = given ? buffer.data() : "";
    return !answer.empty();
}

// A whole non-negative number, blanks around it allowed.
bool readnumber(const std::string& text, unsigned long& value)
{
    const char* p = text.c_str();
    while (*p == ' ')
        ++p;
    // strtoul would accept a sign and turn "-1" into a huge number, so the first character must be
    // a digit.
    if (*p < '0' || *p > '9')
        return false;
    char* end = nullptr;
    // A number too large comes back as ULONG_MAX and still counts as read, so callers have to
    // check the range. The value is also set when trailing text makes the result false, as with
    // "12 x".
    value = strtoul(p, &end, 10);
    while (*end == ' ')
        ++end;
    return *end == 0;
}

// A cancelled prompt, an empty answer and a malformed number all give false; callers cannot tell
// them apart.
bool asknumber(const char* prompt, unsigned long& value)
{
    std::string answer;
    return ask(prompt, answer) && readnumber(answer, value);
}

// The blank-separated numbers of a list, up to the first that is not one.
std::vector<unsigned long> numberlist(const std::string& text)
{
    // "3 7 x 9" gives 3 and 7, and "12abc" gives 12. Each round starts on a digit, so strtoul
    // always moves p forward and the loop ends.
    std::vector<unsigned long> list;
    const char* p = text.c_str();
    for (;;) {
        while (*p == ' ')
            ++p;
        if (*p < '0' || *p > '9')
            break;
        char* end = nullptr;
        list.push_back(strtoul(p, &end, 10));
        p = end;
    }
    return list;
}

// A linear search for an exact, case-sensitive match. With duplicate names the lowest index wins;
// -1 means not found.
int findgene(const char* name, uint32_t genes)
{
    for (uint32_t o = 0; o < genes; ++o)
        if (objdata[o] && objdata[o]->name && strcmp(objdata[o]->name, name) == 0)
            return int(o);
    return -1;
}

// getdistbody leaves its result in its first argument; this wrapper makes it usable inside an
// expression.
float distance(const float* a, const float* b)
{
    float d;
    getdistbody(d, a, b);
    return d;
}

// A value of a profile as the averages print it, and as a group prints it.
void printaverage(float v)
{
    if (v == MISSINGVALUE)
        cwritef(loglevel::note, "   N/A");
    else
        cwritef(loglevel::note, " %+.4g", double(v));
}

// Both forms are ten characters wide for ordinary values, so the columns of a group line up even
// where values are missing.
void printfixed(uint32_t attribute, float v)
{
    if (v == MISSINGVALUE)
        cwritef(attribute, "       N/A");
    else
        cwritef(attribute, " %9.5f", double(v));
}

// ---- Helpers of the items --------------------------------------------------------

// A group number below the group capacity; false (back to the menu) otherwise.
bool askgroup(const chipindi& x, const char* prompt, uint32_t& g)
{
    // The number is a group id, an index into grouptab and infoof. It is not a position below
    // nbrgroups, which is what groupat, infoat and conttab take; conttab[p].grpnumber leads from
    // position to id. An id that passes may still name an empty group, so callers that need
    // members test grpsize themselves.
    unsigned long v;
    if (!asknumber(prompt, v) || v >= x.groupslots)
        return false;
    g = uint32_t(v);
    return true;
}

double reevaluate(chipindi& x)
{
    // Evaluates first, so the cost read on the next line reflects changes just made to the groups.
    // The cast there is unchecked and relies on this solution's fitness being a Dfitness.
    x.eval(255);
    return static_cast<Dfitness*>(x.byeval())->value;
}

void redraw(chipindi& x)
{
    cleardevice();
    graphdisplayrequest(&x, 0, 0);
}

// The thread's scratch solution holding a copy of x, or null.
chipindi* scratchcopy(chipindi& x)
{
    x.acquirethreaddata();
    chipindi* scratch = x.scratchindi();
    // Callers use the copy to undo their changes, so anything else that uses this thread's scratch
    // solution in the meantime destroys it. When x is itself the scratch solution there is nowhere
    // to keep a copy, hence null.
    if (!scratch || scratch == &x)
        return nullptr;
    *scratch = x;
    return scratch;
}

// Sum over the clusters of variance x (size - 1), each variance brought up to
// date first; with print, each term and their single-precision total.
double squaresofgroups(chipindi& x, bool print)
{
    double total = 0.0;
    float shown = 0.0f;
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        chipinfo& c = x.infoat(p);
        // Refreshes a stale variance in place, which is why x is not const here.
        if (!c.varvalid)
            c.getvariance();
        const uint32_t n = x.groupat(p).grpsize;
        // Without the test an empty cluster would give 0 - 1, which wraps to 4294967295 in
        // unsigned arithmetic. Five genes with variance 2 contribute 4 x 2 = 8.
        const uint32_t df = n ? n - 1 : 0;
        total += double(c.variance) * double(df);
        const float s = c.variance * float(df);
        // The printed total is summed in float and the returned one in double, so the two can
        // differ in the last digits.
        shown += s;
        if (print)
            cwritef(loglevel::note, "Grp %2u: %f.\n", x.conttab[p].grpnumber, double(s));
    }
    if (print)
        cwritef(loglevel::note, "Total:  %f\n", double(shown));
    return total;
}

using guard = std::lock_guard<std::recursive_mutex>;

// The same clustering, up to the numbering of the clusters.
bool samesolution(const individual& a, const individual& b)
{
    return a == b;
}

// ---- Items that look -------------------------------------------------------------

void limitdata()
{
    cwritef(loglevel::note, "Current data size limit %u.\n", maxitems2read);
    unsigned long v;
    if (!asknumber("Data size limit (0 for none):", v))
        return;
    // The range is checked on the unsigned long, before the cast could cut a large number down to
    // an acceptable one. A limit of 1 is refused.
    if (v == 0 || (v >= 2 && v <= MAXOBJDATA)) {
        maxitems2read = uint32_t(v);
        cwritef(LOGTEAL, "Data size limit set to %u.\n", maxitems2read);
    } else {
        cwritef(LOGDARKRED, "Must be 0 or 2 through %u.\n", MAXOBJDATA);
    }
}

void genedistance(const chipindi& x)
{
    std::string answer;
    if (!ask("Two ORF names, space separated:", answer))
        return;
    // Only the first blank separates, so the second name may contain blanks but the first may not.
    const size_t blank = answer.find(' ');
    if (blank == std::string::npos || blank + 1 >= answer.size())
        return;
    const std::string first = answer.substr(0, blank), second = answer.substr(blank + 1);
    const int a = findgene(first.c_str(), x.nbrobj);
    if (a < 0) {
        message(0, "Can't find ORF '%s'.", first.c_str());
        return;
    }
    const int b = findgene(second.c_str(), x.nbrobj);
    if (b < 0) {
        message(0, "Can't find ORF '%s'.", second.c_str());
        return;
    }
    cwritef(loglevel::note, "Distance between '%s' and '%s' is %.4g.\n", first.c_str(), second.c_str(),
            double(distance(objdata[a]->data, objdata[b]->data)));
}

void listgroup(const chipindi& x)
{
    uint32_t g;
    if (!askgroup(x, "Group id:", g))
        return;
    const group& grp = x.grouptab[g];
    for (uint32_t k = 0; k < grp.grpsize; ++k)
        cwritef(loglevel::note, " %u", grp.slice[k]);
    cwritef(loglevel::note, "\n");
}

void detailgroup(const chipindi& x)
{
    uint32_t g;
    if (!askgroup(x, "Group id:", g))
        return;
    const group& grp = x.grouptab[g];
    // Leaving here for an empty group also keeps the average further down from dividing by zero.
    if (grp.grpsize == 0) {
        cwritef(LOGTEAL, "Group id %u is empty.\n", g);
        return;
    }
    const float* mean = x.infoof(g).mean.mean;
    std::vector<const float*> others;
    // Compares ids, not positions, since g is an id. The means are borrowed from x and must not
    // change while the pointers are in use.
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        if (x.conttab[p].grpnumber != g)
            others.push_back(x.infoat(p).mean.mean);
    // Per gene: its distance in, and the other cluster that comes nearest
    // to taking it (the smallest out - in).
    struct detail {
        double in, out;
        bool hasout;
    };
    std::vector<detail> rows(grp.grpsize);
    double keptin = 0.0, keptout = 0.0, sum = 0.0;
    bool kept = false;
    for (uint32_t k = 0; k < grp.grpsize; ++k) {
        const float* v = objdata[grp.slice[k]]->data;
        detail& r = rows[k];
        r = {double(distance(mean, v)), 0.0, false};
        for (const float* other : others) {
            const double out = distance(other, v);
            // The distance in is the same for each other cluster, so the smallest distance out
            // also gives the smallest difference.
            if (!r.hasout || out < r.out)
                r.out = out, r.hasout = true;
            // Keeps the single gene and cluster pair with the smallest out - in over the whole
            // group. "Maxin" and "minout" are the two halves of that pair, not separate extremes.
            // Genes with in 2, out 5 and in 4, out 4.5 print 4 and 4.5, with an average difference
            // of (3 + 0.5) / 2 = 1.75.
            if (!kept || out - r.in < keptout - keptin) {
                kept = true;
                keptin = r.in;
                keptout = out;
            }
        }
        if (r.hasout)
            sum += r.out - r.in;
    }
    if (others.empty())
        cwritef(LOGTEAL, "Group id %u, size %u. No other group to compare with.\n", g, grp.grpsize);
    else
        cwritef(LOGTEAL, "Group id %u, size %u. Maxin %g, minout %g. Avg diff %g.\n", g, grp.grpsize, keptin,
                keptout, sum / double(grp.grpsize));
    for (uint32_t j = 0; j < nbrmeasures; ++j)
        cwritef(LOGTEAL, " %.4g", double(mean[j]));
    cwritef(loglevel::note, "\n");
    if (!yesno(0, "Detail items?"))
        return;
    for (uint32_t k = 0; k < grp.grpsize; ++k) {
        const detail& r = rows[k];
        const uint32_t o = grp.slice[k];
        // A gene has no distance out when this is the only cluster. A negative difference, marked
        // with stars, means that another cluster's mean is nearer than its own.
        if (!r.hasout)
            cwritef(loglevel::note, "Obj %3u: in %g\n", o, r.in);
        else if (r.out - r.in < 0.0)
            cwritef(loglevel::note, "Obj %3u: in %g, out %g. ** Diff %g.\n", o, r.in, r.out, r.out - r.in);
        else
            cwritef(loglevel::note, "Obj %3u: in %g, out %g\n", o, r.in, r.out);
    }
    for (uint32_t k = 0; k < grp.grpsize; ++k) {
        const uint32_t o = grp.slice[k];
        cwritef(loglevel::note, "Obj %3u:", o);
        for (uint32_t j = 0; j < nbrmeasures; ++j)
            cwritef(loglevel::note, " %.4g", double(objdata[o]->data[j]));
        cwritef(loglevel::note, "\n");
    }
}

void printaverages(const chipindi& x)
{
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        cwritef(loglevel::note, "Grp %3u:", x.conttab[p].grpnumber);
        const float* mean = x.infoat(p).mean.mean;
        for (uint32_t j = 0; j < nbrmeasures; ++j)
            printaverage(mean[j]);
        cwritef(loglevel::note, "\n");
    }
}

void printgroup(const chipindi& x)
{
    uint32_t g;
    if (!askgroup(x, "Group id:", g) || x.grouptab[g].grpsize == 0)
        return;
    const group& grp = x.grouptab[g];
    for (uint32_t k = 0; k < grp.grpsize; ++k) {
        const float* v = objdata[grp.slice[k]]->data;
        for (uint32_t j = 0; j < nbrmeasures; ++j)
            printfixed(LOGBLACK, v[j]);
        cwritef(loglevel::note, "\n");
    }
    displayhooks().plotgroup(x, g);
    const float* mean = x.infoof(g).mean.mean;
    for (uint32_t j = 0; j < nbrmeasures; ++j)
        printfixed(LOGTEAL, mean[j]);
    cwritef(loglevel::note, "\n");
}

void pearsonness(const chipindi& x)
{
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        const meantype& m = x.infoat(p).mean;
        float sum = 0.0f, squares = 0.0f;
        for (uint32_t j = 0; j < nbrmeasures; ++j) {
            // A measure no member has (1e30) is no part of the average.
            if (m.mean[j] != MISSINGVALUE)
                sum += m.mean[j];
            squares += m.squares[j];
        }
        // Averaging profiles that each sum to 0 gives a mean that sums to 0 too, as long as no
        // value is missing. An avg clearly away from 0 then shows that the members were not
        // centred.
        cwritef(loglevel::note, "Grp %2u: avg %f, norm %f\n", x.conttab[p].grpnumber,
                double(nbrmeasures ? sum / float(nbrmeasures) : 0.0f), double(std::sqrt(squares)));
    }
}

void besttime(const chipindi& x)
{
    if (!x.pop)
        return;
    // The same conversion as in the end-of-run status line: 1234 becomes 123 tenths.
    const unsigned long tenths = (unsigned long)x.pop->besttime * 10 / 100;
    cwritef(loglevel::note, "Best solution got at gen %lu, %lu evals, %lu s/10 (%s)\n",
            (unsigned long)x.pop->bestgeneration, (unsigned long)x.pop->bestevals, tenths,
            sec10th2str(uint32_t(tenths)));
}

// ---- Items on the population ---------------------------------------------------------

void reevaluatepopulation(chipindi& x)
{
    population* p = x.pop;
    if (!p || !yesno(0, "Are you sure?"))
        return;
    const auto setflag = [p](uint8_t on) {
        // Individuals of another kind fail the cast and keep their state.
        for (uint32_t i = 0; i < p->popsize; ++i)
            if (chipindi* m = dynamic_cast<chipindi*>(p->indis[i]))
                m->evalflag = on;
    };
    setflag(1);
    p->reevaluateall();
    // Sets the flag to 0 whatever it was before the item ran.
    setflag(0);
}

void optimizepopulation(chipindi& x)
{
    population* p = x.pop;
    if (!p || !p->bestcopy || !yesno(0, "Are you sure?"))
        return;
    const auto improve = [](individual* m) {
        if (chipindi* c = dynamic_cast<chipindi*>(m)) {
            // Thread data is acquired before the local improvement, and the evaluation follows it,
            // so the fitness compared below belongs to the improved clustering.
            c->acquirethreaddata();
            c->localimprovement(0, 0);
        }
        m->eval(255);
        m->byeval();
        m->evalmask = 0;
    };
    bool changed = false;
    {
        // Held over the whole pass, so other users of MMIlock wait until the last individual is
        // done. The mutex is recursive, so calls made in here may lock it again on this thread.
        guard lock(MMIlock);
        // The best copy is improved first, so members have to beat its improved fitness and not
        // its old one.
        improve(p->bestcopy);
        for (uint32_t i = 0; i < p->popsize; ++i) {
            individual* m = p->indis[i];
            improve(m);
            // Strictly greater: a tie leaves the best copy alone and does not count as a change.
            if (*m->fitness > *p->bestcopy->fitness) {
                *p->bestcopy = *m;
                changed = true;
            }
        }
    }
    if (changed)
        cwritef(LOGEMPHASIS, "Best ever individual changed.\n");
    cwritef(loglevel::note, "Population optimized.\n");
}

// ---- What-if changes --------------------------------------------------------------------

void moveobjects(chipindi& x)
{
    // The state before the first move. Moves add up while the loop runs and are all undone
    // together when the user stops.
    chipindi* saved = scratchcopy(x);
    if (!saved)
        return;
    for (;;) {
        unsigned long obj, target;
        if (!asknumber("Object to move:", obj) || obj >= x.nbrobj || !asknumber("Target group id:", target) ||
            target >= x.groupslots) {
            // A cancelled prompt and a number out of range both lead here, and this is the only
            // way out of the loop. Answering no asks for the next move.
            if (yesno(0, "Stop here?"))
                break;
            continue;
        }
        if (x.grouptab[target].grpsize == 0) {
            message(0, "Gid %u is empty.", unsigned(target));
            continue;
        }
        {
            // The lock covers one move with its two evaluations and is released before the redraw
            // and the next prompt, so it is not held while the user thinks.
            guard lock(MMIlock);
            x.acquirethreaddata();
            cwritef(loglevel::note, "Costf before: %g\n", reevaluate(x));
            // Putting the gene into the target is the whole move; the old group needs no separate
            // step here.
            x.grouptab[target].put(uint32_t(obj));
            cwritef(loglevel::note, "Costf after : %g\n", reevaluate(x));
        }
        redraw(x);
    }
    guard lock(MMIlock);
    x = *saved;
}

void addgroups(chipindi& x)
{
    uint32_t target;
    if (!askgroup(x, "Target group id:", target))
        return;
    std::string answer;
    if (!ask("Source group(s), space separated:", answer))
        return;
    const std::vector<unsigned long> sources = numberlist(answer);
    // A bad first number abandons the item before anything has changed.
    if (sources.empty() || sources[0] >= x.groupslots)
        return;
    // Merging into an empty cluster would start from stale sums.
    if (x.grouptab[target].grpsize == 0) {
        message(0, "Gid %u is empty.", target);
        return;
    }
    chipindi* saved = scratchcopy(x);
    if (!saved)
        return;
    {
        guard lock(MMIlock);
        x.acquirethreaddata();
        cwritef(loglevel::note, "Costf before: %g\n", reevaluate(x));
        for (unsigned long s : sources) {
            // A number out of range ends the list instead of being skipped: with 10 slots, "3 12
            // 5" merges only group 3.
            if (s >= x.groupslots)
                break;
            // A cluster merged into itself, or an empty one, adds nothing
            // (and its sums would count twice or be stale).
            if (s == target || x.grouptab[s].grpsize == 0)
                continue;
            cwritef(loglevel::note, "Adding to gid %u: gid %u\n", target, unsigned(s));
            x.infoof(target).add(&x.grouptab[s], 0);
        }
        chipinfo& t = x.infoof(target);
        // The merged sums make the cached variance and PCA wrong. Clearing both flags marks them
        // stale; squaresofgroups, for one, recomputes the variance when varvalid is 0.
        t.varvalid = t.pcavalid = 0;
        cwritef(loglevel::note, "Costf after : %g\n", reevaluate(x));
    }
    redraw(x);
    guard lock(MMIlock);
    // The merge is always undone, without a question; what remains of it is the costs in the log.
    x = *saved;
}

void imposegroup(chipindi& x, uint8_t* marks)
{
    // marks must have room for nbrobj entries. Unlike moveobjects and addgroups, this item takes
    // no copy, so the imposed group stays in the solution.
    if (x.nbrobj == 0)
        return;
    uint32_t target;
    if (!askgroup(x, "Target group id:", target))
        return;
    std::string answer;
    // The result is ignored on purpose of the fallback below: a cancelled or empty answer gives an
    // empty list, which then becomes gene 0 alone.
    ask("Object list (space separated):", answer);
    std::vector<unsigned long> objs = numberlist(answer);
    if (objs.empty())
        objs.push_back(0);
    {
        guard lock(MMIlock);
        x.acquirethreaddata();
        cwritef(loglevel::note, "Costf before: %g\n", reevaluate(x));
        // The marks are left over from the last use, so they are cleared before the list is
        // entered. Numbers beyond the genes are ignored.
        memset(marks, 0, x.nbrobj);
        for (unsigned long o : objs)
            if (o < x.nbrobj)
                marks[o] = 1;
        for (uint32_t o = 0; o < x.nbrobj; ++o) {
            // One sweep does both directions. If the target holds 1, 2 and 3 and the list is "2
            // 5", genes 1 and 3 leave for free groups, 5 moves in, and the target ends as 2 and 5.
            // When no free group is left, an unlisted gene stays where it is.
            const bool inside = x.objgroup[o] == target;
            if (inside && !marks[o]) {
                if (group* g = x.nextfreegroup())
                    g->put(o);
            } else if (!inside && marks[o]) {
                x.grouptab[target].put(o);
            }
        }
        x.uncleang2o();
        cwritef(loglevel::note, "Costf after1: %g\n", reevaluate(x));
    }
    redraw(x);
}

void markobjects(chipindi& x)
{
    if (x.nbrobj == 0)
        return;
    std::string answer;
    // May be null, in which case no mark changes and the item only redraws.
    uint8_t* marked = windowhooks().markedgenes();
    if (!ask("Object list (space separated):", answer)) {
        if (yesno(0, "Unmark all?") && marked)
            memset(marked, 0, x.nbrobj);
    } else if (marked) {
        // A new list replaces the old marks instead of adding to them.
        memset(marked, 0, x.nbrobj);
        for (unsigned long o : numberlist(answer))
            if (o < x.nbrobj)
                marked[o] = 1;
    }
    redraw(x);
}

// ---- Files -----------------------------------------------------------------------------

void extractgroup(const chipindi& x)
{
    uint32_t g;
    if (!askgroup(x, "Group id:", g) || x.grouptab[g].grpsize == 0)
        return;
    std::string path;
    if (!ask("File name:", path))
        return;
    std::string text = "ORF,NAME";
    for (uint32_t j = 0; j < nbrmeasures; ++j) {
        text += ',';
        appendcsvtext(text, attribname[j]);
    }
    text += '\n';
    const group& grp = x.grouptab[g];
    char cell[32];
    for (uint32_t k = 0; k < grp.grpsize; ++k) {
        const genexptype* gene = objdata[grp.slice[k]];
        appendcsvtext(text, gene->name);
        text += ',';
        appendcsvtext(text, gene->description);
        for (uint32_t j = 0; j < nbrmeasures; ++j) {
            // The values come from origdata, not from the data array the distances are computed
            // on. A gene without origdata gets empty cells, as does a missing value, so the
            // columns stay in step with the header.
            const float v = gene->origdata ? gene->origdata[j] : MISSINGVALUE;
            if (v == MISSINGVALUE) {
                text += ',';
            } else {
                snprintf(cell, sizeof cell, ",%g", double(v));
                text += cell;
            }
        }
        text += '\n';
    }
    // The whole table is built in memory first and handed over in one piece.
    if (!writefileatomically(path.c_str(), text.data(), text.size()))
        cwritef(LOGDARKRED, "Can't write %s.\n", path.c_str());
}

void savestamp(chipindi& x)
{
    std::string path;
    if (!ask("Destination file:", path))
        return;
    stamptype stamp;
    // Takes the double-precision total and prints nothing. Stale variances are refreshed on the
    // way.
    stamp.cost = squaresofgroups(x, false);
    stamp.count = x.nbrgroups;
    stamp.cluster.resize(x.nbrobj);
    for (uint32_t o = 0; o < x.nbrobj; ++o)
        stamp.cluster[o] = x.grouptab[x.objgroup[o]].contsidx();
    chipindi::savestampsinbin(path.c_str(), &stamp, 1);
}

// ---- k-means tests -----------------------------------------------------------------------

void kmeanness(chipindi& x)
{
    chipindi* saved = scratchcopy(x);
    if (!saved)
        return;
    unsigned large = 0;
    // Counts clusters with more than one gene, and this count goes to dokmeans: sizes 6, 4 and 1
    // give 2.
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        large += x.groupat(p).grpsize > 1 ? 1 : 0;
    {
        guard lock(MMIlock);
        x.acquirethreaddata();
        // Runs on the solution itself, not on the copy. If the clusters come out unchanged, the
        // solution was a fixed point of k-means.
        x.dokmeans(large, 0, 0, 0, 1, 0, 1, 0);
    }
    if (samesolution(x, *saved)) {
        cwritef(0x01007F00, "All-Time-Best is a k-Means solution.\n");
    } else {
        cwritef(loglevel::warning, "All-Time-Best is NOT a k-Means solution.\n");
        // The clusters are no longer those of the loaded classification, so the label that
        // indifitdisplay adds for it has to go.
        x.fromclassif = 0;
    }
    // Asked before the lock is taken, so the lock is not held while the question waits for its
    // answer.
    const bool restore = yesno(0, "Restore the All-Time-Best?");
    guard lock(MMIlock);
    if (restore) {
        x = *saved;
    } else {
        // Keeping the k-means result means its fitness has to be brought in line with the new
        // clusters.
        x.eval(255);
        x.eval();
    }
}

void perturbations(chipindi& x)
{
    const std::string prompt = kv_format("Max rank distance from center [1..%u]:", x.nbrobj);
    unsigned long rank, trials;
    if (!asknumber(prompt.c_str(), rank))
        return;
    // Rank 0 has no candidate to draw, a rank beyond the genes none to read.
    if (rank < 1 || rank > x.nbrobj) {
        cwritef(LOGDARKRED, "Must be 1 through %u.\n", x.nbrobj);
        return;
    }
    if (!asknumber("Number of trials:", trials))
        return;
    x.acquirethreaddata();
    chipindi* scratch = x.scratchindi();
    // The trials reset and overwrite the scratch solution, so it must not be x itself.
    if (!scratch || scratch == &x)
        return;
    const uint32_t r = uint32_t(rank), k = x.nbrgroups, n = x.nbrobj;
    // Each cluster's r genes closest to its mean are its candidate seeds.
    std::vector<uint32_t> candidates(size_t(k) * r);
    {
        std::vector<objdisttype> order(n);
        for (uint32_t p = 0; p < k; ++p) {
            const float* dist = x.clusterline(x.conttab[p].grpnumber, true);
            // Distances are paired with gene numbers so that the numbers survive the sort; the r
            // smallest then become the candidates.
            for (uint32_t o = 0; o < n; ++o)
                order[o] = {double(dist[o]), o};
            qsort(order.data(), n, sizeof(objdisttype), objdisttypedistup);
            for (uint32_t i = 0; i < r; ++i)
                candidates[size_t(p) * r + i] = order[i].obj;
        }
    }
    x.eval(255);
    // The reference for "Better", taken before the trials start.
    const double cost = static_cast<Dfitness*>(x.eval())->value;
    cwritef(LOGEMPHASIS, "Perturbation test max closest rank %u, %u trials:\n", r, unsigned(trials));

    // k-means on the scratch solution from the seeds `seed` writes.
    const auto fromseeds = [&](auto seed) {
        scratch->acquirethreaddata();
        scratch->resetindi();
        // The seeds are gene numbers, written after the reset and before dokmeans starts. Only the
        // scratch solution is clustered, so x keeps its clusters through all trials.
        seed(scratch->wordscratch(4));
        scratch->dokmeans(k, 0, 0, 0, 0, 1, 1, 0);
        return samesolution(*scratch, x);
    };
    if (x.kmseeds) {
        // Copies no more seeds than there are genes, even if more clusters were asked for.
        const uint32_t m = nbrofkmeans < n ? nbrofkmeans : n;
        if (fromseeds([&](uint32_t* w) { memcpy(w, x.kmseeds, size_t(m) * sizeof *w); }))
            cwritef(LOGDARKGREEN, "Started from init seeds yields Same.\n");
        else
            cwritef(loglevel::warning, "Started from init seeds yields Diff.\n");
    }
    unsigned same = 0, diff = 0, better = 0;
    // A reference, so each draw advances the solution's own random state and no two trials repeat
    // the same sequence position.
    uint32_t& s = x.seedword();
    for (unsigned long t = 0; t < trials; ++t) {
        const bool equal = fromseeds([&](uint32_t* w) {
            for (uint32_t p = 0; p < k; ++p)
                w[p] = candidates[size_t(p) * r + rvdraw(s) % r];
        });
        if (equal) {
            ++same;
        } else {
            scratch->eval(255);
            // A lower cost is better. Only differing results get here, so "Better" is a part of
            // "Diff" and not a third class.
            if (static_cast<Dfitness*>(scratch->eval())->value < cost)
                ++better;
            ++diff;
        }
        cwritef(loglevel::note, "\rSame %u, Diff %u, Better %u", same, diff, better);
    }
    cwritef(loglevel::note, "\n");
}

void runitem(chipindi& x, int item, uint8_t* marks)
{
    switch (item) {
    case 0: limitdata(); break;
    case 1: genedistance(x); break;
    case 2: listgroup(x); break;
    case 3: detailgroup(x); break;
    case 4: printaverages(x); break;
    case 5:
        cwritef(LOGEMPHASIS, "Group sums of squares:\n");
        squaresofgroups(x, true);
        break;
    case 6: reevaluatepopulation(x); break;
    case 7: printgroup(x); break;
    case 8: optimizepopulation(x); break;
    case 9: moveobjects(x); break;
    case 10: addgroups(x); break;
    case 11: imposegroup(x, marks); break;
    case 12: markobjects(x); break;
    case 13: extractgroup(x); break;
    case 14:
        // Answering no here leaves loadname2id as it was. Otherwise 1 matches by ORF and 2 by
        // name.
        if (yesno(0, "Assign to gids by orf/name on next read?"))
            loadname2id = yesno(0, "By ORF (1st column)?\nBy name (2nd column) otherwise.") ? 1 : 2;
        break;
    case 15: {
        std::string path;
        if (ask("GeneSpring Classification file:", path) && x.chipinst())
            x.chipinst()->readgspringclassif(path.c_str());
        break;
    }
    case 16: kmeanness(x); break;
    case 17: pearsonness(x); break;
    case 18: perturbations(x); break;
    case 19: besttime(x); break;
    case 20: savestamp(x); break;
    case 21: windowhooks().comparewith(&x); break;
    case 22: windowhooks().comparewith(nullptr); break;
    default: break;
    }
}

} // namespace

// ---- The menu ------------------------------------------------------------------------

int chipindi::graphuserfunc()
{
    // The cast gives null both when nothing is shown and when the shown solution is of another
    // kind; the menu then opens on this one. The call below goes to userfunc directly, so it is
    // not redirected again.
    chipindi* shown = dynamic_cast<chipindi*>(windowhooks().shown());
    if (shown && shown != this)
        return shown->userfunc();
    return userfunc();
}

int chipindi::userfunc()
{
    // The counter is only displayed and orders no other data, so a relaxed read is enough.
    cwritef(loglevel::note, "%u getdists\n", unsigned(nbrgetdist.load(std::memory_order_relaxed)));
    menulist list = newmenu("Kestrivale", "User menu");
    if (!list)
        return 0;
    for (uint16_t i = 0; i <= QUITITEM; ++i)
        pushonemenu(list, i, menuitems[i]);
    // One mark a gene, for the imposed group.
    std::vector<uint8_t> marks(nbrobj);
    for (;;) {
        const int choice = menu(list);
        // A negative choice and "Quit" both leave through here, so the list is freed on the one
        // way out.
        if (choice < 0 || choice >= QUITITEM)
            break;
        runitem(*this, choice, marks.data());
    }
    freemenu(list);
    return 0;
}
