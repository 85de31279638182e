/*
 * Puts the online-only parts of the HUD on screen: race clock, pause text, message ticker and name
 * tags over remote cars. The constructor looks up the package's objects, hides them and writes
 * each remote racer's name into a tag. After that Update reads the online race manager afresh on
 * each call and decides what is visible, leaving the tags to UpdateTags and PlaceTag. The free
 * functions at the end reach the same message queue through player 0's HUD, and Update advances
 * that queue last.
 */
#include "fe/hud/online/OnlineHUDSupport.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/Timer.h"
#include "base/WorldTime.h"
#include "base/bPrintf.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/owner/HudText.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "render/engine/eDisplay.h"
#include "render/views/Camera.h"
#include "render/views/eView.h"

namespace
{

const float kTagHeight = 1.7f;           // above the car, along its up axis
const float kTagRangeSquared = 10000.0f; // 100 m
const float kFullSizeDistance = 25.0f;

int CoordinatorState() { return TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : RCSTATE_NONE; }

// Null when player 0, its HUD or the HUD's online element does not exist; the posting functions
// then drop the message.
OnlineHUDSupport *FirstPlayerOnline()
{
    Player *p = gPlayersByIndex[0];
    FEngHUD *hud = p != nullptr ? (FEngHUD *)p->hud : nullptr;
    return hud != nullptr ? hud->Online : nullptr;
}

// Racer states that keep a tag hidden, consulted by UpdateTags once the online race's own State is
// above 3.
bool OutState(int state) { return state == 0 || state == 4 || state == 5 || state == 6; }

} // namespace

// Between 25 m and 50 m the scale falls as 25 / distance: 40 m gives 0.625, while 100 m would give
// 0.25 and is held at 0.5. Zero, negative and NaN distances fail the first test and return full
// size, so the division never sees zero.
float OnlineTagScale(float distance)
{
    if (!(distance > 0.0f)) return 1.0f;
    const float s = kFullSizeDistance / distance;
    return s < 0.5f ? 0.5f : s > 1.0f ? 1.0f : s;
}

OnlineHUDSupport::OnlineHUDSupport(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(14))
{
    Ticker = List(Find("Online_DATA_01"));
    Clock = List(Find("Online_DATA_02"));
    Timer = List(Find("Online_Timer"));
    HurryCounter = List(Find("Hurry_Counter"));
    for (FEObject *o : {Ticker, Clock, Timer, HurryCounter}) FEngHideObject(o);
    const OnlineRaceManager &m = TheOnlineRaceManager;
    const bool tags = HudOnlineNameTags() && m.IsOnline();
    for (int i = 0; i < ONLINE_NAME_TAGS; i++)
    {
        char name[24];
        bSPrintf(name, "ONLINE_PLAYER_%d", i + 1);
        FEObject *tag = Tags[i] = List(Find(name));
        // With tags off or no world the car stays null, so the racer does too, and the tag takes
        // the hiding branch below.
        Car *car = tags && TheWorld != nullptr ? TheWorld->GetCar(i) : nullptr;
        const OnlineRacer *racer = car != nullptr ? m.FindRacerByDriverIndex(car->CarId) : nullptr;
        if (tag == nullptr) continue;
        if (racer == nullptr || racer == m.LocalRacer || racer->IsLocal)
        {
            FEngHideObject(tag);
            continue;
        }
        // The name is written only here. Later calls to UpdateTags just recolour, move, scale,
        // show or hide the tag, so slot i must keep meaning world car i.
        FEngSetObjectColor(tag, ONLINE_TAG_WHITE);
        // Only the low four bits are replaced, the rest of the justification is kept.
        tag->Justification = (tag->Justification & ~0xFu) | 5u;
        tag->Flags |= 0x100u;
        // The name is copied as a fixed-size field and terminated here, so a name that fills the
        // whole field still prints correctly.
        char text[ONLINE_RACER_NAME + 1];
        std::memcpy(text, racer->Name, ONLINE_RACER_NAME);
        text[ONLINE_RACER_NAME] = 0;
        HudPrintText(PlayerIndex, tag, "%s", text);
        FEngShowObject(tag);
    }
    Messages.Text = Ticker;
    Messages.PlayerIndex = PlayerIndex;
}

// The ticker's messages and their text go with the HUD's package.
OnlineHUDSupport::~OnlineHUDSupport() = default;

void OnlineHUDSupport::Update(Player *)
{
    const OnlineRaceManager &m = TheOnlineRaceManager;
    // 1. The pre-race text.
    FEngHideObject(HurryCounter);
    if (CoordinatorState() == RCSTATE_PAUSE)
    {
        HudSetLabel(PlayerIndex, Timer, HUD_LABEL_DISCONNECTED);
        FEngShowObject(Timer);
    }
    else
        FEngHideObject(Timer);
    // 2. The race clock, with the hurry message on every even second.
    const OnlineRacer *local = m.LocalRacer;
    // Without a local racer the time becomes -1, which hides the clock below and keeps `local`
    // from being used while null.
    const float t = local != nullptr ? local->GetTimeLeft() : -1.0f;
    if (t < 0.0f || m.State == 0 || m.State == 4 || m.State == 5 || m.State == 6)
        FEngHideObject(Clock);
    else
    {
        // The time is converted at 4000 ticks per second and rounded, so 12.5 s becomes 50000. The
        // `::` is needed because the member Timer hides the class of that name.
        char text[16];
        ::Timer((int32_t)(t * 4000.0f + 0.5f)).Print(text, 0);
        HudPrintReadout(Clock, "%s", text);
        FEngShowObject(Clock);
        const Car *car = local->GetCar();
        const bool done = car != nullptr && car->Racing != nullptr && car->Racing->HasFinished();
        // The time counts as being on a whole second when it is within one time step of it. With a
        // step of 0.017 s, 10.01 is close to 10, which is even, and pushes the message; 11.01 is
        // close to 11 and does not. Zero counts as even. A racer who has finished gets no message.
        const float whole = std::floor(t + 0.5f);
        if (!done && std::fabs(t - whole) < gWorldTime.TimeStep && ((int)whole % 2) == 0)
            Messages.Push(HudLabelText(HUD_LABEL_HURRY));
    }
    // 3. The name tags.
    UpdateTags();
    // 4. The ticker.
    Messages.Update(gWorldTime.TimeStep);
}

void OnlineHUDSupport::UpdateTags()
{
    const OnlineRaceManager &m = TheOnlineRaceManager;
    const bool off = !HudOnlineNameTags() || m.State == 4 || m.State == 6 || CoordinatorState() == RCSTATE_PAUSE;
    for (int i = 0; i < ONLINE_NAME_TAGS; i++)
    {
        FEObject *tag = Tags[i];
        if (tag == nullptr) continue;
        Car *car = !off && TheWorld != nullptr ? TheWorld->GetCar(i) : nullptr;
        const OnlineRacer *racer = car != nullptr ? m.FindRacerByDriverIndex(car->CarId) : nullptr;
        // PlaceTag has to stay last in this chain: it needs a car and a racer that exist, and it
        // shows the tag itself when it succeeds.
        if (car == nullptr || car->IsFadingInView(nullptr) || racer == nullptr || (m.State > 3 && OutState(racer->State)) ||
            racer == m.LocalRacer || racer->IsLocal || !PlaceTag(tag, racer, i))
            FEngHideObject(tag);
    }
}

// Places a remote racer's tag over its car when the car is in front of view 1's camera, nearer than
// 100 m and on the screen; false when it is not to be shown.
bool OnlineHUDSupport::PlaceTag(FEObject *tag, const OnlineRacer *racer, int carIndex)
{
    const Car *car = TheWorld->GetCar(carIndex);
    eView *view = eGetView(1);
    const Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr) return false;
    const bVector3 eye = camera->position.Vec3();
    const bVector3 forward = camera->direction.Vec3();
    const bVector3 at = car->Body.position;
    const bVector3 to = at - eye;
    const float squared = bDot(to, to);
    // Compared as squares to avoid a root for rejected cars: 60 m gives 3600 and passes, exactly
    // 100 m gives 10000 and fails.
    if (bDot(to, forward) < 0.0f || !(squared > 0.0f && squared < kTagRangeSquared)) return false;
    const bVector3 up = car->Body.matrix.v2.Vec3();
    const bVector3 head = at + up * kTagHeight;
    // The raised point is tested again, because a tilted car can be in front of the camera while
    // the point above it is not.
    if (bDot(head - eye, forward) <= 0.0f) return false;
    bVector3 screen;
    view->GetScreenPosition(&screen, head);
    const float width = (float)eGetScreenWidth(), height = (float)eGetScreenHeight();
    if (!(width > 0.0f && height > 0.0f)) return false;
    // Written as a negated range test so that NaN coordinates are rejected too.
    if (!(screen.x >= 0.0f && screen.x <= width && screen.y >= 0.0f && screen.y <= height)) return false;
    // Screen pixels are scaled to a 640 by 480 layout and then measured from its centre. On a 1280
    // by 960 screen, pixel (960, 240) becomes (480, 120) and the tag is centred at (160, -120).
    const float x = screen.x * 640.0f / width, y = screen.y * 480.0f / height;
    FEngSetObjectColor(tag, racer->IsCheating() ? ONLINE_TAG_FLAGGED : ONLINE_TAG_WHITE);
    FEngSetObjectCenter(tag, x - 320.0f, y - 240.0f);
    const float scale = OnlineTagScale(std::sqrt(squared));
    FEngSetObjectScaleX(tag, scale);
    FEngSetObjectScaleY(tag, scale);
    FEngShowObject(tag);
    return true;
}

// A null name is printed as an empty string.
void HUDPostRacerName(const char *name)
{
    char text[256];
    bSPrintf(text, HudLabelText(ONLINE_LABEL_RACER_LEFT), name != nullptr ? name : "");
    if (TheOnlineRaceManager.State == ONLINE_STATE_OVER)
    {
        HudPostResultsMessage(text);
        return;
    }
    if (OnlineHUDSupport *online = FirstPlayerOnline()) online->Messages.Push(text);
}

void HUDPostRacerMessage(const OnlineRacer *racer)
{
    if (racer == nullptr) return;
    char name[ONLINE_RACER_NAME + 1];
    std::memcpy(name, racer->Name, ONLINE_RACER_NAME);
    name[ONLINE_RACER_NAME] = 0;
    HUDPostRacerName(name);
}

void HUDPostLagWarning()
{
    if (OnlineHUDSupport *online = FirstPlayerOnline()) online->Messages.Push(HudLabelText(ONLINE_LABEL_LAG));
}
