/*
 * Tests a serial line protocol at three levels: the frame encoder and parser on plain byte arrays,
 * a whole transport on one end of a pseudo-terminal, and the link logic alone with the time passed
 * in as a number. Frame builds expected bytes without calling the encoder, so the library is held
 * against a second way of making a frame. In the transport tests Cable plays the far end: Put
 * writes raw frames, NextFrame and NextRecord read what the transport sent, and Receive takes what
 * it delivered. Packets flow only after a connect and accept exchange, which Online runs for tests
 * that are not about it.
 */
#include "net/lib/CommTransport.h"
#include "net/lib/SerialLink.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
typedef std::vector<uint8_t> Bytes;

// Low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
void Word(Bytes *b, uint32_t w)
{
    for (int i = 0; i < 4; i++) b->push_back((uint8_t)(w >> (8 * i)));
}

// A frame built by hand: 'G' 'S' L ~L w0 w1 payload, checksum c * 13 + byte, CR LF.
Bytes Frame(uint32_t w0, uint32_t w1, const std::string &payload = "")
{
    // The length must fit one byte, so a payload may have at most 255 bytes. The outer cast is
    // needed because ~ works on an int: for length 3 it cuts the result back to 0xFC.
    Bytes b = {'G', 'S', (uint8_t)payload.size(), (uint8_t)~(uint8_t)payload.size()};
    Word(&b, w0);
    Word(&b, w1);
    b.insert(b.end(), payload.begin(), payload.end());
    uint16_t c = 0;
    // Starts at index 4, so the sum covers both words and the payload but not the four head bytes.
    // Damage to the length is therefore caught by its complement, not by the sum.
    for (size_t i = 4; i < b.size(); i++) c = (uint16_t)(c * 13 + b[i]);
    b.push_back((uint8_t)c);
    b.push_back((uint8_t)(c >> 8));
    b.push_back(13);
    b.push_back(10);
    return b;
}

// Puts frames back to back with nothing between them, as they would lie in a single read.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The parts of a record that the tests compare, with the payload copied out so that it outlives
// the buffer it was parsed from.
struct Seen
{
    uint32_t W0, W1;
    std::string Payload;
    bool operator==(const Seen &o) const { return W0 == o.W0 && W1 == o.W1 && Payload == o.Payload; }
};

// Lets a failed EXPECT_EQ print the record as text. It has to share a namespace with Seen, since
// googletest finds it by argument-dependent lookup.
std::ostream &operator<<(std::ostream &os, const Seen &s)
{
    return os << "{" << s.W0 << ", " << s.W1 << ", \"" << s.Payload << "\"}";
}

// Every record the parser finds in the bytes, fed in pieces of the given size.
std::vector<Seen> ParseAll(const Bytes &bytes, size_t piece)
{
    std::vector<Seen> seen;
    uint8_t buffer[SERIAL_BUFFER_SIZE];
    int32_t count = 0;
    size_t at = 0;
    SerialRecord record;
    // Calls the parser until it has no more to give before adding input, so several frames held in
    // the buffer all come out. The guard ends the loop even if the parser keeps reporting records.
    for (int guard = 0; guard < 10000; guard++)
    {
        if (SerialFrameParse(buffer, &count, 7, &record) == 1)
        {
            seen.push_back({record.Word0, record.Word1, std::string((const char *)record.Payload, record.Length)});
            // The record carries the time given to the parser call, here the constant 7.
            EXPECT_EQ(record.Time, 7u);
            continue;
        }
        // Checked only after the parser has found nothing, so frames that came with the last piece
        // are still collected. An unfinished frame left in the buffer yields no record.
        if (at >= bytes.size()) break;
        const size_t n = std::min(piece, bytes.size() - at);
        // The parser lowers count by what it takes or skips and moves the rest to the front, so
        // new bytes belong at buffer + count.
        std::memcpy(buffer + count, bytes.data() + at, n);
        count += (int32_t)n;
        at += n;
    }
    return seen;
}
} // namespace

TEST(SerialFrameTest, FrameLayoutAndChecksum)
{
    // {1, 0x01020304}: checksum over 01 00 00 00 04 03 02 01 is 0x9BCF.
    const Bytes expected = {0x47, 0x53, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0xCF, 0x9B, 0x0D, 0x0A};
    EXPECT_EQ(Frame(1, 0x01020304), expected);
    uint8_t out[64];
    // With no payload a frame is 16 bytes: 4 of head, 8 of words, 2 of checksum and 2 of trailer.
    ASSERT_EQ(SerialFrameEncode(out, sizeof(out), 1, 0x01020304, nullptr, 0), 16);
    EXPECT_EQ(Bytes(out, out + 16), expected);
    const Bytes withPayload = Frame(101, 100, "abc");
    ASSERT_EQ(SerialFrameEncode(out, sizeof(out), 101, 100, "abc", 3), 19);
    EXPECT_EQ(Bytes(out, out + 19), withPayload);
    // No room, or more than one length byte can say.
    EXPECT_EQ(SerialFrameEncode(out, 18, 101, 100, "abc", 3), 0);
    // Sized past the limits tested: 256 bytes cannot be said in the length byte, while 255 can and
    // gives 255 + 16 = 271.
    static uint8_t big[300];
    static uint8_t room[400];
    EXPECT_EQ(SerialFrameEncode(room, sizeof(room), 101, 100, big, 256), 0);
    EXPECT_EQ(SerialFrameEncode(room, sizeof(room), 101, 100, big, 255), 271);
}

TEST(SerialFrameTest, ParserKeepsGoodFramesAndSkipsDamagedOnes)
{
    const Bytes good1 = Frame(101, 100, "one");
    const Bytes good2 = Frame(102, 100, "two");
    Bytes badComplement = Frame(103, 100, "bad");
    // Only the complement is changed. The length byte itself and the checksum still fit the
    // payload.
    badComplement[3] ^= 0x01;
    Bytes badSum = Frame(104, 100, "sum");
    // The payload starts at index 12, so index 13 is the 'u' of "sum". The stored checksum was
    // made before the change and no longer matches.
    badSum[13] ^= 0x40;
    Bytes badTrailer = Frame(105, 100, "lf");
    // The wrong last byte is a 'G', which could itself start a frame. In the case below it stands
    // right before the 'G' of a good frame, and the parser has to find the real start.
    badTrailer.back() = 'G';
    // A head whose length claims more than what follows it.
    Bytes lying = Frame(106, 100, "x");
    // The complement is set to match, so the head looks right and claims 200 + 16 = 216 bytes. The
    // 17 bytes of this frame and the 12 good frames of 19 behind it make 245, enough for the claim
    // to be checked and rejected. The good frames inside the claimed stretch must still come out.
    lying[2] = 200;
    lying[3] = (uint8_t)~200;
    const Seen one = {101, 100, "one"};
    const Seen two = {102, 100, "two"};
    // Each damaged frame is joined to a good one, so a case fails both when damage is let through
    // and when skipping it swallows its neighbour. The payload "GS\x03\xfc" looks like a valid
    // head for length 3 and must stay payload.
    const struct
    {
        const char *Name;
        Bytes Input;
        std::vector<Seen> Expected;
    } kCases[] = {
        {"two frames", Join({good1, good2}), {one, two}},
        {"bad complement", Join({badComplement, good2}), {two}},
        {"bad checksum", Join({good1, badSum, good2}), {one, two}},
        {"bad trailer", Join({badTrailer, good1}), {one}},
        {"noise before", Join({Bytes{'G', 'G', 'S', 0x10, 'x', 0x47}, good1}), {one}},
        {"G S in payload", Join({Frame(101, 100, "GS\x03\xfc"), good2}), {{101, 100, "GS\x03\xfc"}, two}},
        {"cut frame", Bytes(good1.begin(), good1.end() - 1), {}},
        // Held until the claimed length has arrived, then skipped.
        {"lying length then good", Join({lying, good1, good2, good2, good2, good2, good2, good2, good2, good2, good2,
                                         good2, good2}),
         {one, two, two, two, two, two, two, two, two, two, two, two}},
    };
    // Where a read ends must not change the result. Pieces of 1 stop at every point inside a
    // frame, pieces of 5 cross from one frame into the next, and 2048 holds each input whole.
    for (const auto &c : kCases)
        for (size_t piece : {size_t(1), size_t(5), size_t(2048)})
            EXPECT_EQ(ParseAll(c.Input, piece), c.Expected) << c.Name << " in pieces of " << piece;
}

// The reader takes one record a pass: two frames that came in one read leave
// the second whole in the buffer for the next pass.
TEST(SerialFrameTest, TwoFramesInOneReadComeOutOneAPass)
{
    const Bytes first = Frame(101, 100, "first");
    const Bytes second = Frame(102, 100, "second");
    const Bytes read = Join({first, second});
    uint8_t buffer[SERIAL_BUFFER_SIZE];
    std::memcpy(buffer, read.data(), read.size());
    // 21 bytes for "first" and 22 for "second", 43 in all. The first call must bring count down to
    // 22 and the second to 0.
    int32_t count = (int32_t)read.size();
    SerialRecord record;

    ASSERT_EQ(SerialFrameParse(buffer, &count, 9, &record), 1);
    EXPECT_EQ((Seen{record.Word0, record.Word1, std::string((const char *)record.Payload, record.Length)}),
              (Seen{101, 100, "first"}));
    ASSERT_EQ(count, (int32_t)second.size()) << "the second frame waits for the next pass";
    EXPECT_EQ(Bytes(buffer, buffer + count), second);

    ASSERT_EQ(SerialFrameParse(buffer, &count, 9, &record), 1);
    EXPECT_EQ((Seen{record.Word0, record.Word1, std::string((const char *)record.Payload, record.Length)}),
              (Seen{102, 100, "second"}));
    EXPECT_EQ(count, 0);
    // An empty buffer gives 0, which tells the caller to read more.
    EXPECT_EQ(SerialFrameParse(buffer, &count, 9, &record), 0);
}

namespace
{
// A serial transport on one end of a pseudo-terminal; the test is the far end.
struct Cable
{
    int Controller = -1;
    char Name[64] = {};
    CommTransport *Transport = nullptr;
    Bytes Wire;  // bytes read from the transport, not yet taken

    // Transport stays null when no pseudo-terminal can be opened, so a test must check it, or
    // Online's result, before using it.
    Cable(int packetSize = 254)
    {
        if (SerialPortOpenPseudo(&Controller, Name, sizeof(Name)))
            Transport = SerialTransportCreate(packetSize, 8, 8);
    }
    ~Cable()
    {
        // The transport goes first, so its line still has a far end while it shuts down.
        if (Transport != nullptr) Transport->Ops.Destroy(Transport);
        if (Controller >= 0) close(Controller);
    }
    // The device text is the terminal's path followed by its settings.
    std::string Device() const { return std::string(Name) + ":19200,+RTS,-CTS"; }
    // A short write counts as a failure, since a cut frame would make later checks misleading.
    // ASSERT_EQ needs a function that returns void, and on failure it leaves only Put, not the
    // test.
    void Put(const Bytes &b) { ASSERT_EQ(SerialPortWrite(Controller, b.data(), (int)b.size()), (int)b.size()); }
    // The next frame the transport wrote, parsed by hand; false when none came in 3 s.
    bool NextFrame(Seen *out)
    {
        // The unsigned difference stays right even if the millisecond counter wraps during the
        // wait.
        for (uint32_t start = PlatformMilliseconds(); PlatformMilliseconds() - start < 3000;)
        {
            // Waits for the whole frame of Wire[2] + 16 bytes. One read may bring part of a frame
            // or several, and what lies beyond the first stays in Wire for the next call.
            if (Wire.size() >= 16 && Wire[0] == 'G' && Wire[1] == 'S' && Wire.size() >= (size_t)Wire[2] + 16)
            {
                const size_t length = Wire[2];
                const Bytes frame(Wire.begin(), Wire.begin() + (long)length + 16);
                Wire.erase(Wire.begin(), Wire.begin() + (long)length + 16);
                // Reads a word low byte first, the reverse of Word.
                auto word = [&](size_t at) {
                    return (uint32_t)frame[at] | (uint32_t)frame[at + 1] << 8 | (uint32_t)frame[at + 2] << 16 |
                           (uint32_t)frame[at + 3] << 24;
                };
                *out = {word(4), word(8), std::string(frame.begin() + 12, frame.begin() + 12 + (long)length)};
                // Every byte as a frame built by hand would have it.
                EXPECT_EQ(frame, Frame(out->W0, out->W1, out->Payload));
                return true;
            }
            // Wire must begin at a frame boundary, because each frame is removed whole. The
            // message reads Wire[0] only on failure, when Wire cannot be empty.
            EXPECT_TRUE(Wire.empty() || Wire[0] == 'G') << "stray byte " << (int)Wire[0];
            uint8_t buffer[512];
            // Waits in steps of 50 ms so that the time limit above is looked at between them.
            if (SerialPortWaitReadable(Controller, 50) > 0)
            {
                const int n = SerialPortRead(Controller, buffer, sizeof(buffer));
                if (n > 0) Wire.insert(Wire.end(), buffer, buffer + n);
            }
        }
        return false;
    }
    // The next frame that is not an acknowledgement-only record.
    bool NextRecord(Seen *out)
    {
        // An acknowledgement-only record has a sequence number in its first word and no payload,
        // such as {101, 100, ""}. The transport may send one whenever the line is quiet, so tests
        // that expect a certain record skip them. Control records have a smaller first word and
        // are kept even though their payload is empty.
        while (NextFrame(out))
            if (!(out->W0 >= SERIAL_FIRST_SEQUENCE && out->Payload.empty())) return true;
        return false;
    }
    // Polls, as the transport's Receive returns a negative number at once when nothing is waiting.
    // Tests that expect silence pass a short wait, since they spend all of it.
    std::string Receive(int waitMs = 3000)
    {
        char buffer[300];
        for (uint32_t start = PlatformMilliseconds(); PlatformMilliseconds() - start < (uint32_t)waitMs;)
        {
            const int n = Transport->Ops.Receive(Transport, buffer, sizeof(buffer), nullptr);
            if (n >= 0) return std::string(buffer, (size_t)n);
            PlatformSleep(5);
        }
        return "(nothing)";
    }
    // A listening transport taken online by a connect request from the test.
    bool Online(uint32_t id)
    {
        // The transport has to be listening before the request is written. The accept must repeat
        // the request's id.
        if (Transport == nullptr || Transport->Ops.Listen(Transport, Device().c_str()) != 0) return false;
        Put(Frame(SERIAL_RECORD_CONNECT, id));
        Seen accept;
        return NextRecord(&accept) && accept == Seen{SERIAL_RECORD_ACCEPT, id, ""} &&
               Transport->Ops.Status(Transport) == COMM_STATUS_ONLINE;
    }
};
} // namespace

TEST(SerialTransportTest, ListenerAcceptsAndFramesPackets)
{
    Cable cable;
    ASSERT_NE(cable.Transport, nullptr);
    EXPECT_STREQ(cable.Transport->KindName, "SERIAL");
    EXPECT_EQ(cable.Transport->Ops.Status(cable.Transport), COMM_STATUS_IDLE);
    // Nothing can be sent before a connection exists.
    EXPECT_EQ(cable.Transport->Ops.Send(cable.Transport, "x", 1, 0), COMM_ERROR_STATE);
    ASSERT_EQ(cable.Transport->Ops.Listen(cable.Transport, cable.Device().c_str()), 0);
    EXPECT_EQ(cable.Transport->Ops.Status(cable.Transport), COMM_STATUS_PENDING);
    // A second open of a transport that is already listening is refused.
    EXPECT_EQ(cable.Transport->Ops.Listen(cable.Transport, cable.Device().c_str()), -8);
    // A connect request with id 0 is no request.
    cable.Put(Frame(SERIAL_RECORD_CONNECT, 0));
    cable.Put(Frame(SERIAL_RECORD_CONNECT, 0x1234));
    Seen seen;
    // The first record to arrive carries 0x1234, which also shows that the request with id 0 drew
    // no accept.
    ASSERT_TRUE(cable.NextRecord(&seen));
    EXPECT_EQ(seen, (Seen{SERIAL_RECORD_ACCEPT, 0x1234, ""}));
    EXPECT_EQ(cable.Transport->Ops.Status(cable.Transport), COMM_STATUS_ONLINE);
    // The result counts the backlog, which depends on how fast the line is served, so only its
    // lower bound is checked.
    EXPECT_GE(cable.Transport->Ops.Send(cable.Transport, "hello", 5, COMM_SEND_UNRELIABLE), 1);
    EXPECT_GE(cable.Transport->Ops.Send(cable.Transport, "world", 5, 0), 1);
    ASSERT_TRUE(cable.NextRecord(&seen));
    // The first packet has sequence 101 even though it was sent as unreliable, and "world" follows
    // with 102. The 100 in the second word means that nothing has been received yet.
    EXPECT_EQ(seen, (Seen{101, 100, "hello"}));
    ASSERT_TRUE(cable.NextRecord(&seen));
    EXPECT_EQ(seen, (Seen{102, 100, "world"}));
}

TEST(SerialTransportTest, DeliversInOrderSkipsDamageAndAsksForGaps)
{
    Cable cable;
    ASSERT_TRUE(cable.Online(77));
    // Two frames in one write: both delivered, in order.
    cable.Put(Join({Frame(101, 100, "first"), Frame(102, 100, "second")}));
    EXPECT_EQ(cable.Receive(), "first");
    EXPECT_EQ(cable.Receive(), "second");
    // A frame with a bad complement is skipped; the good one behind it arrives.
    Bytes bad = Frame(103, 100, "garbled");
    // Both frames are numbered 103, so the good one is accepted only if the damaged one did not
    // move the expected number on.
    bad[3] ^= 0x10;
    cable.Put(Join({bad, Frame(103, 100, "third")}));
    EXPECT_EQ(cable.Receive(), "third");
    // A repeat is dropped.
    cable.Put(Frame(103, 100, "third again"));
    // A gap: 105 while 104 is expected draws a negative acknowledgement {4, 104}.
    cable.Put(Frame(105, 100, "fifth"));
    Seen seen;
    ASSERT_TRUE(cable.NextRecord(&seen));
    EXPECT_EQ(seen, (Seen{SERIAL_RECORD_NAK, 104, ""}));
    // Covers two things at once: the repeated 103 was not delivered again, and 105 is not handed
    // over ahead of 104.
    EXPECT_EQ(cable.Receive(300), "(nothing)");
    cable.Put(Join({Frame(104, 100, "fourth"), Frame(105, 100, "fifth")}));
    EXPECT_EQ(cable.Receive(), "fourth");
    EXPECT_EQ(cable.Receive(), "fifth");
    // The next packet out acknowledges all five.
    EXPECT_GE(cable.Transport->Ops.Send(cable.Transport, "ack", 3, 0), 1);
    ASSERT_TRUE(cable.NextRecord(&seen));
    // The second word is the last sequence received in order, now 105. The first is still 101, as
    // this is the transport's first packet.
    EXPECT_EQ(seen, (Seen{101, 105, "ack"}));
}

TEST(SerialTransportTest, NegativeAcknowledgementResendsFromTheOldest)
{
    Cable cable;
    ASSERT_TRUE(cable.Online(5));
    // All three go out without waiting for an acknowledgement, so there is something to send
    // again.
    for (const char *p : {"a", "b", "c"}) ASSERT_GE(cable.Transport->Ops.Send(cable.Transport, p, 1, 0), 1);
    Seen seen;
    for (uint32_t seq : {101u, 102u, 103u})
    {
        ASSERT_TRUE(cable.NextRecord(&seen));
        EXPECT_EQ(seen.W0, seq);
    }
    // The far end got 101 only: 102 and 103 come again, 101 is released.
    cable.Put(Frame(SERIAL_RECORD_NAK, 102));
    ASSERT_TRUE(cable.NextRecord(&seen));
    EXPECT_EQ(seen, (Seen{102, 100, "b"}));
    ASSERT_TRUE(cable.NextRecord(&seen));
    EXPECT_EQ(seen, (Seen{103, 100, "c"}));
    // An acknowledgement of everything empties the backlog.
    cable.Put(Frame(101, 103));
    // A send of no bytes queues nothing and only reports the backlog, where 1 means empty. The
    // acknowledgement is handled some time after Put returns, so this polls for up to 3 s.
    for (int i = 0; i < 300 && cable.Transport->Ops.Send(cable.Transport, nullptr, 0, 0) != 1; i++) PlatformSleep(10);
    EXPECT_EQ(cable.Transport->Ops.Send(cable.Transport, nullptr, 0, 0), 1);
}

TEST(SerialTransportTest, ConnectingSideAsksWithAnIdAndGoesOnlineOnAccept)
{
    Cable cable;
    ASSERT_NE(cable.Transport, nullptr);
    // Connect returns 0 once the line is open. The connection itself stays pending until the
    // accept arrives.
    ASSERT_EQ(cable.Transport->Ops.Connect(cable.Transport, cable.Device().c_str()), 0);
    Seen request;
    ASSERT_TRUE(cable.NextRecord(&request));
    EXPECT_EQ(request.W0, (uint32_t)SERIAL_RECORD_CONNECT);
    // The id must not be 0, because a listener ignores a request with that id.
    EXPECT_NE(request.W1, 0u);
    EXPECT_EQ(cable.Transport->Ops.Status(cable.Transport), COMM_STATUS_PENDING);
    // An accept for another id changes nothing.
    cable.Put(Frame(SERIAL_RECORD_ACCEPT, request.W1 + 1));
    // Gives the transport time to read the wrong accept. Without the wait, the status could be
    // pending merely because the frame was still unread.
    PlatformSleep(300);
    EXPECT_EQ(cable.Transport->Ops.Status(cable.Transport), COMM_STATUS_PENDING);
    cable.Put(Frame(SERIAL_RECORD_ACCEPT, request.W1));
    for (int i = 0; i < 300 && cable.Transport->Ops.Status(cable.Transport) != COMM_STATUS_ONLINE; i++)
        PlatformSleep(10);
    EXPECT_EQ(cable.Transport->Ops.Status(cable.Transport), COMM_STATUS_ONLINE);
    // Disconnect sends {3, id} and leaves the link idle.
    EXPECT_EQ(cable.Transport->Ops.Disconnect(cable.Transport), 0);
    EXPECT_EQ(cable.Transport->Ops.Status(cable.Transport), COMM_STATUS_IDLE);
    // Connect requests sent meanwhile come first.
    Seen bye;
    // Stops at the first record that is not a connect request, or when nothing more comes.
    while (cable.NextRecord(&bye) && bye.W0 == SERIAL_RECORD_CONNECT) {}
    EXPECT_EQ(bye, (Seen{SERIAL_RECORD_DISCONNECT, request.W1, ""}));
}

TEST(SerialTransportTest, PayloadLimitAndBacklog)
{
    Cable cable(20);
    ASSERT_TRUE(cable.Online(9));
    const std::string exact(20, 'p');
    EXPECT_GE(cable.Transport->Ops.Send(cable.Transport, exact.data(), 20, 0), 1);
    // The limit is the packet size of 20 given above, not the 255 a frame could carry. Asking for
    // 21 bytes stays within the string, whose data ends in a NUL.
    EXPECT_EQ(cable.Transport->Ops.Send(cable.Transport, exact.data(), 21, 0), COMM_ERROR_TOO_LONG);
    Seen seen;
    ASSERT_TRUE(cable.NextRecord(&seen));
    EXPECT_EQ(seen.Payload, exact);
    // A received payload longer than the slots hold is dropped, not delivered cut.
    cable.Put(Frame(101, 100, std::string(21, 'q')));
    EXPECT_EQ(cable.Receive(300), "(nothing)");
}

TEST(SerialTransportTest, DeviceTextNamingAnythingButATerminalIsRefused)
{
    Cable cable;
    ASSERT_NE(cable.Transport, nullptr);
    const std::string pts(cable.Name);
    // An empty text is a state error, while a text that names no acceptable device is a socket
    // error. The "/dev/pts/../pts/" case leads to the cable's own terminal, yet it is refused for
    // the way its path is written.
    const struct
    {
        std::string Text;
        int Result;
    } kCases[] = {
        {"", COMM_ERROR_STATE},
        {"/etc/passwd:19200", COMM_ERROR_SOCKET},
        {"/dev/null:19200,+RTS", COMM_ERROR_SOCKET},
        {"/dev/pts/../pts/" + pts.substr(pts.rfind('/') + 1) + ":19200", COMM_ERROR_SOCKET},
        {"TAPI42", COMM_ERROR_SOCKET},
        {"COM1:19200", COMM_ERROR_SOCKET},
    };
    for (const auto &c : kCases)
    {
        EXPECT_EQ(cable.Transport->Ops.Connect(cable.Transport, c.Text.c_str()), c.Result) << c.Text;
        // A refused text must leave the transport idle, or the next case would fail for the wrong
        // reason.
        EXPECT_EQ(cable.Transport->Ops.Status(cable.Transport), COMM_STATUS_IDLE) << c.Text;
    }
    EXPECT_EQ(cable.Transport->Ops.Connect(cable.Transport, nullptr), COMM_ERROR_STATE);
    // The proper path to the same terminal still opens after all the refusals.
    EXPECT_EQ(cable.Transport->Ops.Connect(cable.Transport, cable.Device().c_str()), 0);
}

TEST(SerialTransportTest, ResolveNamesDevices)
{
    Cable cable;
    ASSERT_NE(cable.Transport, nullptr);
    char out[80];
    EXPECT_EQ(cable.Transport->Ops.Resolve(cable.Transport, "", out, sizeof(out), ','), -1);
    // Even with the result -1 the output is a well-formed list: "*" and two NULs.
    EXPECT_EQ(std::string(out, 3), std::string("*\0\0", 3));
    // The name and its two NULs need only 12 bytes, so it is the size of 63 that is refused, not
    // the name.
    EXPECT_EQ(cable.Transport->Ops.Resolve(cable.Transport, "/dev/ttyS1", out, 63, ','), COMM_ERROR_TOO_LONG);
    ASSERT_EQ(cable.Transport->Ops.Resolve(cable.Transport, "/dev/ttyS1", out, sizeof(out), ','), 1);
    EXPECT_EQ(std::string(out, 12), std::string("/dev/ttyS1\0\0", 12));
    // The local list names only lines that open, ending in two NULs.
    ASSERT_EQ(cable.Transport->Ops.Resolve(cable.Transport, "localhost", out, sizeof(out), ','), 1);
    const size_t length = std::strlen(out);
    EXPECT_EQ(out[length + 1], 0);
    // Cuts the list at the separator passed to Resolve. A machine with no usable line gives an
    // empty list and the loop does not run.
    for (size_t at = 0; at < length;)
    {
        size_t end = at;
        while (end < length && out[end] != ',') end++;
        const std::string name(out + at, end - at);
        const int port = SerialPortOpen(name.c_str(), SerialPortSettings{});
        EXPECT_NE(port, SERIAL_PORT_INVALID) << name;
        SerialPortClose(port);
        at = end + 1;
    }
}

namespace
{
// Takes the place of the port: it collects what the link writes and reports all of it as written.
int Capture(void *context, const uint8_t *data, int length)
{
    static_cast<Bytes *>(context)->insert(static_cast<Bytes *>(context)->end(), data, data + length);
    return length;
}
// A constant id, equal to the one in the connect request below, so the expected frames are known
// beforehand.
uint32_t FixedId(SerialLink *)
{
    return 0x55;
}
} // namespace

TEST(SerialLinkTest, SilenceOf45SecondsDisconnects)
{
    static SerialLink link;
    ASSERT_TRUE(SerialLinkMake(&link, 64, 4, 4));
    Bytes wire;
    link.Write = Capture;
    link.WriteContext = &wire;
    SerialLinkReset(&link, 1000);
    // Set by hand, since no device is opened in this test.
    link.State = SERIAL_STATE_LISTENING;
    SerialRecord request = {};
    request.Word0 = SERIAL_RECORD_CONNECT;
    request.Word1 = 0x55;
    SerialLinkHandleRecord(&link, request, 1000, nullptr);
    EXPECT_EQ(link.State, SERIAL_STATE_CONNECTED);
    EXPECT_EQ(wire, Frame(SERIAL_RECORD_ACCEPT, 0x55));
    wire.clear();
    // Quiet for a while: one acknowledgement-only record a second.
    SerialLinkStep(&link, 1000 + 1001, FixedId, nullptr);
    EXPECT_EQ(wire, Frame(101, 100));
    wire.clear();
    // Exactly 45000 ms of silence is still allowed, and one millisecond more ends the connection.
    // Records sent by this step are not of interest and are cleared.
    SerialLinkStep(&link, 1000 + 45000, FixedId, nullptr);
    EXPECT_EQ(link.State, SERIAL_STATE_CONNECTED);
    wire.clear();
    SerialLinkStep(&link, 1000 + 45001, FixedId, nullptr);
    EXPECT_EQ(link.State, SERIAL_STATE_CLOSING);
    // The disconnect record still carries the id although ConnectionId is 0 afterwards, so the
    // link has to write the record before it clears the field.
    EXPECT_EQ(wire, Frame(SERIAL_RECORD_DISCONNECT, 0x55));
    EXPECT_EQ(link.ConnectionId, 0u);
    SerialLinkFree(&link);
}
