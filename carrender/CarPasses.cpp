/*
 * Draws the world's cars into a view in separate passes: bodies, mirrored bodies for the road
 * reflection, lamp glows with trails, neon and headlight splashes. InstallCarRenderRaceLinks puts
 * these passes into the frame renderer's table, and the bind and release hooks into the race
 * code's table. A pass walks the world's cars, filters them by visibility for the view and reads
 * the render data that BindCarRender stored in the car. The body pass also records the trail
 * history that the glow pass reads, so trails appear only once a body pass has run with glows
 * enabled.
 */
#include "carrender/CarPasses.h"

#include "carrender/environment/Precipitation.h"
#include "carrender/environment/Sky.h"

#include "base/WorldTime.h"
#include "carrender/CarDraw.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarLights.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRenderInit.h"
#include "carrender/CarRequests.h"
#include "carrender/environment/Precipitation.h"
#include "carrender/environment/Sky.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/engine/RenderOptions.h"
#include "render/particles/LightFlares.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/CameraMover.h"
#include "render/views/eView.h"

// RenderRaceCars rewrites both levels from the render options before its pass, so a value set
// elsewhere lasts only until then. The mirrored pass ignores them and chooses its own levels.
int CarMinDetail = 0;
int CarMinDetailSecondary = 0;

void SetCarMinDetailFromOption(int option)
{
    if (option == 0) CarMinDetail = CarMinDetailSecondary = 1;
    if (option == 1) CarMinDetail = CarMinDetailSecondary = 0;
}

// Gives null for a car that has not been bound or has been released, so callers test the result
// before using it.
static CarRenderInfo *InfoOf(const Car *car) { return (CarRenderInfo *)car->RenderData; }

// Nonzero means hidden. The spawn fade flag is the base answer, and blinking replaces it rather
// than adding to it.
int IsCarHiddenInView(const Car *car, const eView *view)
{
    // A scripted scene shows every car, unless an online race is waiting or racing.
    const Player *player = gPlayers[view->GetPlayer()];
    if (player != nullptr && player->IsWatchingScene())
    {
        const int state = TheOnlineRaceManager.State;
        if (!TheOnlineRaceManager.IsOnline() || (state != ONLINE_STATE_WAITING && state != ONLINE_STATE_RACING))
            return 0;
    }
    int result = car->GetSpawnFadeFlag();
    // A blinking car is hidden on odd frames: counter 7 gives 1 and counter 8 gives 0. While the
    // time step is near zero the fade flag stands instead, so the blink does not run on a stopped
    // clock.
    if (car->ShouldBlinkInView((int)view->ViewIndex) && std::fabs(gWorldTime.TimeStep) > 0.001f)
        result = gWorldTime.FrameCounter & 1;
    return result;
}

int IsCarDrawnInView(const Car *car, const Camera *camera, const eView *view)
{
    // The camera names at most one car to leave out, which is how a view from inside a car avoids
    // drawing that car around itself.
    if (camera != nullptr && camera->hiddenCar == car) return 0;
    if (!car->Drawable || IsCarHiddenInView(car, view)) return 0;
    // One bit per view: for view 3 a mask of 0x0A gives 1, since 0x0A >> 3 is 1. The index is
    // tested first because shifting by the width of the type or more is undefined.
    return view->ViewIndex < 32 && (car->VisibleViewMask >> view->ViewIndex & 1u) != 0 ? 1 : 0;
}

// The matrix comes from the caller while position, wheels and brakes come from the car for this
// view. That split lets the mirrored pass hand in a changed matrix without touching the car. A car
// without render data is skipped silently.
static void DrawCar(Car *car, eView *view, const bMatrix4 *matrix, uint32_t flags, int reflection, int wheelMin, int min)
{
    CarRenderInfo *info = InfoOf(car);
    if (info == nullptr) return;
    bMatrix4 wheels1[4], brakes[4], wheels3[4];
    const int v = (int)view->ViewIndex;
    car->GetWheelAndBrakeMatrices(wheels1, brakes, v);
    car->GetWheelMatrices(wheels3, v);
    if (car->GetDriverKind() == DRIVER_KIND_TRAFFIC)
        TrafficCarRender(info, view, eGetDefaultLightMaterial(), car->GetRenderPosition(v), matrix, wheels1, brakes,
                         wheels3, flags, 0, reflection, wheelMin, min);
    else
        info->Render(view, eGetDefaultLightMaterial(), car->GetRenderPosition(v), matrix, wheels1, brakes, wheels3, flags, 0,
                     reflection, wheelMin, min);
}

void RenderCarsInView(eView *view) { RenderCarListInView(view, CAR_VIEW_BUDGET); }

void MirrorCarMatrix(bMatrix4 *m, int flaggedWheels)
{
    // Negating the z of all four rows reflects the transformed point through z = 0, so a height of
    // 0.5 becomes -0.5. With three or more flagged wheels only the up row is turned round, and the
    // translation row keeps its height.
    if (flaggedWheels < 3)
    {
        m->v0.z = -m->v0.z;
        m->v1.z = -m->v1.z;
        m->v2.z = -m->v2.z;
        m->v3.z = -m->v3.z;
    }
    else
        m->v2 = bVector4(-m->v2.x, -m->v2.y, -m->v2.z, m->v2.w);
}

void RecordCarLightTrails(eView *view)
{
    static int recordedFrame = -1;
    // Several views can run the car pass in one frame, and a second recording would push the same
    // moment into the history twice. The first view to arrive therefore decides which cars are
    // recorded and whose matrices are used.
    if (recordedFrame == gWorldTime.FrameCounter) return;
    recordedFrame = gWorldTime.FrameCounter;
    if (TheWorld == nullptr || !TheRenderOptions.LightGlowEnable) return;
    const int v = (int)view->ViewIndex;
    for (Car *car = TheWorld->CarList.GetHead(); car != TheWorld->CarList.EndOfList(); car = car->GetNext())
    {
        CarRenderInfo *info = InfoOf(car);
        if (info == nullptr || car->GetDriverKind() == DRIVER_KIND_TRAFFIC || !IsCarDrawnInView(car, view->GetCamera(), view))
            continue;
        // The three entries form a ring. From the empty mark -1 the slots used are 1, 2, 0, 1 and
        // so on.
        int slot = (info->TrailNewest < 0 ? 0 : info->TrailNewest) + 1;
        if (slot >= 3) slot = 0;
        info->TrailMatrices[slot] = *car->GetRenderMatrix(v);
        const bVector3 p = *car->GetRenderPosition(v);
        info->TrailPositions[slot][0] = p.x;
        info->TrailPositions[slot][1] = p.y;
        info->TrailPositions[slot][2] = p.z;
        // The index moves once the entry is complete, since the glow pass takes it as the newest
        // valid place.
        info->TrailNewest = slot;
    }
}

int RenderCarListInView(eView *view, int budget)
{
    RecordCarLightTrails(view);
    if (TheWorld == nullptr) return 0;
    const int start = budget;
    for (Car *car = TheWorld->CarList.GetHead(); car != TheWorld->CarList.EndOfList(); car = car->GetNext())
    {
        // Visible cars beyond the budget fall through to the branch below, where a player's car
        // may still get its lights updated.
        if (IsCarDrawnInView(car, view->GetCamera(), view) && budget > 0)
        {
            // The lights are brought up to date before the car they belong to is drawn.
            CarLights::Update(car);
            budget--;
            DrawCar(car, view, car->GetRenderMatrix((int)view->ViewIndex), 0, 0, CarMinDetailSecondary, CarMinDetail);
        }
        else if (car->PlayerOwner != nullptr)
        {
            // An in-car camera hides the car; its lights still follow it.
            const CameraMover *mover = view->GetFirstMover();
            if (mover != nullptr && !mover->IsOutsideView()) CarLights::Update(car);
        }
    }
    // Counts the budget spent, so a visible car that DrawCar skipped for want of render data is
    // included.
    return start - budget;
}

bool MirrorsAllCars(const Player *player, const CameraMover *mover)
{
    if (player != nullptr && (player->IsWatchingScene() || player->GetViewKind() != 0)) return true;
    const int kind = mover != nullptr ? mover->kind : -1;
    return kind == CAMERA_MOVER_DEBUG_WORLD || kind == CAMERA_MOVER_ORBIT_CAR || kind == CAMERA_MOVER_SHOWCASE;
}

void RenderMirroredCars(eView *view)
{
    if (TheWorld == nullptr || !eIsRacing()) return;
    // View 4 reflects for player 0, and any other index for player 1. The matching player views
    // are 1 and 2.
    const Player *player = gPlayers[view->ViewIndex == 4 ? 0 : 1];
    const Car *own = player != nullptr ? player->car : nullptr;
    // The player's current camera; without a player, the first camera of its view.
    const eView *playerView = eGetView(view->ViewIndex == 4 ? 1 : 2);
    const CameraMover *mover = player != nullptr && player->cameraMover != nullptr ? player->cameraMover
                               : playerView != nullptr                            ? playerView->GetFirstMover()
                                                                                  : nullptr;
    const bool all = MirrorsAllCars(player, mover);
    for (int slot = 0; slot < TheWorld->CarCount; slot++)
    {
        Car *car = TheWorld->GetCar(slot);
        // Without an own car (no driver index) the own-car mode draws nothing.
        if (car == nullptr || (!all && car != own) || !IsCarDrawnInView(car, view->GetCamera(), view)) continue;
        // Works on a copy, because the other passes need the car's own matrix unmirrored.
        bMatrix4 m = *car->GetRenderMatrix((int)view->ViewIndex);
        MirrorCarMatrix(&m, car->GetFlaggedWheelCount());
        // With all cars shown, the own car keeps wheel level 1, the others use 2, and the bodies
        // use 2. When only the own car is shown, both levels are 3.
        const int wheelMin = all ? (car == own ? 1 : 2) : 3, min = all ? 2 : 3;
        DrawCar(car, view, &m, 0x401, 1, wheelMin, min);
    }
}

// The scale is written even when the answer is false. The render data must not be null here, as
// its force flag is read directly.
bool CarDrawsLightTrails(const Car *car, const CarRenderInfo *info, float *scale)
{
    const CarState &state = car->Body;
    // A boost burning with some left (read without stopping a dry one: drawing moves no world state).
    const bool burning = state.IsNitrousRunning() && state.GetNitrousFraction() > 0.0f;
    const bool moving = car->GetForwardSpeed() > 0.0f;
    // With 0.6 of the boost left the scale becomes 0.3. A rival or forced trail without a burning
    // boost keeps 0.5.
    const bool nitrous = burning && moving;
    *scale = nitrous ? 0.5f * state.GetNitrousFraction() : 0.5f;
    const bool rival = TheRaceParameters.GameMode == RACE_MODE_GET_AWAY && car->Racing != nullptr &&
                       car->Racing->RivalMark == 1 && car->PlayerOwner == nullptr;
    // Forward motion is required in every case, so a standing or reversing car leaves no trail
    // even when trails are forced.
    return moving && (rival || info->ForceTrails != 0 || nitrous);
}

// Starts from the base settings on each call, so the view factors do not build up. View 3 while
// racing gets 1.45 x 0.75 = 1.0875, and 2.1 otherwise.
eCarGlowFlareParams CarGlowFlareParamsForView(int viewIndex, bool racing)
{
    eCarGlowFlareParams p = eGetCarGlowFlareBaseParams();
    p.Strength = racing ? 1.45f : 2.8f;
    if (viewIndex == 3)
    {
        p.Strength *= 0.75f;
        p.Size0 *= 2.7f;
        p.Size1 *= 2.7f;
    }
    if (viewIndex == 4 || viewIndex == 5) p.Fade = 0.34f;
    return p;
}

void RenderCarLightGlows(eView *view, int reflection)
{
    if (!TheRenderOptions.LightGlowEnable) return;
    // The flare settings are shared state, so they are set for this view before any glow is drawn
    // with them.
    eSetCarGlowFlareParams(CarGlowFlareParamsForView((int)view->ViewIndex, eIsRacing()));
    if (TheWorld == nullptr) return;
    int budget = CAR_VIEW_BUDGET;
    for (Car *car = TheWorld->CarList.GetHead(); car != TheWorld->CarList.EndOfList() && budget > 0; car = car->GetNext())
    {
        if (InfoOf(car) == nullptr || !IsCarDrawnInView(car, view->GetCamera(), view)) continue;
        // Only cars that pass the filter use up the budget, and a car's trail glows are not
        // counted against it.
        budget--;
        const int v = (int)view->ViewIndex;
        CarRenderInfo *info = InfoOf(car);
        CarLightGlow(info, view, *car->GetRenderPosition(v), *car->GetRenderMatrix(v), 0, reflection, 0.0f);
        // Light trails along the last three positions while nitrous burns, for the get-away's
        // rival, or when they are forced.
        float scale = 0.5f;
        if (!CarDrawsLightTrails(car, info, &scale) || info->TrailNewest < 0) continue;
        // Visits the three pairs of history slots. With the newest in slot 1, the segments run
        // from 2 to 0, from 1 to 2 and from 0 to 1, giving 24 glows in all.
        for (int k = 3; k >= 1; k--)
        {
            const int from = (k + info->TrailNewest + 2) % 3, to = (k + info->TrailNewest + 1) % 3;
            for (int i = 1; i <= 8; i++)
            {
                // The fraction runs from 1/8 to 1 and leaves out the start point. That point is
                // the end of another segment, so each recorded place gets one glow, not two.
                const float f = (float)i / 8.0f;
                const float *a = info->TrailPositions[to], *b = info->TrailPositions[from];
                const bVector3 at(a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]));
                // The direction is not blended: all eight glows of a segment use the matrix
                // recorded at its start.
                CarLightGlow(info, view, at, info->TrailMatrices[to], 8, reflection, scale);
            }
        }
    }
}

// Unlike the lamp glows, this pass has no car budget and does not depend on the glow option.
void RenderCarNeon(eView *view)
{
    if (TheWorld == nullptr) return;
    for (Car *car = TheWorld->CarList.GetHead(); car != TheWorld->CarList.EndOfList(); car = car->GetNext())
    {
        if (InfoOf(car) == nullptr || !IsCarDrawnInView(car, view->GetCamera(), view)) continue;
        const int v = (int)view->ViewIndex;
        CarNeonGlows(InfoOf(car), view, *car->GetRenderPosition(v), *car->GetRenderMatrix(v));
    }
}

void RenderHeadlightSplashes(eView *view)
{
    if (TheWorld == nullptr) return;
    for (Car *car = TheWorld->CarList.GetHead(); car != TheWorld->CarList.EndOfList(); car = car->GetNext())
    {
        CarRenderInfo *info = InfoOf(car);
        // The view mask and the camera's hidden car are not consulted here. A car the driver sits
        // in, or one just out of sight, can still light the road in front of it.
        if (info == nullptr || !car->Drawable || IsCarHiddenInView(car, view) || !car->HeadlightsOn) continue;
        const int v = (int)view->ViewIndex;
        bMatrix4 m;
        bCopyMatrixRowsSetPosition(&m, *car->GetRenderMatrix(v), *car->GetRenderPosition(v));
        // The box is enlarged ten times about the car's origin, so a side at 2.3 is tested at 23.
        // A car outside the view then still passes when the area around it reaches in.
        const bVector3 lo(info->BoxMin.x * 10.0f, info->BoxMin.y * 10.0f, info->BoxMin.z * 10.0f);
        const bVector3 hi(info->BoxMax.x * 10.0f, info->BoxMax.y * 10.0f, info->BoxMax.z * 10.0f);
        if (view->GetVisibleState(lo, hi, &m) != VIEW_OUTSIDE) DrawHeadlightSplash(info, view, m, info->HeadlightColour);
    }
}

static void *BindCarRender(Car *car)
{
    if (car->Ride == nullptr) return nullptr;
    CarRenderInfo *info = CreateCarRenderInfo(car->Ride, car);
    // Stored before the lights are added, because CarLights::Add is given only the car.
    car->RenderData = info;
    CarLights::Add(car);
    return info;
}

static void ReleaseCarRender(Car *car, void *data)
{
    // Undoes the binding in reverse: the pointer is in place while the lights are removed, then
    // the data is destroyed, and the null afterwards makes the passes skip this car.
    car->RenderData = data;
    CarLights::Remove(car);
    DestroyCarRenderInfo((CarRenderInfo *)data);
    car->RenderData = nullptr;
}

static void InitCarRenderServices()
{
    // Both services must be ready before cars bind: the CarRenderInfo constructor takes emitter
    // positions and draws a random flare phase.
    InitCarEmitterPositions();
    // The drawing's own sequence starts from the world's seed word; drawing never draws from the
    // world's sequence or the global seed.
    SeedCarRenderPresentation(TheWorld != nullptr ? (uint32_t)TheWorld->RandomSeed ^ 0x2F6B1D35u : 0x2F6B1D35u);
}

static void RenderRaceCars(eView *view)
{
    // Read again on each pass, so a changed option takes effect without rebinding the cars.
    SetCarMinDetailFromOption(TheRenderOptions.CarLodLevel);
    RenderCarsInView(view);
}

bool GetEnvironmentMapFocus(bVector3 *focus)
{
    const Car *car = nullptr;
    if (TheWorld == nullptr) return false;
    const CameraMover *mover = eGetView(1)->GetFirstMover();
    if (mover != nullptr) car = mover->GetTargetCar();
    // Each fallback is tried only while no car has been found. On failure the caller's focus is
    // left unwritten.
    if (car == nullptr && gPlayers[0] != nullptr) car = gPlayers[0]->car;
    if (car == nullptr && TheWorld->CarList.GetHead() != TheWorld->CarList.EndOfList()) car = TheWorld->CarList.GetHead();
    if (car == nullptr) return false;
    const bVector3 p = *car->GetPosition();
    *focus = bVector3(p.x, p.y, p.z + 0.95f);
    return true;
}

static void SetEnvironmentMapFocus()
{
    bVector3 focus;
    const Camera *camera = eGetView(1)->GetCamera();
    // Without a camera or a focus the cube views keep their previous placement.
    if (camera != nullptr && GetEnvironmentMapFocus(&focus))
        eUpdateEnvironmentCubeViews(eGetCubeViewList(), camera->position.Vec3(), focus);
}

void InstallCarRenderRaceLinks()
{
    gRenderPassLinks.RenderCarEnvironmentMap = SetEnvironmentMapFocus;
    gRaceCarRenderLinks.BindCarRender = BindCarRender;
    gRaceCarRenderLinks.ReleaseCarRender = ReleaseCarRender;
    // A changed ride reuses the existing render data: texture entries are refreshed, but the part
    // models are not loaded again.
    gRaceCarRenderLinks.RefreshCarSkins = [](Car *car, void *data) { ((CarRenderInfo *)data)->SetRideInfo(car->Ride); };
    gRaceCarRenderLinks.InitCarRenderServices = InitCarRenderServices;
    gRaceCarRenderLinks.ReleaseCarRenderServices = [] {
        ReleaseCarEmitterPositions();
        SkyUnload();
    };
    // A new world allows the sky and parks the rain on a wet road.
    // STAND-IN: the sky's load is requested here until the track streamer's reset requests it.
    gRaceCarRenderLinks.EmitCarEffect = [](Car *car, int type, float intensity, int param, const bVector3 *position) {
        CarEmitEffect(car, type, intensity, param, position);
    };
    gRaceCarRenderLinks.GetPrecipitationAt = GetRainAmountAt;
    gRaceCarRenderLinks.InitPrecipitation = [] {
        SkyInitForWorld();
        SkyRequestLoad();
        InitPrecipitationForWorld();
    };
    gRenderPassLinks.RenderRaceCars = RenderRaceCars;
    gRenderPassLinks.RenderCarsInReflection = RenderMirroredCars;
    gRenderPassLinks.RenderCarLightGlows = [](eView *view, int mode) { RenderCarLightGlows(view, mode); };
    gRenderPassLinks.RenderWorldCarLights = RenderCarNeon;
    gRenderPassLinks.RenderWorldCars = RenderHeadlightSplashes;
}
