// The tracks' traffic settings: a track's record from the loaded chunk, the defaults for other
// tracks and without a chunk, the share held within 0..1, and the unload.
#include "world/roads/TrackTrafficSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Builds a settings chunk in memory and takes it through a load, lookups by track number and an
// unload. The bytes belong to the SettingsChunk, so it must outlive its use by the loader. Lookups
// return a reference, either to the track's record or to the defaults.
struct SettingsChunk
{
    std::vector<uint8_t> Bytes;
    bChunk *Chunk() { return (bChunk *)Bytes.data(); }

    // The extra bytes are zeroed and counted in the chunk size, which lets a test end the chunk in
    // the middle of a record.
    explicit SettingsChunk(const std::vector<TrackTrafficSettings> &records, size_t extra = 0)
    {
        const size_t size = records.size() * sizeof(TrackTrafficSettings) + extra;
        Bytes.assign(BCHUNK_HEADER_SIZE + size, 0);
        Chunk()->SetID(BCHUNK_TRACK_TRAFFIC_SETTINGS);
        Chunk()->SetSize((uint32_t)size);
        if (!records.empty()) std::memcpy(Chunk()->GetData(), records.data(), records.size() * sizeof(records[0]));
    }
};

TEST(TrackTrafficSettings, ATracksRecordElseTheDefaults)
{
    const TrackTrafficSettings &none = GetTrackTrafficSettings(1201);
    EXPECT_GT(none.GetClearance(0), 0.0f);
    // Copied before the load, so the later comparison does not depend on what the chunk brings.
    const float defaultShare = none.GetAgainstShare(1);

    // The size covers two and a half records; the trailing half must not hinder the two whole
    // ones. Shares 2.0 and NAN lie outside 0..1 on purpose.
    SettingsChunk chunk({{1201, {80.0f, 90.0f}, {0.0f, 0.5f, 2.0f, NAN}, {}}, {7, {10.0f, 10.0f}, {}, {}}},
                        sizeof(TrackTrafficSettings) / 2);
    ASSERT_EQ(LoadTrackTrafficSettingsChunk(chunk.Chunk()), 1);
    const TrackTrafficSettings &s = GetTrackTrafficSettings(1201);
    EXPECT_EQ(s.GetClearance(0), 80.0f);
    EXPECT_EQ(s.GetClearance(1), 90.0f) << "the reversed race";
    EXPECT_EQ(s.GetAgainstShare(1), 0.5f);
    EXPECT_EQ(s.GetAgainstShare(2), 1.0f) << "held within 0..1";
    EXPECT_EQ(s.GetAgainstShare(3), 0.0f) << "not a number reads as none";
    EXPECT_EQ(s.GetAgainstShare(4), 0.0f) << "no such level";
    EXPECT_EQ(GetTrackTrafficSettings(7).GetClearance(0), 10.0f);
    EXPECT_EQ(GetTrackTrafficSettings(8).GetAgainstShare(1), defaultShare) << "a track without a record";

    bChunk other;
    other.SetID(0x34124);
    other.SetSize(0);
    // A chunk with another id gives 0, for not handled.
    EXPECT_EQ(LoadTrackTrafficSettingsChunk(&other), 0);
    EXPECT_EQ(UnloadTrackTrafficSettingsChunk(chunk.Chunk()), 1);
    EXPECT_EQ(GetTrackTrafficSettings(1201).GetClearance(0), none.GetClearance(0));
}

} // namespace
