/*
 * Fills the physics' table of function pointers with neutral defaults, so that a link can be
 * called without a null test before its owner has installed it. The defaults ignore the car they
 * are given and answer with fixed values. One function builds the whole table, and both start-up
 * and ResetPhysicsLinks take it from there.
 */
#include "physics/PhysicsLinks.h"

static CarState *NoCarState(Car *) { return nullptr; }
static CarPerformance *NoPerformance(Car *) { return nullptr; }
static int NoKind(Car *) { return 0; }
// 0 would read as a real difficulty, so the absence of one is -1.
static int NoDifficulty(Car *) { return -1; }
static float NoScale(Car *) { return 0.0f; }
static bool NoSkidMarks(Car *) { return false; }
static const SkidCar *NoSkidCar(Car *) { return nullptr; }
static void NoCarAction(Car *) {}
static void NoAwake(Car *, bool) {}
static int32_t NoTime(Car *) { return 0; }
// False tells the caller that neither extent was written.
static bool NoExtents(Car *, float *, float *) { return false; }
static bool NoCarFlag(Car *) { return false; }
static float NoRandom(float) { return 0.0f; }
static bool NoReplay() { return false; }
static void NoRace(PhysicsRaceSetup *out)
{
    // Every field is written, so the caller may pass an uninitialised struct.
    out->DragRace = out->DriftRace = out->SpecialRace = out->ShortTrackRace = out->Racing = false;
    out->TrackNumber = 0;
    out->AiSkill = 0;
    out->GameMode = 0;
}
static bool NoAISkillFloats(int, int, int, float *) { return false; }
static bool NotFreeRoam() { return false; }
static CarMover *NoMover(Car *) { return nullptr; }
static void NoTeleport(Car *, const bVector3 &, int) {}
static float NoHeight(Car *, const bVector3 &) { return 0.0f; }
static float NoDriveForce(Car *, float) { return 0.0f; }
static void NoTimer(Car *, int32_t) {}
// A large distance rather than 0, which would put a player right at the car.
static float FarFromPlayers(Car *) { return 9999999.0f; }

static PhysicsLinks NeutralLinks()
{
    // l starts uninitialised: a link added to the struct must get its default here too, or its
    // pointer is garbage.
    PhysicsLinks l;
    l.GetCarState = NoCarState;
    l.GetPerformance = NoPerformance;
    l.GetDriverKind = NoKind;
    l.GetControllerKind = NoKind;
    l.GetControllerDifficulty = NoDifficulty;
    l.GetRacingDriverKind = NoKind;
    l.GetSettleState = NoKind;
    l.GetPerformanceScale = NoScale;
    l.GetSlipstreamFactor = NoScale;
    l.LeavesSkidMarks = NoSkidMarks;
    l.GetSkidCar = NoSkidCar;
    l.ApplyCarStepHook = NoCarAction;
    l.SetCollisionBodyAwake = NoAwake;
    l.GetCollisionCount = NoKind;
    l.GetWallContacts = NoKind;
    l.GetLastSolidContactTime = NoTime;
    l.GetCollisionExtents = NoExtents;
    l.HasDriverInput = NoCarFlag;
    l.HasFloorContact = NoCarFlag;
    l.IsSpawnFadeRunning = NoCarFlag;
    l.IsRacingEntryActive = NoCarFlag;
    l.RequestReset = NoCarAction;
    l.RandomFloat = NoRandom;
    l.IsReplaySnapshotRead = NoReplay;
    l.GetRaceSetup = NoRace;
    l.GetAISkillFloats = NoAISkillFloats;
    l.IsFreeRoamMode = NotFreeRoam;
    l.IsRemote = NoCarFlag;
    l.HasAnyInput = NoCarFlag;
    l.GetMoverKind = NoKind;
    l.GetMover = NoMover;
    l.Teleport = NoTeleport;
    l.GetRollerHeight = NoHeight;
    l.GetNetDriveForce = NoDriveForce;
    l.SetAirborneTimer = NoTimer;
    l.UpdateBodyOffset = NoCarAction;
    l.UpdateSimulatedEngine = NoCarAction;
    l.GetNearestPlayerDistance = FarFromPlayers;
    return l;
}

// Filled during static initialisation, whose order across source files is not fixed, so owners
// should install their entries only after it.
PhysicsLinks gPhysicsLinks = NeutralLinks();

void ResetPhysicsLinks()
{
    // The whole table is replaced, so entries that owners had installed must be installed again.
    gPhysicsLinks = NeutralLinks();
}
