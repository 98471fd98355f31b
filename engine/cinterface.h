// The engine's C interface: how the user interface drives the engine.
#pragma once

#include "engine/runflags.h"

class individual;

// Draws the individual into the graph windows, then repaints (main task only).
int graphdisplayglobal(individual* indi, int a, char b);
// Runs the individual's synchronised graphics call (main task only).
int grsynchronizecall(individual* indi, int a, void* data);
