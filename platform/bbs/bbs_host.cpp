// BbsHost: presents, waits and reads keys over the connection; fixed buffers, no allocation.
#include "bbs_host.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "connection.h"
#include "platform/dos_files.h"
#include "platform/kit/keyboard_feed.h"

namespace pc {

namespace {

constexpr int kSizeNoticeColumns = 80;
constexpr std::uint8_t kLastRowAttribute = 0x0C; // light red on black
constexpr int kHangUpStatus = 128 + 1;           // as SIGHUP ends a terminal run
constexpr int kNotSavedStatus = 2;
constexpr std::size_t kMaxLogLineBytes = 512;
constexpr std::int64_t kNoDeadline = -1;
// The key decoder runs on a clock this many times slower than the real one: across a network
// (and a busy client, or luit in between) an escape sequence may come in pieces far apart, so
// its 40 ms window is 320 ms here. The generator acts on no lone Escape, so nothing is slower.
constexpr std::int64_t kDecoderClockDivisor = 8;

std::int64_t DecoderTime(std::int64_t nanoseconds) {
    return nanoseconds / kDecoderClockDivisor;
}

FrameBytes frame;
// Telnet doubles every 0xFF.
char escaped[2 * kMaxFrameBytes];
TextScreen lastScreen;

const char* FormName(const Machine& machine) {
    for (const TextFile& file : machine.files.open)
        if (file.targetName[0] != 0) return file.targetName;
    return nullptr;
}

const char* Reason(RunEnd end) {
    switch (end) {
    case RunEnd::Finished:
        return "finished";
    case RunEnd::NotSaved:
        return "the form could not be written";
    case RunEnd::HungUp:
        return "the caller hung up";
    case RunEnd::Idle:
        return "no key for the idle time";
    case RunEnd::TimeUsedUp:
        return "the time left ran out";
    case RunEnd::Signal:
        return "ended by a signal";
    }
    return "?";
}

std::int64_t Earlier(std::int64_t a, std::int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

// The message on the last row the caller sees, light red on black, over the whole row.
void PutLastRow(TextScreen& screen, int row, std::string_view text) {
    for (int column = 0; column < kTextColumns; ++column) {
        const auto offset = static_cast<std::size_t>(CellOffset(column, row));
        const bool inText = column >= 1 && static_cast<std::size_t>(column - 1) < text.size();
        screen.cells[offset] =
            inText ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(column - 1)]) : ' ';
        screen.cells[offset + 1] = kLastRowAttribute;
    }
}

} // namespace

std::size_t FormatRunLog(const BbsSettings& settings, const char* formName, RunEnd end, int signal,
                         char* out, std::size_t capacity) {
    char node[16] = "-";
    if (settings.node >= 0) std::snprintf(node, sizeof node, "%d", settings.node);
    const char* alias = settings.alias[0] != 0 ? settings.alias : "-";
    const char* form = formName != nullptr && formName[0] != 0 ? formName : "-";
    const int programLength = static_cast<int>(settings.program.size());
    const char* program = settings.program.data();
    int written = 0;
    if (end == RunEnd::Finished) {
        written = std::snprintf(out, capacity, "%.*s: node %s, alias %s, form %s, saved\n",
                                programLength, program, node, alias, form);
    } else if (end == RunEnd::Signal) {
        written =
            std::snprintf(out, capacity, "%.*s: node %s, alias %s, form %s, not saved (%s %d)\n",
                          programLength, program, node, alias, form, Reason(end), signal);
    } else {
        written = std::snprintf(out, capacity, "%.*s: node %s, alias %s, form %s, not saved (%s)\n",
                                programLength, program, node, alias, form, Reason(end));
    }
    if (written < 0) return 0;
    return static_cast<std::size_t>(written) < capacity ? static_cast<std::size_t>(written)
                                                        : capacity;
}

std::size_t TakeCallerBytes(telnet::Session* session, KeyDecoder& decoder,
                            const std::uint8_t* bytes, std::size_t size, Charset charset,
                            std::int64_t nowNanoseconds, Machine& machine,
                            telnet::Replies& replies) {
    replies.size = 0;
    if (size > kMaxFeedBytes) size = kMaxFeedBytes;
    std::uint8_t keyBytes[kMaxFeedBytes];
    if (session != nullptr) {
        telnet::Receive(*session, bytes, size, keyBytes, size, replies);
        bytes = keyBytes;
    }
    return FeedKeyboard(decoder, bytes, size, charset, nowNanoseconds, machine);
}

BbsHost::BbsHost(const BbsSettings& settings) : settings_(settings) {}

bool BbsHost::Open(std::string& error) {
    options_.colourTier = ColourTier::Ansi16;
    options_.eraseKeepsBackground = true;
    options_.charset = settings_.charset;
    options_.profile = Profile::AnsiBbs;
    ForgetShownTerminal(shown_);
    if (!bbs::OpenConnection(settings_.input, settings_.output, SayLastWords, this, error))
        return false;
    startNanoseconds_ = MonotonicNanoseconds();
    lastKeyNanoseconds_ = startNanoseconds_;
    if (settings_.telnet) {
        std::uint8_t offers[64];
        const std::size_t size = telnet::OpeningNegotiation(telnet_, offers, sizeof offers);
        bbs::Write({reinterpret_cast<const char*>(offers), size});
    }
    return true;
}

void BbsHost::Send(const char* bytes, std::size_t size) {
    if (settings_.telnet) {
        const bool binary = telnet_.options[telnet::kOptionBinary].serverOn;
        size = telnet::EscapeOutput(reinterpret_cast<const std::uint8_t*>(bytes), size,
                                    reinterpret_cast<std::uint8_t*>(escaped), binary);
        bytes = escaped;
    }
    bbs::Write({bytes, size});
}

// The earliest moment something is due: the key decoder's, the idle limit's, the time left.
std::int64_t BbsHost::WaitTimeout(std::int64_t now) const {
    std::int64_t deadline = KeyDecoderDeadline(decoder_);
    if (deadline != kNoDeadline) deadline = (deadline + 1) * kDecoderClockDivisor;
    if (settings_.caller && settings_.idleNanoseconds > 0)
        deadline = Earlier(deadline, lastKeyNanoseconds_ + settings_.idleNanoseconds);
    if (settings_.caller && settings_.timeLeftNanoseconds >= 0)
        deadline = Earlier(deadline, startNanoseconds_ + settings_.timeLeftNanoseconds);
    if (deadline == kNoDeadline) return bbs::kWaitForever;
    return deadline > now ? deadline - now : 0;
}

void BbsHost::CheckTime(Machine& machine, std::int64_t now) {
    if (!settings_.caller) return;
    if (settings_.timeLeftNanoseconds >= 0 &&
        now >= startNanoseconds_ + settings_.timeLeftNanoseconds) {
        EndRun(machine, RunEnd::TimeUsedUp, "Your time is used up: the form was not saved.");
    }
    if (settings_.idleNanoseconds > 0 && now >= lastKeyNanoseconds_ + settings_.idleNanoseconds)
        EndRun(machine, RunEnd::Idle, "No key for too long: the form was not saved.");
}

// Reads no more than the keyboard buffer can take (one keystroke per byte at most, plus one
// for an Escape the timeout settles); the rest waits in the connection. Without readable
// input it only feeds the decoder the time, which settles a lone Escape.
void BbsHost::TakeInput(Machine& machine, bool readable) {
    const int room = kKeyboardBufferSize - machine.keyboard.count - 1 -
                     static_cast<int>(KeyDecoderBacklog(decoder_));
    if (room < 0) return;
    std::uint8_t bytes[kMaxFeedBytes];
    const std::size_t capacity = std::min(static_cast<std::size_t>(room), kMaxFeedBytes);
    std::size_t size = readable && capacity > 0 ? bbs::Read(bytes, capacity) : 0;
    if (bbs::HungUp()) EndRun(machine, RunEnd::HungUp, {});
    static telnet::Replies replies;
    const std::int64_t now = MonotonicNanoseconds();
    if (TakeCallerBytes(settings_.telnet ? &telnet_ : nullptr, decoder_, bytes, size,
                        options_.charset, DecoderTime(now), machine, replies) > 0) {
        lastKeyNanoseconds_ = now;
    }
    if (replies.size > 0)
        bbs::Write({reinterpret_cast<const char*>(replies.bytes.data()), replies.size});
    if (telnet_.sizeChanged) {
        telnet_.sizeChanged = false;
        sizeReported_ = true;
        ForgetShownTerminal(shown_);
    }
}

void BbsHost::ActOn(Machine& machine, unsigned events) {
    if ((events & bbs::kEventHangUp) != 0) EndRun(machine, RunEnd::HungUp, {});
    if ((events & (bbs::kEventInput | bbs::kEventTimeout)) != 0)
        TakeInput(machine, (events & bbs::kEventInput) != 0);
    CheckTime(machine, MonotonicNanoseconds());
}

// The rows the caller's terminal shows of the screen; waits while it can show none (a NAWS
// report of a smaller window), with a one-line notice.
int BbsHost::WaitUntilLargeEnough(Machine& machine) {
    bool noticeShown = false;
    for (;;) {
        const int rows = RowsToShow(machine.text, telnet_.columns, telnet_.rows);
        if (rows > 0) return rows;
        if (!noticeShown) {
            char notice[kSizeNoticeColumns + 1];
            const int length = std::snprintf(notice, sizeof notice,
                                             "This screen needs 80 x %d characters (now %d x %d).",
                                             LastRowInUse(machine.text) ? kTextRows : kTextRows - 1,
                                             telnet_.columns, telnet_.rows);
            frame.Clear();
            frame.Append(escapes::kResetAttributes);
            frame.Append(escapes::kClearScreen);
            frame.AppendCursorPosition(1, 1);
            frame.Append({notice, static_cast<std::size_t>(length > 0 ? length : 0)});
            Send(frame.bytes, frame.size);
            ForgetShownTerminal(shown_);
            noticeShown = true;
        }
        const bool room = machine.keyboard.count < kKeyboardBufferSize - 1;
        const std::int64_t now = MonotonicNanoseconds();
        ActOn(machine, bbs::Wait(WaitTimeout(now), room));
        if (sizeReported_) noticeShown = false;
        sizeReported_ = false;
    }
}

void BbsHost::Present(Machine& machine) {
    options_.shownRows = WaitUntilLargeEnough(machine);
    frame.Clear();
    EncodeFrame(machine.text, shown_, options_, frame);
    if (frame.overflowed) ForgetShownTerminal(shown_);
    if (frame.size > 0) Send(frame.bytes, frame.size);
    if (bbs::HungUp()) EndRun(machine, RunEnd::HungUp, {});
}

void BbsHost::WaitForKeystroke(Machine& machine) {
    PollKeyboard(machine);
    Present(machine);
    while (!KeystrokeWaiting(machine)) {
        const std::int64_t now = MonotonicNanoseconds();
        ActOn(machine, bbs::Wait(WaitTimeout(now)));
        Present(machine); // a NAWS report may have changed the size
    }
}

void BbsHost::PollKeyboard(Machine& machine) {
    ActOn(machine, bbs::Wait(0));
}

// The generator never waits for a retrace: a frame's time on the connection (less when a key
// comes) is pace enough, and no caller's line could show 70 frames a second.
void BbsHost::WaitForRetrace(Machine& machine) {
    Present(machine);
    ActOn(machine, bbs::Wait(kFrameNanoseconds));
    ++machine.vga.retraceCount;
}

void BbsHost::VideoModeChanged(Machine& machine) {
    (void)machine;
    ForgetShownTerminal(shown_);
}

DosTime BbsHost::ReadClock() {
    return LocalDosTime();
}

int BbsHost::FileDirectory() {
    return settings_.formsDirectory;
}

NameRules BbsHost::FileNameRules() {
    return settings_.caller ? NameRules::Caller : NameRules::User;
}

// A run ended by the host: the reason on the last row the caller sees, the forms abandoned,
// the log line, the connection closed.
void BbsHost::EndRun(Machine& machine, RunEnd end, std::string_view lastRow) {
    const char* form = FormName(machine);
    char formCopy[kMaxFileNameBytes + 1] = "";
    if (form != nullptr) std::snprintf(formCopy, sizeof formCopy, "%s", form);
    AbandonOpenFiles();
    if (!lastRow.empty() && !bbs::HungUp()) {
        lastScreen = machine.text;
        lastScreen.cursorShape = CursorShape::Hidden;
        const int row = (options_.shownRows > 0 ? options_.shownRows : kTextRows) - 1;
        PutLastRow(lastScreen, row, lastRow);
        frame.Clear();
        EncodeFrame(lastScreen, shown_, options_, frame);
        frame.Append(escapes::kResetAttributes);
        frame.Append(escapes::kShowCursor);
        Send(frame.bytes, frame.size);
    }
    WriteLog(formCopy, end, 0);
    bbs::CloseConnection();
    std::_Exit(end == RunEnd::HungUp ? kHangUpStatus : kNotSavedStatus);
}

void BbsHost::WriteLog(const char* formName, RunEnd end, int signal) const {
    if (!settings_.caller) return;
    char line[kMaxLogLineBytes];
    const std::size_t size = FormatRunLog(settings_, formName, end, signal, line, sizeof line);
    [[maybe_unused]] const ssize_t ignored = ::write(settings_.logDescriptor, line, size);
}

// An ending signal: the signal module calls this before it restores and ends the process by
// that signal, while the open form still has its name.
void BbsHost::SayLastWords(void* context, int signal) {
    const Machine* machine = BoundMachine();
    static_cast<const BbsHost*>(context)->WriteLog(
        machine != nullptr ? FormName(*machine) : nullptr, RunEnd::Signal, signal);
}

void BbsHost::EndProcess(Machine& machine, int status) {
    Present(machine);
    frame.Clear();
    frame.Append(escapes::kResetAttributes);
    frame.Append(escapes::kCrLf);
    Send(frame.bytes, frame.size);
    WriteLog(FormName(machine),
             status == settings_.savedStatus ? RunEnd::Finished : RunEnd::NotSaved, 0);
    bbs::CloseConnection();
    std::exit(status);
}

} // namespace pc
