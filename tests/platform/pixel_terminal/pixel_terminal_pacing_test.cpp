// The pixel terminal host keeps the VGA's pace, whatever the terminal does: the intro runs in
// a child process with the real host on a pseudo-terminal whose other side this test reads,
// or does not read. (The pace itself is measured by bench/adintro/terminal_pacing.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "adintro/intro.h"
#include "platform/pixel_terminal/pixel_terminal_host.h"
#include "platform/pixel_terminal/pixel_view.h"
#include "platform/vga_bios.h"
#include "tests/support/vterm_view.h"

namespace {

constexpr int kTimeoutMilliseconds = 10'000;
constexpr char32_t kUpperHalfBlock = 0x2580;
constexpr std::string_view kEscapeKey = "\x1b";

bool WaitReadable(int descriptor, int timeoutMilliseconds) {
    pollfd ready{descriptor, POLLIN, 0};
    return poll(&ready, 1, timeoutMilliseconds) > 0;
}

bool ReadAll(int descriptor, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        if (!WaitReadable(descriptor, kTimeoutMilliseconds)) return false;
        const ssize_t got = read(descriptor, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The intro with the pixel terminal host in a child process on a raw pseudo-terminal. The
// child starts when Go() is called (so input can be typed first), runs `passes` passes, sends
// the pass count and its VGA state up the report pipe, then keeps waiting for retraces (the
// frame no longer changes) until Stop().
class IntroOnPty {
  public:
    bool Start(int columns, int rows, int passes) {
        int go[2];
        int report[2];
        if (pipe(go) != 0 || pipe(report) != 0) return false;
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        termios raw{};
        cfmakeraw(&raw);
        pid_ = forkpty(&master_, nullptr, &raw, &size);
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            close(go[1]);
            close(report[0]);
            RunChild(go[0], report[1], passes);
        }
        close(go[0]);
        close(report[1]);
        go_ = go[1];
        report_ = report[0];
        fcntl(master_, F_SETFL, O_NONBLOCK);
        return true;
    }

    void Type(std::string_view bytes) const {
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void Go() const { EXPECT_EQ(write(go_, "g", 1), 1); }
    void Stop() const { EXPECT_EQ(write(go_, "s", 1), 1); }

    // Reads what the program wrote into the view for a while; true once done() holds.
    template <typename Done>
    bool Pump(pc::test::VtermView& view, Done done) {
        for (int waited = 0; waited < kTimeoutMilliseconds; waited += 10) {
            char buffer[65536];
            for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;)
                view.Feed({buffer, static_cast<std::size_t>(got)});
            if (done()) return true;
            WaitReadable(master_, 10);
        }
        return false;
    }

    // The child's report: false when it did not come (the child is stuck or gone).
    bool Report(int& passes, pc::Vga& vga) const {
        return ReadAll(report_, &passes, sizeof passes) && ReadAll(report_, &vga, sizeof vga);
    }

    ~IntroOnPty() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (const int descriptor : {master_, go_, report_})
            if (descriptor >= 0) close(descriptor);
    }

  private:
    [[noreturn]] static void RunChild(int go, int report, int passes) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        char command = 0;
        if (read(go, &command, 1) != 1) _exit(3);
        std::string error;
        std::unique_ptr<pc::Host> host = pc::OpenPixelTerminalHost(error);
        if (host == nullptr) _exit(2);
        auto machine = std::make_unique<pc::Machine>();
        pc::MachineBinding binding(*machine, *host);
        const int ran = adintro::RunIntroPasses(passes);
        if (write(report, &ran, sizeof ran) != sizeof ran ||
            write(report, &machine->vga, sizeof machine->vga) != sizeof machine->vga)
            _exit(4);
        fcntl(go, F_SETFL, O_NONBLOCK);
        while (read(go, &command, 1) != 1) pc::WaitForRetrace();
        _exit(0);
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int go_ = -1;
    int report_ = -1;
};

// Cells of the view that do not show this frame's half-block cells.
int CellsNotShowing(const pc::test::VtermView& view, const pc::Vga& vga) {
    auto expected = std::make_unique<pc::PixelView>();
    pc::ResizePixelView(*expected, view.columns, view.rows);
    pc::BuildPixelCells(*expected, vga);
    int wrong = 0;
    for (int row = 0; row < expected->viewRows; ++row) {
        for (int column = 0; column < expected->viewColumns; ++column) {
            const pc::HalfBlockCell& cell =
                expected->cells[static_cast<std::size_t>(row * expected->viewColumns + column)];
            const pc::test::ViewCell shown =
                view.Cell(expected->originColumn + column, expected->originRow + row);
            const bool right = shown.background.rgb == cell.bottom &&
                               (cell.top == cell.bottom || (shown.glyph == kUpperHalfBlock &&
                                                            shown.foreground.rgb == cell.top));
            wrong += right ? 0 : 1;
        }
    }
    return wrong;
}

// An Escape typed before the intro started is in the keyboard buffer for the first pass: the
// intro runs exactly that one pass, not a second one while the ESC waits to be settled.
TEST(PixelTerminalPacing, EscapeWaitingAtStartGivesOnePass) {
    IntroOnPty intro;
    ASSERT_TRUE(intro.Start(80, 25, 100));
    intro.Type(kEscapeKey);
    intro.Go();
    int passes = 0;
    auto vga = std::make_unique<pc::Vga>();
    pc::test::VtermView view(80, 25);
    intro.Pump(view, [] { return true; });
    ASSERT_TRUE(intro.Report(passes, *vga));
    EXPECT_EQ(passes, 1);
    intro.Stop();
}

// A terminal that reads nothing for a while (a stalled link): the intro goes on at its own
// pace all the same, skipping the frames that cannot go out; once the terminal reads again,
// it is brought to the newest frame, not left with an old one.
TEST(PixelTerminalPacing, StalledTerminalSkipsFramesAndCatchesUpWithTheNewest) {
    constexpr int kPasses = 35; // a second of the intro
    IntroOnPty intro;
    ASSERT_TRUE(intro.Start(pc::kFullViewColumns, pc::kFullViewRows, kPasses));
    intro.Go();
    int passes = 0;
    auto vga = std::make_unique<pc::Vga>();
    ASSERT_TRUE(intro.Report(passes, *vga)) << "the intro waited for the terminal";
    EXPECT_EQ(passes, kPasses);
    auto view = std::make_unique<pc::test::VtermView>(pc::kFullViewColumns, pc::kFullViewRows);
    const bool shown = intro.Pump(*view, [&] { return CellsNotShowing(*view, *vga) == 0; });
    EXPECT_TRUE(shown) << CellsNotShowing(*view, *vga) << " cells show another frame";
    intro.Stop();
}

} // namespace
