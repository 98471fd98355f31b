/*
 * Searches for a hidden word by minimising the summed symbol distance to it. The instance draws
 * the target in randinstance, which must run before prepareinstance, as preparation is refused
 * without it; preparation also sets the stamp size that matches the bytes setstamp writes.
 * Individuals hold the word as genes, and crossover, mutation and reset call eval(0xFF) after
 * rewriting them. Cost, hash and stamp are computed straight from the genes, so equal words get
 * equal hashes and stamps.
 */
#include "engine/toyproblem.h"

#include "engine/population.h"
#include "engine/report.h"
#include "engine/rvrandom.h"

#include <cstring>

// Set from "-r" by the bootstrap; the instance preparation applies it.
extern uint32_t runseed2set;
extern char dosetrunseed;

instance* toyinstance::newone()
{
    return new toyinstance;
}

bool toyinstance::randinstance(unsigned char, population*)
{
    for (unsigned i = 0; i < TOYLENGTH; ++i)
        target[i] = uint8_t(rvrandom(Seed2, TOYSYMBOLS));
    ready = true;
    return true;
}

void toyinstance::prepareinstance(population* pop, char)
{
    // The target starts as all zeros, so without this check a run could search for that word
    // instead of a drawn one.
    if (!ready) {
        preparationrefused = true;
        return;
    }
    stampsize = TOYLENGTH;
    // Clearing the flag applies the requested seed once; a later preparation does not restart the
    // sequence.
    if (dosetrunseed) {
        lsrand2(long(runseed2set));
        dosetrunseed = 0;
    }
    if (pop)
        pop->runseed = int32_t(randseed2());
}

void toyinstance::logwrite(FILE* stream)
{
    fprintf(stream, "Toy word of %u symbols\n", TOYLENGTH);
}

toyindi::toyindi() : costvalue(fitproto ? fitproto->newone() : new DMINfitness) {}

toyindi::~toyindi()
{
    costvalue->cleanit();
}

individual* toyindi::newone()
{
    return new toyindi;
}

unsigned toyindi::cost() const
{
    const toyinstance* ti = static_cast<const toyinstance*>(inst);
    unsigned c = 0;
    for (unsigned i = 0; i < TOYLENGTH; ++i) {
        // The difference is taken in signed int so that it cannot wrap: gene 2 against target 5
        // gives -3 and adds 3. Without an instance the target counts as zeros.
        const int d = int(genes[i]) - int(ti ? ti->target[i] : 0);
        c += unsigned(d < 0 ? -d : d);
    }
    return c;
}

FITTYPE* toyindi::costf()
{
    // The cast requires fitproto, when set, to create a Dfitness. The returned object stays owned
    // by this individual and is overwritten by the next call.
    static_cast<Dfitness*>(costvalue)->value = double(cost());
    return costvalue;
}

void toyindi::localassign(const individual& source)
{
    memcpy(genes, static_cast<const toyindi&>(source).genes, sizeof genes);
}

bool toyindi::operator==(const individual& other) const
{
    return memcmp(genes, static_cast<const toyindi&>(other).genes, sizeof genes) == 0;
}

bool toyindi::operator==(const indistamp& stamp) const
{
    return memcmp(genes, &stamp, sizeof genes) == 0;
}

void toyindi::resetindi()
{
    memset(genes, 0, sizeof genes);
    eval(0xFF);
}

void toyindi::randomfill()
{
    for (unsigned i = 0; i < TOYLENGTH; ++i)
        genes[i] = uint8_t(rvrandom(*seed, TOYSYMBOLS));
    individual::randomfill();
}

bool toyindi::stopfunc()
{
    eval();
    return static_cast<Dfitness*>(fitness)->value == 0.0;
}

// One-point crossover: c1 takes p1's head and p2's tail, c2 the reverse.
void toyindi::crossover(individual& p2, individual& c1, individual& c2)
{
    const toyindi& b = static_cast<const toyindi&>(p2);
    toyindi& x = static_cast<toyindi&>(c1);
    toyindi& y = static_cast<toyindi&>(c2);
    // The cut lies between 1 and TOYLENGTH - 1, so each child takes at least one symbol from
    // either parent.
    const unsigned cut = 1 + rvrandom(*c1.seed, TOYLENGTH - 1);
    // Both parents are copied first, so a child may be the same object as a parent.
    uint8_t a[TOYLENGTH], bb[TOYLENGTH];
    memcpy(a, genes, sizeof a);
    memcpy(bb, b.genes, sizeof bb);
    for (unsigned i = 0; i < TOYLENGTH; ++i) {
        x.genes[i] = i < cut ? a[i] : bb[i];
        y.genes[i] = i < cut ? bb[i] : a[i];
    }
    x.eval(0xFF);
    y.eval(0xFF);
}

void toyindi::mutate()
{
    const unsigned pos = rvrandom(*seed, TOYLENGTH);
    // The draw may repeat the old symbol, which leaves the word unchanged.
    genes[pos] = uint8_t(rvrandom(*seed, TOYSYMBOLS));
    eval(0xFF);
}

unsigned toyindi::rehash()
{
    uint32_t h = 2166136261u;
    for (uint8_t g : genes)
        h = (h ^ g) * 16777619u;
    hash = h;
    return h;
}

unsigned toyindi::setstamp(indistamp* stamp)
{
    memcpy(stamp, genes, sizeof genes);
    return 1;
}

void toyindi::word(char* out) const
{
    for (unsigned i = 0; i < TOYLENGTH; ++i)
        out[i] = char('a' + genes[i]);
    out[TOYLENGTH] = 0;
}

void toyindi::textdisplay(unsigned)
{
    char w[TOYLENGTH + 1];
    word(w);
    fitness->fitdisplay();
    cwritef(loglevel::note, " %s", w);
}

void toyindi::indifitdisplay(char)
{
    textdisplay(0);
}

void toyindi::fulltextdisplay()
{
    textdisplay(0);
}

void toyindi::logwrite(FILE* stream)
{
    char w[TOYLENGTH + 1];
    word(w);
    fprintf(stream, "%s\n", w);
}

bool toyindi::savesolution(FILE* stream)
{
    char w[TOYLENGTH + 1];
    word(w);
    return fprintf(stream, "Word %s\nCost %u\n", w, cost()) > 0;
}
