// Telnet input as a state machine over single bytes; negotiation by the rule "answer only a
// change", which keeps both sides from looping (the classic loop-free rule of the protocol).
#include "telnet.h"

namespace pc::telnet {

namespace {

inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kNul = 0;

// Options the server itself will perform when the caller sends DO. Window size is missing because
// only the caller can report it, so DO NAWS is answered with WONT.
bool ServerSupports(std::uint8_t option) {
    return option == kOptionEcho || option == kOptionSuppressGoAhead || option == kOptionBinary;
}

// Options the caller may turn on for itself. Echo is left out, so a caller's WILL ECHO is answered
// with DONT.
bool CallerSupports(std::uint8_t option) {
    return option == kOptionWindowSize || option == kOptionSuppressGoAhead ||
           option == kOptionBinary;
}

// Appends a whole three-byte command or nothing, so a full buffer never ends in half a command.
void Reply(Replies& replies, std::uint8_t verb, std::uint8_t option) {
    if (replies.size + 3 > replies.bytes.size()) return;
    replies.bytes[replies.size++] = kIac;
    replies.bytes[replies.size++] = verb;
    replies.bytes[replies.size++] = option;
}

// The caller says WILL/WONT (about itself) or DO/DONT (about us).
void Negotiate(Session& session, std::uint8_t verb, std::uint8_t option, Replies& replies) {
    // The option is one byte and the table has 256 entries, so whatever the caller sends is a
    // valid index.
    OptionState& state = session.options[option];
    switch (verb) {
    case kWill:
        if (state.callerOn) break;
        if (CallerSupports(option)) {
            state.callerOn = true;
            // A WILL that answers our own DO settles the matter silently; only one the caller
            // started needs a DO in return.
            if (!state.callerAsked) Reply(replies, kDo, option);
        } else if (!state.callerAsked) {
            Reply(replies, kDont, option);
        }
        // Cleared only after the tests above have read it. From here on the request counts as
        // answered, whether it was accepted or not.
        state.callerAsked = false;
        break;
    case kWont:
        if (state.callerOn || state.callerAsked) {
            // Worked out before both flags are cleared. A WONT that refuses our request gets no
            // reply; one that turns off an agreed option is confirmed with DONT.
            const bool answer = state.callerOn && !state.callerAsked;
            state.callerOn = false;
            state.callerAsked = false;
            if (answer) Reply(replies, kDont, option);
        }
        break;
    // Mirror of the WILL case for the server's own side: DO after our WILL offer is an acceptance
    // and gets no reply.
    case kDo:
        if (state.serverOn) break;
        if (ServerSupports(option)) {
            state.serverOn = true;
            if (!state.serverAsked) Reply(replies, kWill, option);
        } else if (!state.serverAsked) {
            Reply(replies, kWont, option);
        }
        state.serverAsked = false;
        break;
    case kDont:
        if (state.serverOn || state.serverAsked) {
            const bool answer = state.serverOn && !state.serverAsked;
            state.serverOn = false;
            state.serverAsked = false;
            if (answer) Reply(replies, kWont, option);
        }
        break;
    default:
        break;
    }
}

void EndSubnegotiation(Session& session) {
    const auto& sb = session.subnegotiation;
    if (!session.subnegotiationOverflow && session.subnegotiationSize == 5 &&
        sb[0] == kOptionWindowSize) {
        const int columns = sb[1] << 8 | sb[2];
        const int rows = sb[3] << 8 | sb[4];
        if (columns != session.columns || rows != session.rows) session.sizeChanged = true;
        session.columns = columns;
        session.rows = rows;
        session.sizeReported = true;
    }
    session.subnegotiationSize = 0;
    session.subnegotiationOverflow = false;
}

// Bytes beyond the 64 that fit are dropped, but the flag remembers them so that EndSubnegotiation
// ignores the cut block.
void CollectSubnegotiation(Session& session, std::uint8_t byte) {
    if (session.subnegotiationSize < session.subnegotiation.size())
        session.subnegotiation[session.subnegotiationSize++] = byte;
    else
        session.subnegotiationOverflow = true;
}

// Adds at most one key per byte, which is why keys needs no more room than the input.
void TakeData(Session& session, std::uint8_t byte, std::uint8_t* keys, std::size_t& keyCount) {
    const bool afterCr = session.afterCarriageReturn;
    // Cleared before the byte is judged, so only the byte right after a CR is swallowed: CR LF LF
    // gives two Enter keys. The flag lives in the session, so the pair may be split over two
    // calls.
    session.afterCarriageReturn = false;
    if (byte == kCarriageReturn) {
        keys[keyCount++] = kCarriageReturn;
        session.afterCarriageReturn = true;
    } else if (byte == kLineFeed) {
        if (!afterCr) keys[keyCount++] = kCarriageReturn;
    } else if (byte == kNul) {
        if (!afterCr) keys[keyCount++] = kNul;
    } else {
        keys[keyCount++] = byte;
    }
}

} // namespace

// Each offer sent is also marked as asked, which lets Negotiate recognise the caller's answer and
// stay silent.
std::size_t OpeningNegotiation(Session& session, std::uint8_t* out, std::size_t capacity) {
    struct Offer {
        std::uint8_t verb;
        std::uint8_t option;
    };
    constexpr Offer kOffers[] = {
        {kWill, kOptionEcho},   {kWill, kOptionSuppressGoAhead},
        {kWill, kOptionBinary}, {kDo, kOptionSuppressGoAhead},
        {kDo, kOptionBinary},   {kDo, kOptionWindowSize},
    };
    std::size_t size = 0;
    for (const Offer& offer : kOffers) {
        // Only whole offers go out: a capacity of 10 takes three of them, 9 bytes, and the rest
        // are neither sent nor marked. All six need 18.
        if (size + 3 > capacity) break;
        out[size++] = kIac;
        out[size++] = offer.verb;
        out[size++] = offer.option;
        OptionState& state = session.options[offer.option];
        if (offer.verb == kWill)
            state.serverAsked = true;
        else
            state.callerAsked = true;
    }
    return size;
}

// The phase and pending verb stay in the session, so a command cut off at the end of one call
// continues with the next call's first byte.
void Receive(Session& session, const std::uint8_t* bytes, std::size_t size, std::uint8_t* keys,
             std::size_t& keyCount, Replies& replies) {
    keyCount = 0;
    replies.size = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = bytes[i];
        switch (session.phase) {
        case Phase::Data:
            if (byte == kIac)
                session.phase = Phase::Command;
            else
                TakeData(session, byte, keys, keyCount);
            break;
        case Phase::Command:
            if (byte == kIac) {
                TakeData(session, byte, keys, keyCount); // an escaped 0xFF data byte
                session.phase = Phase::Data;
            } else if (byte >= kWill && byte <= kDont) {
                session.verb = byte;
                session.phase = Phase::Option;
            } else if (byte == kSubnegotiation) {
                session.subnegotiationSize = 0;
                session.subnegotiationOverflow = false;
                session.phase = Phase::Subnegotiation;
            } else {
                session.phase = Phase::Data; // NOP, GA, AYT, BRK...: nothing for the keys
            }
            break;
        case Phase::Option:
            Negotiate(session, session.verb, byte, replies);
            session.phase = Phase::Data;
            break;
        case Phase::Subnegotiation:
            // A bare 240 here is data, such as a width of 240; it ends the block only after an
            // IAC.
            if (byte == kIac)
                session.phase = Phase::SubnegotiationIac;
            else
                CollectSubnegotiation(session, byte);
            break;
        case Phase::SubnegotiationIac:
            if (byte == kSubnegotiationEnd) {
                EndSubnegotiation(session);
                session.phase = Phase::Data;
            } else {
                // IAC IAC is a 255 inside the parameters; anything else is a malformed end
                // that the sender meant as one: keep collecting either way.
                CollectSubnegotiation(session, byte);
                session.phase = Phase::Subnegotiation;
            }
            break;
        }
    }
}

std::size_t EscapeOutput(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out,
                         bool binary) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < size; ++i) {
        out[written++] = bytes[i];
        if (bytes[i] == kIac) out[written++] = kIac;
        const bool lineEnd = i + 1 < size && bytes[i + 1] == kLineFeed;
        if (!binary && bytes[i] == kCarriageReturn && !lineEnd) out[written++] = kNul;
    }
    return written;
}

} // namespace pc::telnet
