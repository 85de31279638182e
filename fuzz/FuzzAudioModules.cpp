// Fuzz target: an ".abk" module image loaded onto a code module, objects of
// its class created, posted to and ticked, then the module unloaded. An image
// is refused whole (no bank stays registered) or every offset it gives lies
// inside its module part and its instances.
#include "FuzzSound.h"

#include "base/core/Allocator.h"
#include "medialib/sound/Csis.h"
#include "medialib/sound/modules/AudioModules.h"

#include <cstring>

namespace
{

class HeapAllocator : public Allocator
{
public:
    void *Alloc(int size, const AllocatorParam *) override { return std::malloc((size_t)size); }
    void Free(void *memory, int) override { std::free(memory); }
};

// Runs the operations that read an instance's blocks at the offsets the
// instance's first words name.
void Tick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    const uint32_t size = SndInstanceSize(i);
    for (uint32_t at = 24; at + 4 <= size && at < 64; at += 4)
    {
        SndOpBlock block{(uint32_t)(d[at] | d[at + 1] << 8)};
        gSndModuleRuntime[27](i, &block);
        gSndModuleRuntime[38](i, &block);
        gSndModuleRuntime[1](i, &block);
    }
}

const SndClassTick kTicks[2] = {Tick, Tick};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HeapAllocator heap;
    static bool ready = (StartFuzzSound(), CsisSetAllocator(&heap), CsisInitLock(), true);
    static const SndModuleCode code{"fuzzmod", 2, kTicks};
    static bool registered = SndRegisterModuleCode(&code) == SND_OK;
    (void)ready;
    (void)registered;
    if (size > 65536) return 0;
    std::vector<uint8_t> image(data, data + size);
    if (image.size() >= 10) std::memcpy(image.data(), "fuzzmod\0\0\0", 10);
    const int id = SndLoadModule(nullptr, image.data(), (uint32_t)image.size(), "fuzz", 0, nullptr);
    if (id < 0)
    {
        for (int b = 0; b < 32; b++)
            if (SndCheckBank(b) == SND_OK) std::abort();
        return 0;
    }
    SndLock();
    for (int tick = 0; tick < 4; tick++)
        SndRunModuleTicks();
    SndUnlock();
    RenderFuzzFrames(882);
    if (SndUnloadModule(id) != SND_OK) std::abort();
    if (SndModuleCount() != 0 || SndCountActiveVoices() != 0) std::abort();
    return 0;
}
