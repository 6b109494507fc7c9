// The launched run: environment and user-dirs.dirs -> documents folder -> current folder; the
// host's ending, wrapped: banner, kCloseLine, one key, then the host's own end.
#include "launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/kit/small_file.h"
#include "platform/text_console.h"
#include "program_flow.h"

namespace appgen {

namespace {

inline constexpr std::string_view kDocumentsKey = "XDG_DOCUMENTS_DIR=\"";
inline constexpr std::string_view kHomePrefix = "$HOME";
inline constexpr std::string_view kUserDirsName = "/user-dirs.dirs";
inline constexpr std::string_view kDefaultConfigFolder = "/.config";
inline constexpr std::size_t kMaxUserDirsBytes = 16 * 1024;
inline constexpr char kQuote = '"';
inline constexpr char kBackslash = '\\';
inline constexpr char kComment = '#';

// The quoted value from after the opening quote to the closing one, escapes undone; false
// when the line has no closing quote.
bool QuotedValue(std::string_view text, std::string& value) {
    value.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kQuote) return true;
        if (text[i] == kBackslash && i + 1 < text.size()) ++i;
        value += text[i];
    }
    return false;
}

// The value of the file's last XDG_DOCUMENTS_DIR line (the last one wins, as in a shell).
bool UserDirsValue(std::string_view userDirs, std::string& value) {
    bool found = false;
    while (!userDirs.empty()) {
        const std::size_t end = userDirs.find('\n');
        std::string_view line = userDirs.substr(0, end);
        userDirs.remove_prefix(end == std::string_view::npos ? userDirs.size() : end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == kComment || !line.starts_with(kDocumentsKey)) continue;
        std::string candidate;
        if (QuotedValue(line.substr(kDocumentsKey.size()), candidate)) {
            value = candidate;
            found = true;
        }
    }
    return found;
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// user-dirs.dirs as text, empty when there is none or it cannot be read.
std::string ReadUserDirs(const std::string& home) {
    std::string config = Variable("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = home + std::string(kDefaultConfigFolder);
    const std::string path = config + std::string(kUserDirsName);
    static std::array<std::uint8_t, kMaxUserDirsBytes> text;
    pc::SmallFileRead read;
    if (!pc::ReadSmallFile(path.c_str(), text, read)) return {};
    return std::string(reinterpret_cast<const char*>(text.data()), read.size);
}

// Forwards everything to the host it holds, but the end of a run with a banner.
class EndingHost final : public pc::Host {
  public:
    explicit EndingHost(std::unique_ptr<pc::Host> inner) : inner_(std::move(inner)) {}

    void WaitForKeystroke(pc::Machine& machine) override { inner_->WaitForKeystroke(machine); }
    void PollKeyboard(pc::Machine& machine) override { inner_->PollKeyboard(machine); }
    void WaitForRetrace(pc::Machine& machine) override { inner_->WaitForRetrace(machine); }
    void VideoModeChanged(pc::Machine& machine) override { inner_->VideoModeChanged(machine); }
    pc::DosTime ReadClock() override { return inner_->ReadClock(); }
    int FileDirectory() override { return inner_->FileDirectory(); }
    bool FolderNamesAllowed() override { return inner_->FolderNamesAllowed(); }
    void FileSaved(const char* path) override { inner_->FileSaved(path); }
    pc::NameRules FileNameRules() override { return inner_->FileNameRules(); }

    // Keys typed before the banner showed are dropped, so that the line is seen. After the
    // key the line is blanked and the cursor goes back to its start, so that the terminal
    // keeps the banner and the "Saved as" line only.
    [[noreturn]] void EndProcess(pc::Machine& machine, int status) override {
        if (status == kExitFinished || status == kExitFormNotSaved) {
            pc::WriteText(kCloseLine);
            inner_->PollKeyboard(machine);
            machine.keyboard.count = 0;
            inner_->WaitForKeystroke(machine);
            pc::WriteText("\r");
            for (std::size_t i = 0; i < kCloseLine.size(); ++i) pc::WriteText(" ");
            pc::WriteText("\r");
        }
        inner_->EndProcess(machine, status);
        std::abort(); // not reached: a host's EndProcess never returns
    }

  private:
    std::unique_ptr<pc::Host> inner_;
};

} // namespace

std::string DocumentsFolder(const char* documentsVariable, std::string_view home,
                            std::string_view userDirs) {
    if (documentsVariable != nullptr && documentsVariable[0] == '/')
        return std::string(documentsVariable);
    std::string value;
    if (UserDirsValue(userDirs, value)) {
        if (value.starts_with(kHomePrefix) && !home.empty())
            return std::string(home) + value.substr(kHomePrefix.size());
        if (!value.empty() && value.front() == '/') return value;
    }
    return std::string(home);
}

bool EnterDocumentsFolder(std::string& error) {
    const std::string home = Variable("HOME");
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    std::string folder = DocumentsFolder(documents, home, home.empty() ? "" : ReadUserDirs(home));
    if (!IsFolder(folder)) folder = home;
    if (folder.empty()) {
        error = "no documents folder: HOME is not set";
        return false;
    }
    if (chdir(folder.c_str()) == 0) return true;
    error = "cannot enter the documents folder " + folder + ": " + std::strerror(errno);
    return false;
}

std::unique_ptr<pc::Host> EndAfterAKey(std::unique_ptr<pc::Host> host) {
    return std::make_unique<EndingHost>(std::move(host));
}

} // namespace appgen
