// Fuzz target: a sample bank (header, patch offsets, tag streams of regions,
// tables and sample headers) registered, its patches played at a few keys
// and velocities and mixed, then released. A bank is refused whole or every
// read of its regions stays inside it; releasing it stops its voices.
#include "FuzzSound.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = StartFuzzSound();
    (void)ready;
    if (size > 65536) return 0;
    std::vector<uint8_t> bank(data, data + size);
    int index = -1;
    if (SndRegisterBank(&index, bank.data(), (uint32_t)bank.size()) != 8) return 0;
    const int patches = size >= 8 ? (data[6] | data[7] << 8) : 0;
    for (int p = 0; p < patches && p < 8; p++)
    {
        SndNoteParams note;
        SndInitNoteParams(&note);
        note.Key = (uint8_t)(36 + 12 * (p % 5));
        note.Velocity = (uint8_t)(127 - 30 * (p % 4));
        note.SendLevel = 60;
        SndLock();
        const int handle = SndPlayPatch(index, p, &note);
        SndUnlock();
        if (handle >= 0)
        {
            SndSetVoicePitch(handle, 1000 + 3000 * p);
            SndGetVoiceTimeLeft(handle);
        }
    }
    RenderFuzzFrames(2048);
    SndPatchSample sample;
    SndGetSampleInfo(index, 0, &sample);
    if (SndReleaseBank(index) != SND_OK) std::abort();
    if (SndCountActiveVoices() != 0) std::abort();
    RenderFuzzFrames(512);
    return 0;
}
