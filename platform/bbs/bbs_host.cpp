// BbsHost: the text presenter (text_presenter.h) over the connection; what is the caller's own
// is here: telnet in and out, the idle and time-left limits, the last row and the log line.
// Fixed buffers, members of the host; no allocation.
#include "bbs_host.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "connection.h"
#include "platform/dos_files.h"
#include "platform/kit/clocks.h"
#include "platform/kit/keyboard_feed.h"
#include "platform/kit/signals.h"

namespace pc {

namespace {

constexpr int kSizeNoticeColumns = 80;
constexpr std::uint8_t kLastRowAttribute = 0x0C; // light red on black
constexpr int kNotSavedStatus = 2;
constexpr std::string_view kIdleWarning = "One minute left: press a key to stay.";
constexpr std::string_view kTimeLeftWarning = "One minute of your time is left.";
static_assert(kHangUpStatus == 128 + SIGHUP, "a lost caller ends as a run that SIGHUP ended");
// Printable ASCII, the bytes a log field keeps as they are.
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kLastPrintable = 0x7E;
// Every byte of the alias and of the form's path written as \xNN, and the rest of the line.
constexpr std::size_t kMaxLogLineBytes = 4 * (kMaxAliasBytes + PATH_MAX) + 256;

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
    case RunEnd::StoppedReading:
        return "caller stopped reading";
    case RunEnd::Idle:
        return "no key for the idle time";
    case RunEnd::TimeUsedUp:
        return "the time left ran out";
    case RunEnd::NoAnsi:
        return "no ANSI terminal";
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

// A message of the host's over a whole row the caller sees (the last one, or the warning
// row), light red on black.
void PutMessageRow(TextScreen& screen, int row, std::string_view text) {
    for (int column = 0; column < kTextColumns; ++column) {
        const auto offset = static_cast<std::size_t>(CellOffset(column, row));
        const bool inText = column >= 1 && static_cast<std::size_t>(column - 1) < text.size();
        screen.cells[offset] =
            inText ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(column - 1)]) : ' ';
        screen.cells[offset + 1] = kLastRowAttribute;
    }
}

// The idle time, or kMaxOutputStallNanoseconds when that is shorter or there is no idle limit.
std::int64_t OutputStallLimit(std::int64_t idleNanoseconds) {
    if (idleNanoseconds <= 0) return kMaxOutputStallNanoseconds;
    return std::min(idleNanoseconds, kMaxOutputStallNanoseconds);
}

} // namespace

namespace {

// A log line being written into caller-owned memory: what does not fit is dropped.
struct LogLine {
    char* out;
    std::size_t capacity;
    std::size_t size = 0;

    void Put(char c) {
        if (size < capacity) out[size++] = c;
    }
    void Put(std::string_view text) {
        for (const char c : text) Put(c);
    }
    void PutNumber(long value) {
        char digits[24];
        const int length = std::snprintf(digits, sizeof digits, "%ld", value);
        if (length > 0) Put(std::string_view(digits, static_cast<std::size_t>(length)));
    }
};

// A field as the caller or the drop file gave it, between quotes: printable ASCII as it is,
// every other byte, the quote and the backslash as \xNN, so that no field holds a quote, the
// separator's meaning or a control byte (C0, DEL, C1 raw or as UTF-8). Unknown: a bare "-".
void PutQuoted(LogLine& line, const char* text) {
    if (text == nullptr || text[0] == 0) {
        line.Put('-');
        return;
    }
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    line.Put('"');
    for (const char* at = text; *at != 0; ++at) {
        const auto byte = static_cast<std::uint8_t>(*at);
        if (byte >= kFirstPrintable && byte <= kLastPrintable && byte != '"' && byte != '\\') {
            line.Put(*at);
            continue;
        }
        line.Put("\\x");
        line.Put(kHexDigits[byte >> 4]);
        line.Put(kHexDigits[byte & 0x0F]);
    }
    line.Put('"');
}

// 2027-01-02T08:15:00+01:00 and a blank.
void PutTime(LogLine& line, const WallTime& time) {
    const int offsetMinutes =
        (time.utcOffsetSeconds < 0 ? -time.utcOffsetSeconds : time.utcOffsetSeconds) / 60;
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d ",
                                     time.year, time.month, time.day, time.hour, time.minute,
                                     time.second, time.utcOffsetSeconds < 0 ? '-' : '+',
                                     offsetMinutes / 60, offsetMinutes % 60);
    if (length > 0)
        line.Put(
            std::string_view(text, std::min(static_cast<std::size_t>(length), sizeof text - 1)));
}

} // namespace

std::size_t FormatRunLog(const BbsSettings& settings, const WallTime* time, const char* formName,
                         RunEnd end, int signal, char* out, std::size_t capacity) {
    LogLine line{out, capacity};
    if (time != nullptr) PutTime(line, *time);
    line.Put(settings.program);
    line.Put(": node ");
    if (settings.node >= 0) {
        line.PutNumber(settings.node);
    } else {
        line.Put('-');
    }
    line.Put(", alias ");
    PutQuoted(line, settings.alias);
    line.Put(", form ");
    PutQuoted(line, formName);
    if (end == RunEnd::Finished) {
        line.Put(", saved\n");
        return line.size;
    }
    line.Put(", not saved (");
    line.Put(Reason(end));
    if (end == RunEnd::Signal) {
        line.Put(' ');
        line.PutNumber(signal);
    }
    line.Put(")\n");
    return line.size;
}

namespace {

// A caller's bytes (at most kMaxFeedBytes) as key bytes: through the telnet layer when a
// session is given, its replies in replies. Returns the key byte count.
std::size_t ReceiveKeyBytes(telnet::Session* session, const std::uint8_t* bytes, std::size_t size,
                            std::uint8_t* keyBytes, telnet::Replies& replies) {
    replies.size = 0;
    if (size > kMaxFeedBytes) size = kMaxFeedBytes;
    if (session != nullptr) {
        telnet::Receive(*session, bytes, size, keyBytes, size, replies);
    } else {
        std::copy(bytes, bytes + size, keyBytes);
    }
    return size;
}

} // namespace

std::size_t TakeCallerBytes(telnet::Session* session, KeyDecoder& decoder,
                            const std::uint8_t* bytes, std::size_t size, Charset charset,
                            std::int64_t nowNanoseconds, Machine& machine,
                            telnet::Replies& replies) {
    std::uint8_t keyBytes[kMaxFeedBytes];
    size = ReceiveKeyBytes(session, bytes, size, keyBytes, replies);
    return FeedKeyboard(decoder, keyBytes, size, charset, nowNanoseconds, machine);
}

BbsHost::BbsHost(const BbsSettings& settings) : settings_(settings) {}

bool BbsHost::Open(std::string& error) {
    EncoderOptions& options = presenter_.Options();
    options.colourTier = ColourTier::Ansi16;
    options.eraseKeepsBackground = true;
    options.charset = settings_.charset;
    options.profile = Profile::AnsiBbs;
    presenter_.Forget();
    if (!bbs::OpenConnection(settings_.input, settings_.output, SayLastWords, this, error))
        return false;
    if (settings_.caller) bbs::SetWriteDeadline(OutputStallLimit(settings_.idleNanoseconds));
    startNanoseconds_ = MonotonicNanoseconds();
    lastKeyNanoseconds_ = startNanoseconds_;
    if (settings_.telnet) {
        std::uint8_t offers[64];
        const std::size_t size = telnet::OpeningNegotiation(telnet_, offers, sizeof offers);
        bbs::Write({reinterpret_cast<const char*>(offers), size});
        sizeAwaited_ = true;
    }
    if (settings_.ansiCheck == AnsiCheck::Ask) {
        Write(escapes::kCursorPositionQuery);
        cursorAwaited_ = true;
        cursorAskedNanoseconds_ = MonotonicNanoseconds();
    }
    return true;
}

void BbsHost::Write(std::string_view bytes) {
    if (settings_.telnet) {
        const bool binary = telnet_.options[telnet::kOptionBinary].serverOn;
        const std::size_t size =
            telnet::EscapeOutput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                 reinterpret_cast<std::uint8_t*>(escaped_.data()), binary);
        bytes = {escaped_.data(), size};
    }
    bbs::Write(bytes);
}

// When the idle warning is due in this quiet spell, or -1: none due, or none for an idle time
// of a minute or less.
std::int64_t BbsHost::IdleWarningDue() const {
    if (!settings_.caller || settings_.idleNanoseconds <= kWarningNanoseconds || idleWarned_)
        return -1;
    return lastKeyNanoseconds_ + settings_.idleNanoseconds - kWarningNanoseconds;
}

// When the time-left warning is due (at the start when a minute or less is left), or -1.
std::int64_t BbsHost::TimeLeftWarningDue() const {
    if (!settings_.caller || settings_.timeLeftNanoseconds < 0 || timeLeftWarned_) return -1;
    return startNanoseconds_ +
           std::max<std::int64_t>(settings_.timeLeftNanoseconds - kWarningNanoseconds, 0);
}

// The earliest moment something is due: the key decoder's, the idle limit's, the time left,
// the warnings.
std::int64_t BbsHost::WaitTimeout(std::int64_t decoderDeadline, std::int64_t now) const {
    std::int64_t deadline = Earlier(decoderDeadline, IdleWarningDue());
    deadline = Earlier(deadline, TimeLeftWarningDue());
    if (settings_.caller && settings_.idleNanoseconds > 0)
        deadline = Earlier(deadline, lastKeyNanoseconds_ + settings_.idleNanoseconds);
    if (settings_.caller && settings_.timeLeftNanoseconds >= 0)
        deadline = Earlier(deadline, startNanoseconds_ + settings_.timeLeftNanoseconds);
    return signals::TimeUntil(deadline, now);
}

void BbsHost::CheckTime(Machine& machine, std::int64_t now) {
    if (!settings_.caller) return;
    if (settings_.timeLeftNanoseconds >= 0 &&
        now >= startNanoseconds_ + settings_.timeLeftNanoseconds) {
        EndRun(machine, RunEnd::TimeUsedUp, "Your time is used up: the form was not saved.");
    }
    if (settings_.idleNanoseconds > 0 && now >= lastKeyNanoseconds_ + settings_.idleNanoseconds)
        EndRun(machine, RunEnd::Idle, "No key for too long: the form was not saved.");
    CheckWarnings(now);
}

// A warning that has come due takes the warning row (the time left's when both have).
void BbsHost::CheckWarnings(std::int64_t now) {
    const std::int64_t idleDue = IdleWarningDue();
    if (idleDue >= 0 && now >= idleDue) {
        idleWarned_ = true;
        warning_ = kIdleWarning;
    }
    const std::int64_t timeLeftDue = TimeLeftWarningDue();
    if (timeLeftDue >= 0 && now >= timeLeftDue) {
        timeLeftWarned_ = true;
        warning_ = kTimeLeftWarning;
    }
}

unsigned BbsHost::Wait(Machine& machine, std::int64_t decoderDeadline, bool watchInput) {
    const unsigned events =
        bbs::Wait(WaitTimeout(decoderDeadline, MonotonicNanoseconds()), watchInput);
    if ((events & bbs::kEventHangUp) != 0) EndRun(machine, RunEnd::HungUp, {});
    unsigned linkEvents = 0;
    if ((events & bbs::kEventInput) != 0) linkEvents |= kLinkInput;
    if ((events & bbs::kEventTimeout) != 0) linkEvents |= kLinkTimeout;
    return linkEvents;
}

// The connection's bytes through the telnet layer (negotiation answered, a window size report
// of another size taken: the whole screen goes out again) as key bytes. A size of 0 x 0 is
// the client's "not known": 80x25, as before any report.
std::size_t BbsHost::Read(Machine& machine, std::uint8_t* bytes, std::size_t capacity) {
    presenter_.Decoder().cursorReportAwaited =
        cursorAwaited_ || MonotonicNanoseconds() < lateAnswersUntil_;
    std::uint8_t received[kMaxFeedBytes];
    const std::size_t got = bbs::Read(received, std::min(capacity, kMaxFeedBytes));
    if (bbs::HungUp()) EndRun(machine, RunEnd::HungUp, {});
    const std::size_t size =
        ReceiveKeyBytes(settings_.telnet ? &telnet_ : nullptr, received, got, bytes, replies_);
    if (replies_.size > 0)
        bbs::Write({reinterpret_cast<const char*>(replies_.bytes.data()), replies_.size});
    if (telnet_.sizeChanged) {
        telnet_.sizeChanged = false;
        const bool known = telnet_.columns != 0 || telnet_.rows != 0;
        const TerminalExtent reported = known ? TerminalExtent{telnet_.columns, telnet_.rows}
                                              : TerminalExtent{kTextColumns, kTextRows};
        if (reported.columns != size_.columns || reported.rows != size_.rows) {
            size_ = reported;
            sizeReported_ = true;
            presenter_.Forget();
        }
    }
    return size;
}

TerminalExtent BbsHost::Size() {
    return size_;
}

// One line at the top: what the caller's terminal needs and what it reported.
void BbsHost::ShowSizeNotice(int neededColumns, int neededRows) {
    char notice[kSizeNoticeColumns + 1];
    const int length =
        std::snprintf(notice, sizeof notice, "This screen needs %d x %d characters (now %d x %d).",
                      neededColumns, neededRows, telnet_.columns, telnet_.rows);
    FrameBytes& frame = presenter_.Frame();
    frame.Clear();
    frame.Append(escapes::kResetAttributes);
    frame.Append(escapes::kClearScreen);
    frame.AppendCursorPosition(1, 1);
    frame.Append({notice, static_cast<std::size_t>(length > 0 ? length : 0)});
    Write(frame.View());
}

void BbsHost::TookInput(Machine& machine, std::size_t keystrokes) {
    const std::int64_t now = MonotonicNanoseconds();
    TakeCursorAnswer(now);
    if (keystrokes > 0) {
        lastKeyNanoseconds_ = now;
        idleWarned_ = false;
        warning_ = {};
    }
    CheckTime(machine, now);
}

bool BbsHost::SizeReported() {
    const bool reported = sizeReported_;
    sizeReported_ = false;
    return reported;
}

// The caller answered DO NAWS: refused it, or agreed and reported a size.
bool BbsHost::SizeAnswered() const {
    const telnet::OptionState& option = telnet_.options[telnet::kOptionWindowSize];
    if (option.callerAsked) return false;
    return !option.callerOn || telnet_.sizeReported;
}

// A cursor-position report since CSI 6n went out: the terminal knows ANSI. Later copies are
// taken as reports for a while yet.
void BbsHost::TakeCursorAnswer(std::int64_t now) {
    if (!cursorAwaited_ || presenter_.Decoder().cursorReports == 0) return;
    cursorAwaited_ = false;
    lateAnswersUntil_ = now + kLateAnswerNanoseconds;
}

// Before the first screen: input taken (keys beyond the keyboard buffer dropped) until the
// answers are in or their times are up: the size's (the screen then goes out in the size in
// force) and the cursor position's (the run then ends).
void BbsHost::AwaitAnswers(Machine& machine) {
    const std::int64_t sizeDeadline =
        sizeAwaited_ ? MonotonicNanoseconds() + kSizeAnswerNanoseconds : kNoDeadline;
    sizeAwaited_ = false;
    const std::int64_t cursorDeadline = cursorAskedNanoseconds_ + kAnsiAnswerNanoseconds;
    for (;;) {
        const std::int64_t now = MonotonicNanoseconds();
        const bool sizeWaits = sizeDeadline != kNoDeadline && !SizeAnswered() && now < sizeDeadline;
        if (cursorAwaited_ && now >= cursorDeadline) RefuseTerminal(machine);
        if (!sizeWaits && !cursorAwaited_) return;
        std::int64_t due = Earlier(presenter_.DecoderDeadline(), sizeWaits ? sizeDeadline : -1);
        due = Earlier(due, cursorAwaited_ ? cursorDeadline : -1);
        presenter_.ActOn(machine, Wait(machine, due, presenter_.MayWaitForInput(machine)));
    }
}

// A terminal without ANSI: one plain line, then the run's end (exit status 2, the log line).
void BbsHost::RefuseTerminal(Machine& machine) {
    FrameBytes& frame = presenter_.Frame();
    frame.Clear();
    frame.Append(kAnsiNeededLine);
    frame.Append(escapes::kCrLf);
    Write(frame.View());
    EndRun(machine, RunEnd::NoAnsi, {});
}

void BbsHost::Present(Machine& machine) {
    if (settings_.ansiCheck == AnsiCheck::Refuse) RefuseTerminal(machine);
    if (sizeAwaited_ || cursorAwaited_) AwaitAnswers(machine);
    if (warning_.empty()) {
        presenter_.Present(machine);
    } else {
        warnedScreen_ = machine.text;
        PutMessageRow(warnedScreen_, kWarningRow, warning_);
        presenter_.Present(machine, warnedScreen_);
    }
    if (bbs::HungUp()) EndRun(machine, RunEnd::HungUp, {});
}

void BbsHost::WaitForKeystroke(Machine& machine) {
    PollKeyboard(machine);
    Present(machine);
    while (!KeystrokeWaiting(machine)) {
        presenter_.ActOn(machine, Wait(machine, presenter_.DecoderDeadline(), true));
        Present(machine); // a NAWS report may have changed the size
    }
}

// A wait of no time: the decoder's and the limits' deadlines do not matter.
void BbsHost::PollKeyboard(Machine& machine) {
    presenter_.ActOn(machine, Wait(machine, MonotonicNanoseconds(), true));
}

// The generator never waits for a retrace: a frame's time on the connection (less when a key
// comes) is pace enough, and no caller's line could show 70 frames a second.
void BbsHost::WaitForRetrace(Machine& machine) {
    Present(machine);
    presenter_.ActOn(machine, Wait(machine, MonotonicNanoseconds() + kFrameNanoseconds, true));
    ++machine.vga.retraceCount;
}

void BbsHost::VideoModeChanged(Machine& machine) {
    (void)machine;
    presenter_.Forget();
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
    if (end == RunEnd::HungUp && bbs::StoppedReading()) end = RunEnd::StoppedReading;
    const char* form = FormName(machine);
    char formCopy[kMaxFileNameBytes + 1] = "";
    if (form != nullptr) std::snprintf(formCopy, sizeof formCopy, "%s", form);
    AbandonOpenFiles();
    if (!lastRow.empty() && !bbs::HungUp()) {
        lastScreen_ = machine.text;
        lastScreen_.cursorShape = CursorShape::Hidden;
        const EncoderOptions& options = presenter_.Options();
        const int row = (options.shownRows > 0 ? options.shownRows : kTextRows) - 1;
        PutMessageRow(lastScreen_, row, lastRow);
        FrameBytes& frame = presenter_.Frame();
        frame.Clear();
        EncodeFrame(lastScreen_, presenter_.Shown(), options, frame);
        frame.Append(escapes::kResetAttributes);
        frame.Append(escapes::kShowCursor);
        frame.AppendCursorPosition(1, row + 1);
        frame.Append(escapes::kCrLf);
        Write(frame.View());
    }
    WriteLog(formCopy, end, 0);
    bbs::CloseConnection();
    const bool lost = end == RunEnd::HungUp || end == RunEnd::StoppedReading;
    std::_Exit(lost ? kHangUpStatus : kNotSavedStatus);
}

void BbsHost::WriteLog(const char* formName, RunEnd end, int signal) const {
    if (!settings_.caller) return;
    char line[kMaxLogLineBytes];
    const WallTime now = LocalWallTime();
    const std::size_t size = FormatRunLog(settings_, settings_.logTimes ? &now : nullptr, formName,
                                          end, signal, line, sizeof line);
    [[maybe_unused]] const ssize_t ignored = ::write(settings_.logDescriptor, line, size);
}

// An ending signal: the signal module calls this before it restores and ends the process by
// that signal, while the open form still has its name.
void BbsHost::SayLastWords(void* context, int signal) {
    const Machine* machine = BoundMachine();
    static_cast<const BbsHost*>(context)->WriteLog(
        machine != nullptr ? FormName(*machine) : nullptr, RunEnd::Signal, signal);
}

void BbsHost::FileSaved(const char* path) {
    std::snprintf(savedPath_, sizeof savedPath_, "%s", path);
}

// A caller's screen ends with a line of its own for what the board sends next. The user's own
// terminal (--ansi-bbs) ends where the terminal host leaves it after printing the rows above
// the cursor (and the cursor's row when text stands left of it): at the start of the next row.
void BbsHost::EndProcess(Machine& machine, int status) {
    Present(machine);
    FrameBytes& frame = presenter_.Frame();
    frame.Clear();
    frame.Append(escapes::kResetAttributes);
    int rows = machine.text.cursorRow - 1;
    if (machine.text.cursorColumn > 1) ++rows;
    if (settings_.caller || rows > 0) {
        if (!settings_.caller) frame.AppendCursorPosition(1, rows);
        frame.Append(escapes::kCrLf);
    } else {
        frame.AppendCursorPosition(1, 1);
    }
    Write(frame.View());
    const bool saved = status == settings_.savedStatus;
    WriteLog(saved && savedPath_[0] != 0 ? savedPath_ : FormName(machine),
             saved ? RunEnd::Finished : RunEnd::NotSaved, 0);
    bbs::CloseConnection();
    std::exit(status);
}

} // namespace pc
