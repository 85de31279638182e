// Thirty positional controllers, a race's worth of 3D sources, placed for the
// listener and given their Doppler step once a frame.
#include "audio/Listener.h"
#include "audio/cars/PositionalControllers.h"

#include <benchmark/benchmark.h>

// A hand-filled listener record looks along x while sources that start ahead of it move towards
// and past it, each being updated and then asked for its Doppler pitch.
static void BM_PositionalControllers30(benchmark::State &state)
{
    const int kCount = 30;
    ListenerRecord &l = gListeners[0];
    l = ListenerRecord{};
    // There is no car here: the record's own address only makes the pointer non-null and must not
    // be read as a Car.
    l.CameraCar = (Car *)&l;
    l.CameraPosition[0] = -5.0f;
    l.Facing[0] = l.CarFacing[0] = 1.0f;
    static SFXCTL_3DObjPos controllers[kCount];
    static float sources[kCount][3];
    for (int i = 0; i < kCount; i++)
    {
        sources[i][0] = 10.0f + 7.0f * (float)i;
        sources[i][1] = (float)((i * 37) % 50) - 25.0f;
        controllers[i].SetSourcePosition(sources[i]);
        controllers[i].Init();
    }
    float pitch = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; i++)
        {
            // Half a unit per sixtieth of a second is a closing speed of 30 units a second.
            sources[i][0] -= 0.5f;
            controllers[i].Update(1.0f / 60.0f);
            pitch += controllers[i].DopplerPitch(i % 6);
        }
    }
    benchmark::DoNotOptimize(pitch);
    state.counters["controllers"] = kCount;
    l = ListenerRecord{};
}
BENCHMARK(BM_PositionalControllers30);
