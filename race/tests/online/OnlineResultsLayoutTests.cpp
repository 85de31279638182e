// The results message's layout: what the writer writes the reader gives back,
// and a report that is not a results message is refused whole.
#include "race/online/OnlineResultsLayout.h"

#include "base/BitWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The values use the ends of their fields: a negative DriftPoints, a CumulativeStyle with its top
// bit set, and a full 16-bit counter in the last Problems slot. Racers past the second stay zero.
static OnlineResultsMessage TwoRacers()
{
    OnlineResultsMessage m = {};
    m.Count = 2;
    m.FlowKind = 5;
    m.LocalSkin = 1;
    m.Track = 1201;
    m.Reversed = 1;
    m.Laps = 3;
    m.Racers[0].Skin = 1;
    m.Racers[0].Place = 2;
    m.Racers[0].FinishSeconds = 95.25f;
    m.Racers[0].TopSpeed = 61.5f;
    m.Racers[0].DriftPoints = -7;
    m.Racers[0].Problems[4] = 3;
    m.Racers[1].Skin = 0;
    m.Racers[1].Place = 1;
    m.Racers[1].CumulativeStyle = 0xFEDCBA98u;
    m.Racers[1].Problems[15] = 0xFFFF;
    return m;
}

static std::vector<uint8_t> Written(const OnlineResultsMessage &m)
{
    uint8_t buffer[ONLINE_RESULTS_MAX_BYTES];
    BitWriter w(buffer, sizeof(buffer));
    EXPECT_TRUE(WriteOnlineResults(&w, m));
    // Only the bytes the writer produced are kept, so the size given to the reader is exact.
    return std::vector<uint8_t>(buffer, buffer + w.GetByteCount());
}

TEST(OnlineResultsLayoutTest, TheReaderGivesBackEveryFieldTheWriterWrote)
{
    const OnlineResultsMessage sent = TwoRacers();
    const std::vector<uint8_t> bytes = Written(sent);
    // Left unset on purpose: the memcmp below also covers the unused racer slots, so the reader
    // has to fill those with zeros itself.
    OnlineResultsMessage read;
    ASSERT_TRUE(ReadOnlineResults(bytes.data(), (int)bytes.size(), &read));
    EXPECT_EQ(0, std::memcmp(&sent, &read, sizeof(sent)));
}

TEST(OnlineResultsLayoutTest, SixRacersWithEveryProblemCounterFitTheLobbyField)
{
    OnlineResultsMessage m = {};
    m.Count = ONLINE_RESULTS_RACERS;
    for (OnlineResultsRacer &r : m.Racers)
        for (uint16_t &p : r.Problems) p = 1;
    // Base64 turns each started group of 3 bytes into 4 characters, so 765 bytes give 1020
    // characters and fit, while 766 give 1024 and do not.
    const std::vector<uint8_t> bytes = Written(m);
    // RESU holds at most 1023 characters of base64.
    EXPECT_LE(((int)bytes.size() + 2) / 3 * 4, 1023);
    OnlineResultsMessage read;
    EXPECT_TRUE(ReadOnlineResults(bytes.data(), (int)bytes.size(), &read));
}

TEST(OnlineResultsLayoutTest, AMessageThatIsNotAResultsMessageIsRefusedAndLeavesNothing)
{
    const std::vector<uint8_t> good = Written(TwoRacers());
    struct Case
    {
        const char *What;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"another kind", good});
    // Each case spoils one thing in a good message: here the kind in byte 0, below the racer count
    // in byte 1, then the length.
    cases.back().Bytes[0] = 4;
    cases.push_back({"seven racers", good});
    cases.back().Bytes[1] = 7;
    cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
    cases.push_back({"a byte too many", good});
    cases.back().Bytes.push_back(0);
    cases.push_back({"empty", {}});
    for (const Case &c : cases)
    {
        OnlineResultsMessage read;
        // The fill is not zero, so the zeros checked below can only come from the reader clearing
        // its output on refusal.
        std::memset(&read, 0x5A, sizeof(read));
        EXPECT_FALSE(ReadOnlineResults(c.Bytes.data(), (int)c.Bytes.size(), &read)) << c.What;
        EXPECT_EQ(read.Count, 0) << c.What;
        EXPECT_EQ(read.Racers[0].Place, 0) << c.What;
    }
}
