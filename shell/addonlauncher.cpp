/*
 * Connects the add-ons to the program that runs them. A command to wait for goes through the host
 * to the shell's wait box and from there to DoStart, or straight to a temporary launcher when
 * there is no shell. A detached start skips the launcher and its running flag.
 */
#include "shell/addonlauncher.h"

#include "addons/addons.h"
#include "platform/externalprogram.h"
#include "platform/pictures.h"
#include "shell/engineapps.h"
#include "shell/vorsttextwin.h"

namespace {

kvp::ProgramLaunch tolaunch(const AddOnCommand& c)
{
    kvp::ProgramLaunch l;
    l.program = c.program;
    l.arguments = c.arguments;
    l.folder = c.folder;
    l.input = c.input;
    l.output = c.output;
    return l;
}

// The add-ons' view of the program: its private folder of this run, the
// main window object's wait box, detached starts.
struct ShellAddOnHost : AddOnHost {
    std::string privatefolder() override { return kvp::sessionFolder(); }
    bool canwait() override
    {
        CVorstTextWin* shell = shellApp();
        return !shell || shell->CanShowExternalProgramWaitBox();
    }
    AddOnEnd runandwait(const AddOnCommand& command) override
    {
        if (CVorstTextWin* shell = shellApp())
            return shell->ShowExternalProgramWaitBox(command);
        // This launcher lives for one command, so its running flag cannot hold back a second one.
        ExtAddOnLauncher launcher;
        return launcher.DoStart(command);
    }
    bool startdetached(const AddOnCommand& command, std::string& why) override
    {
        return kvp::startProgramDetached(tolaunch(command), why);
    }
};

ShellAddOnHost host;

} // namespace

AddOnEnd ExtAddOnLauncher::DoStart(const AddOnCommand& command)
{
    AddOnEnd end;
    int idle = 0;
    // Test and set are one atomic step, so of two simultaneous callers only one gets through. The
    // other leaves launches and cmdline as they were.
    if (!running.compare_exchange_strong(idle, 1)) {
        stopreason = 2;
        return end;
    }
    ++launches;
    cmdline = commanddisplay(command);
    const kvp::ProgramOutcome o =
        kvp::runProgramAndWait(tolaunch(command), "Waiting for the external program:\n" + cmdline);
    switch (o.how) {
    case kvp::ProgramOutcome::How::ended: end.how = AddOnEnd::How::ended; break;
    case kvp::ProgramOutcome::How::crashed: end.how = AddOnEnd::How::crashed; break;
    case kvp::ProgramOutcome::How::stopped: end.how = AddOnEnd::How::stopped; break;
    case kvp::ProgramOutcome::How::notstarted: end.how = AddOnEnd::How::notstarted; break;
    }
    end.status = o.status;
    end.errortail = o.errortail;
    stopreason = o.how == kvp::ProgramOutcome::How::stopped ? 0 : 1;
    // Cleared last, so whoever sees 0 also finds the stopreason of the command that has just
    // ended.
    running = 0;
    return end;
}

void installaddons()
{
    setaddonhost(&host);
}
