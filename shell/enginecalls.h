// The engine driver of the desktop application: the engine's C interface.
#pragma once

#include "shell/enginedriver.h"

#include <memory>

std::unique_ptr<EngineDriver> makeEngineDriver();
