// The cluster list of the tool bar (GraphHeader): its rows and the memory
// of the last press, and the show-all and invert operations its menu shares
// with the window's keys.
#pragma once

#include <cstdint>
#include <vector>

class chipindi;
class group;

// Position and tick count of the last press in the list.
extern int32_t listoldx, listoldy;
extern uint32_t listtcount;
// Names given to clusters since the program started.
extern int32_t firsttime;
// Ticks the last drawing of a scatter view took (the flash shortens its wait by it).
extern uint32_t scenedrawticks;

// The list's rows: the clusters in list order, then the unassigned genes
// when there are any; the shared (size, cluster number) table follows them.
std::vector<group*> listrows(chipindi& x);
// Every cluster visible (redrawn when one changed); every flag inverted.
void showall(chipindi& x);
void invertvisible(chipindi& x);
