// Keyboard buffer ring and the program-wide binding of machine and host.
#include "pc.h"
#include "host.h"

namespace pc {

namespace {
Machine* boundMachine = nullptr;
Host* boundHost = nullptr;
} // namespace

bool PushKeystroke(Machine& machine, Keystroke keystroke) {
    KeyboardBuffer& keyboard = machine.keyboard;
    if (keyboard.count == kKeyboardBufferSize) return false;
    keyboard
        .ring[static_cast<std::size_t>((keyboard.head + keyboard.count) % kKeyboardBufferSize)] =
        keystroke;
    ++keyboard.count;
    return true;
}

bool PopKeystroke(Machine& machine, Keystroke& keystroke) {
    KeyboardBuffer& keyboard = machine.keyboard;
    if (keyboard.count == 0) return false;
    keystroke = keyboard.ring[static_cast<std::size_t>(keyboard.head)];
    keyboard.head = (keyboard.head + 1) % kKeyboardBufferSize;
    --keyboard.count;
    return true;
}

void AttachMachine(Machine& machine, Host& host) {
    boundMachine = &machine;
    boundHost = &host;
}

Machine& CurrentMachine() {
    return *boundMachine;
}
Host& CurrentHost() {
    return *boundHost;
}

} // namespace pc
