// Random bytes as a drop file through one parser (TAVIK_DROP_KIND: 0 DOOR32.SYS, 1 DOOR.SYS,
// 2 DORINFOn.DEF), then through the kind chooser under a name taken from the first bytes.
// Nothing crashes; what reads keeps its ranges (node, time left at most a day, emulation,
// names within their size and free of control bytes); what does not names a line that the
// file has, and its text lies inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/bbs/door32.h"
#include "platform/bbs/door_sys.h"
#include "platform/bbs/dorinfo.h"
#include "platform/bbs/drop_file.h"

namespace {

constexpr int kKind = TAVIK_DROP_KIND;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr std::string_view kNames[] = {"door32.sys", "DOOR.SYS", "dorinfo4.def", "drop.txt"};

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckText(const pc::drop::Text& text) {
    const std::string_view view = text.View();
    Check(view.size() <= pc::drop::kMaxTextBytes);
    for (const char byte : view) {
        const auto value = static_cast<unsigned char>(byte);
        Check(value >= kFirstPrintable && value != kDelete);
    }
}

void CheckFailure(const pc::drop::Failure& failure, std::string_view input) {
    Check(failure.line >= 0 && failure.reason != nullptr && failure.reason[0] != 0);
    if (failure.line == 0 || failure.value.empty()) return;
    Check(failure.value.data() >= input.data() &&
          failure.value.data() + failure.value.size() <= input.data() + input.size());
}

void ParseOne(std::string_view input) {
    pc::drop::Failure failure;
    long minutes = 0;
    bool read = false;
    if (kKind == 0) {
        pc::door32::DropFile file;
        read = pc::door32::Parse(input, file, failure);
        CheckText(file.alias);
        CheckText(file.realName);
        CheckText(file.bbsName);
        minutes = file.minutesLeft;
    } else if (kKind == 1) {
        pc::door_sys::DropFile file;
        read = pc::door_sys::Parse(input, file, failure);
        CheckText(file.alias);
        CheckText(file.name);
        Check(file.port >= 0 && file.port <= pc::drop::kMaxPort);
        minutes = file.minutesLeft;
    } else {
        pc::dorinfo::DropFile file;
        read = pc::dorinfo::Parse(input, 4, file, failure);
        CheckText(file.alias);
        Check(!read || (file.emulation >= 0 && file.emulation <= 2));
        minutes = file.minutesLeft;
    }
    if (read) Check(minutes >= 0 && minutes <= pc::drop::kMinutesPerDay);
    if (!read) CheckFailure(failure, input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ParseOne(input);
    const std::string_view name = kNames[size == 0 ? 0 : data[0] % std::size(kNames)];
    pc::drop::Caller caller;
    pc::drop::Failure failure;
    if (pc::drop::Read(name, input, caller, failure)) {
        CheckText(caller.alias);
        Check(caller.node >= 0 && caller.node <= 65535);
        Check(caller.minutesLeft >= 0 && caller.minutesLeft <= pc::drop::kMinutesPerDay);
        Check(!caller.socket || (caller.handle >= 0 && caller.handle <= 65535));
    } else {
        CheckFailure(failure, input);
    }
    return 0;
}
