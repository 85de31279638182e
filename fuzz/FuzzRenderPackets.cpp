// Fuzz target: any bytes as the words of a render-packet program, run by the
// graphics library's packet walker against its device layer on the recording
// render device, then skipped over to a draw, put in the processor's forms
// and released. The arguments the commands read are large enough for any
// stride or count a command may name, so the walker alone is under test:
// it must stop at broken tags and keep every index inside its tables.
#include "base/core/PrintChannels.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/DeviceBuffers.h"
#include "gfxlib/device/DeviceView.h"
#include "gfxlib/device/DrawState.h"
#include "gfxlib/device/GraphicsContext.h"
#include "gfxlib/device/RenderPackets.h"
#include "gfxlib/device/TextureStages.h"
#include "platform/RenderEffect.h"
#include "platform/RenderRecord.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The layer's effect files are not built into the fuzz target: its shaders
// stay without programs and the draws use the fixed-function pipeline.
extern const RenderResourceEntry kZJGLDeviceEffects[] = {{"", "", 0}};
extern const uint32_t kZJGLDeviceEffectsCount = 0;

enum
{
    kArguments = 8,
    kArgumentBytes = 64 * 1024, // 16 vertices of the largest stride
    kCount = 16,
};

static uint8_t *gArguments[kArguments];
static ZJGL::RenderArgument gArgumentTable[kArguments];
static PlatformWindow gWindow;
static RenderSystem *gSystem;
static uint32_t gChecksum;

static void Quiet(int, const char *)
{
}

static void QuietDevice(const char *)
{
}

// Arguments of every kind a command takes: a draw state, matrices, vertices,
// indices, influence records naming bones below 16, bones, floats. Read as
// texture slots, each names no texture.
static void FillArguments()
{
    for (int i = 0; i < kArguments; i++)
    {
        gArguments[i] = (uint8_t *)std::calloc(kArgumentBytes, 1);
        gArgumentTable[i] = {kCount, gArguments[i]};
    }
    ZJGL::DrawState state;
    ZJGL::DrawStateDefaults(&state);
    std::memcpy(gArguments[0], &state, sizeof(state));
    float *floats = (float *)gArguments[1];
    for (int i = 0; i < kArgumentBytes / 4; i++)
        floats[i] = (i % 5 == 0) ? 1.0f : 0.25f * (float)(i % 7);
    for (int a = 2; a < kArguments; a++)
    {
        uint32_t *words = (uint32_t *)gArguments[a];
        for (int i = 0; i < kArgumentBytes / 4; i++)
            words[i] = a == 4 ? (0x3E800000u | (uint32_t)(i % 16)) : (uint32_t)(i * 2654435761u) >> (a * 3);
    }
    uint16_t *indices = (uint16_t *)gArguments[3];
    for (int i = 0; i < kArgumentBytes / 2; i++)
        indices[i] = (uint16_t)(i % kCount);
    for (int i = 0; i < kArguments; i++)
        for (int slot = 0; slot < kCount; slot++)
        {
            ZJGL::TextureSlot *s = (ZJGL::TextureSlot *)(gArguments[i] + slot * sizeof(ZJGL::TextureSlot));
            s->Texture = nullptr;
        }
}

static void Setup()
{
    ZJGL::SetPrintHook(Quiet);
    RenderSetMessageHook(QuietDevice);
    SysInitPrint();
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    gSystem = RenderCreateRecordSystem(RenderRecordConfig());
    if (!ZJGL::DeviceLayerStart(gSystem))
        std::abort();
    gWindow = PlatformCreateWindow("GameFrame", "fuzz", 64, 64, nullptr);
    ZJGL::GraphicsContext *context = ZJGL::CreateContext(&gWindow);
    context->Width = 64;
    context->Height = 64;
    context->WindowMode = ZJGL::WINDOW_WINDOWED;
    if (ZJGL::ContextOpen(context, true, false) != 1)
        std::abort();
    ZJGL::ContextMakeCurrent(context);
    ZJGL::ViewBegin(ZJGL::CreateView(context));
    FillArguments();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (Setup(), true);
    (void)ready;
    const uint32_t words = (uint32_t)(size / 4);
    // An exact-size heap copy: a read past the words is seen by the sanitizer.
    uint32_t *program = (uint32_t *)std::malloc(words > 0 ? words * 4 : 4);
    std::memcpy(program, data, (size_t)words * 4);
    ZJGL::SelectPacketVariants(program, words, size % 3 == 0 ? (uint32_t)ZJGL::PROCESSOR_FOUR_WIDE : 0u);
    ZJGL::PacketState state;
    ZJGL::PacketStateInit(&state, gArgumentTable, kArguments, (uint32_t)(size % 3));
    state.SkipUploads = size % 5 == 0;
    gChecksum += ZJGL::RunPackets(&state, program, words);
    const uint32_t *after = ZJGL::SkipDrawCommands(program, words, (int32_t)(size % 4));
    gChecksum += after != nullptr ? (uint32_t)(after - program) : 0;
    ZJGL::ReleasePacketBuffers(program, words);
    std::free(program);
    RenderRecordClearLog(gSystem);
    return 0;
}
