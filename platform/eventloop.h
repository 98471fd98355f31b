// The GUI thread's event loop as the shell sees it: run and quit, hand a call
// to the GUI thread from any thread, handle pending events from inside a long
// computation, and an idle call repeated every sleep period.
#pragma once

#include <functional>
#include <string>

namespace kvp {

class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Queues fn to run on the GUI thread (callable from any thread).
    virtual void post(std::function<void()> fn) = 0;
    // Handles the events pending now, without waiting; true when there were any.
    virtual bool pumpOnce() = 0;
    // fn runs every sleep period while the loop runs.
    virtual void setIdle(std::function<void()> fn) = 0;
    virtual void setSleepTicks(unsigned ticks) = 0;
    // Runs until quit(); returns the exit code.
    virtual int run() = 0;
    virtual void quit() = 0;
};

// The Qt application: created first thing in main. It owns QApplication and
// puts the numeric locale back to "C" right after Qt changed it.
class GuiApp : public EventLoop {
public:
    GuiApp(int& argc, char** argv);
    ~GuiApp() override;
    GuiApp(const GuiApp&) = delete;
    GuiApp& operator=(const GuiApp&) = delete;

    void post(std::function<void()> fn) override;
    bool pumpOnce() override;
    void setIdle(std::function<void()> fn) override;
    void setSleepTicks(unsigned ticks) override;
    // The period the idle call is asked for, in milliseconds.
    int sleepPeriodMs() const;
    int run() override;
    void quit() override;
    // Runs fn on the GUI thread after ms milliseconds.
    void after(int ms, std::function<void()> fn);

    // The main screen: pixel depth and available rectangle in global coordinates.
    static int screenDepth();
    static void screenBounds(int* left, int* top, int* right, int* bottom);
    // The executable's absolute path.
    static std::string applicationFilePath();

private:
    struct Impl;
    Impl* d;
};

} // namespace kvp
