// Fuzz target: the AI's chunk loaders (0x34B00 tuning, 0x3A000) on arbitrary
// payloads. The first input byte chooses the chunk. A tuning table is taken
// only when it holds 2784 bytes; every skill field is then read (in the
// payload, so that the sanitizer sees any read past it), and unloading the
// chunk clears what it left.
#include "ai/AITuning.h"
#include "base/core/PrintChannels.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    // A refused table is reported on the console: quiet while fuzzing.
    static bool quiet = (SysEnablePrintDevice(PRINT_DEV_CONSOLE, false), true);
    (void)quiet;
    const bool tuning = (data[0] & 1) == 0;
    data++;
    size--;
    // The chunk alone in a buffer of its exact size.
    std::vector<uint8_t> bytes(8 + size);
    bChunk *chunk = (bChunk *)bytes.data();
    chunk->SetID(tuning ? BCHUNK_AI_TUNING : BCHUNK_AI_3A000);
    chunk->SetSize((uint32_t)size);
    if (size > 0)
        std::memcpy(bytes.data() + 8, data, size);
    if (tuning)
    {
        if (LoadAITuning(chunk) != 1)
            std::abort();
        const bool taken = GetAITuningTable() != nullptr;
        if (taken != (size >= (size_t)AI_TUNING_SIZE))
            std::abort();
        volatile float sink = 0.0f;
        float f[AI_SKILL_FIELDS];
        for (int skill = -2; skill <= AI_SKILLS; skill++)
        {
            for (int field = -1; field <= AI_SKILL_FIELDS; field++)
            {
                float v;
                if (GetAISkillField(skill, field, &v))
                    sink = sink + v;
            }
            if (GetAISkillFloats(skill, 0, AI_SKILL_FIELDS, f))
                sink = sink + f[AI_SKILL_FIELDS - 1];
        }
        if (UnloadAITuning(chunk) != 1 || GetAITuningTable() != nullptr)
            std::abort();
    }
    else
    {
        if (LoadAIChunk3A000(chunk) != 1)
            std::abort();
        if ((GetAIChunk3A000Data() != nullptr) != (size >= 4))
            std::abort();
        if (UnloadAIChunk3A000(chunk) != 1 || GetAIChunk3A000Data() != nullptr)
            std::abort();
    }
    return 0;
}
