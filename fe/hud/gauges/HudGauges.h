#pragma once
// The engine gauges: the tachometer of ordinary races, the drag race's tachometer with its shift
// light and shift messages, the turbo dial, the nitrous gauge and the engine heat bar, with the
// shared needle, bar and colour helpers they draw through.
#include <cstdint>

#include "fe/hud/owner/HUDElement.h"

class Car;
struct EngineTuning;
struct FEObject;
struct Player;

// x mapped linearly from [x0, x1] to [y0, y1]; y0 at or below x0, y1 at or above x1.
float HUDMapRange(float x0, float x1, float y0, float y1, float x);
// Fills a bar from its bottom (vertical) or left (horizontal) edge by value of maximum, between
// the insets (texels of its texture); the fixed edge stays. A bar without a texture, or whose
// texture is 0 high (0 wide), is left as it is.
void HUDBarFillVertical(FEObject *object, float value, float maximum, float topInset, float bottomInset);
void HUDBarFillHorizontal(FEObject *object, float value, float maximum, float leftInset, float rightInset);
// The needle's angle for rpm on a dial sweeping `sweep` degrees (sweep + 360 when not positive),
// wrapped into [0, 360). A maximum rpm of 0 reads as the needle at rest.
float HUDNeedleAngle(float rpm, float sweep, const EngineTuning &engine);
// The drag dial's needle between the angle record's start and end (values 2, 3 for one player,
// 0, 1 in split screen).
float HUDDragNeedleAngle(float rpm, const EngineTuning &engine, const float angles[4], bool splitScreen);
// The turbo dial's angle for boost -1..1 between start and end, wrapped as the needle.
float HUDTurboAngle(float boost, float start, float end);
// Channels from + (to - from) t; colour channels through the engine's clamp, the fourth 0..255.
void HUDLerpColour(float out[4], const float to[4], const float from[4], float t);
// Channels r, g, b, a packed as 0xAARRGGBB.
uint32_t HUDPackColour(const float colour[4]);
// The letter of a gear code (-1 "A", 0 "R", 1 "N", 2.. "1".. "7"); 'X' for any other.
char HUDGearLetter(int gear);
// The rpm below the shift point at which the shift light comes on, by performance class 0..3 and
// gear; 0 outside the table.
float HUDShiftWindow(int performanceClass, int gear);
// The dial's full scale (10500, 9500, 8500 or 7500 rpm) by the engine's tachometer band.
float HUDTachometerFullScale(const EngineTuning &engine);

// The car the gauges read, null without one.
Car *HudPlayerCar(const Player *player);
bool HudIsSplitScreen();

struct Tachometer : HUDElement
{
    FEObject *TurboLines, *TurboFill, *TurboDial, *Needle, *Numbers, *Speed, *Units, *ShiftUp, *Gear, *OptimalRpm,
        *GearBacking, *PerfectShift, *MissedShift, *Redline, *Fill, *ShiftLight, *Backing;
    FEObject *Lights[7];
    uint8_t Tints[3][4];
    bool NoNumberTexture;
    float Sweep;

    Tachometer(const char *package, int playerIndex);
    void Update(Player *player);
};

struct DragRaceTachometer : HUDElement
{
    FEObject *Fill, *Numbers, *Redline, *Needle, *Gear, *ShiftMessage, *Units, *Speed, *ShiftLight;
    FEObject *Lights[12];
    int32_t PreviousGear, CurrentGear;
    bool MessageA, MessageB, MessageCZero, MessageCNegative, OverRevBlinking, OverRevStamped;
    int32_t OverRevStamp;
    uint32_t GearColour, NeedleColour;
    bool NoNumberTexture;
    // The needle's start and end angles: split screen, then one player.
    float Angles[4];

    DragRaceTachometer(const char *package, int playerIndex);
    void Update(Player *player);
};

struct TurboMeter : HUDElement
{
    FEObject *Fill, *Lines, *Dial, *Red1, *Red2, *Backing;

    TurboMeter(const char *package, int playerIndex);
    void Update(Player *player);
};

struct NitrousGauge : HUDElement
{
    FEObject *Line, *Breaker, *Mask;

    NitrousGauge(const char *package, int playerIndex);
    void Update(Player *player);
};

// The nitrous mask's last angle, negated.
extern float gHudNitrousMaskAngle;

struct EngineTempGauge : HUDElement
{
    FEObject *Bar;

    EngineTempGauge(const char *package, int playerIndex);
    void Update(Player *player);
};

// The shift messages' labels.
enum : uint32_t
{
    HUD_LABEL_SHIFT_GOOD = 0x27D2DD45,
    HUD_LABEL_SHIFT_PERFECT = 0x0598B065,
    HUD_LABEL_SHIFT_BONUS = 0x75941DC1,
    HUD_LABEL_SHIFT_MISSED = 0x2303D76C,
    HUD_LABEL_SHIFT_OVER_REV = 0x27D75CD8,
};
