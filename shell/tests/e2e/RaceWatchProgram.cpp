// vexorun-racewatch: the game's own run (the same start-up, main loop and
// shut-down as the program, from the environment it is given) with a watcher
// between the frames, for the end-to-end tests of the boot race with traffic.
// It prints, as "RACEWATCH" lines:
// - "traffic <count>" once racing: the traffic cars of the world;
// - "placed <car id> <frame> <racing> <m> <route> <gap>" for every traffic car
//   put on the road (come into play, or moved more than 20 m in a frame), with
//   whether the race was racing, its 2-D distance from the nearest human car,
//   whether it stands on the race route and its distance along the track from
//   the nearest human car (both ways);
// - "near <frame> <within 500 m> <in play>" every 100 frames of racing: the
//   traffic cars within 500 m of a human car and those in play;
// - "road <s> <count>" every 100 world steps of racing: the seconds raced and
//   the traffic cars on the road (as the race report counts them);
// - "stood <car id> <frame> <x> <y>" when a traffic car on the road has stood
//   (under 1 m/s) for 10 s with nothing in contact, and at the run's end
//   "longest stand <s>": the longest such stand of any traffic car;
// - with RACEWATCH_FRAME=F: "hash <frame> <world hash> <whole-world hash>" for
//   frame F and every frame after it;
// - with RACEWATCH_STEPS=1: "step <world step> <frame> <world hash>
//   <whole-world hash>" after every frame that stepped the world while racing,
//   numbered by the world's own step counter (a paused frame steps nothing and
//   prints nothing).
// RACEWATCH_WRITE=path writes the whole game state (the replay's race snapshot:
// race set-up, replay input, streamer, world, race, players, pads) to the file
// after frame F. RACEWATCH_READ=path first upsets the world 2 s before F (it
// reseeds the world's random numbers, so that the AI and the traffic decide
// otherwise from there on), prints "upset <frame>" and, at F, "before <world
// hash> <whole-world hash>", then reads the file's state into the world:
// "read <bytes>" when it read exactly what was written, "read failed" else.
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/replay/ReplayManager.h"
#include "race/rules/Race.h"
#include "race/rules/RaceSession.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/passes/RenderFrame.h"
#include "shell/MainLoop.h"
#include "shell/RaceReport.h"
#include "shell/Startup.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

const float kPlacementJump = 20.0f;
const float kNearDistance = 500.0f;
const int kNearEvery = 100;
// The upset comes this many frames before the snapshot's frame.
const int kUpsetLead = 200;
const int kImageBytes = 4 << 20;

// A traffic car standing this long with nothing touching it is said.
const float kLongStand = 10.0f;

// What the watcher saw of a traffic car on the frame before.
struct Seen
{
    bool InPlay = false;
    float X = 0.0f, Y = 0.0f;
    float Standing = 0.0f;  // s on the road under 1 m/s with nothing in contact
};

float Distance2D(float ax, float ay, float bx, float by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

float NearestHuman(const World *w, const Car *car)
{
    float best = 1e9f;
    for (int i = 0; i < w->HumanCount && i < w->CarCount; i++)
    {
        const Car *h = w->Cars[i];
        const float d = Distance2D(h->Body.position.x, h->Body.position.y, car->Body.position.x, car->Body.position.y);
        if (d < best) best = d;
    }
    return best;
}

// The distance along the track to the nearest human car, either way.
float NearestHumanAlong(const World *w, const Car *car)
{
    float best = 1e9f;
    for (int i = 0; i < w->HumanCount && i < w->CarCount; i++)
    {
        const float d = std::fabs(
            TheTrackPathManager.LoopDistanceDelta(car->RoadPosition.Distance, w->Cars[i]->RoadPosition.Distance));
        if (d < best) best = d;
    }
    return best;
}

bool OnRaceRoute(const Car *car)
{
    const RoadSegment *s = car->GetRoadSegment();
    return TheTrackPathManager.RaceRouteActive && s != nullptr && s->IsOnRaceRoute();
}

bool IsTraffic(const Car *car) { return car != nullptr && car->GetDriverKind() == DRIVER_KIND_TRAFFIC; }

bool WriteFile(const char *path, const uint8_t *data, int size)
{
    FILE *f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, (size_t)size, f) == (size_t)size;
    return std::fclose(f) == 0 && ok;
}

int ReadFile(const char *path, uint8_t *data, int capacity)
{
    FILE *f = std::fopen(path, "rb");
    if (f == nullptr) return -1;
    const size_t n = std::fread(data, 1, (size_t)capacity, f);
    std::fclose(f);
    return (int)n;
}

class Watcher
{
  public:
    Watcher()
    {
        const char *frame = std::getenv("RACEWATCH_FRAME");
        SnapshotFrame = frame != nullptr ? std::atoi(frame) : -1;
        WritePath = std::getenv("RACEWATCH_WRITE");
        ReadPath = std::getenv("RACEWATCH_READ");
        const char *steps = std::getenv("RACEWATCH_STEPS");
        Steps = steps != nullptr && std::atoi(steps) != 0;
    }

    // After each frame of the main loop.
    void AfterFrame()
    {
        World *w = TheWorld;
        if (!RaceSessionExists() || w == nullptr) return;
        const int frame = eGetRenderedFrameCount();
        const bool racing = RaceGetStage() == RACE_STAGE_RACING;
        if (racing && !SaidCount)
        {
            int traffic = 0;
            for (int i = 0; i < w->CarCount; i++) traffic += IsTraffic(w->Cars[i]) ? 1 : 0;
            std::printf("RACEWATCH traffic %d\n", traffic);
            SaidCount = true;
        }
        // The traffic and the world steps are watched in the race as driven: after its end the replay
        // restores the cars where they stood earlier, which is no placement, and steps its own world.
        const bool ended = TheReplayManager != nullptr && TheReplayManager->RaceEnded;
        if (!ended) WatchTraffic(w, frame, racing);
        const int step = gWorldTime.FrameCounter;
        if (racing && !ended && step != LastStep) WatchStanding(w, frame);
        if (Steps && racing && !ended && step != LastStep)
            std::printf("RACEWATCH step %d %d %u %016" PRIx64 "\n", step, frame, (unsigned)w->ComputeHash(),
                        w->ComputeDebugHash());
        LastStep = step;
        if (SnapshotFrame < 0) return;
        if (ReadPath != nullptr && racing && frame == SnapshotFrame - kUpsetLead)
        {
            w->RandomSeed ^= 0x9E3779B9u;
            std::printf("RACEWATCH upset %d\n", frame);
        }
        if (frame == SnapshotFrame && ReadPath != nullptr)
        {
            std::printf("RACEWATCH before %u %016" PRIx64 "\n", (unsigned)w->ComputeHash(), w->ComputeDebugHash());
            ReadState();
        }
        // The written run's hashes at its frame are taken after the writing, which may round
        // what it writes (as the reading does).
        if (frame == SnapshotFrame && WritePath != nullptr) WriteState();
        if (frame >= SnapshotFrame)
            std::printf("RACEWATCH hash %d %u %016" PRIx64 "\n", frame, (unsigned)TheWorld->ComputeHash(),
                        TheWorld->ComputeDebugHash());
    }

    // The run's end: the longest stand of a traffic car with nothing in contact.
    void Finish() const { std::printf("RACEWATCH longest stand %.2f\n", LongestStand); }

  private:
    void WatchTraffic(World *w, int frame, bool racing)
    {
        int near = 0, inPlay = 0;
        for (int i = 0; i < w->CarCount; i++)
        {
            const Car *car = w->Cars[i];
            if (!IsTraffic(car) || car->CarId < 0 || car->CarId > 255) continue;
            if ((int)Cars.size() <= car->CarId) Cars.resize((size_t)car->CarId + 1);
            Seen &seen = Cars[(size_t)car->CarId];
            const bool now = car->IsInPlay();
            const float x = car->Body.position.x, y = car->Body.position.y;
            const float d = NearestHuman(w, car);
            if (now && (!seen.InPlay || Distance2D(x, y, seen.X, seen.Y) > kPlacementJump))
                std::printf("RACEWATCH placed %d %d %d %.1f %d %.1f\n", (int)car->CarId, frame, racing ? 1 : 0, d,
                            OnRaceRoute(car) ? 1 : 0, NearestHumanAlong(w, car));
            seen.InPlay = now;
            seen.X = x;
            seen.Y = y;
            inPlay += now ? 1 : 0;
            near += now && d < kNearDistance ? 1 : 0;
        }
        if (racing && frame % kNearEvery == 0) std::printf("RACEWATCH near %d %d %d\n", frame, near, inPlay);
    }

    // One world step of racing: the traffic on the road, and how long each of its cars has stood
    // with nothing in contact.
    void WatchStanding(World *w, int frame)
    {
        const float now = gWorldTime.Seconds;
        const float dt = LastSeconds >= 0.0f && now > LastSeconds ? now - LastSeconds : 0.0f;
        LastSeconds = now;
        int onRoad = 0;
        for (int i = 0; i < w->CarCount; i++)
        {
            const Car *car = w->Cars[i];
            if (!IsTraffic(car) || car->CarId < 0 || car->CarId > 255 || (int)Cars.size() <= car->CarId) continue;
            Seen &seen = Cars[(size_t)car->CarId];
            const bool counted = IsTrafficOnRoad(car);
            onRoad += counted ? 1 : 0;
            const bool touched = car->CarBody != nullptr && car->CarBody->CollisionCount > 0;
            const float before = seen.Standing;
            seen.Standing = counted && !touched && car->Body.speed < RACE_REPORT_STOP_SPEED ? seen.Standing + dt : 0.0f;
            if (before < kLongStand && seen.Standing >= kLongStand)
                std::printf("RACEWATCH stood %d %d %.1f %.1f\n", (int)car->CarId, frame, car->Body.position.x,
                            car->Body.position.y);
            if (seen.Standing > LongestStand) LongestStand = seen.Standing;
        }
        RacingSteps++;
        RacingTime += dt;
        if (RacingSteps % kNearEvery == 0) std::printf("RACEWATCH road %.2f %d\n", RacingTime, onRoad);
    }

    void WriteState()
    {
        static uint8_t image[kImageBytes];
        SnapshotStream s;
        s.SetBuffer(image, kImageBytes);
        s.Init("REPLAY_RACE_SNAPSHOT");
        s.Start(SNAPSHOT_WRITE);
        TheReplayManager->SerializeState(&s);
        s.Finish();
        if (s.IsOverflowed() || s.Failed || !WriteFile(WritePath, image, s.Size))
            std::printf("RACEWATCH write failed\n");
        else
            std::printf("RACEWATCH wrote %d\n", s.Size);
    }

    void ReadState()
    {
        static uint8_t image[kImageBytes];
        const int size = ReadFile(ReadPath, image, kImageBytes);
        if (size <= 0 || TheReplayManager == nullptr)
        {
            std::printf("RACEWATCH read failed\n");
            return;
        }
        SnapshotStream s;
        s.SetBuffer(image, kImageBytes);
        s.Init("REPLAY_RACE_SNAPSHOT");
        s.Size = size;
        TheReplayManager->RestoreSnapshot(&s);
        if (s.Failed || s.Position != size)
            std::printf("RACEWATCH read failed at %d of %d\n", s.Position, size);
        else
            std::printf("RACEWATCH read %d\n", size);
    }

    int SnapshotFrame;
    const char *WritePath;
    const char *ReadPath;
    bool SaidCount = false;
    bool Steps = false;
    int LastStep = -1;
    std::vector<Seen> Cars;
    int RacingSteps = 0;
    float RacingTime = 0.0f;
    float LongestStand = 0.0f;
    float LastSeconds = -1.0f;  // the world's seconds at the last step watched
};

} // namespace

int main(int argc, char **argv)
{
    InitGame(argc, argv);
    ChooseFirstGameFlowStep();
    Watcher watcher;
    do
    {
        RunMainLoopFrame();
        watcher.AfterFrame();
        std::fflush(stdout);
    } while (ExitState != EXIT_STATE_QUIT);
    watcher.Finish();
    ShutdownPlatform();
    return 0;
}
