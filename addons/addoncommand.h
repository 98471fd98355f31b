// How an add-on is started: a program and a list of arguments, run in a
// folder of its own with its input file on standard input and its output
// file on standard output. No shell ever reads the descriptor's text, so
// blanks, quotes, ';', '&', '|', '$', backquotes and redirections in it are
// plain characters of the arguments.
#pragma once

#include <string>
#include <vector>

struct AddOnCommand {
    std::string program;                 // a path, or a name looked up on PATH ("java")
    std::vector<std::string> arguments;  // without the program itself
    std::string folder;                  // the working folder: the launch's own
    std::string input;                   // the file on standard input; empty: none
    std::string output;                  // the file standard output goes to; empty: not awaited
};

// How an awaited program ended.
struct AddOnEnd {
    enum class How { ended, crashed, stopped, notstarted };
    How how = How::notstarted;
    int status = 0;         // the exit status, or the signal of a crash
    std::string errortail;  // the last lines of its standard error
};

// Splits parameter text into arguments: words end at blanks and tabs; '…'
// keeps everything inside as it is; "…" keeps everything but takes \" and
// \\ as one character; elsewhere a backslash takes the next character as
// it is. Nothing is expanded. False (words left as far as read) when a
// quote is not closed.
bool splitparameters(const std::string& text, std::vector<std::string>& words);

// A word as a POSIX shell would read it back: in single quotes, each inner
// quote as '\''. For showing a command only; nothing runs it.
std::string quotedword(const std::string& word);
// The command as one line: the quoted program and arguments, then
// "< input" and "> output", or " &" for a program not awaited.
std::string commanddisplay(const AddOnCommand& command);

// The path of a file name inside a folder (ending in '/'); false with the
// reason when the name is no plain name of that folder (empty, "." or "..",
// holding a '/'), when the path is too long for the file system (it is
// never cut), or when a symbolic link already stands there.
bool pathinfolder(const std::string& folder, const std::string& name, std::string& path, std::string& why);

// What the add-ons ask of the program around them. The shell installs
// its own at start-up; the default starts nothing.
class AddOnHost {
public:
    virtual ~AddOnHost() = default;
    // The program's private folder of this run, ending in '/'; empty when none.
    virtual std::string privatefolder() { return std::string(); }
    // False while an awaited program still runs.
    virtual bool canwait() { return true; }
    // Runs the program and waits for it in the wait window, whose button stops it.
    virtual AddOnEnd runandwait(const AddOnCommand& command)
    {
        (void)command;
        return AddOnEnd{};
    }
    // Starts the program and returns at once; false with the reason when it cannot start.
    virtual bool startdetached(const AddOnCommand& command, std::string& why)
    {
        (void)command;
        why = "no program can be started here";
        return false;
    }
};

// Never null; null puts the default back.
AddOnHost& addonhost();
void setaddonhost(AddOnHost* host);
