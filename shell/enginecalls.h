// The engine driver of the desktop application: the engine's C interface.
#pragma once

#include "shell/enginedriver.h"

#include <memory>

std::unique_ptr<EngineDriver> makeEngineDriver();

// Installs every implementation the desktop program gives the layers below
// it, once at start-up, after the QApplication: the graph windows' Qt
// services, the shell's services, the explorer's dataset tools, then those
// of the analysis.
void wiredesktop();
// The analysis' part: the class-marker run, the cluster views, the colouring
// schemes, the comparator, the experiment tree and the publishing library.
void wireanalysis();
