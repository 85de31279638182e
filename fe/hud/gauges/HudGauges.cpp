/*
 * Draws the car's dials, bars and lights from its live state. The gauge constructors look up their
 * objects by name, and the two tachometers also take textures from the car's tuning there, because
 * the car may not be bound yet. Update then reads speed, rpm, gear, boost or nitrous from the
 * player's car and turns it into rotations, bar sizes, colours and texts through the shared HUD
 * helpers. Split screen and drag races choose different objects and ranges, and the drag
 * tachometer also keeps flags between frames so that a shift message starts once.
 */
#include "fe/hud/gauges/HudGauges.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "base/StringHash.h"
#include "base/Timer.h"
#include "base/WorldTime.h"
#include "runstate/FrameClock.h"
#include "cars/parts/CarPart.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "fe/hud/owner/HudText.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "performance/CarPerformance.h"
#include "performance/TuningRecord.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/TachometerTextures.h"
#include "race/coordinator/UnitsOption.h"
#include "race/online/OnlineCarState.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/world/Car.h"
#include "render/packs/TextureInfo.h"

// The nitrous mask's last rotation with its sign turned: 28 for a full tank, 180 for an empty one.
// It changes only when NitrousGauge rotates the mask, so drag and split-screen gauges leave it
// alone.
float gHudNitrousMaskAngle;

namespace
{

// Colours are ARGB with alpha in the top byte. Lit and unlit lights share their red, green and
// blue and differ in alpha, so an unlit light looks faded.
const uint32_t kLit = 0xFFCCF48A, kLitTop = 0xFFC80B0B, kUnlit = 0x64CCF48A, kUnlitTop = 0x7DC80B0B;
const uint32_t kUnitsMetric = 0x6E4D6A2F;   // the speed units' labels
const uint32_t kUnitsImperial = 0x6E4D56E2;

// Rows are performance classes 0 to 3, columns the raw gear number, where 0 is reverse, 1 neutral
// and 2 first gear. Class 2 in gear 3, shown as "2", has a window of 300 rpm.
const float kShiftWindows[4][9] = {
    {0, 560, 360, 175, 160, 140, 140, 0, 0},
    {0, 600, 400, 230, 220, 160, 160, 0, 0},
    {0, 850, 550, 300, 250, 200, 180, 0, 0},
    {0, 1100, 750, 400, 325, 290, 230, 0, 0},
};

// The texture size of an image; false without a loaded texture.
bool TextureSize(const FEObject *object, float *width, float *height)
{
    if (object == nullptr) return false;
    const TextureInfo *t = eFindTextureInfo(object->ResourceHandle, 0, 1);
    if (t == nullptr) return false;
    *width = t->Width;
    *height = t->Height;
    return true;
}

float WrapDegrees(float angle)
{
    // One turn is added or taken away, so the result lies in 0 to 360 only for input from -360 to
    // 720.
    if (angle > 360.0f) angle -= 360.0f;
    if (angle < 0.0f) angle += 360.0f;
    return angle;
}

float RpmFraction(float rpm, const EngineTuning &engine)
{
    // Written as a negated test so that a NaN maximum is caught along with zero and negative ones;
    // the division below then has a positive divisor.
    if (!(engine.MaxRpm > 0.0f)) return 0.0f;
    const float t = rpm / engine.MaxRpm;
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

// The rpm the gauges show: a remote online car's reported rpm, else the car's.
float GaugeRpm(const Car *car, bool alwaysCar)
{
    if (!alwaysCar && car->OnlineState != nullptr && car->IsRemote())
        return car->OnlineState->Decoded.EngineSpeed;
    return car->Body.rpm;
}

void ShowSpeed(int playerIndex, FEObject *speed, FEObject *units, const Car *car)
{
    const bool metric = UseMetricUnits();
    HudSetLabel(playerIndex, units, metric ? kUnitsMetric : kUnitsImperial);
    // The speed is in metres per second. Its sign is dropped, so reversing reads as positive, and
    // the fraction is cut off: -20.5 shows 73 km/h or 45 mph.
    const int shown = (int)(std::fabs(car->Body.speed) * (metric ? 3.6f : 2.237f));
    char text[16];
    std::snprintf(text, sizeof(text), "%3d", shown);
    HudPrintReadout(speed, "%s", text);
    // The trace follows the speed in tens of km/h (mph).
    HudTraceReadoutStep(playerIndex, speed, text, shown / 10);
}

int PerformanceClass(Car *car)
{
    // A missing ride or a class outside 0 to 3 counts as class 0, which keeps the result a valid
    // row of the shift window table.
    const int c = car->Ride != nullptr ? car->Ride->GetPerformance().GetClass() : 0;
    return c >= 0 && c < 4 ? c : 0;
}

void ShowLights(FEObject *const *lights, int count, int lit, int topFrom)
{
    // Lights below index lit are on, and those from topFrom upward use the top colours. A lit
    // count above the number of lights just turns them all on, since it is compared and not used
    // as an index.
    for (int i = 0; i < count; i++)
    {
        const bool top = i >= topFrom;
        FEngSetObjectColor(lights[i], i < lit ? (top ? kLitTop : kLit) : (top ? kUnlitTop : kUnlit));
    }
}

// The tint of a part slot's "RED", "GREEN" and "BLUE" attributes (255 each without a part).
void SlotTint(const RideInfo *ride, int slot, uint8_t out[4])
{
    const CarPart *part = ride != nullptr ? ride->GetPart(slot) : nullptr;
    out[0] = part != nullptr ? (uint8_t)part->GetAttribute(bStringHash("RED"), 255) : 255;
    out[1] = part != nullptr ? (uint8_t)part->GetAttribute(bStringHash("GREEN"), 255) : 255;
    out[2] = part != nullptr ? (uint8_t)part->GetAttribute(bStringHash("BLUE"), 255) : 255;
    out[3] = 255;
}

uint32_t Argb(const uint8_t c[4])
{
    // The array is ordered red, green, blue, alpha, while the object colour has alpha first: {255,
    // 128, 0, 255} becomes 0xFFFF8000.
    return ((uint32_t)c[3] << 24) | ((uint32_t)c[0] << 16) | ((uint32_t)c[1] << 8) | c[2];
}

// Sets the dial's textures from the car's tachometer set; true when the numbers have a texture.
bool SetDialTextures(const TuningRecord &tuning, int hudIndex, FEObject *numbers, FEObject *fill, FEObject *needle,
                     FEObject *turboLines, FEObject *turboDial, FEObject *turboFill, FEObject *redline)
{
    TachometerTextureSet set;
    GetTachometerTextures(tuning.Engine, &set, hudIndex);
    // A zero entry in the set leaves the object's present texture in place. The redline takes its
    // entry without this test.
    if (set.linesTexture != 0) FEngSetTextureHash(numbers, set.linesTexture);
    if (set.fillTexture != 0) FEngSetTextureHash(fill, set.fillTexture);
    if (set.rpmDialTexture != 0) FEngSetTextureHash(needle, set.rpmDialTexture);
    if (set.turboLinesTexture != 0) FEngSetTextureHash(turboLines, set.turboLinesTexture);
    if (set.turboDialTexture != 0) FEngSetTextureHash(turboDial, set.turboDialTexture);
    if (set.turboFillTexture != 0) FEngSetTextureHash(turboFill, set.turboFillTexture);
    FEngSetTextureHash(redline, set.redlineTexture);
    return set.linesTexture != 0;
}

// The ride and tuning of the player with this index: its car's when one is bound, else the race's
// driver record's, as when the HUD is made with the player before its car is bound.
bool IndexRide(int playerIndex, const RideInfo **ride, const TuningRecord **tuning)
{
    const Car *car = playerIndex >= 0 && playerIndex < PLAYER_MAX && gPlayersByIndex[playerIndex] != nullptr
                         ? gPlayersByIndex[playerIndex]->car
                         : nullptr;
    // The tuning decides whether the car's record is used. Its ride may still be null when this
    // returns true, so callers must test the ride before asking it for parts.
    if (car != nullptr && car->Tuning != nullptr)
    {
        *ride = car->Ride;
        *tuning = car->Tuning;
        return true;
    }
    DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(playerIndex);
    if (driver == nullptr) return false;
    *ride = &driver->GetRide();
    *tuning = &driver->GetRide().GetPerformance().GetTuning(true);
    return true;
}

void BarFill(FEObject *object, float value, float maximum, float inset0, float inset1, bool vertical)
{
    float w = 0.0f, h = 0.0f;
    if (!TextureSize(object, &w, &h)) return;
    const float e = vertical ? h : w;
    if (!(e > 0.0f)) return;
    // f is the part of the texture cut away. inset0 is the length still drawn at zero and inset1
    // the length cut at the maximum: with a 256 texel edge and insets of 64, f runs from 0.75 down
    // to 0.25, and a half value gives 0.5 and a length of 128.
    const float f = HUDMapRange(0.0f, maximum, (e - inset0) / e, inset1 / e, value);
    float ow = 0.0f, oh = 0.0f, cx = 0.0f, cy = 0.0f;
    FEngGetObjectSize(object, &ow, &oh);
    FEngGetObjectCenter(object, &cx, &cy);
    if (vertical)
    {
        // The texture's top edge moves with the bar, so the picture is cropped and not squashed.
        // The centre shifts by half the lost height, which holds the edge at the greater y still;
        // the next call can therefore start from the already shortened bar without drifting.
        if (float *uv = object->PropFloats(FE_PROP_UPPER_LEFT + 1, 1)) *uv = f;
        const float nh = e * (1.0f - f);
        FEngSetObjectSize(object, ow, nh);
        FEngSetObjectCenter(object, cx, cy + (oh - nh) * 0.5f);
    }
    else
    {
        // The right edge is cropped here, and the centre moves left by half the lost width so that
        // the left edge stays where it was.
        if (float *uv = object->PropFloats(FE_PROP_LOWER_RIGHT, 1)) *uv = 1.0f - f;
        const float nw = e * (1.0f - f);
        FEngSetObjectSize(object, nw, oh);
        FEngSetObjectCenter(object, cx - (ow - nw) * 0.5f, cy);
    }
    // The texture edge was written straight into the object's properties, so the change is marked
    // here by hand.
    object->Flags |= FE_OBJ_DIRTY | FE_OBJ_TRANSFORM_CHANGING;
}

} // namespace

float HUDMapRange(float x0, float x1, float y0, float y1, float x)
{
    // Values outside the range are held at its ends. The two tests also cover x0 equal to x1,
    // where any ordinary x meets one of them and the division is not reached. y0 may be above y1,
    // as the bars use it.
    if (x <= x0) return y0;
    if (x >= x1) return y1;
    return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

void HUDBarFillVertical(FEObject *object, float value, float maximum, float topInset, float bottomInset)
{
    BarFill(object, value, maximum, topInset, bottomInset, true);
}

void HUDBarFillHorizontal(FEObject *object, float value, float maximum, float leftInset, float rightInset)
{
    BarFill(object, value, maximum, leftInset, rightInset, false);
}

float HUDNeedleAngle(float rpm, float sweep, const EngineTuning &engine)
{
    const float t = RpmFraction(rpm, engine);
    // A sweep of zero or less is taken the long way round by adding a full turn. With a sweep of
    // 235, half the maximum rpm gives 117.5 degrees.
    return WrapDegrees(t * (sweep > 0.0f ? sweep : sweep + 360.0f));
}

float HUDDragNeedleAngle(float rpm, const EngineTuning &engine, const float angles[4], bool splitScreen)
{
    const float t = RpmFraction(rpm, engine);
    // The first pair of angles serves split screen, the second the single view. From -135 to 135,
    // half the maximum rpm gives 0. When the end is not above the start, the needle passes through
    // 360 degrees instead.
    const float start = angles[splitScreen ? 0 : 2], end = angles[splitScreen ? 1 : 3];
    float angle = start + t * (end > start ? end - start : end + 360.0f - start);
    if (angle > 360.0f) angle -= 360.0f;
    if (angle < -360.0f) angle += 360.0f;
    return angle;
}

float HUDTurboAngle(float boost, float start, float end)
{
    // Boost runs from -1 at the start angle to 1 at the end angle, so no boost stands midway:
    // between -14 and 222 that is 104 degrees. A boost of -1 gives -14, which wraps to 346.
    return WrapDegrees(start + (boost + 1.0f) * 0.5f * (end - start));
}

void HUDLerpColour(float out[4], const float to[4], const float from[4], float t)
{
    // t itself is not limited, so a value above 1 carries a channel past its target; the clamp
    // keeps the result within the 0 to 255 that HUDPackColour needs to stay inside one byte per
    // channel.
    for (int i = 0; i < 4; i++)
    {
        const float v = from[i] + (to[i] - from[i]) * t;
        out[i] = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
    }
}

uint32_t HUDPackColour(const float c[4])
{
    return ((uint32_t)c[3] << 24) | ((uint32_t)c[0] << 16) | ((uint32_t)c[1] << 8) | (uint32_t)c[2];
}

char HUDGearLetter(int gear)
{
    static const char kLetters[10] = {'A', 'R', 'N', '1', '2', '3', '4', '5', '6', '7'};
    // The table starts at gear -1, hence the shift by one: gear 0 gives R, 1 gives N and 2 gives
    // 1. Other numbers show X.
    return gear >= -1 && gear <= 8 ? kLetters[gear + 1] : 'X';
}

float HUDShiftWindow(int performanceClass, int gear)
{
    if (performanceClass < 0 || performanceClass > 3 || gear < 0 || gear > 8) return 0.0f;
    return kShiftWindows[performanceClass][gear];
}

float HUDTachometerFullScale(const EngineTuning &engine)
{
    static const float kScale[4] = {10500.0f, 9500.0f, 8500.0f, 7500.0f};
    // Two neighbouring tachometer classes share one scale, so classes 0 and 1 read to 10500 and
    // classes 6 and 7 to 7500. The class must lie in 0 to 7 for the index to hold.
    return kScale[GetTachometerClass(engine) / 2];
}

Car *HudPlayerCar(const Player *player) { return player != nullptr ? player->car : nullptr; }

bool HudIsSplitScreen() { return RacePlayerCount() > 1; }

// --- Tachometer --------------------------------------------------------------------------------

Tachometer::Tachometer(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(5) | HudBitMask(6) | HudBitMask(28)), Lights(),
      Tints(), NoNumberTexture(false), Sweep(235.0f)
{
    TurboLines = List(Find("3rdperson_Turbolines"));
    TurboFill = List(Find("3rdperson_Turbofill"));
    TurboDial = List(Find("3rdperson_TurboDial"));
    Needle = List(Find("3rdPersonNeedle"));
    Numbers = List(Find("3rdPersonTachRPMNumbers"));
    Speed = List(Find("3rdPersonSpeed"));
    Units = List(Find("3rdPersonSpeedUnits"));
    ShiftUp = List(Find("3rdPersonShiftUp"));
    Gear = List(Find("3rdPersonGear"));
    OptimalRpm = List(Find("OptimalRPM"));
    GearBacking = List(Find("GearBkg"));
    PerfectShift = List(Find("PerfectShift"));
    MissedShift = List(Find("MissedShift"));
    Redline = List(Find("Redline"));
    Fill = List(Find("tach_fill"));
    List(FindImage("Drift_Angle_Backing2"));
    ShiftLight = nullptr;
    Backing = nullptr;
    // The rpm light row exists only in split screen; otherwise Lights stays null from the
    // initialiser. Update picks between needle and lights by the same test, so both must agree on
    // the layout.
    if (!HudIsSplitScreen())
        ShiftLight = List(Find("Shift_light"));
    else
    {
        for (int i = 0; i < 7; i++)
        {
            char name[16];
            FEngSPrintf(name, sizeof(name), "RPM_%d", i + 1);
            Lights[i] = List(Find(name));
        }
        ShiftLight = List(Find("Shift_light_back"));
        Backing = List(Find("SS_HudBacking"));
    }
    const RideInfo *ride = nullptr;
    const TuningRecord *dial = nullptr;
    if (IndexRide(playerIndex, &ride, &dial))
    {
        const TuningRecord &tuning = *dial;
        // Part slot 163 chooses the dial set through its HUDINDEX attribute; with no ride or no
        // part the index is 0.
        const CarPart *index = ride != nullptr ? ride->GetPart(163) : nullptr;
        const int hudIndex = index != nullptr ? (int)index->GetAttribute(bStringHash("HUDINDEX"), 0) : 0;
        NoNumberTexture = !SetDialTextures(tuning, hudIndex, Numbers, Fill, Needle, TurboLines, TurboDial, TurboFill,
                                           Redline);
        SlotTint(ride, 164, Tints[0]);
        SlotTint(ride, 165, Tints[1]);
        SlotTint(ride, 166, Tints[2]);
        FEngSetObjectColor(Fill, Argb(Tints[0]));
        FEngSetObjectColor(TurboFill, Argb(Tints[0]));
        FEngSetObjectColor(Needle, Argb(Tints[1]));
        FEngSetObjectColor(TurboDial, Argb(Tints[1]));
        FEngSetObjectColor(Numbers, Argb(Tints[2]));
        FEngSetObjectColor(TurboLines, Argb(Tints[2]));
        // The sweep shrinks with the engine's maximum so that the needle matches the printed dial.
        // An engine with 9000 rpm on the 10500 scale sweeps about 201.4 degrees, and 4500 rpm then
        // stands at 100.7, the same place as 4500/10500 of 235.
        Sweep = tuning.Engine.MaxRpm / HUDTachometerFullScale(tuning.Engine) * 235.0f;
    }
}

void Tachometer::Update(Player *player)
{
    Car *car = HudPlayerCar(player);
    if (car != nullptr && IsOn())
    {
        const float rpm = GaugeRpm(car, false);
        ShowSpeed(PlayerIndex, Speed, Units, car);
        const EngineTuning *engine = car->Tuning != nullptr ? &car->Tuning->Engine : nullptr;
        // The split view replaces the needle with seven lights. One is lit even at zero rpm; 4000
        // of 8000 rpm gives 1 + 3 = 4, and the last two use the top colours.
        if (!HudIsSplitScreen())
        {
            if (engine != nullptr) FEngSetObjectRotation(Needle, HUDNeedleAngle(rpm, Sweep, *engine));
        }
        else if (engine != nullptr && engine->MaxRpm > 0.0f)
            ShowLights(Lights, 7, 1 + (int)(7.0f * rpm / engine->MaxRpm), 5);
        const int gear = car->Body.gear;
        HudPrintText(PlayerIndex, Gear, "%c", HUDGearLetter(gear));
        FEngSetObjectColor(Gear, car->HasEngineFlag() ? 0xFFC3C3C3u : 0xFFFF8040u);
        // STAND-IN: the physics mover's own per-gear window replaces the class table for cars it
        // drives once the mover reports it.
        const float window = HUDShiftWindow(PerformanceClass(car), gear);
        // The light comes on shortly before the gear's engine value: with a value of 7000 and a
        // window of 300, above 6715 rpm. A zero window moves that point to the value itself.
        if (rpm > car->GetEngineValue(gear) - 0.95f * window)
            FEngShowObject(ShiftLight);
        else
            FEngHideObject(ShiftLight);
    }
    // This stands outside the test for a car and an active element, so dial parts without a
    // texture are hidden on each update.
    if (NoNumberTexture)
    {
        FEngHideObject(Numbers);
        FEngHideObject(Redline);
    }
}

// --- DragRaceTachometer ------------------------------------------------------------------------

DragRaceTachometer::DragRaceTachometer(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(5) | HudBitMask(6) | HudBitMask(28)), Lights(), PreviousGear(1),
      CurrentGear(0), MessageA(false), MessageB(false), MessageCZero(false), MessageCNegative(false),
      OverRevBlinking(false), OverRevStamped(false), OverRevStamp(0), GearColour(0), NeedleColour(0),
      NoNumberTexture(false), Angles{-120.0f, 120.0f, -135.0f, 135.0f}
{
    Fill = List(Find("RPM_fill"));
    List(Find("Drag_Turbo_Backing"));
    List(Find("Drag_Turbo_Lines"));
    List(Find("Drag_Position_Backing_03"));
    Numbers = List(Find("3rdPersonTachRPMNumbers"));
    Redline = List(Find("RPM_Redline"));
    Needle = List(Find("3rdPersonNeedle"));
    Gear = List(Find("3rdPersonGear"));
    ShiftMessage = List(Find("ShiftMessage"));
    Units = List(Find("3rdPersonSpeedUnits"));
    Speed = List(Find("3rdPersonSpeed"));
    ShiftLight = List(Find("Shift_light"));
    for (int i = 0; i < 12; i++)
    {
        char name[16];
        FEngSPrintf(name, sizeof(name), "RPM_%d", i + 1);
        Lights[i] = List(Find(name));
    }
    // With performance tuning on, the speed is hidden once here and Update leaves it alone by the
    // same test.
    if (TheRaceParameters.PerformanceTuning != 0)
    {
        FEngHideObject(Speed);
        FEngHideObject(Units);
    }
    const RideInfo *ride = nullptr;
    const TuningRecord *tuning = nullptr;
    if (IndexRide(playerIndex, &ride, &tuning))
        NoNumberTexture = !SetDialTextures(*tuning, -1, Numbers, Fill, Needle, nullptr, nullptr, nullptr, Redline);
    // The package's colours are kept before Update changes them: the needle's is both the start of
    // its blend and the colour it returns to.
    GearColour = FEngGetObjectARGB(Gear);
    NeedleColour = FEngGetObjectARGB(Needle);
}

void DragRaceTachometer::Update(Player *player)
{
    Car *car = HudPlayerCar(player);
    if (car == nullptr) return;
    CurrentGear = car->Body.gear;
    // In a drag race the car's own rpm is used even for a remote online car.
    const float rpm = GaugeRpm(car, RaceIsDrag());
    const EngineTuning *engine = car->Tuning != nullptr ? &car->Tuning->Engine : nullptr;
    const float maximum = engine != nullptr ? engine->MaxRpm : 0.0f;
    const bool split = HudIsSplitScreen();
    if (IsOn())
    {
        if (TheRaceParameters.PerformanceTuning == 0) ShowSpeed(PlayerIndex, Speed, Units, car);
        if (!split)
        {
            if (engine != nullptr) FEngSetObjectRotation(Needle, HUDDragNeedleAngle(rpm, *engine, Angles, false));
        }
        else if (maximum > 0.0f)
            ShowLights(Lights, 12, (int)(12.0f * rpm / maximum), 10);

        const float q = car->GetShiftQuality();
        // Over-rev: the redline blinks from the first frame the engine runs past its maximum.
        if (q < 0.0f && !MessageCNegative && rpm > maximum)
        {
            if (!OverRevStamped)
            {
                OverRevStamp = TheFrameClock.RealTime4000;
                OverRevStamped = true;
            }
            if (!OverRevBlinking)
            {
                FEngSetObjectScript(Redline, "Blink", true);
                OverRevBlinking = true;
            }
        }
        else if (OverRevBlinking || OverRevStamped)
        {
            FEngSetObjectScript(Redline, "Init", true);
            OverRevBlinking = OverRevStamped = false;
        }

        HudPrintText(PlayerIndex, Gear, "%c", HUDGearLetter(CurrentGear));
        FEngSetObjectColor(Gear, car->HasEngineFlag() ? GearColour : 0xFFFF8000u);

        // A message hides once its zoom has ended, and its flag clears, except while the player's
        // view is frozen or an AI demo: then the flag stays, so that the message does not show
        // again for the same shift.
        const bool heldView = player->mode == PLAYER_MODE_FROZEN_ZONE || player->mode == PLAYER_MODE_AI_DEMO;
        // The four flags share one message object. Finished messages are cleared before the new
        // ones are tested, so a flag freed here can be raised again in the same frame.
        bool *flags[4] = {&MessageA, &MessageB, &MessageCZero, &MessageCNegative};
        for (bool *f : flags)
            if (*f && !FEngIsScriptRunning(ShiftMessage, "ZoomIn"))
            {
                FEngHideObject(ShiftMessage);
                if (!heldView) *f = false;
            }
        auto show = [&](uint32_t label, bool *flag) {
            HudSetLabel(PlayerIndex, ShiftMessage, label);
            FEngSetObjectScript(ShiftMessage, "ZoomIn", true);
            FEngShowObject(ShiftMessage);
            *flag = true;
        };
        // A quality above 0 and up to 0.5 is good, above that and up to 1 perfect. This must come
        // before the missed and over-rev tests, since raising MessageA holds those back for the
        // same shift.
        if (q > 0.0f && q <= 1.0f && CurrentGear != PreviousGear && !MessageA)
            show(q <= 0.5f ? HUD_LABEL_SHIFT_GOOD : HUD_LABEL_SHIFT_PERFECT, &MessageA);
        if (car->IsShiftBonusRunning() && !MessageB) show(HUD_LABEL_SHIFT_BONUS, &MessageB);
        // Only upshifts during the race count, and a change out of reverse (gear 0) does not. A
        // quality of exactly 0 is a missed shift, a negative one an over-rev.
        if (RaceGetStage() == RACE_STAGE_RACING && PreviousGear != 0 && PreviousGear < CurrentGear && !MessageA &&
            !MessageB)
        {
            if (q == 0.0f && !MessageCZero) show(HUD_LABEL_SHIFT_MISSED, &MessageCZero);
            if (q < 0.0f && !MessageCNegative) show(HUD_LABEL_SHIFT_OVER_REV, &MessageCNegative);
        }

        // The shift light: at least a 500 rpm window in drag races.
        // STAND-IN: the physics mover's own window and shift fraction replace the class table and
        // p = 0 once the mover reports them.
        float window = HUDShiftWindow(PerformanceClass(car), CurrentGear);
        // Class 0 in gear 3 has a table window of 175, which becomes 500 here; with an engine
        // value of 7000 the light then starts at 6500 rpm.
        if (window < 500.0f) window = 500.0f;
        const float p = 0.0f;
        const float threshold = car->GetEngineValue(CurrentGear) - window;
        if ((p == 0.0f && rpm < threshold) || car->IsBodyFlagSet())
        {
            FEngHideObject(ShiftLight);
            FEngSetObjectColor(Needle, NeedleColour);
        }
        else
        {
            FEngShowObject(ShiftLight);
            // Reverse and neutral get the light without the pulse. The script is started only when
            // it is not already running, as a restart in each frame would hold it at its
            // beginning.
            if (CurrentGear >= 2)
            {
                if (!FEngIsScriptRunning(ShiftLight, "PulseBlue")) FEngSetObjectScript(ShiftLight, "PulseBlue", false);
                if (!split)
                {
                    // The packed colour is split into red, green, blue, alpha, the order
                    // HUDPackColour expects back.
                    const uint32_t c = NeedleColour;
                    const float from[4] = {(float)((c >> 16) & 255), (float)((c >> 8) & 255), (float)(c & 255),
                                           (float)(c >> 24)};
                    const float to[4] = {255.0f, 0.0f, 128.0f, 192.0f};
                    float out[4];
                    // The blend reaches its target halfway through the window: with a threshold of
                    // 6500 and a window of 500, 6625 rpm is half blended and 6750 fully.
                    HUDLerpColour(out, to, from, (rpm - threshold) / (window * 0.5f));
                    FEngSetObjectColor(Needle, HUDPackColour(out));
                }
            }
        }
    }
    // The gear is remembered even while the element is off, so a shift made then does not raise a
    // message when the element comes back.
    PreviousGear = CurrentGear;
    if (NoNumberTexture)
    {
        FEngHideObject(Numbers);
        FEngHideObject(Redline);
    }
}

// --- TurboMeter, NitrousGauge, EngineTempGauge -------------------------------------------------

TurboMeter::TurboMeter(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(5) | HudBitMask(6) | HudBitMask(28))
{
    Fill = List(Find("3rdperson_Turbofill"));
    Lines = List(Find("3rdperson_Turbolines"));
    Dial = List(Find("3rdperson_TurboDial"));
    Red1 = List(Find("3rdperson_TurboRed_1"));
    Red2 = List(Find("3rdperson_TurboRed_2"));
    Backing = List(Find("Drift_Angle_Backing2"));
}

void TurboMeter::Update(Player *player)
{
    Car *car = HudPlayerCar(player);
    if (car == nullptr || !IsOn()) return;
    bool hasTurbo = false;
    const float boost = car->GetTurboBoost(&hasTurbo);
    // Visibility is set again on each update, so the meter follows the car's answer if its turbo
    // state changes.
    for (FEObject *o : {Fill, Lines, Dial, Red1, Red2, Backing})
        if (hasTurbo)
            FEngShowObject(o);
        else
            FEngHideObject(o);
    FEngSetObjectRotation(Dial, RaceIsDrag() ? HUDTurboAngle(boost, 158.0f, 96.0f) : HUDTurboAngle(boost, -14.0f, 222.0f));
}

NitrousGauge::NitrousGauge(const char *package, int playerIndex) : HUDElement(package, playerIndex, HudBitMask(50))
{
    Line = List(Find("NOS_Line"));
    Breaker = List(Find("NOS_PowerBoost"));
    Mask = List(Find("NOS_Mask"));
    List(FindImage("NOS_Fill"));
}

void NitrousGauge::Update(Player *player)
{
    Car *car = HudPlayerCar(player);
    if (car == nullptr || !IsOn()) return;
    const float n = car->Body.GetNitrousFraction();
    const bool drag = RaceIsDrag(), split = HudIsSplitScreen();
    auto rotateMask = [&](float fill) {
        // A full tank gives -28 degrees, half a tank -104 and an empty one -180.
        const float angle = -28.0f - (152.0f - 152.0f * fill);
        FEngSetObjectRotation(Mask, angle);
        gHudNitrousMaskAngle = -angle;
    };
    if (n <= 0.0f)
    {
        FEngHideObject(Line);
        FEngHideObject(Breaker);
        return;
    }
    // Up to one tank, one object shows the level: a vertical bar in drag races, a horizontal one
    // in split screen, and otherwise the masked arc.
    if (n <= 1.0f)
    {
        if (!split && drag)
        {
            FEngShowObject(Line);
            FEngHideObject(Breaker);
            HUDBarFillVertical(Line, n, 1.0f, 45.0f, -9.0f);
        }
        else if (!split)
        {
            FEngHideObject(Line);
            FEngShowObject(Breaker);
            rotateMask(n);
            FEngSetObjectColor(Breaker, 0x96005A7Du);
        }
        else
        {
            FEngShowObject(Line);
            FEngHideObject(Breaker);
            if (drag)
                HUDBarFillVertical(Line, n, 1.0f, 64.0f, 64.0f);
            else
                HUDBarFillHorizontal(Line, n, 1.0f, 65.0f, 65.0f);
        }
        return;
    }
    // Over-full: the tank drawn full and the part above one tank beside it.
    FEngShowObject(Line);
    FEngShowObject(Breaker);
    const float d = n - 1.0f;
    // A single view outside drag races reuses the arc for the surplus in a brighter colour: 1.25
    // tanks leave 0.25, which turns the mask to -142 degrees. The other layouts draw the surplus
    // as a second bar.
    if (!drag && !split)
    {
        rotateMask(d);
        FEngSetObjectColor(Breaker, 0x9600B4FAu);
    }
    else if (!drag)
    {
        HUDBarFillHorizontal(Line, 1.0f, 1.0f, 65.0f, 65.0f);
        HUDBarFillHorizontal(Breaker, d, 1.0f, 65.0f, 65.0f);
    }
    else
    {
        // The insets must match those used below one tank, or the bar would jump on crossing it.
        // The negative one stretches a full bar 9 units beyond its texture length.
        const float top = split ? 64.0f : 45.0f, bottom = split ? 64.0f : -9.0f;
        HUDBarFillVertical(Line, 1.0f, 1.0f, top, bottom);
        HUDBarFillVertical(Breaker, d, 1.0f, top, bottom);
    }
}

EngineTempGauge::EngineTempGauge(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(29))
{
    Bar = List(FindImage("HEAT_Bar"));
}

void EngineTempGauge::Update(Player *player)
{
    Car *car = HudPlayerCar(player);
    if (car == nullptr || !IsOn()) return;
    const bool split = HudIsSplitScreen();
    // The value is read on a scale of 0 to 1 and held at those ends. In the single view 105 units
    // of the bar remain at zero and 5 are cut at full; split screen uses 25 for both.
    HUDBarFillVertical(Bar, car->GetEngineFloat(), 1.0f, split ? 25.0f : 105.0f, split ? 25.0f : 5.0f);
}
