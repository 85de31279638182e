// The collision-sound manager's frame with fifty live contacts (a pile-up:
// mostly cars pushing each other, a few sliding along walls): each frame the
// physics reports every contact's impulse (it persists and slides; a contact
// whose list object is gone comes back as new), and the manager budgets the
// impacts, runs the scrapes and posts their voices.
#include "audio/stitch/StitchedSound.h"
#include "audio/tests/stitch/StitchPayload.h"
#include "audio/world/CollisionSounds.h"
#include "audio/world/WorldSounds.h"
#include "base/WorldTime.h"
#include "bench/audio/DemoRaceAudio.h"

#include <benchmark/benchmark.h>

namespace
{

const int kContacts = 50;
SndContact sContacts[kContacts];

bool ReadBenchContact(const void *contact, SndContact *out)
{
    *out = *static_cast<const SndContact *>(contact);
    return true;
}

} // namespace

static void BM_CollisionManager50Contacts(benchmark::State &state)
{
    RegisterWorldSounds();
    AudioManager *m = StartDemoRaceAudio(state);
    if (m == nullptr) return;
    std::vector<audiotest::StitchSpec> specs;
    for (int i = 0; i < 120; i++)
        specs.push_back({0, 2, {audiotest::Layer((uint8_t)i, 0, 32767, 0, 0), audiotest::Layer(1, 0, 20000, 0, 0)}});
    uint32_t size = 0;
    uint8_t *payload = audiotest::StitchPayload(specs, &size);
    GetStitchRegistry()->Load(payload, size);
    SetSndContactReader(ReadBenchContact);
    SndCollisionManager *collisions = GetSndCollisionManager();
    for (int i = 0; i < kContacts; i++)
    {
        SndContact &c = sContacts[i];
        c = SndContact{};
        c.Position[0] = 4.0f * (float)(i % 10);
        c.Position[1] = 6.0f * (float)(i / 10);
        c.Normal[i % 3] = 1.0f;
        c.ImpactSpeed = (float)(i % 40);
        c.SlideSpeed = 10.0f + (float)(i % 7);
        // Mostly cars pushing each other, a few sliding along walls.
        c.WithWall = (i % 10) == 0;
        c.CarToCar = (i % 10) != 0;
        c.PlayerCar = (i % 6) == 0;
        c.ImpactFactor = 1.0f;
    }
    int live = 0;
    // The first frames bring the contacts in, ten a frame.
    for (int frame = 0; frame < 6; frame++)
    {
        for (SndContact &c : sContacts)
            collisions->AddContact(&c);
        collisions->Update(0.016f);
    }
    for (auto _ : state)
    {
        gWorldTime.Ticks4000 += 64;
        for (SndContact &c : sContacts)
        {
            c.LastTick = gWorldTime.Ticks4000;
            collisions->AddContact(&c);
            collisions->UpdateContact(&c);
            collisions->PollContact(&c);
        }
        collisions->Update(0.016f);
        live = gSndCollisionStats.Live;
    }
    state.counters["live"] = live;
    collisions->Clear();
    SetSndContactReader(nullptr);
    GetStitchRegistry()->Clear();
    bFree(payload);
    StopDemoRaceAudio(m);
}
BENCHMARK(BM_CollisionManager50Contacts)->Unit(benchmark::kMicrosecond);
