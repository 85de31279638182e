#pragma once
// The style-moment table (chunk 0x34A07): its writer and the demo's 39
// moments, from the readable table in DemoStyleData.cpp.
#include <cstdint>
#include <vector>

class ChunkWriter;
struct LanguageDesc;
struct bChunk;

const uint32_t STYLE_MOMENT_CHUNK_ID = 0x34A07;

// One moment kind as the table holds it (48 bytes written).
struct StyleMomentDesc
{
    const char *Name;         // the HUD message's name; its hash is written
    uint8_t OnlineCapIndex;
    uint8_t Timed;
    uint8_t RaceKinds;        // 1 circuit, 2 drag, 4 drift, 8 sprint, 16 short track, 32, 64
    float MinHoldTime;
    float TimeOut;
    float Threshold;
    float Cap;
    float MaxMultiplier;
    float MultiplierStep;
    float Factor;
    int8_t MaxCompletions;
};

// Writes the chunk: padding up to a 16-byte boundary, then the records.
void WriteStyleMomentChunk(ChunkWriter &w, const StyleMomentDesc *moments, int count);
// The demo's table of 39 moments.
const StyleMomentDesc *GetDemoStyleMoments();
// Appends the demo table's chunk to a chunk tree.
void AppendDemoStyleMomentChunks(std::vector<uint8_t> *tree);
// The label of the drift gauge's too-slow warning.
const uint32_t kDemoStyleTooSlowLabel = 0xB8387A0Bu;
// The texts the HUD shows for the scored moments (by the hash of their names) and for the
// too-slow warning.
void AddDemoStyleTexts(LanguageDesc &language, bool german);

// The demo table loaded as the race's style-moment table from a buffer of its
// own, for tests and benchmarks; unloaded when the loader goes.
class DemoStyleTableLoader
{
  public:
    DemoStyleTableLoader() = default;
    DemoStyleTableLoader(const DemoStyleTableLoader &) = delete;
    DemoStyleTableLoader &operator=(const DemoStyleTableLoader &) = delete;
    ~DemoStyleTableLoader();
    // False when the table's chunk could not be loaded.
    bool Load();

  private:
    alignas(16) uint8_t Buffer[4096];
    bChunk *Chunk = nullptr;
};
