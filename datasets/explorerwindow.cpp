#include "datasets/explorerwindow.h"

#include "engine/report.h"

std::string RunProjectExplorer(const std::string&)
{
    message(0, "The project explorer is not available yet.");
    return std::string();
}
