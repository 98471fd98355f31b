// What kestrivale-engine installs in the layers below it, once at start-up.
#pragma once

class FatalExitHooks;
class ShellHost;

// The class-marker run and its pages without a window (placed where the
// window lays its pages out, so a class-marking project is the one the window
// writes), the panes every preparation makes (a project's notes, the
// annotation database and the experiment tree, kept as data), the
// comparator's and the colouring schemes' project sections, kept as data,
// `ending`, the program's own ending when memory runs out, and `host`, the
// application object that answers the engine in the terminal.
void wireengine(FatalExitHooks& ending, ShellHost& host);
