// The engine bootstrap: every call of macrvga_main builds a fresh run from
// an argument vector (argument 0 is the program's folder, then the engine
// switches), after tearing down the previous run's objects.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <string>

// The executable's folder.
extern std::string exefilename;
// Host-program mode: 0 none, 1 "GSPRINGV", 2 "GSPRING", 3 "GSPRINGC".
extern unsigned char gspcalling;
// "-f", "-s" and "-w": empty means none.
extern std::string paramfilename;
extern std::string statoutfilename;
extern std::string outputfilename;
// "-r": applied when the instance is next prepared, which clears the flag.
extern uint32_t runseed2set;
extern char dosetrunseed;
// Set by the interrupt handler (a record of the signal only).
extern volatile sig_atomic_t ctrlCpressed;
// The interrupts the handler has taken, so that two close together count as
// two: added to atomically, even by handlers on two threads at once.
extern std::atomic<int> ctrlCcount;
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler adds to the count");

// What a program does on an interrupt beyond recording it, called from the
// handler with the count so far: only what a signal handler may do. The
// default does nothing more.
class InterruptHooks {
public:
    virtual ~InterruptHooks() = default;
    virtual void interrupted(int count) { (void)count; }
};
void setinterrupthooks(InterruptHooks* hooks);

int macrvga_main(int argc, char** argv);
int createthisapplication(const char* path);
void deletethisapplication();
void ctrlCtrap(int signal);
// Makes ctrlCtrap the interrupt's handler: the bootstrap does so, and a
// program that must not die of an interrupt before it starts a run does so
// before any work.
void installctrlCtrap();
// Deletes the population, then the instance, the best individual and the
// prototypes of the current run, and clears their globals.
void freecurrentrun();
// False (after a log line) for a population size the engine cannot hold.
bool acceptpopulationsize(uint32_t n);
