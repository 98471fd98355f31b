// One program per user: a later start hands its request (documents to open,
// settings) to the running one over a local socket only this user can reach,
// and the running one hears it on the GUI thread. Also the termination
// signal, turned into a call on the GUI thread.
#pragma once

#include <functional>
#include <string>

namespace kvp {

class InstanceLink {
public:
    // Requests larger than this are dropped.
    static constexpr size_t kMaxRequest = 64 * 1024;
    // What arrived: the bytes, or (overflow) the first kMaxRequest of a larger request;
    // refused: the peer is not this user (nothing read).
    using Handler = std::function<void(const std::string& bytes, bool overflow, bool refused)>;

    InstanceLink();
    ~InstanceLink();
    InstanceLink(const InstanceLink&) = delete;
    InstanceLink& operator=(const InstanceLink&) = delete;

    // Listens for later starts (a socket left by a program that crashed is
    // replaced). False when another program answers there, or the socket cannot be made.
    bool listen(Handler handler, std::string* error);
    // Hands the request to the program listening there: true when it was
    // delivered within timeoutms (nothing else is waited for).
    static bool send(const std::string& bytes, int timeoutms);
    // The socket's path, in $XDG_RUNTIME_DIR, else in the temporary folder
    // named after the user; its name is keyed by the display and the settings
    // folder, so that a start on another screen or with other settings runs
    // a program of its own.
    static std::string socketPath();
    // The display this program shows on ("$WAYLAND_DISPLAY", else "$DISPLAY"; may be empty).
    static std::string displayName();

private:
    struct Impl;
    Impl* d;
};

// fn runs on the GUI thread when the process is asked to terminate (SIGTERM).
void onTerminate(std::function<void()> fn);

// The desktop program's one test knob, KESTRIVALE_TEST_SIGNAL=TERM@NAME:
// SIGTERM is raised once, when a window whose object name is NAME is first
// shown ("MainWindow": the analysis choice), so that a test ends the program
// at that exact moment rather than after a guessed time.
void armTestSignal();

} // namespace kvp
