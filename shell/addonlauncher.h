// The launcher of add-on programs as the shell holds it: it runs one
// command at a time while the wait window is shown, and tells whether one
// is still running. The program is started with its argument list, never
// through a shell (platform/externalprogram.h).
#pragma once

#include "addons/addoncommand.h"

#include <atomic>
#include <string>

class CVorstTextWin;

class ExtAddOnLauncher {
public:
    explicit ExtAddOnLauncher(CVorstTextWin* owner = nullptr) : owner(owner) {}
    // Runs the command and waits for it in the wait window.
    AddOnEnd DoStart(const AddOnCommand& command);

    std::string cmdline;             // the command being run, as shown
    CVorstTextWin* owner;
    int launches = 0;
    std::atomic<int> running{0};     // 1 while a command runs
    std::atomic<int> stopreason{1};  // 0 stopped by the button, 1 the command ended, 2 another still ran
};

// Installs the add-ons' host (folder, wait window, starting programs).
void installaddons();
