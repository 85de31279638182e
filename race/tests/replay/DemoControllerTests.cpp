/*
 * Records a race, saves it as a replay file, loads the file's chunks back and lends them to the
 * next replay manager, then checks that damaged chunks are refused. The tests work on globals (the
 * demo controller, the replay manager pointer, the race parameters and the world clock), which the
 * fixture sets before each test and puts back after it. Saved files are split into chunks by a
 * small parser here, and single payloads are wrapped in a chunk header again before they go to the
 * controller's handler. Loading has to come before the playing manager is constructed, and
 * unloading after it is destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/core/tests/TempFolder.h"
#include "base/files/ChunkLoader.h"
#include "base/core/tests/AlertCapture.h"
#include "base/files/bChunk.h"
#include "race/replay/DemoController.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/ReplayManager.h"
#include "race/replay/ReplayStreams.h"
#include "race/replay/bRepeat.h"
#include "tools/ChunkWriter.h"
#include "tools/JoylogWriter.h"

namespace
{
struct Chunk
{
    uint32_t Id;
    std::vector<uint8_t> Payload;
};

// A chunk is a 32-bit id, a 32-bit size and the payload. The size leaves out the 8 header bytes,
// so a payload of 80 moves the position by 88. A chunk that runs past the end of the file stops
// the walk without an error, which is why the tests check the number of chunks.
std::vector<Chunk> ParseChunks(const std::vector<uint8_t> &file)
{
    std::vector<Chunk> chunks;
    size_t at = 0;
    while (at + 8 <= file.size())
    {
        uint32_t id, size;
        // Copied rather than read through a pointer, because a payload of odd length leaves the
        // next header unaligned.
        memcpy(&id, &file[at], 4);
        memcpy(&size, &file[at + 4], 4);
        if (at + 8 + size > file.size()) break;
        chunks.push_back({id, std::vector<uint8_t>(file.begin() + (long)at + 8, file.begin() + (long)(at + 8 + size))});
        at += 8 + size;
    }
    return chunks;
}

// Loads a chunk through the controller's handler from a buffer of its own.
struct LoadedChunk
{
    std::vector<uint32_t> Words;
    // Points into Words. Moving a LoadedChunk keeps that storage, so a growing vector leaves the
    // pointer valid; a copy would still point into the first object's words.
    bChunk *C;
    // Room for the header and the payload, rounded up to whole words: 79 bytes need (79 + 8 + 3) /
    // 4 = 22 words. Word storage also keeps the header aligned.
    LoadedChunk(uint32_t id, const std::vector<uint8_t> &payload) : Words((payload.size() + 8 + 3) / 4)
    {
        C = reinterpret_cast<bChunk *>(Words.data());
        C->SetID(id);
        C->SetSize((uint32_t)payload.size());
        if (!payload.empty()) memcpy(C->GetData(), payload.data(), payload.size());
    }
};

class DemoControllerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("replayfile"));
        mPrevious = std::filesystem::current_path();
        // The replay path is relative, so the working directory decides where REPLAY0.BIN is
        // written.
        std::filesystem::current_path(mFolder.Root);
        std::filesystem::create_directory("REPLAY");
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;  // a race that records
        TheRaceParameters.EventId = 1201;
        gWorldTime.Reset();
        ResetReplayLinks();
        // The coordinator's snapshot is cut down to the world clock, the only world state these
        // tests move.
        gReplayLinks.SnapshotRaceCoordinator = [](SnapshotStream *s) { gWorldTime.Serialize(s); };
    }
    void TearDown() override
    {
        // The managers are locals of the tests, so by now this pointer may name one that is gone;
        // it is cleared before the controller is reset.
        TheReplayManager = nullptr;
        TheDemoController.Active = 0;
        TheDemoController.KeepDemo = 0;
        TheDemoController.DemoSnapshot = nullptr;
        TheDemoController.ReleaseLoaded();
        ResetReplayLinks();
        TheRaceParameters.SetDefaults();
        std::filesystem::current_path(mPrevious);
    }
    // One frame in the order the manager expects, with the clock moved last. The low byte of the
    // frame counter stands in for a world checksum, so a given frame gives the same value whenever
    // it runs.
    static void Frame(ReplayManager &r)
    {
        r.Update();
        r.GetReplayTimeStep(0.05f);
        r.CheckWorldChecksum((uint8_t)gWorldTime.FrameCounter);
        r.PostUpdate();
        // 200 ticks at 4000 a second are the 0.05 seconds of the time step above. The 60 Hz count
        // is worked out from the total, 3 for each frame, so no rounding error builds up.
        gWorldTime.Ticks4000 += 200;
        gWorldTime.Ticks60 = gWorldTime.Ticks4000 * 60 / 4000;
        gWorldTime.FrameCounter++;
    }
    TempFolder mFolder;
    std::filesystem::path mPrevious;
};

TEST_F(DemoControllerTest, AKeptDemoIsSavedAsFiveChunksAndPlayedByTheNextRace)
{
    std::vector<uint8_t> file;
    {
        // The inner scope ends the recording manager before playback, so only the bytes in file
        // carry over.
        ReplayManager r;
        TheReplayManager = &r;
        r.StartRecording();
        TheDemoController.KeepDemo = 1;
        for (int i = 0; i < 30; i++) Frame(r);
        ASSERT_NE(TheDemoController.DemoSnapshot, nullptr);
        ASSERT_NE(r.FindSnapshot("REPLAY_MANAGER_STATE", 0), nullptr);
        // The request is only a flag; the next frame does the save and clears it.
        TheDemoController.SaveRequest = 1;
        Frame(r);
        EXPECT_EQ(TheDemoController.SaveRequest, 0);
        char path[64];
        GetReplayFilePath(0, path, sizeof(path));
        EXPECT_STREQ(path, "REPLAY\\REPLAY0.BIN");
        file = mFolder.Read("REPLAY/REPLAY0.BIN");
        ASSERT_FALSE(file.empty());
        EXPECT_EQ((size_t)r.Input->SavedBytes(), ParseChunks(file).back().Payload.size());
        TheDemoController.Reset();
        EXPECT_EQ(r.FindSnapshot("DEMO_MODE_SNAPSHOT", 0), nullptr);
        TheReplayManager = nullptr;
    }
    const std::vector<Chunk> chunks = ParseChunks(file);
    ASSERT_EQ(chunks.size(), 5u);
    const uint32_t ids[5] = {0, BCHUNK_REPLAY_HEADER, BCHUNK_REPLAY_SNAPSHOT, BCHUNK_REPLAY_SNAPSHOT, BCHUNK_REPLAY_INPUT};
    for (int i = 0; i < 5; i++) EXPECT_EQ(chunks[i].Id, ids[i]) << i;
    ASSERT_EQ(chunks[1].Payload.size(), 80u);
    int32_t header[3];
    memcpy(header, chunks[1].Payload.data(), 12);
    EXPECT_EQ(header[0], 8);
    EXPECT_EQ(header[1], 1201);
    EXPECT_EQ(header[2], 1);
    EXPECT_EQ(chunks[2].Payload.size() % 4, 0u);

    // Loaded, the file is lent to the next race, which plays it back.
    std::vector<LoadedChunk> loaded;
    // Starts at 1 because the first chunk, with id 0, holds nothing for the controller's handler.
    for (int i = 1; i < 5; i++) loaded.emplace_back(chunks[i].Id, chunks[i].Payload);
    for (LoadedChunk &c : loaded) EXPECT_EQ(DemoController::LoadChunk(c.C), 1);
    EXPECT_TRUE(TheDemoController.HasLoadedHeader);
    ASSERT_NE(TheDemoController.LoadedInput, nullptr);
    EXPECT_EQ(TheDemoController.LoadedSnapshots.CountElements(), 2);
    // Has to be set before the manager below is constructed, since the constructor is what takes
    // over the loaded input and snapshots.
    TheDemoController.Active = 1;
    {
        ReplayManager r;
        TheReplayManager = &r;
        EXPECT_EQ(TheDemoController.LoadedInput, nullptr) << "lent to the race";
        SnapshotStream *demo = r.FindSnapshot("DEMO_MODE_SNAPSHOT", 0);
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(demo->Loaded, 1);
        r.RestoreSnapshot(r.FindSnapshot("REPLAY_MANAGER_STATE", 0));
        r.RestoreSnapshot(demo);
        r.Update();
        EXPECT_EQ(r.Playing, 1);
        r.PostUpdate();
        TheReplayManager = nullptr;
    }
    EXPECT_NE(TheDemoController.LoadedInput, nullptr) << "the input goes back when the race ends";
    EXPECT_EQ(TheDemoController.LoadedSnapshots.CountElements(), 2);
    // The handler gets the same chunk addresses as at loading, so the buffers in loaded have to
    // live until here.
    for (LoadedChunk &c : loaded) EXPECT_EQ(DemoController::UnloadChunk(c.C), 1);
    EXPECT_EQ(TheDemoController.LoadedInput, nullptr);
    EXPECT_TRUE(TheDemoController.LoadedSnapshots.IsEmpty());
}

TEST_F(DemoControllerTest, TheInputChunkHoldsEveryByteWithRecordedBits)
{
    ReplayManager r;
    TheReplayManager = &r;
    r.StartRecording();
    // 1834 bits are 228 * 8 + 10. They touch 230 bytes, which become 232 when rounded up to a
    // multiple of four; dividing by 8 and rounding down would give 229 and lose the last two bits.
    r.Input->WriteBit = 1834;  // 228 bytes of head and 10 bits of data
    EXPECT_EQ(r.Input->SavedBytes(), 232);
    // No frames run in this test, so both snapshots that go into the file are taken by hand.
    ASSERT_NE(r.TakeSnapshot("DEMO_MODE_SNAPSHOT"), nullptr);
    ASSERT_NE(r.TakeSnapshot("REPLAY_MANAGER_STATE"), nullptr);
    TheDemoController.SaveReplayFile();
    const std::vector<Chunk> chunks = ParseChunks(mFolder.Read("REPLAY/REPLAY0.BIN"));
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[4].Payload.size(), 232u);
}

TEST_F(DemoControllerTest, BadChunksAreRefusedAndLoadNothing)
{
    // 64 words are the 256 bytes handed to Init, so the block fills the buffer exactly.
    std::vector<uint32_t> words(64);
    bRepeat *input = reinterpret_cast<bRepeat *>(words.data());
    input->Init(256, 5, 0);
    std::vector<uint8_t> goodInput(input->Bytes(), input->Bytes() + input->SavedBytes());
    std::vector<uint8_t> badMagic = goodInput;
    // Flipping a bit makes the byte differ whatever its value was.
    badMagic[0] ^= 1;
    std::vector<uint8_t> image = BuildSnapshotImage("DEMO_MODE_SNAPSHOT", 0, 0, {1, 2, 3, 4});
    std::vector<uint8_t> longer = image;
    longer.resize(image.size() + 8);
    std::vector<uint8_t> shorter(image.begin(), image.end() - 4);
    struct Case
    {
        const char *name;
        uint32_t id;
        std::vector<uint8_t> payload;
    };
    // Each payload misses one rule: 79 is a byte less than the 80-byte header, 100 ends inside the
    // 228-byte input head, and the images are 8 bytes too long and 4 too short for the size they
    // state.
    const Case cases[] = {
        {"header of 79 bytes", BCHUNK_REPLAY_HEADER, std::vector<uint8_t>(79)},
        {"input with a wrong magic", BCHUNK_REPLAY_INPUT, badMagic},
        {"input cut inside its head", BCHUNK_REPLAY_INPUT, std::vector<uint8_t>(goodInput.begin(), goodInput.begin() + 100)},
        {"image with bytes beyond its size", BCHUNK_REPLAY_SNAPSHOT, longer},
        {"image shorter than its size", BCHUNK_REPLAY_SNAPSHOT, shorter},
    };
    AlertCapture alerts;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this an alert from the case before could satisfy the check.
        alerts.Clear();
        LoadedChunk chunk(c.id, c.payload);
        EXPECT_EQ(DemoController::LoadChunk(chunk.C), 0) << "a refused chunk is not taken";
        EXPECT_NE(alerts.Get().find("refused:"), std::string::npos) << alerts.Get();
        EXPECT_FALSE(TheDemoController.HasLoadedHeader);
        EXPECT_EQ(TheDemoController.LoadedInput, nullptr);
        EXPECT_TRUE(TheDemoController.LoadedSnapshots.IsEmpty());
    }
    LoadedChunk other(0x39103, {});
    EXPECT_EQ(DemoController::LoadChunk(other.C), 0);
    LoadedChunk good(BCHUNK_REPLAY_INPUT, goodInput);
    EXPECT_EQ(DemoController::LoadChunk(good.C), 1);
    ASSERT_NE(TheDemoController.LoadedInput, nullptr);
    // The block reports the full size given to Init, although the chunk carries only its saved
    // bytes.
    EXPECT_EQ(TheDemoController.LoadedInput->SizeBytes, 256);
}
// A replay file with a refused chunk: the file and the chunk are named, and
// nothing of the file stays loaded (its good header goes with it).
TEST_F(DemoControllerTest, AFileWithARefusedChunkIsNamedAndLoadsNothing)
{
    std::vector<uint8_t> file;
    std::vector<uint8_t> header(REPLAY_HEADER_BYTES, 0);
    std::vector<uint8_t> input(40, 0xEE);
    // The good header goes first, so it has been accepted by the time the input is refused, and
    // the test can show that it is dropped again.
    for (const auto &part : {std::make_pair((uint32_t)BCHUNK_REPLAY_HEADER, header),
                             std::make_pair((uint32_t)BCHUNK_REPLAY_INPUT, input)})
    {
        // Id and size are written lowest byte first; the size 40 becomes 40, 0, 0, 0.
        for (int i = 0; i < 4; i++) file.push_back((uint8_t)(part.first >> (8 * i)));
        for (int i = 0; i < 4; i++) file.push_back((uint8_t)(part.second.size() >> (8 * i)));
        file.insert(file.end(), part.second.begin(), part.second.end());
    }
    std::vector<uint32_t> words((file.size() + 3) / 4);
    memcpy(words.data(), file.data(), file.size());
    AlertCapture alerts;
    // The path only names the source for the alert; the chunks come from memory and no such file
    // is written.
    EXPECT_FALSE(LoadChunks(reinterpret_cast<bChunk *>(words.data()), (int)file.size(), "REPLAY\\REPLAY0.BIN"));
    const std::string &text = alerts.Get();
    EXPECT_NE(text.find("REPLAY\\REPLAY0.BIN"), std::string::npos) << text;
    EXPECT_NE(text.find("the input block is damaged"), std::string::npos) << text;
    EXPECT_FALSE(TheDemoController.HasLoadedHeader);
    EXPECT_EQ(TheDemoController.LoadedInput, nullptr);
}
}  // namespace
