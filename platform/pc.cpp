// Keyboard buffer ring and the program-wide binding of machine and host.
#include "pc.h"
#include "host.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

namespace {
// Both stay null until a MachineBinding exists. They only point at the caller's objects, which
// must outlive the binding.
Machine* boundMachine = nullptr;
Host* boundHost = nullptr;
} // namespace

bool PushKeystroke(Machine& machine, Keystroke keystroke) {
    KeyboardBuffer& keyboard = machine.keyboard;
    if (keyboard.count == kKeyboardBufferSize) return false;
    // The free slot is derived from head and count, so no tail index is kept: head 62 with 3
    // waiting gives 65 % 64 = slot 1.
    keyboard
        .ring[static_cast<std::size_t>((keyboard.head + keyboard.count) % kKeyboardBufferSize)] =
        keystroke;
    ++keyboard.count;
    return true;
}

bool PopKeystroke(Machine& machine, Keystroke& keystroke) {
    KeyboardBuffer& keyboard = machine.keyboard;
    // On an empty ring the caller's keystroke is left untouched.
    if (keyboard.count == 0) return false;
    keystroke = keyboard.ring[static_cast<std::size_t>(keyboard.head)];
    keyboard.head = (keyboard.head + 1) % kKeyboardBufferSize;
    --keyboard.count;
    return true;
}

// The initialisers save the old pair before the body replaces it, so bindings nest, provided they
// are destroyed in reverse order.
MachineBinding::MachineBinding(Machine& machine, Host& host)
    : previousMachine_(boundMachine), previousHost_(boundHost) {
    boundMachine = &machine;
    boundHost = &host;
}

MachineBinding::~MachineBinding() {
    boundMachine = previousMachine_;
    boundHost = previousHost_;
}

namespace {
[[noreturn]] void NothingBound() {
    std::fputs("platform operation with no machine bound\n", stderr);
    std::abort();
}
} // namespace

Machine& CurrentMachine() {
    if (boundMachine == nullptr) NothingBound();
    return *boundMachine;
}
Host& CurrentHost() {
    if (boundHost == nullptr) NothingBound();
    return *boundHost;
}
// Unlike CurrentMachine(), returns null instead of aborting when nothing is bound.
Machine* BoundMachine() {
    return boundMachine;
}

} // namespace pc
