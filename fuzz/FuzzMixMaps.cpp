// Fuzz target: mix map files (".mxb"). The input is a whole map; it is
// checked and, when accepted, built over a small world of sound objects and
// positional controllers (two main states, three car states, one traffic
// state), bound again, run for a few frames and unloaded. None of it may
// fault, read outside the file or leak.
#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/mix/DynMixer.h"
#include "audio/states/SndBase.h"
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "platform/AudioDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

struct FuzzObject : SFXObj
{
    const SndClassRecord *GetClassRecord() const override { return nullptr; }
};

const int kInstances[MIX_MAP_TYPES] = {2, 1, 3, 1, 0, 0, 0, 0, 0};
FuzzObject sObjects[MIX_MAP_TYPES][4][8];

// Every handle of a live state names an object (classes 0..7), whose output
// values double as a controller's.
SndBase *Find(uint32_t handle)
{
    const int type = (int)((handle >> 16) & 0xFF);
    const int instance = (int)((handle >> 11) & 0x1F);
    const int index = (int)((handle >> 4) & 0x7F);
    if (type >= MIX_MAP_TYPES || instance >= kInstances[type] || index >= 8) return nullptr;
    return &sObjects[type][instance][index];
}

const MixObjectSource kSource = {[](int type) { return type >= 0 && type < MIX_MAP_TYPES ? kInstances[type] : 0; },
                                 Find, Find};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
        InitAudioMemory();
        // A refused map says why on the alert channel; the fuzzer's output stays quiet.
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        ready = true;
    }
    if (size == 0 || size > 1 << 20) return 0;
    const int before = bCountFreeMemory(AUDIO_MEMORY_POOL);
    DynMixer mixer;
    mixer.Source = kSource;
    for (int t = 0; t < MIX_MAP_TYPES; t++)
        for (auto &state : sObjects[t])
            for (FuzzObject &o : state)
                for (int v = 0; v < SND_OUTPUT_VALUES; v++)
                    o.Outputs[v] = (int32_t)(data[(size_t)(t * 31 + v) % size] * 129 - 2000);
    if (mixer.LoadMapImage(data, (int)size, "fuzz.mxb"))
    {
        for (int frame = 0; frame < 3; frame++)
            mixer.Update(0.016f);
        mixer.Map->Bind();
        mixer.Update(0.016f);
    }
    mixer.Unload();
    for (auto &type : sObjects)
        for (auto &state : type)
            for (FuzzObject &o : state)
                for (const uint32_t *output : o.MixOutputs)
                    if (output != nullptr) std::abort();
    if (bCountFreeMemory(AUDIO_MEMORY_POOL) != before) std::abort();
    return 0;
}
