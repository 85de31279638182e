// Writes the seeds of the world-snapshot fuzz target (and, when named, those
// of the replay-input and joylog targets: see WriteReplayInputSeeds; the demo
// data's boot-to-race log): the game-state image of
// the race over the fuzz world after a few frames, with two cars registered
// at a traffic intersection and a racer passing the human's car, as the
// replay takes it, in <directory>/seed0; and
// in <directory>/seed1 the image of a race on the demo circuit's roads, the
// player's controller car driving round the course with its road points laid
// ahead; in seed2 and seed3 the racers of a drift race on the drift driver and
// of a drag race on the drag controller; in seed4 the traffic teleporter
// awake with a traffic car parked for placement and bound to an emitter, and
// the random encounters trying to engage with an opponent beside the player.
// Seed0 also carries the demo circuit's world animations, a second into their
// clips.
#include "ai/actions/RacingActions.h"
#include "ai/controllers/AICarController.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "ai/route/FuturePoints.h"
#include "ai/traffic/RandomEncounterManager.h"
#include "ai/traffic/TrafficIntersection.h"
#include "ai/traffic/TrafficController.h"
#include "ai/traffic/TrafficPlacement.h"
#include "ai/traffic/TrafficTeleporter.h"
#include "base/SnapshotStream.h"
#include "race/replay/DemoController.h"
#include "race/replay/ReplayStreams.h"
#include "race/replay/bRepeat.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoReplayData.h"
#include "tools/JoylogWriter.h"
#include "runstate/JoylogConfig.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/FuzzWorldAnimationsSetup.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBodyWitness.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Whether the world holds what the seed is meant to carry: pairs, a
// collision, a track-polygon body, a live and a dormant prop.
static bool HoldsCollisionState()
{
    int kinds[4] = {0, 0, 0, 0};
    const int wanted[4] = {COLLISION_BODY_TRACK_POLYGON, COLLISION_BODY_SMOKEABLE, COLLISION_BODY_VIRGIN_SMOKEABLE,
                           COLLISION_BODY_CAR};
    bList *list = CollisionBody::GetBodyList();
    for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        for (int k = 0; k < 4; k++)
            if (CollisionBody::FromNode(n)->Kind == wanted[k]) kinds[k]++;
    for (int k = 0; k < 4; k++)
        if (kinds[k] == 0)
        {
            fprintf(stderr, "world seed: no collision body of kind %d\n", wanted[k]);
            return false;
        }
    if (CollisionBodyWitness::GetList()->IsEmpty() || Collision::GetList()->IsEmpty())
    {
        fprintf(stderr, "world seed: no pair or no collision\n");
        return false;
    }
    return true;
}

static uint8_t sImage[94208];

// The image the replay takes of the game, written to <directory>/<name>.
static bool WriteImage(const char *directory, const char *name)
{
    SnapshotStream *s = TheReplayManager->TakeSnapshot("LAP_SNAPSHOT");
    if (s == nullptr || s->Size > (int)sizeof(sImage)) return false;
    const int size = s->Size;
    memcpy(sImage, s->Data, (size_t)size);
    FILE *f = fopen((std::string(directory) + "/" + name).c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = fwrite(sImage, 1, (size_t)size, f) == (size_t)size;
    return fclose(f) == 0 && ok;
}

static bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// A seed of the joylog target: a recorded race whose race snapshot holds the race set-up of the
// demo race (its defaults with two laps and five opponents), as a race started from a recording
// reads it.
static std::vector<uint8_t> BuildRecordedRaceJoylog()
{
    TheRaceParameters.SetDefaults();
    TheRaceParameters.OpponentCount = 5;
    SnapshotStream s;
    s.Init("RACE");
    s.Start(SNAPSHOT_WRITE);
    TheRaceParameters.DoSnapshot(&s);
    s.Finish();
    const std::vector<uint8_t> parameters(s.Data, s.Data + s.Size);
    JoylogWriter w;
    w.StartupBlock("build", std::vector<int32_t>(22, 0).data(), 22, JOYLOG_CLOCK_UNRECORDED, 5);
    w.RaceSnapshots(0, BuildSnapshotImage("REPLAY_MANAGER_STATE", 4000, 1, {}),
                    BuildSnapshotImage("RACE", 8000, 2, parameters));
    return w.Data();
}

// A seed of the replay-input target: the reader's byte, then its bytes.
static bool WriteReplayInputSeed(const char *directory, int index, uint8_t kind, const std::vector<uint8_t> &bytes)
{
    std::vector<uint8_t> seed(1, kind);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return WriteBytes(std::string(directory) + "/seed" + std::to_string(index), seed);
}

// The replay-input seeds from the race under way: an input block with values
// on five channels (as a block and as a replay file's input chunk), a replay
// file's header and snapshot chunk of the race, and the demo track's
// attribute tables.
static bool WriteReplayInputSeeds(const char *directory)
{
    std::vector<uint32_t> words(256);
    bRepeat *input = reinterpret_cast<bRepeat *>(words.data());
    if (!input->Init(1024, 5, 0)) return false;
    for (int i = 0; i < 40; i++)
        input->Write((uint32_t)(i / 3), i % 5 == 4 ? 16 : 8, i % 5);
    const std::vector<uint8_t> block(input->Bytes(), input->Bytes() + input->SavedBytes());
    ReplayFileHeader header = {};
    header.Version = REPLAY_FILE_VERSION;
    header.Event = 1;
    header.Count = 1;
    const uint8_t *h = reinterpret_cast<const uint8_t *>(&header);
    SnapshotStream *snapshot = TheReplayManager->TakeSnapshot("DEMO_MODE_SNAPSHOT");
    if (snapshot == nullptr) return false;
    std::vector<uint8_t> image;
    AppendSnapshotImage(snapshot, &image);
    image.resize((image.size() + 3) & ~(size_t)3, 0);
    ChunkWriter tables;
    WriteDemoAttributeTables(tables);
    const std::vector<uint8_t> &container = tables.Bytes().Bytes();
    if (container.size() <= 8) return false;
    return WriteReplayInputSeed(directory, 0, 0, block) && WriteReplayInputSeed(directory, 1, 3, block) &&
           WriteReplayInputSeed(directory, 2, 1, std::vector<uint8_t>(h, h + sizeof(header))) &&
           WriteReplayInputSeed(directory, 3, 2, image) &&
           WriteReplayInputSeed(directory, 4, 4, std::vector<uint8_t>(container.begin() + 8, container.end()));
}

// Whether the player's controller car holds road points, and a turn when asked.
static bool HoldsRoute(const FuzzGameState &game, bool turn)
{
    const FuturePoints *points =
        (const FuturePoints *)game.TheFuzzWorld->Cars[FUZZ_ROUTE_CAR]->Controller->GetFuturePoints();
    if (points == nullptr || points->GetCount() < 10 || (turn && points->TurnCount == 0))
    {
        fprintf(stderr, "world seed: the route car holds %d road points and %d turns\n",
                points != nullptr ? points->GetCount() : 0, points != nullptr ? (int)points->TurnCount : 0);
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    if (argc < 2) return 1;
    PrepareFuzzWorlds();
    PrepareFuzzWorldAnimations();
    {
        FuzzGameState game;
        game.Make();
        // Long enough for the physics cars to stand on their wheels and pull
        // away in gear.
        for (int i = 0; i < 90; i++)
            game.Frame();
        game.TheFuzzWorld->Cars[1]->Park();
        if (!HoldsCollisionState() || !HoldsRoute(game, true)) return 1;
        game.AddRace();
        game.AddPlayer();
        // Two traffic cars coming up to the two-way stop, one holding it.
        TrafficIntersection *crossing = GetTrafficIntersection(1);
        if (crossing == nullptr || !crossing->IsActive())
        {
            fprintf(stderr, "world seed: the two-way stop is not active\n");
            return 1;
        }
        crossing->Register(55, 3, 1, 20.0f, 2.0f);
        crossing->Register(61, 3, 2, 8.0f, 1.0f);
        crossing->CurrentApproach = 1;
        // The second racer passing the human's car, on a choice of its own.
        AICarController *racer = GetAIController(game.TheFuzzWorld->Cars[2]);
        if (racer == nullptr)
        {
            fprintf(stderr, "world seed: the second car has no AI controller\n");
            return 1;
        }
        // Its goal chases the human's car; the third racer pursues it at an
        // offset, on the action its goal gives it.
        AICarController *pursuer = GetAIController(game.TheFuzzWorld->Cars[3]);
        if (racer->SetGoalChase(game.TheFuzzWorld->Cars[0]) == nullptr || pursuer == nullptr ||
            pursuer->SetGoalOffsetPursuit(game.TheFuzzWorld->Cars[0], 10.0f, -5.0f, 7.0f) == nullptr)
            return 1;
        pursuer->ChooseAction();
        if (pursuer->CurrentAction == nullptr || pursuer->CurrentAction->Type != AI_ACTION_DRIVE_AT_OFFSET)
        {
            fprintf(stderr, "world seed: the pursuer drives no offset pursuit\n");
            return 1;
        }
        // The pass replaces whatever the racer's own thinking chose so far.
        delete racer->CurrentAction;
        racer->CurrentAction = new AIActionPass(100, 5.0f, game.TheFuzzWorld->Cars[0]->AvoidableRecord);
        racer->DrivingInfo.Choice.Set(DRIVING_LINE_RACING, 1.5f, 0.05f);
        if (racer->CurrentAction == nullptr) return 1;
        // The world animations a second into their clips, evaluated as if seen.
        MakeFuzzWorldAnimations();
        gWorldAnimWakeTime = 1.0f;
        for (int i = 0; i < 30; i++) UpdateWorldAnimations(1.0f / 30.0f);
        gWorldAnimWakeTime = 0.0f;
        if (!WriteImage(argv[1], "seed0"))
        {
            fprintf(stderr, "world seed: the first image was not written\n");
            return 1;
        }
        EndFuzzWorldAnimations();
        game.End();
    }
    {
        // The route car set going west along the course's top straight.
        FuzzGameState game;
        game.Make();
        const bVector2 p = GetDemoTrackPoint(450.0f, 0.0f);
        game.TheFuzzWorld->Cars[FUZZ_ROUTE_CAR]->Place(bVector3(p.x, p.y, 0.5f), 20.0f, 0x8000);
        game.AddRace();
        for (int i = 0; i < 30; i++)
            game.Frame();
        if (!HoldsRoute(game, false)) return 1;
        game.AddPlayer();
        if (!WriteImage(argv[1], "seed1")) return 1;
        if (argc >= 3 && !WriteReplayInputSeeds(argv[2])) return 1;
        game.End();
    }
    // The racers' controllers and drivers of the other race kinds: in a
    // drift race the racers steer the slide on the drift driver (seed2), in
    // a drag race they keep their lanes on the drag controller (seed3), each
    // some frames into the race.
    const struct
    {
        const char *Name;
        bool Drift;
        int Controller;
    } kinds[2] = {{"seed2", true, CONTROLLER_KIND_RACE_CAR}, {"seed3", false, CONTROLLER_KIND_DRAG}};
    for (const auto &kind : kinds)
    {
        FuzzGameState game;
        game.Make();
        TheRaceParameters.DriftTypeRace = kind.Drift ? 1 : 0;
        TheRaceParameters.DragRace = kind.Drift ? 0 : 1;
        for (int i = 1; i <= 3; i++)
            if (!game.TheFuzzWorld->Cars[i]->SetController(kind.Controller))
            {
                fprintf(stderr, "world seed: car %d takes no controller of kind %d\n", i, kind.Controller);
                return 1;
            }
        game.TheFuzzWorld->RebuildCarArray();
        game.AddRace();
        game.AddPlayer();
        for (int i = 0; i < 60; i++)
            game.Frame();
        if (!WriteImage(argv[1], kind.Name))
        {
            fprintf(stderr, "world seed: the %s image was not written\n", kind.Name);
            return 1;
        }
        game.End();
    }
    {
        FuzzGameState game;
        game.Make();
        game.AddRace();
        game.AddPlayer();
        TrafficTeleporter *teleporter = game.TheFuzzWorld->Teleporter;
        if (teleporter == nullptr)
        {
            fprintf(stderr, "world seed: the world has no traffic teleporter\n");
            return 1;
        }
        teleporter->Active = 1;
        Car *traffic = game.TheFuzzWorld->Cars[4];
        teleporter->ParkCar(traffic);
        if (TrafficController *state = GetTrafficController(traffic))
        {
            state->BindEmitter(1);
            state->SetLane(6);
            state->SpeedLimit = TRAFFIC_SPEED_LIMIT;
        }
        RandomEncounterManager &encounters = TheRandomEncounterManager;
        encounters.Prepare();
        encounters.State = ENCOUNTER_TRYING_TO_ENGAGE;
        encounters.Entries[0].TheCar = game.TheFuzzWorld->Cars[2];
        encounters.Entries[0].Side = 2;
        encounters.Entries[0].Engaged = 1;
        for (int i = 0; i < 20; i++)
            game.Frame();
        if (!WriteImage(argv[1], "seed4"))
        {
            fprintf(stderr, "world seed: the traffic image was not written\n");
            return 1;
        }
        game.End();
    }
    if (argc >= 4 && !WriteBytes(std::string(argv[3]) + "/seed0", BuildDemoBootToRaceJoylog())) return 1;
    if (argc >= 4 && !WriteBytes(std::string(argv[3]) + "/seed1", BuildRecordedRaceJoylog())) return 1;
    return 0;
}
