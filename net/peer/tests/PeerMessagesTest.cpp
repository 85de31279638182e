// The in-race messages between a host and its clients: what each side sends,
// how it reads what arrives, what it hands to the race and what the host
// relays. The links and the race are recorders (PeerTestSupport).
#include "PeerTestSupport.h"

#include "base/WorldTime.h"
#include "net/peer/NetCarStateRates.h"
#include "net/peer/NetFragments.h"
#include "net/peer/NetStats.h"
#include "runstate/FrameClock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace peertest;

namespace
{

// Drives the message layer between a host and its clients without a network: packets are built by
// hand or by the send functions, pushed in through NetHostReceive or NetClientReceive, and judged
// by what the recorder kept. Rec.Sent holds outgoing packets with their key and reliability,
// Rec.Calls what was handed to the race. ThePeerHost and ThePeerClient are globals that the tests
// put straight into a state, so no joining has to run first, and one test may play both sides.
// Both lists grow until cleared, so the looped cases that count exact sends or calls clear them
// first.
enum
{
    START = 40000,  // 10 s of real time
    // The host takes part in the race itself; the clients set up in these tests get racer numbers
    // from 1 up.
    HOST_RACER = 0,
};

// Copies the bytes rather than the value, so a stamp survives the trip bit for bit and can be
// compared exactly; 1.0f becomes 0x3F800000. memcpy avoids the undefined behaviour of a pointer
// cast.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// The inverse of Bits, for fields read back as raw 32-bit words.
float Float(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}

// The fields of a car-state message as sent: id, [echoed stamp], world
// time, racer, stamp, mask and the recorder's one state byte.
struct CarStateFields
{
    // Echoed has a default because it is on the wire for one id; the others hold nothing usable
    // until Read has returned true.
    uint32_t Id, Echoed = 0, WorldTime, Racer, Stamp, Mask, State;

    // Order and widths must match CarState below and the real sender. A message is 8 + 32 + 3 + 32
    // + 8 + 8 = 91 bits, or 123 with the echoed stamp. The 3-bit racer leaves everything after it
    // off byte boundaries, so the fields cannot be picked out by byte index.
    bool Read(const std::vector<uint8_t> &bytes)
    {
        BitReader r(bytes.data(), (int)bytes.size());
        r.ReadBits(&Id, 8);
        // The id just read decides whether 32 more bits come next; a wrong choice here would shift
        // every later field.
        if (Id == NET_U_SC_CARSPAMCLOCKSYNC) r.ReadBits(&Echoed, 32);
        r.ReadBits(&WorldTime, 32);
        r.ReadBits(&Racer, 3);
        r.ReadBits(&Stamp, 32);
        r.ReadBits(&Mask, 8);
        r.ReadBits(&State, 8);
        // Checked once, after the last field, so a message cut short gives false and the caller
        // must not use the fields.
        return !r.Failed;
    }
};

// Gives each test a recorder on the links and the race, plus helpers that set up one side and feed
// it packets. GoogleTest builds a new fixture per test, but the peer globals outlive it, hence the
// install and remove around each test.
class PeerMessagesTest : public ::testing::Test
{
  protected:
    PeerRecorder Rec;

    void SetUp() override
    {
        InstallRecorder(&Rec, START);
        // The world clock is a global, so time left by an earlier test has to be cleared here.
        gWorldTime.Reset();
    }
    void TearDown() override { RemoveRecorder(); }

    // A host in `state` with clients (key, racer, client state).
    void BecomeHost(int state, std::initializer_list<std::array<int, 3>> clients)
    {
        // Written directly, without slots or welcomes; the client entries are added by hand below.
        ThePeerHost.State = state;
        ThePeerHost.RacerNumber = HOST_RACER;
        for (const auto &c : clients)
            AddClient(c[0], c[1], c[2]);
    }
    void BecomeClient(int state, int racer, int hostState)
    {
        ThePeerClient.State = state;
        // No link is opened here, so the connected mark and the two racer numbers that a welcome
        // would bring are filled in by hand.
        ThePeerClient.Connected = 1;
        ThePeerClient.RacerNumber = racer;
        ThePeerClient.HostRacerNumber = HOST_RACER;
        ThePeerClient.LastHostState = hostState;
    }
    // A car-state message: id, [echoed stamp], world time, racer, stamp, mask, one state byte.
    static std::vector<uint8_t> CarState(int id, int racer, float stamp, int mask, float echoed = 0.0f)
    {
        uint8_t buffer[64];
        BitWriter w(buffer, sizeof(buffer));
        w.WriteBits((uint32_t)id, 8);
        // The same condition as in CarStateFields::Read; the two have to change together.
        if (id == NET_U_SC_CARSPAMCLOCKSYNC) w.WriteBits(Bits(echoed), 32);
        // A fixed world time that the stamp test expects to get back from the race call.
        w.WriteBits(Bits(7.5f), 32);
        w.WriteBits((uint32_t)racer, 3);
        w.WriteBits(Bits(stamp), 32);
        w.WriteBits((uint32_t)mask, 8);
        // One byte of car state right after the mask. The race gets what is left of the message,
        // so finding exactly 0xC5 there proves that the header was read to the right bit.
        w.WriteBits(0xC5, 8);
        return Bytes(w);
    }
    static void ToClient(const std::vector<uint8_t> &m, bool reliable = true)
    {
        NetClientReceive(m.data(), (int)m.size(), reliable);
    }
    // The key says which link the message came in on; the host looks up the sender by it and not
    // by the racer the message names.
    static void ToHost(int key, const std::vector<uint8_t> &m, bool reliable = true)
    {
        NetHostReceive(key, m.data(), (int)m.size(), reliable);
    }
    // Keeps send order and duplicates, so comparing with {0, 2} also shows that nobody was sent
    // the message twice.
    std::vector<int> KeysOf(int id) const
    {
        std::vector<int> keys;
        for (const SentPacket &p : Rec.SentWithId(id))
            keys.push_back(p.Key);
        return keys;
    }
};

// The message is the id, a 32-bit racer with its high byte first and one closed bit: 41 bits,
// padded to 6 bytes. Bits fill a byte from the top, so a set closed bit reads 0x80.
TEST_F(PeerMessagesTest, ClientLeftCarriesTheRacerAndTheClosedBitToEveryOtherClient)
{
    BecomeHost(6, {{{0, 1, 7}}, {{1, 2, 7}}, {{2, 3, 7}}});
    const struct
    {
        bool Closed;
        std::vector<uint8_t> Bytes;
    } cases[] = {{true, {0x0B, 0x00, 0x00, 0x00, 0x02, 0x80}}, {false, {0x0B, 0x00, 0x00, 0x00, 0x02, 0x00}}};
    for (const auto &c : cases)
    {
        Rec.Sent.clear();
        // Key 1 is the one leaving, as racer 2; keys 0 and 2 are therefore the ones to be told.
        PeerSendClientLeft(1, 2, c.Closed);
        ASSERT_EQ(KeysOf(NET_R_SC_CLIENTLEFT), (std::vector<int>{0, 2}));
        for (const SentPacket &p : Rec.Sent)
        {
            EXPECT_EQ(p.Bytes, c.Bytes);
            EXPECT_TRUE(p.Reliable);
        }
        // A client hands it to the race.
        Rec.Calls.clear();
        ToClient(c.Bytes);
        const std::vector<RaceCall> left = Rec.CallsOf(c.Closed ? "RacerLeftClosed" : "RacerLeftLost");
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].Racer, 2);
    }
}

// What the host sends is fed straight to the client in the same process, so writer and reader are
// checked against each other. State 6 comes first so that the later cases show its start time is
// not carried over: they must report 0.
TEST_F(PeerMessagesTest, HostStateSixCarriesTheStartTimeAndOtherStatesDoNot)
{
    BecomeHost(6, {{{0, 1, 7}}});
    BecomeClient(7, 1, 5);
    const struct
    {
        int State;
        size_t Bytes;
        float Start;
    } cases[] = {{6, 9, 12.5f}, {3, 5, 0.0f}, {2, 5, 0.0f}};
    for (const auto &c : cases)
    {
        Rec.Sent.clear();
        PeerSendHostState(c.State, 12.5f);
        ASSERT_EQ(Rec.Sent.size(), 1u);
        const SentPacket &p = Rec.Sent[0];
        ASSERT_EQ(p.Bytes.size(), c.Bytes) << c.State;  // 8 + 64 bits, else 8 + 32
        // The state is a 32-bit number with its high byte first, so a small value sits in byte 4,
        // just after the id.
        EXPECT_EQ(p.Bytes[4], c.State);
        ToClient(p.Bytes);
        EXPECT_EQ(Rec.LastHostState, c.State);
        EXPECT_EQ(ThePeerClient.LastHostState, c.State);
        EXPECT_EQ(Rec.LastStartTime, c.Start);
    }
    // A state outside 1 .. 6 changes nothing.
    ToClient({NET_R_SC_SSTATECHANGE, 0, 0, 0, 9});
    // 2 is the last state of the loop above; the 9 must leave it as it was.
    EXPECT_EQ(ThePeerClient.LastHostState, 2);
}

// The first case is the lowest pair that sends, client 5 with host 3. The next two unsent cases
// lower one side by one step, and the last two keep those states but take away the racer number or
// the car.
TEST_F(PeerMessagesTest, AClientSendsItsCarStateOnlyWhenItAndTheHostAreRacing)
{
    const struct
    {
        const char *What;
        int ClientState, HostState, Racer;
        bool Car, Sent;
    } cases[] = {
        {"loaded, host loaded", 5, 3, 2, true, true},   {"started", 7, 6, 2, true, true},
        {"client loading", 4, 3, 2, true, false},        {"host loading", 5, 2, 2, true, false},
        {"no racer number", 5, 3, -1, true, false},      {"no car", 5, 3, 2, false, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.What);
        // Starts over from START for each case. The case before has moved the rates on to START +
        // 200, and a second send at that same time would not be due.
        InstallRecorder(&Rec, START);
        Rec.Sent.clear();
        // The car belongs to racer 2, the number the sending cases use.
        Rec.Cars[2] = c.Car;
        BecomeClient(c.ClientState, c.Racer, c.HostState);
        // 200 ticks of 4000 a second are 50 ms, enough for the fast bit to come due; the check
        // after the loop shows that 100 ticks are not.
        TheFrameClock.RealTime4000 = START + 200;
        NetClientSendCarState();
        // The scheduler's time moved on whether or not anything went.
        EXPECT_EQ(gNetCarStateRates.LastDue[0], START + 200);
        ASSERT_EQ(Rec.Sent.size(), c.Sent ? 1u : 0u);
        if (!c.Sent) continue;
        const SentPacket &p = Rec.Sent[0];
        EXPECT_EQ(p.Key, TO_HOST);
        EXPECT_FALSE(p.Reliable);
        CarStateFields f;
        ASSERT_TRUE(f.Read(p.Bytes));
        EXPECT_EQ(f.Id, (uint32_t)NET_U_BI_CARSPAM);
        EXPECT_EQ(f.Racer, 2u);
        // The stamp is real time in seconds: 40200 * 0.00025 = 10.05.
        EXPECT_FLOAT_EQ(Float(f.Stamp), (float)(START + 200) * 0.00025f);
        // Bit 0 alone is due this soon after the start.
        EXPECT_EQ(f.Mask, 1u);
        // The recorder writes racer * 16 + mask as its state byte, here 33, which shows that the
        // race was asked for the right car and the right parts.
        EXPECT_EQ(f.State, 2u * 16 + 1);
    }
    // Nothing is due between the fast bit's times.
    InstallRecorder(&Rec, START);
    Rec.Sent.clear();
    BecomeClient(5, 2, 3);
    TheFrameClock.RealTime4000 = START + 100;
    NetClientSendCarState();
    EXPECT_TRUE(Rec.Sent.empty());
}

// The stamp must be strictly newer than the last one applied for that racer. In the steps 5.0 is
// taken, 5.0 again and 4.0 are refused, then 5.5 is taken once. These messages go unreliably, so
// repeats and late arrivals have to be expected.
TEST_F(PeerMessagesTest, ACarStateIsAppliedOnlyWhenItsStampIsNewer)
{
    BecomeClient(5, 1, 3);
    const struct
    {
        float Stamp;
        bool Applied;
    } steps[] = {{5.0f, true}, {5.0f, false}, {4.0f, false}, {5.5f, true}, {5.5f, false}};
    size_t applied = 0;
    for (const auto &s : steps)
    {
        ToClient(CarState(NET_U_BI_CARSPAM, 3, s.Stamp, 3), false);
        if (s.Applied) applied++;
        ASSERT_EQ(Rec.CallsOf("ApplyCarState").size(), applied) << s.Stamp;
    }
    const RaceCall last = Rec.CallsOf("ApplyCarState").back();
    EXPECT_EQ(last.Racer, 3);
    EXPECT_EQ(last.Mask, 3);
    EXPECT_EQ(last.WorldTime, 7.5f);
    EXPECT_EQ(last.Rest, (std::vector<uint8_t>{0xC5}));
    // The newest applied stamp is kept by racer number.
    EXPECT_EQ(Rec.Stamps[3], 5.5f);
    // Another racer's car state is only relayed: no clock answer.
    EXPECT_TRUE(Rec.SentWithId(NET_U_CS_CLOCKSYNC).empty());
    // Without a loaded race nothing is applied.
    Rec.Loaded = false;
    // 9.0 is newer than 5.5, so the missing race is the one reason left to refuse it.
    ToClient(CarState(NET_U_BI_CARSPAM, 3, 9.0f, 1), false);
    EXPECT_EQ(Rec.CallsOf("ApplyCarState").size(), applied);
}

TEST_F(PeerMessagesTest, TheHostTakesACarStateAsItsClientsRacerRelaysItAndAnswersWithItsOwn)
{
    // Key 1 races, key 2 is still loading.
    BecomeHost(3, {{{0, 1, 5}}, {{1, 2, 5}}, {{2, 3, 4}}});
    // Moves real time to 40800 ticks, 10.2 s, so the host's own stamp in the answer can be told
    // from the client's 3.25.
    TheFrameClock.RealTime4000 = START + 800;
    const std::vector<uint8_t> m = CarState(NET_U_BI_CARSPAM, 1, 3.25f, 5);
    ToHost(0, m, false);
    ToHost(0, m, false);  // the same stamp again: stale
    const std::vector<RaceCall> applied = Rec.CallsOf("ApplyCarState");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].Racer, 1);
    EXPECT_EQ(applied[0].Mask, 5);
    const std::vector<SentPacket> relayed = Rec.SentWithId(NET_U_BI_CARSPAM);
    // One relay from two deliveries: a stale state is neither passed on nor answered. It goes to
    // key 1 alone, as key 0 sent it and key 2 is not loaded.
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0].Key, 1);
    // The bytes go out unchanged, stamp included, so the other client can apply its own
    // newer-stamp test for this racer.
    EXPECT_EQ(relayed[0].Bytes, m);
    EXPECT_FALSE(relayed[0].Reliable);
    const std::vector<SentPacket> answers = Rec.SentWithId(NET_U_SC_CARSPAMCLOCKSYNC);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Key, 0);
    CarStateFields f;
    ASSERT_TRUE(f.Read(answers[0].Bytes));
    // The client's own stamp comes back to it, which lets it measure the round trip on its own
    // clock.
    EXPECT_EQ(Float(f.Echoed), 3.25f);
    EXPECT_EQ(f.Racer, (uint32_t)HOST_RACER);
    EXPECT_EQ(Float(f.Stamp), (float)(START + 800) * 0.00025f);
    // The same parts as in the message being answered.
    EXPECT_EQ(f.Mask, 5u);
    EXPECT_EQ(f.State, (uint32_t)(HOST_RACER * 16 + 5));
}

TEST_F(PeerMessagesTest, TheHostRelaysNoCarStateThatNamesAnotherRacerAndReadsNoneBeforeItsRaceIsLoaded)
{
    BecomeHost(3, {{{0, 1, 5}}, {{1, 2, 5}}});
    // Key 0 is racer 1 but names racer 2. The state is applied to racer 1; since a relay copies
    // the bytes as they are, passing it on would move racer 2's car on the other clients.
    ToHost(0, CarState(NET_U_BI_CARSPAM, 2, 1.0f, 1), false);
    ASSERT_EQ(Rec.CallsOf("ApplyCarState").size(), 1u);
    EXPECT_EQ(Rec.CallsOf("ApplyCarState")[0].Racer, 1);  // the racer the host gave key 0
    EXPECT_TRUE(Rec.SentWithId(NET_U_BI_CARSPAM).empty());
    // Host state 2: nothing is read.
    ThePeerHost.State = 2;
    // Stamp 2.0 is newer than the 1.0 applied above, so the host's state is what stops it.
    ToHost(0, CarState(NET_U_BI_CARSPAM, 1, 2.0f, 1), false);
    EXPECT_EQ(Rec.CallsOf("ApplyCarState").size(), 1u);
    // A key without a client entry: nothing, not even counted.
    ThePeerHost.State = 3;
    // Noted beforehand so that the check below sees a change from this one message.
    const uint32_t received = gNetStats[NET_STAT_COMBINED].MessagesReceived;
    ToHost(4, CarState(NET_U_BI_CARSPAM, 1, 3.0f, 1), false);
    EXPECT_EQ(Rec.CallsOf("ApplyCarState").size(), 1u);
    EXPECT_EQ(gNetStats[NET_STAT_COMBINED].MessagesReceived, received);
}

// The echoed stamp decides, not the message's own. Step two has a newer stamp, 9.5 after 9.0, yet
// repeats echo 2.0 and is dropped whole: no clock sync, no car state and no answer.
TEST_F(PeerMessagesTest, AClientAnswersTheHostsCarStateAndSkipsStaleEchoes)
{
    BecomeClient(5, 1, 3);
    const struct
    {
        float Echoed, Stamp;
        bool Taken;
    } steps[] = {{2.0f, 9.0f, true}, {2.0f, 9.5f, false}, {1.5f, 9.6f, false}, {2.5f, 9.7f, true}};
    int taken = 0;
    for (const auto &s : steps)
    {
        ToClient(CarState(NET_U_SC_CARSPAMCLOCKSYNC, HOST_RACER, s.Stamp, 1, s.Echoed), false);
        taken += s.Taken ? 1 : 0;
        EXPECT_EQ(Rec.ClockSyncs, taken) << s.Echoed;
        EXPECT_EQ((int)Rec.CallsOf("ApplyCarState").size(), taken);
        ASSERT_EQ((int)Rec.SentWithId(NET_U_CS_CLOCKSYNC).size(), taken);
    }
    EXPECT_EQ(Rec.LastEchoed, 2.5f);
    const SentPacket answer = Rec.SentWithId(NET_U_CS_CLOCKSYNC).back();
    EXPECT_EQ(answer.Key, TO_HOST);
    EXPECT_FALSE(answer.Reliable);
    // 8 bits of id and 32 of stamp.
    ASSERT_EQ(answer.Bytes.size(), 5u);
    BitReader r(answer.Bytes.data(), 5);
    uint32_t id, stamp;
    r.ReadBits(&id, 8);
    r.ReadBits(&stamp, 32);
    // The answer returns the host's stamp, 9.7, not the client's; the host needs its own time back
    // to work out the latency in the next test.
    EXPECT_EQ(Float(stamp), 9.7f);
}

TEST_F(PeerMessagesTest, TheHostKeepsHalfTheRoundTripOfTheNewestClockAnswer)
{
    BecomeHost(5, {{{0, 1, 6}}});
    const struct
    {
        int32_t Now;
        float Stamp;
        int Latency;
    } steps[] = {{START, 9.9f, 50}, {START + 400, 9.8f, 50}, {START + 400, 10.0f, 50}, {START + 800, 10.1f, 50},
                 {START + 2000, 10.2f, 150}};
    for (const auto &s : steps)
    {
        TheFrameClock.RealTime4000 = s.Now;
        uint8_t buffer[8];
        BitWriter w(buffer, sizeof(buffer));
        w.WriteBits(NET_U_CS_CLOCKSYNC, 8);
        w.WriteBits(Bits(s.Stamp), 32);
        ToHost(0, Bytes(w), false);
        EXPECT_EQ(ThePeerHost.Clients[0].Latency, s.Latency) << s.Stamp;
    }
    EXPECT_EQ(ThePeerHost.Clients[0].LastClockStamp, 10.2f);
}

// The reader is given the racer that belongs to the sending key and turns down a message naming
// another, be it a client's (3) or the host's own (0). A relay depends on the reader having
// accepted.
TEST_F(PeerMessagesTest, TheHostRelaysScoresAndDataChecksOnlyWhenTheRaceReadThemAsTheSendersRacer)
{
    BecomeHost(6, {{{0, 1, 7}}, {{1, 2, 7}}, {{2, 3, 7}}});
    const struct
    {
        int Id;
        int NamedRacer;
        bool Relayed;
        bool Reliable;
        const char *Reader;
    } cases[] = {
        {NET_U_BI_SCORE, 1, true, false, "ReadScore"},
        {NET_U_BI_SCORE, 3, false, false, "ReadScore"},
        {NET_R_BI_DATACRC, 1, true, true, "ReadDataCrc"},
        {NET_R_BI_DATACRC, 0, false, true, "ReadDataCrc"},
    };
    for (const auto &c : cases)
    {
        Rec.Sent.clear();
        Rec.Calls.clear();
        // Id, racer and two bytes of content, whose values matter just for the comparison with the
        // relayed copy.
        const std::vector<uint8_t> m = {(uint8_t)c.Id, (uint8_t)c.NamedRacer, 0x12, 0x34};
        ToHost(0, m, c.Reliable);
        EXPECT_EQ(Rec.CallsOf(c.Reader).size(), c.Relayed ? 1u : 0u);
        if (!c.Relayed)
        {
            EXPECT_TRUE(Rec.Sent.empty()) << c.Reader << " " << c.NamedRacer;
            continue;
        }
        EXPECT_EQ(KeysOf(c.Id), (std::vector<int>{1, 2}));
        for (const SentPacket &p : Rec.Sent)
        {
            EXPECT_EQ(p.Bytes, m);
            // A relay keeps the kind of delivery the message arrived with.
            EXPECT_EQ(p.Reliable, c.Reliable);
        }
    }
}

// The fragment messages of a record (id, racer (32), bytes).
std::vector<std::vector<uint8_t>> Fragments(int id, int racer32, int racer8, int bytes)
{
    uint8_t record[NET_MESSAGE_BYTES];
    BitWriter w(record, sizeof(record));
    // A negative racer32 leaves this field out: a car description has a 32-bit racer ahead of its
    // record, a driver finish starts with the record itself.
    if (racer32 >= 0) w.WriteBits((uint32_t)racer32, 32);
    w.WriteBits((uint32_t)racer8, 8);
    // Starts at 1 because racer8 already is byte 0 of the record, so the record is `bytes` long
    // without the 32-bit racer.
    for (int i = 1; i < bytes; i++)
        w.WriteBits((uint32_t)i, 8);
    FragmentList list;
    NetFragmentMessage(id, record, w.GetBitCount(), &list);
    std::vector<std::vector<uint8_t>> out;
    // The list ends at End(), not at a null pointer. The bytes are copied out because the nodes go
    // back to their pool just below.
    for (FragmentNode *n = list.First(); n != list.End(); n = n->Next)
        out.push_back(std::vector<uint8_t>(n->Data, n->Data + n->Bytes));
    // Without this the free-node counts in the tests below would no longer match.
    NetFreeFragments(&list);
    return out;
}

TEST_F(PeerMessagesTest, FragmentedRecordsFromAClientAreReadAndRelayedWhenTheyAreItsRacers)
{
    BecomeHost(6, {{{0, 1, 7}}, {{1, 2, 7}}, {{2, 3, 7}}});
    // Fragments waiting for the rest of their record hold pool nodes; the count has to be back at
    // this value after each case, refused ones included.
    const int freeBefore = NetFragmentNodesFree();
    const struct
    {
        const char *What;
        int Id;
        int Racer32, Racer8;
        const char *Reader;
        bool Taken;
    } cases[] = {
        {"own car description", NET_R_BI_CARDESCRIPTION, 1, 1, "ReadCarDescription", true},
        {"another racer's car description", NET_R_BI_CARDESCRIPTION, 2, 2, "ReadCarDescription", false},
        {"own driver finish", NET_R_BI_DRIVERFINISH, -1, 1, "ReadDriverFinish", true},
        {"another racer's driver finish", NET_R_BI_DRIVERFINISH, -1, 3, "ReadDriverFinish", false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.What);
        Rec.Sent.clear();
        Rec.Calls.clear();
        const std::vector<std::vector<uint8_t>> fragments = Fragments(c.Id, c.Racer32, c.Racer8, 200);
        ASSERT_EQ(fragments.size(), 3u);
        for (const std::vector<uint8_t> &f : fragments)
        {
            EXPECT_TRUE(Rec.Calls.empty());  // nothing before the last fragment
            ToHost(0, f);
        }
        ASSERT_EQ(Rec.CallsOf(c.Reader).size(), c.Taken ? 1u : 0u);
        if (c.Taken)
        {
            const RaceCall call = Rec.CallsOf(c.Reader)[0];
            EXPECT_EQ(call.Racer, 1);
            // The full record from its racer byte on; the 32-bit racer ahead of a car description
            // is not part of it.
            EXPECT_EQ(call.Rest.size(), 200u);
            // The same fragments again to every other client.
            std::vector<int> keys;
            for (const SentPacket &p : Rec.Sent)
            {
                EXPECT_TRUE(p.Reliable);
                keys.push_back(p.Key);
            }
            // Each fragment goes to key 1 and key 2 before the next one, so entries 0, 2 and 4 are
            // the three fragments as sent to key 1.
            EXPECT_EQ(keys, (std::vector<int>{1, 2, 1, 2, 1, 2}));
            EXPECT_EQ(Rec.Sent[0].Bytes, fragments[0]);
            EXPECT_EQ(Rec.Sent[4].Bytes, fragments[2]);
        }
        else
        {
            EXPECT_TRUE(Rec.Sent.empty());
        }
        EXPECT_EQ(NetFragmentNodesFree(), freeBefore);
    }
}

// Fragments of one record must arrive in order without a gap. The third after the first frees what
// was collected, and the second arriving later finds nothing to join, so no part of the record
// reaches the race or another client.
TEST_F(PeerMessagesTest, AFragmentOutOfOrderDropsTheSendersListAndIsCounted)
{
    BecomeHost(6, {{{0, 1, 7}}, {{1, 2, 7}}});
    const int freeBefore = NetFragmentNodesFree();
    const std::vector<std::vector<uint8_t>> fragments = Fragments(NET_R_BI_CARDESCRIPTION, 1, 1, 200);
    ToHost(0, fragments[0]);
    ToHost(0, fragments[2]);  // the second one skipped
    // Counted on arrival, whether or not the fragment could be used.
    EXPECT_EQ(gNetStats[NET_R_BI_CARDESCRIPTION].MessagesReceived, 2u);
    EXPECT_EQ(NetFragmentNodesFree(), freeBefore);
    ToHost(0, fragments[1]);  // no list to continue: refused as well
    EXPECT_TRUE(Rec.Calls.empty());
    EXPECT_TRUE(Rec.Sent.empty());
    // Another key's list is its own.
    ToHost(1, Fragments(NET_R_BI_CARDESCRIPTION, 2, 2, 10)[0]);
    // Ten bytes and the racer fit in one fragment, so this record is complete at once, undisturbed
    // by key 0's broken one.
    EXPECT_EQ(Rec.CallsOf("ReadCarDescription").size(), 1u);
}

TEST_F(PeerMessagesTest, AWelcomedClientReadsTheSetUpSendsItsCarAndReportsState3)
{
    BecomeHost(1, {{{3, 2, 0}}});
    ASSERT_TRUE(PeerSendWelcome(3, 2));
    ASSERT_EQ(Rec.Sent.size(), 1u);
    const SentPacket welcome = Rec.Sent[0];
    EXPECT_EQ(welcome.Key, 3);
    // Id 0, then key 3, racer 2 and the host's racer as 32-bit numbers, then the one byte the
    // recorder writes as the race set-up.
    EXPECT_EQ(welcome.Bytes, (std::vector<uint8_t>{0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, HOST_RACER, 0xA0}));
    // Host and client share this process; with the host reset and the list cleared, whatever is
    // sent from here on comes from the client.
    ThePeerHost.Reset(START);
    Rec.Sent.clear();

    // A welcome is taken in state 2. Reading it moves the client to 3, which is why the second one
    // below has no effect.
    ThePeerClient.State = 2;
    ToClient(welcome.Bytes);
    EXPECT_EQ(ThePeerClient.Key, 3);
    EXPECT_EQ(ThePeerClient.RacerNumber, 2);
    EXPECT_EQ(ThePeerClient.HostRacerNumber, HOST_RACER);
    EXPECT_EQ(ThePeerClient.State, 3);
    const std::vector<RaceCall> setup = Rec.CallsOf("ReadRaceSetup");
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(setup[0].Rest, (std::vector<uint8_t>{0xA0}));
    // Its car description (4 + 151 bytes: two fragments), then state 3.
    ASSERT_EQ(Rec.Sent.size(), 3u);
    EXPECT_EQ(Rec.Sent[0].Id(), NET_R_BI_CARDESCRIPTION);
    EXPECT_EQ(Rec.Sent[1].Id(), NET_R_BI_CARDESCRIPTION);
    // The report comes after the car description because state 3 is what a waiting host counts
    // before it moves on to loading.
    EXPECT_EQ(Rec.Sent[2].Bytes, (std::vector<uint8_t>{NET_R_CS_CSTATECHANGE, 0, 0, 0, 3}));
    // A second welcome is not taken.
    Rec.Sent.clear();
    ToClient(welcome.Bytes);
    EXPECT_TRUE(Rec.Sent.empty());
}

// State 4 after 3 is the first load and passes quietly. State 4 after 7 means the client went back
// to loading, so the host restarts that racer itself and tells the other clients to do the same.
TEST_F(PeerMessagesTest, AClientLoadingAgainAfterARestartHasTheOthersReloadItsRacer)
{
    BecomeHost(6, {{{0, 1, 3}}, {{1, 2, 7}}});
    const struct
    {
        int State;
        bool Restart;
    } steps[] = {{4, false}, {5, false}, {7, false}, {4, true}, {9, false}};
    for (const auto &s : steps)
    {
        Rec.Sent.clear();
        Rec.Calls.clear();
        ToHost(0, {NET_R_CS_CSTATECHANGE, 0, 0, 0, (uint8_t)s.State});
        if (s.State <= 7)
        {
            EXPECT_EQ(ThePeerHost.Clients[0].ClientState, s.State);
        }
        EXPECT_EQ(Rec.CallsOf("RestartRacer").size(), s.Restart ? 1u : 0u) << s.State;
        if (s.Restart)
        {
            ASSERT_EQ(Rec.Sent.size(), 1u);
            EXPECT_EQ(Rec.Sent[0].Key, 1);
            // Names the racer, 1, not the sender's key, which is 0.
            EXPECT_EQ(Rec.Sent[0].Bytes, (std::vector<uint8_t>{NET_R_SC_RESTARTLOAD, 0, 0, 0, 1}));
        }
        else
        {
            EXPECT_TRUE(Rec.Sent.empty());
        }
    }
    EXPECT_EQ(ThePeerHost.Clients[0].ClientState, 4);  // state 9 was not taken
}

TEST_F(PeerMessagesTest, EachSideHandlesItsOwnIdsCountsTheRestAndDropsIdsPastTheCatalogue)
{
    // Both roles are live at once; ToClient and ToHost choose which of them reads the message.
    BecomeClient(7, 1, 6);
    BecomeHost(6, {{{0, 2, 7}}});
    // Ids the client does not handle: counted, nothing else.
    for (int id : {NET_U_CS_CLOCKSYNC, NET_R_CS_CLIENTQUIT, NET_R_CS_CSTATECHANGE})
        ToClient({(uint8_t)id, 0, 0, 0, 4});
    EXPECT_EQ(gNetStats[NET_STAT_COMBINED].MessagesReceived, 3u);
    EXPECT_TRUE(Rec.Calls.empty());
    // Ids the host does not handle.
    for (int id : {NET_R_SC_WELCOME, NET_R_SC_SERVERQUIT, NET_R_SC_RESTARTLOAD, NET_R_SC_GETAWAYLOST})
        ToHost(0, {(uint8_t)id, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0});
    // The three from the client's side plus these four; both sides count into the same totals.
    EXPECT_EQ(gNetStats[NET_STAT_COMBINED].MessagesReceived, 7u);
    EXPECT_TRUE(Rec.Calls.empty());
    EXPECT_TRUE(Rec.Sent.empty());
    // Past the catalogue: not counted.
    ToClient({NET_MESSAGE_TYPES, 1});
    ToHost(0, {0xFF, 1});
    // Still 7: an id past the catalogue is dropped before it is counted.
    EXPECT_EQ(gNetStats[NET_STAT_COMBINED].MessagesReceived, 7u);
    // What the client hands on.
    ToClient({NET_R_SC_GETAWAYLEADER, 3, 0, 0, 0, 9});
    ToClient({NET_R_SC_GETAWAYLOST, 4, 0, 0, 0, 8});
    ToClient({NET_R_SC_RESTARTLOAD, 0, 0, 0, 5});
    ToClient({NET_R_SC_RESTARTLOAD, 0, 0, 0, 6});  // no such racer number
    ToClient({NET_R_SC_SERVERQUIT, 0});
    ToHost(0, {NET_R_CS_CLIENTQUIT});
    ASSERT_EQ(Rec.CallsOf("OnGetawayLeader").size(), 1u);
    // The race gets everything after the id, unread by the message layer.
    EXPECT_EQ(Rec.CallsOf("OnGetawayLeader")[0].Rest, (std::vector<uint8_t>{3, 0, 0, 0, 9}));
    ASSERT_EQ(Rec.CallsOf("OnGetawayLost").size(), 1u);
    ASSERT_EQ(Rec.CallsOf("RestartRacer").size(), 1u);
    EXPECT_EQ(Rec.CallsOf("RestartRacer")[0].Racer, 5);
    EXPECT_EQ(Rec.CallsOf("HostQuit").size(), 1u);
    ASSERT_EQ(Rec.CallsOf("ClientQuit").size(), 1u);
    EXPECT_EQ(Rec.CallsOf("ClientQuit")[0].Racer, 0);  // the key
    // Keep-alives note the time.
    TheFrameClock.RealTime4000 = START + 4000;
    ToClient({NET_R_BI_KEEPALIVE});
    ToHost(0, {NET_R_BI_KEEPALIVE});
    EXPECT_EQ(ThePeerClient.LastHeard, START + 4000);
    EXPECT_EQ(ThePeerHost.Clients[0].LastHeard, START + 4000);
}

// A record is taken when its number is higher than the last one taken. Gaps are fine: 3 follows 1,
// after which a late 2 is dropped and 4 is taken.
TEST_F(PeerMessagesTest, AnimationRecordsAreTakenInSequenceOnly)
{
    BecomeHost(6, {{{0, 1, 7}}});
    BecomeClient(7, 1, 6);
    uint8_t record[2];
    BitWriter rw(record, sizeof(record));
    rw.WriteBits(0x5A, 8);
    for (int i = 0; i < 2; i++)
        PeerSendSyncAnimation(rw);
    ASSERT_EQ(Rec.Sent.size(), 2u);
    // The number is 32 bits wide and counts from 1, so the second send carries 2 ahead of the
    // record.
    EXPECT_EQ(Rec.Sent[1].Bytes, (std::vector<uint8_t>{NET_U_SC_SYNCANIMATION, 0, 0, 0, 2, 0x5A}));
    const struct
    {
        uint8_t Sequence;
        bool Taken;
    } steps[] = {{1, true}, {1, false}, {3, true}, {2, false}, {4, true}};
    size_t taken = 0;
    for (const auto &s : steps)
    {
        ToClient({NET_U_SC_SYNCANIMATION, 0, 0, 0, s.Sequence, 0x5A}, false);
        taken += s.Taken ? 1 : 0;
        EXPECT_EQ(Rec.CallsOf("SyncAnimation").size(), taken) << (int)s.Sequence;
    }
}

TEST_F(PeerMessagesTest, ASendTheLinkRefusesIsNotCountedAndAKeyWithoutASlotSendsNothing)
{
    BecomeHost(6, {{{0, 1, 7}}, {{7, 2, 7}}});
    // Key 7 has a client entry but no open slot, so the send to it is refused.
    Rec.OpenKeys = {0};
    NetSendBareToAllClients(NET_R_BI_KEEPALIVE);
    EXPECT_EQ(KeysOf(NET_R_BI_KEEPALIVE), (std::vector<int>{0}));
    EXPECT_EQ(gNetStats[NET_R_BI_KEEPALIVE].MessagesSent, 1u);
    EXPECT_EQ(gNetStats[NET_STAT_RELIABLE].BytesSent, 1u);
    // Both bytes reach the host's send meter, counted or not.
    EXPECT_EQ(gNetHostSendMeter.Current, 2);
    Rec.LinksAccept = false;
    EXPECT_FALSE(NetSendBareToHost(NET_R_CS_CLIENTQUIT));
    EXPECT_EQ(gNetStats[NET_STAT_COMBINED].MessagesSent, 1u);
    // The refused byte is in the meter but not in the statistics, which still show the one message
    // that went out.
    EXPECT_EQ(gNetClientSendMeter.Current, 1);
}

} // namespace
