// The telnet layer of a caller's connection, as a pure function of bytes: input bytes in,
// key bytes and the replies to send out; output bytes escaped.
//
// Input: IAC commands and option negotiation are taken out of the stream and never reach the
// key decoder; a NAWS report gives the caller's window size; the NVT line end forms (CR LF,
// CR NUL) and a lone LF each become one CR, the Enter key. Output: every 0xFF data byte is
// doubled.
//
// Negotiation: at start the server offers WILL ECHO, WILL SGA, WILL BINARY and asks DO SGA,
// DO BINARY, DO NAWS. A request for anything else is refused once; a request for what is
// already agreed gets no answer, so two sides can never loop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc::telnet {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSubnegotiation = 250;
inline constexpr std::uint8_t kSubnegotiationEnd = 240;

inline constexpr std::uint8_t kOptionBinary = 0;
inline constexpr std::uint8_t kOptionEcho = 1;
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;
inline constexpr std::uint8_t kOptionWindowSize = 31;

inline constexpr std::size_t kMaxSubnegotiationBytes = 64;
inline constexpr std::size_t kOptionCount = 256;

enum class Phase : std::uint8_t {
    Data,
    Command,           // IAC seen
    Option,            // IAC WILL/WONT/DO/DONT seen, option byte next
    Subnegotiation,    // inside IAC SB ... collecting
    SubnegotiationIac, // IAC inside a subnegotiation
};

// Per option: whether this side (server) and the caller have it on, and whether a request of
// ours is still unanswered.
struct OptionState {
    bool serverOn = false;
    bool callerOn = false;
    bool serverAsked = false;
    bool callerAsked = false;
};

struct Session {
    Phase phase = Phase::Data;
    std::uint8_t verb = 0;
    bool afterCarriageReturn = false; // the LF or NUL of a CR LF / CR NUL is dropped
    std::array<std::uint8_t, kMaxSubnegotiationBytes> subnegotiation{};
    std::size_t subnegotiationSize = 0;
    bool subnegotiationOverflow = false;
    std::array<OptionState, kOptionCount> options{};
    int columns = 0; // from NAWS; 0 until the caller reports
    int rows = 0;
    bool sizeChanged = false;  // set by a NAWS report of another size; the host clears it
    bool sizeReported = false; // a NAWS report came, of any size
};

// Room for the replies one feed can cause: at most one 3-byte reply per input byte.
struct Replies {
    std::array<std::uint8_t, 3 * 256> bytes{};
    std::size_t size = 0;
};

// The bytes of the server's opening offers, to be sent once at start; marks them asked.
std::size_t OpeningNegotiation(Session& session, std::uint8_t* out, std::size_t capacity);

// Takes up to 256 bytes from the caller. Data bytes go to keys (the key decoder's input),
// replies to replies (both cleared first). keys needs room for size bytes.
void Receive(Session& session, const std::uint8_t* bytes, std::size_t size, std::uint8_t* keys,
             std::size_t& keyCount, Replies& replies);

// Copies bytes to out with each 0xFF doubled; out needs room for 2 * size bytes. Returns the
// count written. Without BINARY from us to the caller (binary false) the NVT rules hold as
// well: a CR that is not part of CR LF goes out as CR NUL.
std::size_t EscapeOutput(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out,
                         bool binary = true);

} // namespace pc::telnet
