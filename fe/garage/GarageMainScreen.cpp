/*
 * Runs the garage screen: a car chosen by SetGarageCar is loaded, swapped in and turned to the
 * front on a carousel of three discs, while a camera mover and an orbit control frame it. Each
 * tick runs Update, which advances the loader, carousel, camera, poses, rating bars and sound in
 * that order, and then the mouse orbit, whose speeds count from the next tick. Drawing comes
 * separately, by messages for the main view and the reflection. The free functions find the single
 * active screen and do nothing, or report failure, without one.
 */
#include "fe/garage/GarageMainScreen.h"

#include "anim/cameras/CameraMovers.h"
#include "anim/cameras/CameraUpdate.h"
#include "audio/AudioNotification.h"
#include "base/FrameMalloc.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "carrender/CarPartMotion.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRequests.h"
#include "render/passes/RenderFrame.h"
#include "carrender/CarRenderShowcaseLinks.h"
#include "carrender/ShowroomCars.h"
#include "cars/loader/CarLoader.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/CustomizationLinks.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "performance/TuningRecord.h"
#include "render/lighting/Lighting.h"
#include "render/lighting/eLightContext.h"
#include "render/packs/Solids.h"
#include "render/particles/Particles.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/eRenderTarget.h"
#include "render/views/eView.h"

#include <cctype>
#include <cmath>
#include <cstdio>

const char *const kGaragePlatformScenes[8] = {"NONE",    "SHOWROOM",     "AUDIOSHOP01", "CARLOT01",
                                              "CRIB01",  "MEGALOSHOP01", "PAINTSHOP01", "PARTSSHOP01"};
// The discs stand about 5.4 units from the centre at 90, -30 and 210 degrees, 120 degrees apart. A
// carousel step of 120 degrees therefore puts another disc exactly where the front one stood, and
// disc 0 is in front at angle 0.
const float kGarageDiscPositions[3][3] = {{0.0f, 5.4f, 0.0f}, {4.7f, -2.7f, 0.0f}, {-4.7f, -2.7f, 0.0f}};
const char *const kGaragePlatformModelNames[GARAGE_PLATFORM_MODELS] = {
    "PLATFORMBASE", "BACKDROP", "DISC01", "DISC02", "DISC03", "LOCK", "BACKDROP_FLOOR"};

float gGarageCarouselAngle = 0.0f;
float gGarageSteerAngle = 16.0f;

namespace
{
// First index is the turn direction, second the disc now in front. Direction 0 adds 120 degrees,
// which brings disc 1 from -30 to 90, the front; direction 1 subtracts 120, which brings disc 2
// from 210 to 90. The table must agree with the signs in UpdateCarousel and with the disc
// positions.
const int kNextDisc[2][3] = {{1, 2, 0}, {2, 0, 1}};
const float kDegrees = 3.14159265f / 180.0f;
// The passes the magazine's immediate load may take (each services the bundles once).
const int kMagazineLoadPasses = 100000;
// The idle time before the showcase views cycle, and the drawn frames each is held.
const float kIdleSeconds = 300.0f;
const int kAutoCycleHoldFrames = 1200;
// The turntable's front-end sound, looping while the car turns on its disc.
const int kTurntableSound = 73;
// The mouse orbit: the yaw and pitch speed a pixel of the pointer's movement gives while dragging.
const float kMouseOrbitFactor = 0.5f;

// The rating bar objects of player 1 (bar, marker); player 2's are each hash plus 1.
const uint32_t kRatingBarObjects[3][2] = {
    {0xCD20936Bu, 0x19598EF7u}, {0xC34FD0D6u, 0xE3507743u}, {0x0D178B58u, 0x595086E4u}};

// The mover's shot of a view.
ShowroomShot ShotOf(const GarageCameraView &v)
{
    ShowroomShot shot = {};
    shot.fov = v.Fov;
    shot.look = bVector3(v.Look[0], v.Look[1], v.Look[2]);
    shot.eye = bVector3(v.Eye[0], v.Eye[1], v.Eye[2]);
    shot.focusCentre = v.Values[0];
    shot.focusRange = v.Values[1];
    return shot;
}

// The last ride and display type asked for by each player slot. They outlive the screen, so a car
// chosen before the garage opens is picked up by the constructor, which reads slot 0.
RideInfo sDisplayRides[2];
int32_t sDisplayTypes[2] = {0, 0};

float Wrap360(float degrees)
{
    // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330,
    // while 725 becomes 5 directly.
    degrees = std::fmod(degrees, 360.0f);
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

// A matrix turned about z by an angle (degrees) and placed at a point.
bMatrix4 TurnedAt(float degrees, float x, float y, float z)
{
    // The rows are the turned axes and v3 is the position, so a point is turned first and then
    // moved. At 90 degrees the x axis row becomes (0, 1, 0).
    const float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    bMatrix4 m;
    bIdentity(&m);
    m.v0 = bVector4(c, s, 0.0f, 0.0f);
    m.v1 = bVector4(-s, c, 0.0f, 0.0f);
    m.v3 = bVector4(x, y, z, 1.0f);
    return m;
}

bMatrix4 Multiply(const bMatrix4 &a, const bMatrix4 &b)
{
    bMatrix4 out;
    bMatrix4Multiply(&out, a, b);
    return out;
}

// Null for a ride without a car type or with an empty type name, so callers leave the label or
// texture as it is rather than hash an incomplete name.
const char *CarTypeName(const RideInfo &ride)
{
    const CarTypeInfo *type = ride.GetCarTypeInfo();
    return type != nullptr && type->Name[0] != '\0' ? type->Name : nullptr;
}

bool IsGarageActive() { return FEngIsPackageActive(GARAGE_PACKAGE); }
} // namespace

// A disc outside 0..2 yields disc 0 instead of reading past the table; any non-zero direction
// counts as 1.
int GarageNextDisc(int direction, int disc)
{
    if (disc < 0 || disc > 2) return 0;
    return kNextDisc[direction != 0 ? 1 : 0][disc];
}

// The one garage screen (made by "GarageMain.fng"'s row, with or without a package file).
static GarageMainScreen *sGarageScreen = nullptr;

GarageMainScreen *FindGarageScreen(int player)
{
    (void)player;
    // The player number does not select a screen: both players reach the same one. A screen object
    // whose package is not active is treated as no garage at all.
    if (sGarageScreen != nullptr && IsGarageActive()) return sGarageScreen;
    // The two-player package has no screen record, so it never holds a garage display.
    return nullptr;
}

// Objects in the package are numbered from 1, so player 0 asks for "CarName_P1". The result lives
// in the caller's buffer and is cut to its size.
const char *GarageMainScreen::Suffixed(char *buffer, int size, const char *name) const
{
    std::snprintf(buffer, (size_t)size, "%s_P%d", name, Player + 1);
    return buffer;
}

// The order matters: SetCar needs the loader, ShowCarAtOnce and SetScene need the renderers, and
// the orbit is enabled after its mover exists. The process-wide angles and idle times are set
// again here because they still hold the values of the last garage visit.
GarageMainScreen::GarageMainScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    if (sGarageScreen == nullptr) sGarageScreen = this;
    char name[32];
    // Texts: the player's name and style line; the car name and player name stay hidden.
    FEngPrintfByName(PackageName, Suffixed(name, sizeof(name), "PlayerName"), "%s",
                     TheFEDatabase.GetPlayerNameOrDefault(Player));
    FEngHideByName(PackageName, Suffixed(name, sizeof(name), "CarName"));
    FEngHideByName(PackageName, Suffixed(name, sizeof(name), "PlayerName"));
    for (int i = 0; i < 3; i++)
    {
        GarageRatingBar &bar = RatingBars[i];
        bar.Bar = FEngFindObject(PackageName, kRatingBarObjects[i][0] + (uint32_t)Player);
        bar.Marker = FEngFindObject(PackageName, kRatingBarObjects[i][1] + (uint32_t)Player);
        if (bar.Bar != nullptr)
        {
            float height = 0.0f, top = 0.0f;
            // The full width and left edge are measured before UpdateRatingBars first resizes the
            // bar; later the object's own width is the scaled one and no longer usable as the
            // measure.
            FEngGetObjectSize(bar.Bar, &bar.FullWidth, &height);
            FEngGetObjectTopLeft(bar.Bar, &bar.Left, &top);
        }
    }
    Orbit.Init();
    CarLoader = new GarageCarLoader(ViewIndex);
    SetCar(sDisplayRides[0], 1);
    CarouselState = GARAGE_CAROUSEL_IDLE;
    gGarageCarouselAngle = 0.0f;
    // Disc 0 is in front with no car on it. The first loaded car counts as a changed type, so
    // PlaceNewCar switches from renderer 1 to renderer 0 and puts it on disc 1, which the first
    // turn in direction 0 brings to the front.
    NextDisc = 2;
    CurrentDisc = 0;
    TurnDirection = 0;
    ActiveRenderer = 1;
    for (int i = 0; i < 2; i++)
    {
        Renderers[i].Car = new DrawableCar(nullptr, ViewIndex);
        Renderers[i].Car->Visible = 0;
    }
    Renderers[0].Disc = 2;
    Renderers[1].Disc = 1;
    // A magazine page is up: its cover car is shown at once, without a turn.
    if (GetShowcaseKind() != 0) ShowCarAtOnce();
    SetScene(GarageSceneHash(TheFEDatabase.IsFreeRoamMode(), GetSelectedPlatformFileName()));
    const GarageCameraView *initial = GetGarageInitialCamera(CameraSet);
    CameraMover = new SelectCarCameraMover(ViewIndex);
    CameraMover->SetHome(ShotOf(*initial));
    // Both angles start equal so that the turntable sound does not take the initial spin for a
    // movement.
    SpinAngle = LastSpinAngle = initial->Spin;
    gGarageSteerAngle = initial->Steer;
    Orbit.Mover = CameraMover;
    Orbit.Enabled = 1;
    gGarageCameraIdle.AutoCycle = 0;
    gGarageCameraIdle.LastInputTime = gGarageCameraIdle.Clock;
    BindPlatformModels();
    FEngHide(PackageName, GARAGE_OBJ_BAR_GROUP);
    if (ModelLogoHidden)
        FEngHide(PackageName, GARAGE_OBJ_MODEL_LOGO);
    else
        FEngShow(PackageName, GARAGE_OBJ_MODEL_LOGO);
    CarLoader->Update();
}

// Blocks until the load ends or the passes run out. When the request was never queued, IsLoading
// is false at once and the function leaves without a car. The car goes on the front disc with the
// active renderer, and the carousel stays idle, ready for the next request.
void GarageMainScreen::ShowCarAtOnce()
{
    // The loads finish as the bundles are serviced; a car that never loads is not waited for
    // without end.
    for (int pass = 0; pass < kMagazineLoadPasses && CarLoader->IsLoading(); pass++)
    {
        ServiceResourceFiles();
        CarLoader->Update();
    }
    if (!CarLoader->IsLoaded()) return;
    CarLoader->Swap();
    GarageRenderer &r = Renderers[ActiveRenderer];
    r.Car->SetRideInfo(&CarLoader->GetShown());
    r.Disc = CurrentDisc;
    r.Car->Visible = 1;
}

GarageMainScreen::~GarageMainScreen()
{
    if (sGarageScreen == this) sGarageScreen = nullptr;
    // A car still turning would leave the turntable's loop playing behind the next screen.
    if (TurntableSoundPlaying) StopFrontEndSound(kTurntableSound);
    // The orbit's handlers are removed before the mover they steer is deleted, and the drawn cars
    // go before the loader releases the handles of their models.
    Orbit.Shutdown();
    delete CameraMover;
    for (GarageRenderer &r : Renderers) delete r.Car;
    delete CarLoader;
    UnbindPlatformModels(false);
    AcidActiveGroupList::ReleaseAll();
}

// Binds just the empty entries, so it can follow UnbindPlatformModels with the lock kept and leave
// that model alone. An entry for which no model could be made stays null and is tried again at the
// next call.
void GarageMainScreen::BindPlatformModels()
{
    for (int i = 0; i < GARAGE_PLATFORM_MODELS; i++)
    {
        if (Platform.Models[i] != nullptr) continue;
        Platform.Models[i] = eNewModel();
        if (Platform.Models[i] != nullptr) Platform.Models[i]->Init(bStringHash(kGaragePlatformModelNames[i]));
    }
}

// With keepLock the lock model stays bound through a change of platform; the destructor passes
// false and frees all of them.
void GarageMainScreen::UnbindPlatformModels(bool keepLock)
{
    for (int i = 0; i < GARAGE_PLATFORM_MODELS; i++)
    {
        if (Platform.Models[i] == nullptr || (keepLock && i == GARAGE_PLATFORM_LOCK)) continue;
        Platform.Models[i]->UnInit();
        eFreeModel(Platform.Models[i]);
        Platform.Models[i] = nullptr;
    }
}

// The platform file's name up to its first dot, in capitals, names the scene: "crib01.bin" gives
// "CRIB01". Outside free roam the file is ignored. Names longer than 63 characters are cut to fit
// the buffer, and the cast keeps toupper within the range it is defined for.
uint32_t GarageSceneHash(bool freeRoam, const char *platformFile)
{
    if (!freeRoam)
        return bStringHash("SHOWROOM");
    if (platformFile == nullptr || platformFile[0] == 0)
        return bStringHash("CRIB01");
    char name[64];
    int n = 0;
    for (; n < (int)sizeof(name) - 1 && platformFile[n] != 0 && platformFile[n] != '.'; n++)
        name[n] = (char)std::toupper((unsigned char)platformFile[n]);
    name[n] = 0;
    return bStringHash(name);
}

// A scene without a light material hands null to the platform and the cars. The renderers may not
// exist yet, which is why each car pointer is tested.
void GarageMainScreen::SetScene(uint32_t sceneHash)
{
    const eLightMaterial *material = eFindLightMaterial(sceneHash);
    Platform.LightMaterial = material;
    for (GarageRenderer &r : Renderers)
        if (r.Car != nullptr) r.Car->LightMaterial = material;
}

int GarageMainScreen::SetCar(const RideInfo &ride, int displayType)
{
    CarLoader->Request(ride);
    char name[32];
    if (const char *type = CarTypeName(ride))
        FEngSetStringLabelByName(PackageName, Suffixed(name, sizeof(name), "CarName"),
                                 FEHashUpperFormat("CAR_NAME_%s", type));
    if (TheFEDatabase.IsFreeRoamMode())
        FEngShow(PackageName, GARAGE_OBJ_CAREER_ONLY);
    else
        FEngHide(PackageName, GARAGE_OBJ_CAREER_ONLY);
    ShowLoadingState(ride, displayType);
    DisplayType = displayType;
    // UpdateCarousel takes a loaded car only in the idle state, so a waiting carousel must go back
    // to idle or the new car would never appear. A running turn is left alone: its end looks at
    // the loader and the parked request and picks the state itself.
    if (CarouselState == GARAGE_CAROUSEL_WAITING) CarouselState = GARAGE_CAROUSEL_IDLE;
    return displayType;
}

// Types 0 and 2 show the loading text and type 1 the car's blueprint, each hiding the other; any
// other type leaves both objects as they are.
void GarageMainScreen::ShowLoadingState(const RideInfo &ride, int displayType)
{
    if (displayType == 0 || displayType == 2)
    {
        FEngShow(PackageName, GARAGE_OBJ_LOADING_TEXT);
        FEngHide(PackageName, GARAGE_OBJ_BLUEPRINT_GROUP);
        FEngPrintf(PackageName, GARAGE_OBJ_LOADING_TEXT, "Loading...");
    }
    else if (displayType == 1)
    {
        if (const char *type = CarTypeName(ride))
            FEngSetImageTextureHash(PackageName, GARAGE_OBJ_BLUEPRINT, FEHashUpperFormat("BLUEPRINT_%s", type));
        FEngSetScript(PackageName, GARAGE_OBJ_BLUEPRINT_GROUP, "Init", true);
        FEngShow(PackageName, GARAGE_OBJ_BLUEPRINT_GROUP);
        FEngHide(PackageName, GARAGE_OBJ_LOADING_TEXT);
    }
}

void GarageMainScreen::StartTurn()
{
    TurnElapsed = 0.0f;
    TurnDuration = 0.5f;
    TurnStartAngle = gGarageCarouselAngle;
    // The car lists may change TurnDirection while the carousel moves. The copy keeps the running
    // turn on its course, so that it ends on the disc chosen at its start.
    TurnDirectionAtStart = TurnDirection;
    CarouselState = GARAGE_CAROUSEL_TURNING;
    FEngPlaySoundEvent(TurnDirection == 0 ? 5 : 4, 23);
}

// Called in the frame the turn starts, while TurnDirection is still the one StartTurn copied. The
// other renderer takes the new car on the incoming disc, and the old renderer stays visible until
// the turn ends. Clearing the empty and lock flags tells the end of the turn that a car is now in
// front.
void GarageMainScreen::PlaceNewCar()
{
    NextDisc = GarageNextDisc(TurnDirection, CurrentDisc);
    ActiveRenderer ^= 1;
    GarageRenderer &r = Renderers[ActiveRenderer];
    r.Car->SetRideInfo(&CarLoader->GetShown());
    r.Disc = NextDisc;
    r.Car->Visible = 1;
    EmptyShown = LockShown = 0;
}

// One step of the state machine: idle takes a loaded car, turning moves the discs, and waiting
// serves requests for an empty or locked slot. The renderers are changed after the switch, once
// the state and turn for this frame are settled.
void GarageMainScreen::UpdateCarousel(float frameTime)
{
    bool newCar = false, refresh = false;
    // Read before the switch, because PlaceNewCar clears both flags and the waiting state may set
    // them within this same call.
    const bool frontEmptyOrLocked = EmptyShown != 0 || LockShown != 0;
    switch (CarouselState)
    {
    case GARAGE_CAROUSEL_IDLE:
        if (CarLoader->IsLoaded())
        {
            const bool changed = CarLoader->CarTypeChanged();
            CarLoader->Swap();
            if (changed)
            {
                // The replaced car is still visible as it turns away, so its handle stays deferred
                // until the turn ends.
                StartTurn();
                newCar = true;
            }
            else if (frontEmptyOrLocked)
            {
                // Same car type, but the front disc is empty or locked: the car has to be turned
                // in again. No car is visible at this point, so the previous handle may go at
                // once.
                StartTurn();
                GarageCarLoader::AllowRelease();
                refresh = true;
            }
            else
            {
                // Same car type already in front: it is replaced where it stands. The active
                // renderer gets the new ride at the end of this call, and the old handle goes no
                // earlier than the next request or loader update, after that change.
                GarageCarLoader::AllowRelease();
                CarouselState = GARAGE_CAROUSEL_WAITING;
                refresh = true;
            }
        }
        break;
    case GARAGE_CAROUSEL_TURNING:
    {
        TurnElapsed += frameTime;
        // A quarter second into the half-second turn gives 0.5, which is 60 degrees. A duration of
        // zero counts as finished instead of dividing by it.
        float fraction = TurnDuration > 0.0f && TurnElapsed < TurnDuration ? TurnElapsed / TurnDuration : 1.0f;
        if (fraction >= 1.0f)
        {
            fraction = 1.0f;
            CurrentDisc = NextDisc;
            // A car that finished loading during the turn waits to be shown, as one still loading.
            CarouselState = CarLoader->IsLoading() || CarLoader->IsLoaded() ? GARAGE_CAROUSEL_IDLE : GARAGE_CAROUSEL_WAITING;
            // Permission has to come before IssuePending below: without it Request would find the
            // deferred handle still held and park the same ride again.
            GarageCarLoader::AllowRelease();
            // The active renderer was switched when the turn began, so the other one is the car
            // that has just gone out of front.
            Renderers[ActiveRenderer ^ 1].Car->Visible = 0;
            if (EmptyShown)
                LockMarkers[0].Shown = LockMarkers[1].Shown = 0;
            else if (LockShown)
                LockMarkers[ActiveLockMarker ^ 1].Shown = 0;
            else
            {
                // Done at the end of the turn, when the active renderer's car has reached the
                // front disc.
                ApplyCameraSetOfCar();
                LockMarkers[0].Shown = LockMarkers[1].Shown = 0;
            }
            if (CarLoader->HasPending())
            {
                CarLoader->IssuePending();
                CarouselState = GARAGE_CAROUSEL_IDLE;
            }
        }
        // Worked out from the start angle and not added up frame by frame, so a finished turn is
        // exactly 120 degrees whatever the frame times were.
        const float turned = fraction * 120.0f;
        gGarageCarouselAngle = TurnStartAngle + (TurnDirectionAtStart == 0 ? turned : -turned);
        break;
    }
    case GARAGE_CAROUSEL_WAITING:
        // The requests are flags that last until the carousel is waiting, so one made during a
        // turn or a load is served afterwards. When both are set, the empty slot goes first and
        // the lock request is kept for the next waiting frame.
        if (EmptyRequested)
        {
            EmptyRequested = 0;
            NextDisc = GarageNextDisc(TurnDirection, CurrentDisc);
            StartTurn();
            // The switch makes the old car the inactive renderer, which the end of the turn hides.
            // The now active renderer is hidden at once, so no car arrives on the incoming disc.
            ActiveRenderer ^= 1;
            Renderers[ActiveRenderer].Car->Visible = 0;
            EmptyShown = 1;
        }
        else if (LockRequested)
        {
            LockRequested = 0;
            NextDisc = GarageNextDisc(TurnDirection, CurrentDisc);
            StartTurn();
            // Two markers take turns, so that the lock in front can ride away while the next one
            // comes in on its own disc.
            ActiveLockMarker ^= 1;
            LockMarkers[ActiveLockMarker].Disc = NextDisc;
            LockMarkers[ActiveLockMarker].Shown = 1;
            ActiveRenderer ^= 1;
            Renderers[ActiveRenderer].Car->Visible = 0;
            LockShown = 1;
        }
        break;
    default:
        break;
    }
    gGarageCarouselAngle = Wrap360(gGarageCarouselAngle);
    if (newCar || (refresh && frontEmptyOrLocked))
        PlaceNewCar();
    else if (refresh)
        Renderers[ActiveRenderer].Car->SetRideInfo(&CarLoader->GetShown());
}

// The loader goes first so that a load finished now can be swapped in this frame. The carousel and
// camera then set the angles that the poses and the sound test read.
void GarageMainScreen::Update(float frameTime)
{
    CarLoader->Update();
    UpdateCarousel(frameTime);
    UpdateCamera(frameTime);
    // The platforms' particle effects stand still with the scene while it is paused.
    if (!Paused) AcidActiveGroupList::Update(frameTime);
    PoseCars(frameTime);
    UpdateRatingBars();
    UpdateTurntableSound();
}

// The turntable's sound runs while the car's spin changes from frame to frame, at the orbit's
// yaw speed, and stops in the first frame the car stands still.
void GarageMainScreen::UpdateTurntableSound()
{
    // The exact comparison works because a car at rest keeps its angle unchanged: adding a zero
    // speed and wrapping an angle already in range give the same value back.
    if (SpinAngle != LastSpinAngle)
    {
        LastSpinAngle = SpinAngle;
        if (!TurntableSoundPlaying)
        {
            FEPlaySoundId(kTurntableSound);
            TurntableSoundPlaying = 1;
            TurntableSoundStopped = 0;
        }
        GarageTurntableSpeed = std::fabs(Orbit.YawSpeed);
    }
    else if (TurntableSoundPlaying)
    {
        StopFrontEndSound(kTurntableSound);
        TurntableSoundPlaying = 0;
        TurntableSoundStopped = 1;
    }
}

// The mouse steers the orbit after the frame's update: the wheel counts as input (in its frame and
// the next), a drag turns and raises the camera by the pointer's movement, and letting go, or a
// generic dialog coming up, stops it.
void GarageMainScreen::UpdateMouseOrbit()
{
    if (GetShowcaseKind() != 0) return;
    GarageCameraIdle &idle = gGarageCameraIdle;
    const bool dialog = FEngIsPackageActive("GenericDialog.fng");
    const bool wheel = gFEngMouse.Wheel != 0;
    // Over the parts browser the wheel and drag are ignored, but the release test below still
    // runs, so a drag that began earlier can end.
    if (!dialog && !FEngIsPackageActive("UI_GenericParts_Browser.fng"))
    {
        if (wheel || Orbit.MouseWheelLastFrame)
        {
            idle.AutoCycle = 0;
            idle.LastInputTime = idle.Clock;
        }
        if (gFEngMouse.DragHeld)
        {
            // The speeds are set anew in each frame of the drag, so a pointer held still stops the
            // turn. A move of 4 pixels gives a yaw speed of 2, about 2 degrees in a frame of a
            // sixtieth of a second.
            Orbit.YawSpeed = (float)gFEngMouse.MoveX * kMouseOrbitFactor;
            Orbit.PitchSpeed = (float)gFEngMouse.MoveY * kMouseOrbitFactor;
            idle.AutoCycle = 0;
            idle.LastInputTime = idle.Clock;
        }
    }
    Orbit.MouseWheelLastFrame = wheel ? 1 : 0;
    if (gFEngMouse.DragReleased || dialog)
    {
        Orbit.YawSpeed = Orbit.PitchSpeed = 0.0f;
        Orbit.LastPort = -1;
    }
}

void GarageMainScreen::PoseCars(float frameTime)
{
    HydraulicsInput in = {};
    in.FrameTime = frameTime;
    const RideInfo &shown = CarLoader->GetShown();
    in.HasCar = CarLoader->HasShown() && shown.GetCarTypeInfo() != nullptr;
    // The hydraulics level stays 0 unless the preview is on and the shown car has a part in that
    // slot.
    if (gGarageHydraulicsPreview != 0 && in.HasCar)
        if (const CarPart *part = shown.GetPart(CARSLOT_HYDRAULICS)) in.Level = part->GetUpgradeLevel();
    in.SuspensionAmount = in.HasCar ? shown.GetUpgrades().GetLevelFraction(5) : 0.0f;
    // The car type record holds no drop values: the bases are the level's own.
    in.FrontDrop = in.RearDrop = 0.0f;
    in.SoundsOn = true;
    Hydraulics.Update(in, FEPlaySoundId);
    for (GarageRenderer &r : Renderers) PoseCar(r);
}

void GarageMainScreen::PoseCar(GarageRenderer &renderer)
{
    DrawableCar *car = renderer.Car;
    if (car == nullptr) return;
    // A renderer that has not been given a car is hidden here, which also undoes the show-cars
    // message for it.
    if (car->Ride.GetCarTypeInfo() == nullptr)
    {
        car->Visible = 0;
        return;
    }
    const TuningRecord &tuning = car->Ride.GetPerformance().GetTuning(true);
    // Only the shown car bounces; the other stands on its disc.
    static const float kStill[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const bool active = &renderer == &Renderers[ActiveRenderer];
    const float *lift = active ? Hydraulics.Lift : kStill;
    const float *disc = kGarageDiscPositions[renderer.Disc];
    GarageCarPose pose;
    // The body and wheels are posed together from the disc's place, the carousel angle and the
    // car's own spin. All four lifts of the inactive car are zero.
    PoseGarageCar(tuning.Wheels, disc[0], disc[1], gGarageCarouselAngle, SpinAngle, gGarageSteerAngle, lift,
                  Hydraulics.MaximumLift, &pose);
    car->Matrix = pose.Body;
    car->Position = pose.Position;
    for (int w = 0; w < 4; w++) car->TireMatrices[w] = car->BrakeMatrices[w] = pose.Wheels[w];
}

// The bars follow the newest car in the loader: the one loading, else the one loaded, else the one
// shown. The ratings therefore change before the car itself arrives.
void GarageMainScreen::UpdateRatingBars()
{
    const RideInfo *ride = nullptr;
    if (CarLoader->IsLoading())
        ride = &CarLoader->GetLoading();
    else if (CarLoader->IsLoaded())
        ride = &CarLoader->GetLoaded();
    else if (CarLoader->HasShown())
        ride = &CarLoader->GetShown();
    // The group is shown or hidden again in each update, so hiding it lasts only through
    // BarsHidden; changing the object alone would be undone in the next tick.
    if (ride == nullptr || ride->GetCarTypeInfo() == nullptr || BarsHidden)
    {
        FEngHide(PackageName, GARAGE_OBJ_BAR_GROUP);
        return;
    }
    FEngShow(PackageName, GARAGE_OBJ_BAR_GROUP);
    CarPerformance performance = const_cast<RideInfo *>(ride)->GetPerformance();
    const float ratings[3] = {performance.GetAccelerationRating(), performance.GetTopSpeedRating(),
                              performance.GetHandlingRating()};
    for (int i = 0; i < 3; i++)
    {
        GarageRatingBar &bar = RatingBars[i];
        // A rating of 0.6 on a bar 200 wide gives 120; with the left edge at 50 the marker goes to
        // 170.
        const float width = ratings[i] * bar.FullWidth;
        if (bar.Bar != nullptr) FEngSetObjectWidth(bar.Bar, width);
        if (bar.Marker == nullptr) continue;
        if (MarkersHidden)
        {
            FEngHideObject(bar.Marker);
            continue;
        }
        FEngShowObject(bar.Marker);
        FEngSetObjectX(bar.Marker, bar.Left + width);
    }
}

void GarageMainScreen::Draw(eView *view, bool reflection)
{
    if (Paused || view == nullptr) return;
    eModel *const *m = Platform.Models;
    bMatrix4 *matrices = (bMatrix4 *)FrameMallocMatrices(1);
    if (matrices == nullptr) return;
    bIdentity(matrices);
    // Flipping the z axis mirrors the model about the ground plane. The reflection holds only the
    // backdrop and the base; the discs, locks and floor belong to the main view.
    if (reflection) matrices->v2.z = -1.0f;
    if (reflection)
    {
        view->RenderModel(m[1], matrices, nullptr, 0);
        bMatrix4 mirror;
        bIdentity(&mirror);
        mirror.v2.z = -1.0f;
        const bMatrix4 base = Multiply(mirror, TurnedAt(gGarageCarouselAngle, 0.0f, 0.0f, 0.0f));
        view->RenderModel(m[0], &base, nullptr, 0);
        return;
    }
    // Nearest first: the discs and their locks stand on the floor, and the floor in front of the
    // hall's wall, so each pixel is shaded once where the depth test turns the later ones away.
    const bMatrix4 lit = TurnedAt(SpinAngle, 0.0f, 0.0f, 0.0f);
    eLightContext *light = eBuildModelLightContext(view, &lit);
    const bMatrix4 carousel = TurnedAt(gGarageCarouselAngle, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; i++)
    {
        const float *p = kGarageDiscPositions[i];
        // Only the front disc turns with the car's spin; the others follow the carousel alone.
        // During a turn CurrentDisc is still the outgoing disc and changes when the turn ends. The
        // disc is placed first and then carried round by the carousel.
        bMatrix4 disc = TurnedAt(i == CurrentDisc ? SpinAngle : 0.0f, p[0], p[1], p[2]);
        disc = Multiply(disc, carousel);
        view->RenderModel(m[2 + i], &disc, light, 0);
    }
    for (const GarageLockMarker &lock : LockMarkers)
    {
        if (!lock.Shown) continue;
        const float *p = kGarageDiscPositions[lock.Disc];
        const bMatrix4 placed = Multiply(TurnedAt(SpinAngle, p[0], p[1], p[2] + GaragePlatformHeight), carousel);
        view->RenderModel(m[GARAGE_PLATFORM_LOCK], &placed, light, 0);
    }
    bMatrix4 identity;
    bIdentity(&identity);
    view->RenderModel(m[6], &identity, nullptr, 0);
    view->RenderModel(m[1], matrices, nullptr, 0);
}

// The signed delta is split into direction and size for UpdateCamera. From 350 to 10 the shorter
// way is +20, so the direction is 0 and the size 20. Steer runs straight from its present value to
// the target. Callers set SpinDuration themselves, from the move they have just started.
void GarageMainScreen::StartSpin(float spin, float steer)
{
    SpinElapsed = 0.0f;
    SpinStart = Wrap360(SpinAngle);
    const float delta = GarageSpinDelta(SpinStart, spin);
    SpinDirection = delta >= 0.0f ? 0 : 1;
    SpinDelta = std::fabs(delta);
    SteerStart = gGarageSteerAngle;
    SteerDelta = steer - SteerStart;
}

// When no view is found the camera stays, and the car spins to the preset kept from the last view.
// The orbit speeds are cleared so that earlier input does not carry over into the new view.
void GarageMainScreen::SetCameraView(const CarPart *part, uint32_t viewId, bool playSound, bool hold)
{
    gGarageCameraIdle.LastInputTime = gGarageCameraIdle.Clock;
    if (const GarageCameraView *view = FindGarageCameraView(viewId, CameraSet, SpecialEngineView != 0, part))
    {
        Orbit.PresetSpin = view->Spin;
        Orbit.PresetSteer = view->Steer;
        Orbit.Extra = view->Extra;
        CameraMover->GoToPreset(ShotOf(*view), SpinAngle, view->Spin, gGarageCameraIdle.AutoCycle != 0);
    }
    Orbit.YawSpeed = Orbit.PitchSpeed = 0.0f;
    // Read after GoToPreset, so that the car's spin takes as long as the camera move just started.
    SpinDuration = CameraMover->duration;
    if (playSound)
    {
        FEngPlaySoundEvent(16, SoundSchemes[NextSoundScheme]);
        NextSoundScheme = (NextSoundScheme + 1) % 3;
    }
    StartSpin(Orbit.PresetSpin, Orbit.PresetSteer);
    // The engine paint's view opens the hood; the part opened for the last view closes.
    if (AnimatedPart >= 0)
    {
        GarageAnimateCarPart(AnimatedPart, false, 1.0f);
        AnimatedPart = -1;
    }
    // The part is remembered only when the request was accepted, so a later view or release closes
    // just what was opened here. Choosing view 68 again closes the hood and then asks for it to
    // open.
    if (viewId == 68 && GarageAnimateCarPart(0, true, 1.0f)) AnimatedPart = 0;
    CurrentView = (int32_t)viewId;
    ViewRequested = 1;
    CameraHold = hold ? 1 : 0;
}

// Clearing CurrentView and the hold gives the orbit its input back; returnToFree is passed on to
// the mover, which decides the way back. An opened part is closed as when the view changes.
void GarageMainScreen::ReleaseCameraHold(bool returnToFree)
{
    CameraHold = 0;
    CurrentView = -1;
    gGarageCameraIdle.LastInputTime = gGarageCameraIdle.Clock;
    CameraMover->ReturnFromPreset(returnToFree);
    if (AnimatedPart >= 0)
    {
        GarageAnimateCarPart(AnimatedPart, false, 1.0f);
        AnimatedPart = -1;
    }
}

void GarageMainScreen::ApplyCameraSetOfCar()
{
    const CarTypeInfo *type = GetActiveCar()->Ride.GetCarTypeInfo();
    // The car type record keeps no camera-set flag: every car uses set 0.
    const int set = 0;
    // Updated for each car that arrives, even when the camera set stays the same. The early return
    // below keeps a finished turn from moving the camera without need.
    SpecialEngineView = type != nullptr && type->Index == 8 ? 1 : 0;
    if (set == CameraSet) return;
    CameraSet = set;
    CameraMover->GoTo(ShotOf(*GetGarageInitialCamera(set)));
}

void GarageMainScreen::UpdateCamera(float frameTime)
{
    GarageCameraIdle &idle = gGarageCameraIdle;
    // The clock is the sum of frame times, and all input times are stamped from it, so the idle
    // time counts only while a garage updates.
    idle.Clock += frameTime;
    const bool magazine = GetShowcaseKind() != 0;
    // The idle cycle: after five minutes without input the showcase views take turns, each held
    // a number of drawn frames after the camera arrives.
    if (!magazine && idle.Clock - idle.LastInputTime > kIdleSeconds) idle.AutoCycle = 1;
    if (idle.AutoCycle)
    {
        const int frame = idle.GetRenderFrame();
        // The arrival frame follows the present one as long as the camera moves, so the hold of
        // 1200 frames, 20 seconds at 60 frames a second, is counted from the arrival.
        if (CameraMover->moveState == SHOWROOM_MOVING) idle.ArrivalFrame = frame;
        if (frame - idle.ArrivalFrame > kAutoCycleHoldFrames)
        {
            // The search starts after the last row shown and wraps round, so LastRow's initial 48
            // makes row 0 the first tried. The last step is the old row itself, which lets a
            // single marked view repeat. With no marked row no move starts.
            for (int k = 1; k <= GARAGE_CAMERA_ROWS; k++)
            {
                const int row = (idle.LastRow + k) % GARAGE_CAMERA_ROWS;
                const GarageCameraView *view = GetGarageCameraRow(CameraSet, row);
                if (!view->AutoCycle) continue;
                idle.LastRow = row;
                CameraMover->StartMove(ShotOf(*view), SpinAngle, view->Spin);
                // Set here as well, so that the next view does not start before this move has been
                // seen under way.
                idle.ArrivalFrame = frame;
                Orbit.YawSpeed = Orbit.PitchSpeed = 0.0f;
                SpinDuration = CameraMover->duration;
                StartSpin(view->Spin, view->Steer);
                break;
            }
            CameraHold = 0;
        }
    }
    // While a view is held the orbit is not applied, so pad input cannot pull the camera away in
    // the middle of the move.
    if (!CameraHold)
    {
        OrbitActive = Orbit.Apply() ? 1 : 0;
        if (OrbitActive) ViewRequested = 0;
    }
    if (OrbitActive)
    {
        idle.LastInputTime = idle.Clock;
        // The first orbit input ends the idle cycle and sends the camera home instead of orbiting
        // from the showcase view.
        if (idle.AutoCycle)
        {
            idle.AutoCycle = 0;
            CameraMover->ReturnHome();
        }
    }
    // During a preset move or the cycle the angle is computed from the stored start, so orbit
    // speed does not add to it. Otherwise the yaw speed turns the car: full pad speed 1 gives 60
    // degrees a second at any frame rate.
    if (CameraMover->temporaryMove || idle.AutoCycle)
    {
        SpinElapsed += frameTime;
        const float fraction = SpinDuration > 0.0f && SpinElapsed < SpinDuration ? SpinElapsed / SpinDuration : 1.0f;
        // With a start of 350, a size of 20 and direction 0, the halfway point is 360 and the end
        // 370; the wrap below makes these 0 and 10.
        SpinAngle = SpinStart + (SpinDirection == 0 ? fraction : -fraction) * SpinDelta;
        gGarageSteerAngle = SteerStart + fraction * SteerDelta;
        // The hold ends with the spin, and the orbit may take over from the next frame.
        if (fraction >= 1.0f && !idle.AutoCycle) CameraHold = 0;
    }
    else
        SpinAngle += Orbit.YawSpeed * frameTime * 60.0f;
    SpinAngle = Wrap360(SpinAngle);
}

void GarageMainScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case GARAGE_MSG_SHOW_MARKERS: MarkersHidden = 0; break;
    case GARAGE_MSG_HIDE_MARKERS: MarkersHidden = 1; break;
    case GARAGE_MSG_HIDE_CARS:
        for (GarageRenderer &r : Renderers) r.Car->Visible = 0;
        break;
    case GARAGE_MSG_SHOW_CARS:
        for (GarageRenderer &r : Renderers) r.Car->Visible = 1;
        break;
    // Pausing stops Draw and the particle effects; ticks still run the loader, carousel and
    // camera.
    case GARAGE_MSG_PAUSE: Paused = 1; break;
    case GARAGE_MSG_RESUME: Paused = 0; break;
    // Just a flag: the carousel acts on it once it is waiting.
    case GARAGE_MSG_EMPTY_SLOT: EmptyRequested = 1; break;
    case GARAGE_MSG_HIDE_BARS:
        BarsHidden = 1;
        FEngHide(PackageName, GARAGE_OBJ_BAR_GROUP);
        break;
    case GARAGE_MSG_SHOW_BARS:
        BarsHidden = 0;
        FEngShow(PackageName, GARAGE_OBJ_BAR_GROUP);
        break;
    case GARAGE_MSG_SHOW_LOGO:
        ModelLogoHidden = 0;
        FEngShow(PackageName, GARAGE_OBJ_MODEL_LOGO);
        break;
    case GARAGE_MSG_HIDE_LOGO:
        ModelLogoHidden = 1;
        FEngHide(PackageName, GARAGE_OBJ_MODEL_LOGO);
        break;
    case GARAGE_MSG_DRAW_MAIN: Draw(eGetView(ViewIndex), false); break;
    case GARAGE_MSG_DRAW_REFLECTION: Draw(eGetView(4), true); break;
    case FE_MESSAGE_TICK:
        Update(CameraFrameStep());
        UpdateMouseOrbit();
        break;
    default: break;
    }
}

// The ride is stored before the screen is looked up, so a choice made without a garage is not
// lost. A null ride shows the stored one again with the new display type. Any player other than 1
// uses slot 0.
int SetGarageCar(const RideInfo *ride, int displayType, int player)
{
    const int slot = player == 1 ? 1 : 0;
    if (ride != nullptr) sDisplayRides[slot] = *ride;
    sDisplayTypes[slot] = displayType;
    GarageMainScreen *garage = FindGarageScreen(slot);
    if (garage == nullptr) return displayType;
    return garage->SetCar(sDisplayRides[slot], displayType);
}

const RideInfo *GetGarageDisplayRide(int player) { return &sDisplayRides[player == 1 ? 1 : 0]; }

int GetGarageDisplayType(int player) { return sDisplayTypes[player == 1 ? 1 : 0]; }

// Pushes the package only when it is not active, so repeated calls do not stack a second garage.
void EnsureGarageLoaded()
{
    if (!IsGarageActive()) FEngPushPackage(GARAGE_PACKAGE, nullptr, 0, nullptr);
}

void PopGarage()
{
    if (IsGarageActive()) FEngPopPackage(GARAGE_PACKAGE);
}

// The car lists call these while scrolling; without a garage they do nothing.
GarageMainScreen *SetGarageTurnDirection(int player, uint32_t padMessage)
{
    GarageMainScreen *garage = FindGarageScreen(player);
    // Right gives direction 0; any other pad message gives 1. A turn already running keeps its own
    // direction.
    if (garage != nullptr) garage->TurnDirection = padMessage == FE_PAD_RIGHT ? 0 : 1;
    return garage;
}

void ShowGarageLockedSlot(uint32_t padMessage)
{
    if (GarageMainScreen *garage = SetGarageTurnDirection(0, padMessage)) garage->LockRequested = 1;
}

void ShowGarageEmptySlot(uint32_t padMessage)
{
    if (SetGarageTurnDirection(0, padMessage) == nullptr) return;
    FEngSendMessageToPackage(GARAGE_MSG_EMPTY_SLOT, GARAGE_PACKAGE);
}

void SetGarageScene(int player, uint32_t sceneHash)
{
    if (GarageMainScreen *garage = FindGarageScreen(player)) garage->SetScene(sceneHash);
}

// Fits the loader's idle test to the callback form that bWaitForReads takes.
static bool BundlesIdle(void *) { return IsResourceLoadingIdle(); }

// The models are unbound and the effects released before the old bundle is unloaded, because both
// use its data. The call then waits for the new bundle, and afterwards looks up the light material
// and binds the models. A failed load still does these last steps and returns false.
bool LoadGaragePlatform(const char *oldScene, const char *newScene)
{
    GarageMainScreen *garage = FindGarageScreen(0);
    if (garage == nullptr || oldScene == nullptr || newScene == nullptr) return false;
    char oldFile[64], newFile[64];
    std::snprintf(oldFile, sizeof(oldFile), "FRONTEND\\PLATFORMS\\%s.BIN", oldScene);
    std::snprintf(newFile, sizeof(newFile), "FRONTEND\\PLATFORMS\\%s.BIN", newScene);
    garage->UnbindPlatformModels(true);
    // The old platform's particle effects go with its bundle.
    AcidActiveGroupList::ReleaseAll();
    if (ResourceFile *old = FindResourceFile(oldFile)) UnloadResourceFile(old);
    const ResourceFile *file =
        LoadResourceFile(newFile, RESOURCE_CATEGORY_FRONTEND, RESOURCE_FLAG_OPTION, nullptr, nullptr);
    const bool loaded = file != nullptr && bWaitForReads(BundlesIdle, nullptr, READ_WAIT_BUNDLES, newFile);
    if (!loaded) SysTracePrint(SYS_TRACE_FE, "GARAGE: platform %s could not be loaded\n", newFile);
    // The name is hashed as given, without the capitals that GarageSceneHash applies, so the
    // caller has to pass it in the scenes' own spelling.
    garage->SetScene(bStringHash(newScene));
    garage->BindPlatformModels();
    // The new platform brings its own environment faces for the cars' reflections.
    eFillEnvironmentCubeMap();
    return loaded;
}

void SetGarageSecondaryLogo(int carTypeIndex)
{
    GarageMainScreen *garage = FindGarageScreen(0);
    const CarTypeInfo *type = GetCarTypeInfoByIndex(carTypeIndex);
    if (garage == nullptr || type == nullptr || type->Name[0] == '\0') return;
    // The hash of the prefix is the starting value for hashing the type name, so no joined string
    // is built.
    FEngSetImageTextureHash(garage->PackageName, GARAGE_OBJ_MODEL_LOGO,
                            bStringHashAppend(type->Name, bStringHash("SECONDARY_LOGO_")));
}

// True only when the shown car is of this type, the loader has no work left and the loader's
// record for the shown handle is done. The record is looked up by handle, so another loaded car of
// the same type does not count.
bool IsPlayerCarModelReady(int carType)
{
    GarageMainScreen *garage = FindGarageScreen(0);
    if (garage == nullptr || !garage->CarLoader->HasShown()) return false;
    if (garage->CarLoader->GetShown().GetCarType() != carType || TheCarLoader.IsBusy()) return false;
    const CarLoadedRideInfo *car = TheCarLoader.FindCar(garage->CarLoader->GetShownHandle());
    return car != nullptr && car->LoadState == CAR_LOAD_DONE;
}

// Returns whether an animation was started. The state is kept by the car type's key and not by the
// drawn car, so the request concerns the type of the car in front.
bool GarageAnimateCarPart(int part, bool open, float speed)
{
    GarageMainScreen *garage = FindGarageScreen(0);
    if (garage == nullptr) return false;
    const CarTypeInfo *type = garage->GetActiveCar()->Ride.GetCarTypeInfo();
    if (type == nullptr) return false;
    // A part that is neither open nor moving has nothing to close.
    if (!open && GetCarPartOpenAmount(type->Key, part) <= 0.0f && !IsCarPartMoving(type->Key, part)) return false;
    return RequestCarPartAnimation(type->Key, part, open, 0, speed, 0) != nullptr;
}

// Gives -1 without a garage and 1, the closed value, when the front car has no render data or
// type; otherwise the animation's own value.
int GetGarageCarPartAnimation(int part)
{
    GarageMainScreen *garage = FindGarageScreen(0);
    if (garage == nullptr) return -1;
    DrawableCar *car = garage->GetActiveCar();
    // Without render data (and so without a car type drawn) the part counts as closed.
    const CarTypeInfo *type = car != nullptr && car->GetRenderInfo() != nullptr ? car->Ride.GetCarTypeInfo() : nullptr;
    return type != nullptr ? GetCarPartAnimationValue(type->Key, part) : 1;
}

bool SetGarageCarPartState(int part, float a, int b)
{
    GarageMainScreen *garage = FindGarageScreen(0);
    DrawableCar *car = garage != nullptr ? garage->GetActiveCar() : nullptr;
    CarRenderInfo *info = car != nullptr ? car->GetRenderInfo() : nullptr;
    int sub = 0, pair = 0;
    // The request is resolved first; one that names no known effect changes nothing and returns
    // false.
    if (info == nullptr || !ResolveCarEffectRequest(part, a, b, &sub, &pair)) return false;
    // The showroom car stands still at its own origin.
    const bVector3 still(0.0f, 0.0f, 0.0f);
    info->UpdateEffect(part, a, b, sub, still, car->Matrix, still);
    return true;
}

static MenuScreen *CreateGarageMainScreen(const FEScreenCreateData *data) { return new GarageMainScreen(data); }

void RegisterGarageScreens()
{
    // The row is static so that it stays in place after this call returns.
    static const FEScreenRow kRows[] = {{GARAGE_PACKAGE, CreateGarageMainScreen}};
    FERegisterScreenRows(kRows, 1);
}

static void LinkSetGarageCar(const RideInfo *ride, int display, int player) { SetGarageCar(ride, display, player); }

static void LinkAnimateCarPart(int part, bool open, float speed) { GarageAnimateCarPart(part, open, speed); }

// The cycle is switched off before SetCameraView, which passes that switch on to the mover. The
// view is held until the car has finished its spin.
void SetGarageCameraView(uint32_t viewId, const CarPart *part, int player, bool playSound)
{
    GarageMainScreen *garage = FindGarageScreen(player);
    if (garage == nullptr) return;
    gGarageCameraIdle.AutoCycle = 0;
    garage->SetCameraView(part, viewId, playSound, true);
}

// Sets the camera and car at once, without a visible move. Releasing the hold comes first because
// it may start a move back, which GoTo then replaces and FinishMove completes. The angles are
// stored as the preset too, so a later slot without a view spins the car to them. Both look and
// eye must point to three floats.
void SetGarageCameraDirect(int player, float spin, float steer, float fov, const float *look, const float *eye,
                           float value48, float value52, float roll)
{
    GarageMainScreen *garage = FindGarageScreen(player);
    if (garage == nullptr) return;
    gGarageCameraIdle.AutoCycle = 0;
    garage->ReleaseCameraHold(false);
    garage->SpinAngle = spin;
    gGarageSteerAngle = steer;
    garage->Orbit.PresetSpin = spin;
    garage->Orbit.PresetSteer = steer;
    ShowroomShot shot = {};
    shot.fov = fov;
    shot.look = bVector3(look[0], look[1], look[2]);
    shot.eye = bVector3(eye[0], eye[1], eye[2]);
    shot.focusCentre = value48;
    shot.focusRange = value52;
    garage->CameraMover->SetRoll(roll);
    garage->CameraMover->GoTo(shot);
    garage->CameraMover->FinishMove();
}

void ReleaseGarageCamera(int player, bool returnToFree)
{
    if (GarageMainScreen *garage = FindGarageScreen(player)) garage->ReleaseCameraHold(returnToFree);
}

// True between the end of a same-type load and the carousel update that swaps it in, so a caller
// can act just before the car changes.
bool IsGarageSameCarSwapReady()
{
    GarageMainScreen *garage = FindGarageScreen(0);
    return garage != nullptr && garage->CarouselState == GARAGE_CAROUSEL_IDLE && garage->CarLoader->IsLoaded() &&
           garage->CarLoader->GetLoaded().GetCarType() == garage->CarLoader->GetShown().GetCarType();
}

// The shops name the part looked at by its key: the shown car's part of that slot when it is the one.
static void LinkSetCameraView(uint32_t view, uint32_t partKey, int player, int playSound)
{
    GarageMainScreen *garage = FindGarageScreen(player);
    if (garage == nullptr) return;
    // The view id doubles as the slot number. When the key does not match the installed part, the
    // view is still chosen by its id, but with no part given.
    const CarPart *part = garage->CarLoader->GetShown().GetPart((int)view);
    SetGarageCameraView(view, part != nullptr && part->GetKey() == partKey ? part : nullptr, player, playSound != 0);
}

// The frame render's world message of a view: the garage draws its scene in it.
static void BroadcastGarageDraw(int view)
{
    // View 4 asks for the reflection; any other number draws the main scene into the garage's own
    // view. The message goes straight to the screen, so drawing happens within this call.
    if (GarageMainScreen *garage = FindGarageScreen(0))
        garage->NotificationMessage(view == 4 ? GARAGE_MSG_DRAW_REFLECTION : GARAGE_MSG_DRAW_MAIN, nullptr, 1, nullptr);
}

// Customization code and the frame render reach the garage through these hooks, so they have to be
// set before either one calls them.
void InstallGarageLinks()
{
    gCustomizationLinks.SetGarageCar = LinkSetGarageCar;
    gCustomizationLinks.GarageAnimateCarPart = LinkAnimateCarPart;
    gCustomizationLinks.SetGarageCameraView = LinkSetCameraView;
    gCustomizationLinks.IsPlayerCarModelReady = IsPlayerCarModelReady;
    gCustomizationLinks.EnsureGarageLoaded = EnsureGarageLoaded;
    gRenderPassLinks.BroadcastWorldRenderMessage = BroadcastGarageDraw;
}
