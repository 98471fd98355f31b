// The launcher of add-on programs as the shell holds it: it keeps the command
// line it was given and counts its launches. Running the program and its wait
// window belong to the add-ons; until they exist nothing is started, so
// nothing is ever running.
#pragma once

#include <atomic>
#include <string>

class ExtAddOnLauncher {
public:
    void DoStart(const std::string& commandline)
    {
        ++launches;
        command = commandline;
    }
    std::string command;
    int launches = 0;
    std::atomic<int> running{0};  // commands still running
};
