// Fuzz target: input scripts as the program reads them from VX_INPUT_SCRIPT. The input is the
// script file's text (any bytes: long lines, bad fields, device lines, waits). It is loaded, then
// played for a bounded number of frames while every wait it names is signalled in turn and the
// scripted devices are read each frame. The load must queue a count of events of at least zero;
// the frame counter must step by one per frame; a wait's signal count may only grow by one per
// signal; the devices must report axes within their range, buttons up or down, and no more key
// events than asked for. The reader's notes on ignored lines go to the standard error, which the
// fuzzer keeps quiet.
#include "platform/InputBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// The target reads the scripted devices alone: the window's and the system's input backends list
// nothing here.
int InputSdlEnum(int, InputDeviceInfo *, int) { return 0; }
InputDevice *InputSdlOpen(const InputGuid &) { return nullptr; }
int InputEvdevEnum(int, InputDeviceInfo *, int) { return 0; }
InputDevice *InputEvdevOpen(const InputGuid &) { return nullptr; }

namespace
{

const int kFrames = 300;
const int kMaxDevices = 16;

// The names of the input's wait lines (as the reader cuts them: the word after "wait").
std::vector<std::string> WaitNames(const uint8_t *data, size_t size)
{
    std::vector<std::string> names;
    std::string line;
    for (size_t i = 0; i <= size; i++)
    {
        if (i < size && data[i] != '\n')
        {
            line += (char)data[i];
            continue;
        }
        char word[32] = {0}, name[32] = {0};
        if (std::sscanf(line.c_str(), "%31s %31s", word, name) == 2 && std::strcmp(word, "wait") == 0)
            names.push_back(name);
        line.clear();
    }
    return names;
}

void CheckDevices()
{
    InputDeviceInfo infos[kMaxDevices];
    const int n = InputScriptEnum(INPUT_ENUM_ALL, infos, kMaxDevices);
    if (n < 0 || n > kMaxDevices)
        std::abort();
    for (int i = 0; i < n; i++)
    {
        InputDevice *dev = InputScriptOpen(infos[i].Instance);
        if (dev == nullptr)
            continue;
        dev->Acquire();
        dev->Poll();
        InputJoyState joy;
        if (dev->GetJoyState(&joy) == INPUT_OK)
        {
            for (int a = 0; a < INPUT_AXIS_COUNT; a++)
            {
                int32_t v;
                std::memcpy(&v, (const uint8_t *)&joy + (size_t)a * 4, 4);
                if (v < -10000 || v > 10000)
                    std::abort();
            }
            for (uint8_t b : joy.rgbButtons)
                if (b != 0 && b != 0x80)
                    std::abort();
        }
        InputObjectData events[8];
        int count = 8;
        if (dev->GetKeyEvents(events, &count) == INPUT_OK && (count < 0 || count > 8))
            std::abort();
        InputMouseState mouse;
        dev->GetMouseState(&mouse);
        dev->Unacquire();
        delete dev;
    }
}

int sCharacters = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FILE *const sQuiet = std::freopen("/dev/null", "w", stderr);
    (void)sQuiet;
    if (size > (1u << 16))
        return 0;
    static char path[64];
    if (path[0] == 0)
        std::snprintf(path, sizeof(path), "/tmp/fuzz-inputscript-%d", (int)getpid());
    FILE *f = std::fopen(path, "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    InputScriptReset();
    InputScriptSetCharacterSink([](int) { sCharacters++; });
    const int queued = InputScriptLoadFile(path);
    std::remove(path);
    if (queued < 0)
        std::abort();
    const std::vector<std::string> waits = WaitNames(data, size);
    size_t next = 0;
    for (int frame = 1; frame <= kFrames; frame++)
    {
        // Every tenth frame the next wait of the script is signalled.
        if (frame % 10 == 0 && next < waits.size())
        {
            const char *name = waits[next++].c_str();
            const int before = InputScriptSignalCount(name);
            InputScriptSignal(name);
            const int after = InputScriptSignalCount(name);
            if (after < before || after > before + 1)
                std::abort();
        }
        InputScriptAdvanceFrame();
        if (InputScriptFrame() != (uint32_t)frame)
            std::abort();
        CheckDevices();
    }
    InputScriptSetCharacterSink(nullptr);
    InputScriptReset();
    return 0;
}
