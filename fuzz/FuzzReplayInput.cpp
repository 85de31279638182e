// Fuzz target: any bytes as the replay's inputs from files. The first byte
// picks the reader: an input block (checked, then read channel by channel in
// the replay manager's widths), a replay-file chunk of any of its three ids,
// or an attribute-table container whose tables are then bound and walked.
// Nothing a reader accepts may lead to a read outside its bytes.
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "race/world/AttributeInstance.h"
#include "race/replay/DemoController.h"
#include "race/replay/bRepeat.h"

#include <cstdlib>
#include <cstring>
#include <vector>

static void ReadInputBlock(const uint8_t *data, size_t size)
{
    if (!bRepeat::CheckImage(data, size)) return;
    int32_t blockBytes;
    memcpy(&blockBytes, data + offsetof(bRepeat, SizeBytes), 4);
    if ((size_t)blockBytes < size) return;
    std::vector<uint32_t> block(((size_t)blockBytes + 3) / 4);
    memcpy(block.data(), data, size);
    bRepeat *r = reinterpret_cast<bRepeat *>(block.data());
    static const int kBits[5] = {8, 8, 8, 8, 16};
    for (int i = 0; i < 2000 && !r->Exhausted; i++)
    {
        const int channel = i % 5;
        r->Read(channel == 0 && i % 10 == 5 ? 19 : kBits[channel], channel % r->ChannelCount);
    }
    if (r->Write(1, 8, 0)) r->Read(8, 0);
}

static void LoadChunks(uint32_t id, const uint8_t *data, size_t size)
{
    std::vector<uint32_t> words((size + 8 + 3) / 4);
    bChunk *c = reinterpret_cast<bChunk *>(words.data());
    c->SetID(id);
    c->SetSize((uint32_t)size);
    if (size > 0) memcpy(c->GetData(), data, size);
    if (id == BCHUNK_ATTRIBUTE_TABLES)
    {
        static DistanceBlendedAttributeInstance sWind("Wind");
        static AttributeInstance sAmbience("Ambience");
        LoadAttributeTableChunk(c);
        for (int i = 0; i < 8; i++)
        {
            const float x = (float)(i * 97 % 800) - 100.0f;
            sWind.SetPositionBlended(x, x * 0.5f, 50.0f);
            sAmbience.SetPosition(x, 300.0f - x);
            sWind.GetFloat(i % 4);
            sAmbience.GetInt(i % 4);
        }
        UnloadAttributeTableChunk(c);
        return;
    }
    DemoController::LoadChunk(c);
    DemoController::UnloadChunk(c);
    TheDemoController.ReleaseLoaded();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Refused chunks and tables are named on the console; a fuzz run prints nothing per input.
    static const bool quiet = (SysEnablePrintDevice(PRINT_DEV_CONSOLE, false), true);
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 5;
    data++;
    size--;
    static const uint32_t kIds[4] = {BCHUNK_REPLAY_HEADER, BCHUNK_REPLAY_SNAPSHOT, BCHUNK_REPLAY_INPUT,
                                     BCHUNK_ATTRIBUTE_TABLES};
    if (kind == 0)
        ReadInputBlock(data, size);
    else
        LoadChunks(kIds[kind - 1], data, size);
    if (!TheDemoController.LoadedSnapshots.IsEmpty()) abort();
    return 0;
}
