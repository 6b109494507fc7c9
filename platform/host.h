// What a host does for the emulated PC: present it, feed its keyboard, pace its retrace and
// end the process. The programs' logic never calls a host directly; the text console and the
// VGA/BIOS services do, through the machine and host a MachineBinding binds.
//
// Hosts: the terminal host (POSIX tty), the window host (SDL2), the web page (Emscripten), the
// headless host (tests, stills). Each one decides what "waiting" means: the headless host
// never blocks.
#pragma once

#include "pc.h"

namespace pc {

// Whose names the programs' files get: the user's own (any path, links followed), or a
// caller's from outside, a stranger's (a BBS door or telnet service): a plain name in the
// host's folder only, never an existing name, never through a link (dos_files.h).
enum class NameRules : std::uint8_t { User, Caller };

// The exit status of a run whose terminal or caller was lost (a hang-up, a caller who stopped
// reading): 128 + SIGHUP, what a shell shows for a run that SIGHUP ended. Open forms are
// abandoned, nothing saved.
inline constexpr int kHangUpStatus = 128 + 1;

// The exit status of a run whose window was closed while it waited (the window host, when
// closing means the line dropped): open forms abandoned, nothing saved.
inline constexpr int kWindowClosedStatus = 2;

class Host {
  public:
    virtual ~Host() = default;

    // Shows the current text screen or frame, then blocks until the keyboard buffer holds at
    // least one keystroke. The headless host throws ScriptEnded when its keys run out.
    virtual void WaitForKeystroke(Machine& machine) = 0;

    // Moves any input that has arrived into the keyboard buffer; never blocks.
    virtual void PollKeyboard(Machine& machine) = 0;

    // Shows the frame and returns as the next vertical retrace ends (70.0863 Hz clock);
    // increments machine.vga.retraceCount.
    virtual void WaitForRetrace(Machine& machine) = 0;

    // Called after SetVideoMode has changed machine.vga.mode and cleared the memory.
    virtual void VideoModeChanged(Machine& machine) { (void)machine; }

    // The DOS time of day.
    virtual DosTime ReadClock() = 0;

    // Folder (as an open directory descriptor, or AT_FDCWD) that DOS file names are relative to.
    virtual int FileDirectory() = 0;

    // Whether a file name may name a folder ("FORMS/A.APP", "/tmp/A.APP", "C:\A.APP"). A host
    // that hands each saved file on itself (the web page offers it as a download) keeps all
    // of them in its one folder by saying no: the file layer then refuses such a name.
    virtual bool FolderNamesAllowed() { return true; }

    // Told by the file layer when a file is complete under its name: the path it was renamed
    // to (relative to FileDirectory unless absolute; a symbolic link's target when the name
    // was a link).
    virtual void FileSaved(const char* path) { (void)path; }

    // The rules the names typed for files follow.
    virtual NameRules FileNameRules() { return NameRules::User; }

    // Leaves the program with this exit status; the final text screen is what the user sees
    // last. Never returns (the headless host throws ProcessEnded).
    [[noreturn]] virtual void EndProcess(Machine& machine, int status) = 0;
};

// Thrown by the headless host.
struct ScriptEnded {};
struct ProcessEnded {
    int status = 0;
};

// Binds the machine and host that every platform operation works on, for the life of the
// binding. Bindings nest: the end of one gives the previous one back. A platform operation
// with nothing bound stops the process with a message.
class MachineBinding {
  public:
    MachineBinding(Machine& machine, Host& host);
    ~MachineBinding();
    MachineBinding(const MachineBinding&) = delete;
    MachineBinding& operator=(const MachineBinding&) = delete;

  private:
    Machine* previousMachine_;
    Host* previousHost_;
};

Machine& CurrentMachine();
Host& CurrentHost();
// The bound machine or nullptr; for clean-up paths that may run with nothing bound.
Machine* BoundMachine();

} // namespace pc
