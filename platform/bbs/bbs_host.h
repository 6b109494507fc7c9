// The emulated PC for a caller of a board: the kit's text presenter (text_presenter.h) over a
// connection (connection.h) in the ANSI-BBS profile, optionally through the telnet layer
// (telnet.h).
//
// What the presenter does for it: at every key wait the screen is diffed against what the
// caller's terminal shows (screen_encoder.h, ANSI-BBS profile, CP437 unless told otherwise) and
// written in one go; the room rule with a one-line notice; input read always, whatever the
// keyboard buffer holds, at a page as at the notice, so that a size report or a telnet
// negotiation is never stuck behind typed keys (those beyond the buffer are dropped, as the
// BIOS dropped them), through the key decoder on a clock 8 times slower than the real one. What
// is the caller's own stays here: telnet (negotiation and NAWS taken out of the input, line
// ends made one Enter, 0xFF doubled on the way out), the size (80x25 until a NAWS report gives
// another; a report of the size in force changes nothing, and the first screen waits up to
// kSizeAnswerNanoseconds for the answer to DO NAWS, so that it goes out once), the idle and
// time-left limits, the last row and the log line (with the saved form's whole path, which the
// caller is not shown: dos_files.h).
//
// A caller's run (door or telnet service) also ends when the caller hangs up, when the drop
// file's time is used up or when no key came for the idle time: the last row says why (then
// CR LF, so that what the board sends next starts on a line of its own), open forms are
// abandoned, exit status 2 (kHangUpStatus, 129, for a hang-up). A minute before either time
// runs out the caller is warned (kWarningRow).
//
// The ANSI check (BbsSettings::ansiCheck): the telnet service asks the caller's terminal for
// its cursor position (CSI 6n, right after the telnet offers) and the first screen waits for
// the answer as it waits for the size, both at once; no answer within kAnsiAnswerNanoseconds,
// or a door whose drop file names plain ASCII, gets kAnsiNeededLine and CR LF, exit status 2,
// the log line. The key decoder takes the answer, and later copies, as no key. A caller who takes
// no output byte for the idle time (at most kMaxOutputStallNanoseconds) has hung up too: the
// log says "caller stopped reading". A signal that ends
// the process ends it through the kit's signal module, by that same signal, after the log
// line. Every caller's run leaves one line in the log, beginning with the program's name
// (BbsSettings::program): node, alias, form name, saved or not, and why.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/kit/clocks.h"
#include "platform/kit/key_decoder.h"
#include "platform/kit/retrace_clock.h"
#include "platform/kit/text_presenter.h"
#include "platform/kit/time_units.h"
#include "telnet.h"

namespace pc {

inline constexpr int kMaxAliasBytes = 64;

// What a caller's run asks of the terminal before the first screen.
enum class AnsiCheck : std::uint8_t {
    None,   // nothing: a door whose drop file names ANSI or the like, a local run
    Ask,    // a cursor-position report (CSI 6n) within kAnsiAnswerNanoseconds
    Refuse, // a door whose drop file names plain ASCII: the run ends at once
};

struct BbsSettings {
    std::string_view program = "-"; // the program's name, first in every message and log line
    int input = 0; // the connection's descriptors: one socket twice, or stdin and stdout
    int output = 1;
    bool telnet = false;
    // A caller from outside (door, telnet service): time limits and the log line apply.
    bool caller = false;
    Charset charset = Charset::Cp437;
    int formsDirectory = -100;                                 // AT_FDCWD
    std::int64_t idleNanoseconds = 10 * kNanosecondsPerMinute; // <= 0: no limit
    std::int64_t timeLeftNanoseconds = -1;                     // < 0: no limit
    int node = -1;                                             // -1: not known
    char alias[kMaxAliasBytes + 1] = {};                       // empty: not known
    int logDescriptor = 2;
    bool logTimes =
        false;           // --log FILE: each line begins with the local time (stderr: the journal's)
    int savedStatus = 1; // the program's exit status of a run whose form was saved
    AnsiCheck ansiCheck = AnsiCheck::None;
};

// Why a caller's run ended, for the last row and the log.
enum class RunEnd : std::uint8_t {
    Finished,
    NotSaved,
    HungUp,
    StoppedReading,
    Idle,
    TimeUsedUp,
    NoAnsi,
    Signal
};

// The log line of a run (docs/sysops.md gives it as a stable format):
//   [TIME ]PROGRAM: node N|-, alias "A"|-, form "F"|-, saved|not saved (WHY[ SIGNAL])
// TIME (2027-01-02T08:15:00+00:00) only when time is given. Alias and form are quoted, every
// byte that is not printable ASCII, the quote and the backslash as \xNN. Pure, into
// caller-owned memory; returns the byte count (at most capacity; what does not fit is cut).
std::size_t FormatRunLog(const BbsSettings& settings, const WallTime* time, const char* formName,
                         RunEnd end, int signal, char* out, std::size_t capacity);

// A caller's bytes (at most kMaxFeedBytes) into the keyboard buffer: through the telnet
// layer when session is given (its replies to send in replies, a NAWS report in the
// session), then in the charset through the key decoder. Returns the keystrokes pushed.
std::size_t TakeCallerBytes(telnet::Session* session, KeyDecoder& decoder,
                            const std::uint8_t* bytes, std::size_t size, Charset charset,
                            std::int64_t nowNanoseconds, Machine& machine,
                            telnet::Replies& replies);

// The key decoder runs on a clock this many times slower than the real one: across a network
// (and a busy client, or luit in between) an escape sequence may come in pieces far apart, so
// its 40 ms window is 320 ms here. The generator acts on no lone Escape, so nothing is slower.
inline constexpr std::int64_t kCallerDecoderClockDivisor = 8;

// How long the first screen waits for a telnet caller's answer to DO NAWS (WILL NAWS and the
// report, or WONT NAWS): a client that answers gets one first screen, in its size.
inline constexpr std::int64_t kSizeAnswerNanoseconds = 250 * kNanosecondsPerMillisecond;

// A caller is warned this long before the idle time or the time left runs out, on
// kWarningRow (0-based: row 23 of 25, blank on all of the program's screens, shown by a
// 24-row terminal too and above the row the end messages take), light red like them, over
// what the program drew (which the machine keeps). The next key clears it and goes to the program.
// The time left warns once (at once when a minute or less is left at the start); the idle time once
// per quiet spell, and not at all when it is a minute or shorter.
inline constexpr std::int64_t kWarningNanoseconds = kNanosecondsPerMinute;
inline constexpr int kWarningRow = 22;

// How long the first screen waits for the answer to CSI 6n (the NAWS wait runs meanwhile):
// a terminal that does not answer gets kAnsiNeededLine and the run ends, exit status 2. A
// report is taken as the answer (no key) while it is awaited and for kLateAnswerNanoseconds
// after it came, a second copy too (key_decoder.h).
inline constexpr std::int64_t kAnsiAnswerNanoseconds = 5 * kNanosecondsPerSecond;
inline constexpr std::int64_t kLateAnswerNanoseconds = 10 * kNanosecondsPerSecond;
inline constexpr std::string_view kAnsiNeededLine = "This door needs an ANSI terminal.";

// The longest a caller's output may wait for the caller to take a byte, when the idle time is
// longer (or unlimited): past it the caller has hung up.
inline constexpr std::int64_t kMaxOutputStallNanoseconds = 60 * kNanosecondsPerSecond;

class BbsHost final : public Host, private TextLink {
  public:
    explicit BbsHost(const BbsSettings& settings);
    // Opens the connection and sends the telnet offers; false and a reason when it cannot.
    bool Open(std::string& error);

    void WaitForKeystroke(Machine& machine) override;
    void PollKeyboard(Machine& machine) override;
    void WaitForRetrace(Machine& machine) override;
    void VideoModeChanged(Machine& machine) override;
    DosTime ReadClock() override;
    int FileDirectory() override;
    // A caller's names follow the caller's rules and name no folder (dos_files.h); --ansi-bbs
    // keeps the user's.
    NameRules FileNameRules() override;
    // The whole path of the saved form, for the log line (the caller is shown its name only).
    void FileSaved(const char* path) override;
    [[noreturn]] void EndProcess(Machine& machine, int status) override;

  private:
    // The link the presenter works through: the connection, through telnet where it speaks it.
    unsigned Wait(Machine& machine, std::int64_t decoderDeadline, bool watchInput) override;
    std::size_t Read(Machine& machine, std::uint8_t* bytes, std::size_t capacity) override;
    void Write(std::string_view bytes) override;
    TerminalExtent Size() override;
    void ShowSizeNotice(int neededColumns, int neededRows) override;
    void TookInput(Machine& machine, std::size_t keystrokes) override;
    bool SizeReported() override;

    void Present(Machine& machine);
    void AwaitAnswers(Machine& machine);
    bool SizeAnswered() const;
    void TakeCursorAnswer(std::int64_t now);
    [[noreturn]] void RefuseTerminal(Machine& machine);
    std::int64_t WaitTimeout(std::int64_t decoderDeadline, std::int64_t now) const;
    std::int64_t IdleWarningDue() const;
    std::int64_t TimeLeftWarningDue() const;
    void CheckTime(Machine& machine, std::int64_t now);
    void CheckWarnings(std::int64_t now);
    [[noreturn]] void EndRun(Machine& machine, RunEnd end, std::string_view lastRow);
    void WriteLog(const char* formName, RunEnd end, int signal) const;
    static void SayLastWords(void* context, int signal);

    BbsSettings settings_;
    TextPresenter presenter_{*this, kCallerDecoderClockDivisor, InputOverflow::Dropped};
    telnet::Session telnet_{};
    telnet::Replies replies_{};
    std::array<char, 2 * kMaxFrameBytes> escaped_; // telnet doubles every 0xFF; unset until used
    TextScreen lastScreen_{};                      // the screen with the reason on its last row
    bool sizeReported_ = false;  // a NAWS report came since the size notice was drawn
    bool sizeAwaited_ = false;   // the first screen is still to wait for the answer to DO NAWS
    bool cursorAwaited_ = false; // CSI 6n went out, no report has come yet
    std::int64_t cursorAskedNanoseconds_ = 0;
    std::int64_t lateAnswersUntil_ = 0;            // reports taken as answers until then
    TerminalExtent size_{kTextColumns, kTextRows}; // the size in force (reported, or 80x25)
    // The warning on kWarningRow until the next key: none, or its text.
    std::string_view warning_{};
    bool idleWarned_ = false;     // in this quiet spell
    bool timeLeftWarned_ = false; // in this run
    TextScreen warnedScreen_{};   // the machine's screen with the warning over it
    std::int64_t startNanoseconds_ = 0;
    std::int64_t lastKeyNanoseconds_ = 0;
    char savedPath_[PATH_MAX] = {}; // empty until a form is saved
};

} // namespace pc
