// The raw tty modes every host that owns a tty sets: no echo, no line editing, no signals from
// keys (Ctrl-C arrives as byte 3), no output processing, 8-bit characters. Reads take
// minimumBytes (VMIN) with no timer: 0 returns at once with what has arrived, 1 waits for a
// byte, so that after poll() a read of nothing is the end of the input.
#pragma once

#include <termios.h>

namespace pc {

inline termios RawModes(const termios& user, cc_t minimumBytes) {
    termios raw = user;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = minimumBytes;
    raw.c_cc[VTIME] = 0;
    return raw;
}

} // namespace pc
