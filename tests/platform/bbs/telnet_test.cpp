// The telnet layer as tables: caller bytes -> key bytes and replies; output escaping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bbs/telnet.h"

namespace {

using namespace pc::telnet;
using Bytes = std::vector<std::uint8_t>;

// Feeds bytes from memory through the telnet layer and compares the keys, replies and window size
// that come out, with no connection involved. Most tests take a session from Opened, so that the
// offers have already been made and the caller's answers can be told from new requests. Feed then
// passes the input to Receive in pieces, and the Session carries any half-read command from one
// piece to the next.
struct Fed {
    Bytes keys;
    Bytes replies;
};

// The key buffer is as large as the biggest piece, 256 bytes. Replies is reused for every piece
// and appended after each call, which relies on Receive starting its size afresh.
Fed Feed(Session& session, const Bytes& input) {
    Fed fed;
    std::uint8_t keys[256];
    Replies replies;
    for (std::size_t start = 0; start < input.size(); start += 256) {
        const std::size_t size = std::min<std::size_t>(256, input.size() - start);
        std::size_t keyCount = 0;
        Receive(session, input.data() + start, size, keys, keyCount, replies);
        fed.keys.insert(fed.keys.end(), keys, keys + keyCount);
        fed.replies.insert(fed.replies.end(), replies.bytes.begin(),
                           replies.bytes.begin() + static_cast<long>(replies.size));
    }
    return fed;
}

Session Opened() {
    Session session;
    std::uint8_t out[64];
    const std::size_t size = OpeningNegotiation(session, out, sizeof out);
    // Six commands of three bytes each. EXPECT is used because ASSERT cannot return from a
    // function that has a result.
    EXPECT_EQ(size, 18u);
    return session;
}

TEST(Telnet, OpeningOffersEchoSgaBinaryAndAsksForTheWindowSize) {
    Session session;
    std::uint8_t out[64];
    const std::size_t size = OpeningNegotiation(session, out, sizeof out);
    // WILL offers what this side does and DO asks it of the caller: echo goes one way, options 3
    // and 0 both ways, and the window size is only asked for.
    const Bytes expected = {kIac, kWill, 1, kIac, kWill, 3, kIac, kWill, 0,
                            kIac, kDo,   3, kIac, kDo,   0, kIac, kDo,   31};
    EXPECT_EQ(Bytes(out, out + size), expected);
}

TEST(Telnet, KeysAndReplies) {
    struct Case {
        std::string name;
        Bytes input;
        Bytes keys;
        Bytes replies;
    };
    // Direction matters: WILL 31 answers our DO 31 and gets silence, but DO 31 asks us to report a
    // size, which we never offered, so each one is refused with WONT 31.
    const std::vector<Case> kCases = {
        {"plain letters", {'a', 'b'}, {'a', 'b'}, {}},
        {"CR LF is one Enter", {'x', 13, 10, 'y'}, {'x', 13, 'y'}, {}},
        {"CR NUL is one Enter", {13, 0, 'y'}, {13, 'y'}, {}},
        {"lone LF is Enter", {10}, {13}, {}},
        {"two Enters", {13, 10, 13, 10}, {13, 13}, {}},
        {"escaped 0xFF is data", {kIac, kIac}, {0xFF}, {}},
        {"answers to our offers get no reply",
         {kIac, kDo, 1, kIac, kDo, 3, kIac, kWill, 31, kIac, kWill, 0},
         {},
         {}},
        {"an unknown request is refused",
         {kIac, kDo, 24, kIac, kWill, 39},
         {},
         {kIac, kWont, 24, kIac, kDont, 39}},
        {"the caller's own offer of SGA is accepted", {kIac, kWill, 3}, {}, {}},
        {"NOP, GA and AYT vanish", {'a', kIac, 241, kIac, 249, kIac, 246, 'b'}, {'a', 'b'}, {}},
        {"a subnegotiation never reaches the keys",
         {kIac, kSubnegotiation, 24, 0, 'V', 'T', kIac, kSubnegotiationEnd, 'k'},
         {'k'},
         {}},
        {"the negotiation bytes once seen as a name",
         {kIac, kDo, 31, kIac, kDo, 31, 'P'},
         {'P'},
         {kIac, kWont, 31, kIac, kWont, 31}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh session for each case keeps a pending CR or an unfinished command from leaking
        // into the next.
        Session session = Opened();
        const Fed fed = Feed(session, c.input);
        EXPECT_EQ(fed.keys, c.keys);
        EXPECT_EQ(fed.replies, c.replies);
    }
}

TEST(Telnet, WindowSizeReport) {
    Session session = Opened();
    Feed(session, {kIac, kSubnegotiation, 31, 0, 132, 0, 50, kIac, kSubnegotiationEnd});
    EXPECT_EQ(session.columns, 132);
    EXPECT_EQ(session.rows, 50);
    EXPECT_TRUE(session.sizeChanged);
    // a 255 in the size is doubled inside the subnegotiation; split over two feeds
    session.sizeChanged = false;
    Feed(session, {kIac, kSubnegotiation, 31, 0, kIac});
    Feed(session, {kIac, 0, 25, kIac, kSubnegotiationEnd, 'z'});
    EXPECT_EQ(session.columns, 255);
    EXPECT_EQ(session.rows, 25);
    EXPECT_TRUE(session.sizeChanged);
    // the same size again: reported, not changed
    session.sizeChanged = false;
    session.sizeReported = false;
    Feed(session, {kIac, kSubnegotiation, 31, 0, kIac, kIac, 0, 25, kIac, kSubnegotiationEnd});
    EXPECT_FALSE(session.sizeChanged);
    EXPECT_TRUE(session.sizeReported);
}

TEST(Telnet, AStormOfNegotiationNeverLoopsOrLeaks) {
    Session session = Opened();
    Bytes storm;
    for (int i = 0; i < 2000; ++i) {
        storm.push_back(kIac);
        // Steps through the four consecutive codes WILL, WONT, DO and DONT while the option runs
        // from 0 to 6; 4 and 7 share no factor, so all 28 pairs occur.
        storm.push_back(static_cast<std::uint8_t>(kWill + i % 4));
        storm.push_back(static_cast<std::uint8_t>(i % 7));
    }
    storm.push_back('q');
    // The 6001 bytes go in as 24 pieces, and since 256 is not a multiple of 3, commands are also
    // cut at the edges.
    const Fed fed = Feed(session, storm);
    EXPECT_EQ(fed.keys, Bytes{'q'});
    EXPECT_LE(fed.replies.size(), storm.size());
}

TEST(Telnet, OutputDoublesIac) {
    const std::uint8_t in[] = {'a', 0xFF, 'b', 0xFF, 0xFF};
    // EscapeOutput is given no capacity, so the buffer allows for every byte being doubled; here 5
    // bytes become 8.
    std::uint8_t out[2 * sizeof in];
    const std::size_t size = EscapeOutput(in, sizeof in, out);
    EXPECT_EQ(Bytes(out, out + size), (Bytes{'a', 0xFF, 0xFF, 'b', 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Without BINARY a lone CR is CR NUL (CR LF stays as it is); with it, CR is a byte like any.
TEST(Telnet, OutputCarriageReturnOutsideBinary) {
    const std::uint8_t in[] = {'a', 13, 'b', 13, 10, 13};
    std::uint8_t out[2 * sizeof in];
    EXPECT_EQ(Bytes(out, out + EscapeOutput(in, sizeof in, out, false)),
              (Bytes{'a', 13, 0, 'b', 13, 10, 13, 0}));
    EXPECT_EQ(Bytes(out, out + EscapeOutput(in, sizeof in, out, true)),
              (Bytes{'a', 13, 'b', 13, 10, 13}));
}

} // namespace
