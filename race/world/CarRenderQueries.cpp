// What the car renderer reads of a car in one view.
#include "base/WorldTime.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"

// Selects what a view sees by testing its bit in a 32-bit mask; a view outside 0 to 31 counts as
// unset, which also avoids an invalid shift. One shared mask switches position, body matrix and
// wheel matrices to the alternate set together.
static bool ViewBit(uint32_t mask, int view)
{
    return view >= 0 && view < 32 && (mask >> view & 1u) != 0;
}

const bVector3 *Car::GetRenderPosition(int view) const
{
    return ViewBit(AltTransformViewMask, view) ? &AltPosition : &Body.position;
}

const bMatrix4 *Car::GetRenderMatrix(int view) const
{
    return ViewBit(AltTransformViewMask, view) ? &AltMatrix : &Body.matrix;
}

bool Car::ShouldBlinkInView(int view) const
{
    // Tested first, so this mask overrides both a running blink and BlinkViewMask.
    if (ViewBit(NeverBlinkViewMask, view)) return false;
    // At 4000 ticks a second, StartBlink(0.5f) keeps this true for the next 1999 ticks.
    if ((float)(gWorldTime.Ticks4000 - BlinkStart) * 0.00025f < BlinkDuration) return true;
    return ViewBit(BlinkViewMask, view);
}

void Car::StartBlink(float seconds)
{
    BlinkStart = gWorldTime.Ticks4000;
    BlinkDuration = seconds;
}

int Car::GetFlaggedWheelCount() const
{
    int n = 0;
    // Counts the wheels whose entry is zero, so a car with every wheel down gives 0.
    for (int i = 0; i < CAR_WHEELS; i++) n += Body.wheelOnGround[i] == 0 ? 1 : 0;
    return n;
}

float Car::GetForwardSpeed() const
{
    const bVector3 f = GetForwardVector();
    // The dot product keeps the sign: negative when moving backwards, near zero in a pure sideways
    // slide.
    return f.x * Body.velocity.x + f.y * Body.velocity.y + f.z * Body.velocity.z;
}

void Car::GetWheelAndBrakeMatrices(bMatrix4 *first, bMatrix4 *second, int view) const
{
    const bool alternate = ViewBit(AltTransformViewMask, view);
    BuildWheelMatrices(first, alternate ? 0xFu : 0u);
    for (int i = 0; i < CAR_WHEELS; i++) second[i] = first[i];
}

void Car::GetWheelMatrices(bMatrix4 *out, int view) const
{
    if (ViewBit(AltTransformViewMask, view))
    {
        BuildWheelMatrices(out, 0xFu);
        return;
    }
    // Without the alternate transform the stored matrices are copied, not rebuilt.
    for (int i = 0; i < CAR_WHEELS; i++) out[i] = Body.wheelMatrix[i];
}
