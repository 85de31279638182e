#include "tools/DemoRaceDriver.h"

#include "tools/DemoTrack.h"

#include <cmath>
#include <cstdio>

// Course distances of the two half circles (the rest is straight).
static bool InBend(float distance)
{
    const float s = std::fmod(distance + DEMO_TRACK_LENGTH, DEMO_TRACK_LENGTH);
    return (s >= 170.0f && s < 370.0f) || (s >= 670.0f && s < 870.0f);
}

// The line aimed at: 3 units right of the centre, where the slow scripted
// car leaves the racing line in the middle of the road to the computer
// racers, and past the cones that stand across the road 35 units after the
// start line on their right (lateral -5), the line easing out before them and
// back after.
static const float kKeptLateral = -3.0f;
static const float kConesLateral = -5.0f;

static float LineLateral(float distance)
{
    const float s = std::fmod(distance + DEMO_TRACK_LENGTH, DEMO_TRACK_LENGTH);
    const float out = kConesLateral - kKeptLateral;
    if (s < 5.0f || s > 65.0f) return kKeptLateral;
    if (s < 20.0f) return kKeptLateral + out * (s - 5.0f) / 15.0f;
    if (s < 50.0f) return kConesLateral;
    return kKeptLateral + out * (65.0f - s) / 15.0f;
}

// Passing: a car in the way is one between 6 units behind and 45 ahead along
// the course whose centre lies nearer the kept line across the road than both
// cars' half-widths and half a unit. The line then moves, 0.2 units a look, to
// the nearest place across the road between the right verge and just left of
// the centre that no car blocks; with none free the car holds back behind.
// Nothing is passed while the line eases round the cones.
static const float kPassBehind = 6.0f;
static const float kPassAhead = 45.0f;
static const float kPassGap = 2.3f;
static const float kRightmostLine = -5.2f;
static const float kLeftmostLine = 0.6f;
static const float kPassStep = 0.2f;
static const float kHeldBackSpeed = 11.0f;

static bool NearCones(float distance)
{
    const float s = std::fmod(distance + DEMO_TRACK_LENGTH, DEMO_TRACK_LENGTH);
    return s < 75.0f;
}

struct CarOnCourse
{
    float Along;    // ahead of the driven car (negative behind)
    float Lateral;  // across the road, left positive
};

// The other cars near the driven car, measured along and across the course.
static std::vector<CarOnCourse> CarsAbout(const bVector2 &at, float distance, const std::vector<bVector2> &others)
{
    std::vector<CarOnCourse> near;
    for (const bVector2 &p : others)
    {
        const float dx = p.x - at.x, dy = p.y - at.y;
        if (dx * dx + dy * dy > (kPassAhead + 15.0f) * (kPassAhead + 15.0f)) continue;
        // Searched from its distance along the course's direction here, which a bend shortens.
        const bVector2 direction = GetDemoTrackDirection(distance);
        const float d = FindDemoTrackDistance(p, distance + dx * direction.x + dy * direction.y);
        float along = std::fmod(d - distance, DEMO_TRACK_LENGTH);
        if (along > DEMO_TRACK_LENGTH * 0.5f) along -= DEMO_TRACK_LENGTH;
        if (along < -DEMO_TRACK_LENGTH * 0.5f) along += DEMO_TRACK_LENGTH;
        if (along < -kPassBehind || along > kPassAhead) continue;
        const bVector2 centre = GetDemoTrackPoint(d, 0.0f), left = GetDemoTrackPoint(d, 1.0f) - centre;
        near.push_back({along, (p.x - centre.x) * left.x + (p.y - centre.y) * left.y});
    }
    return near;
}

static bool LineFree(float lateral, const std::vector<CarOnCourse> &cars)
{
    for (const CarOnCourse &c : cars)
        if (std::fabs(c.Lateral - lateral) < kPassGap) return false;
    return true;
}

// The line to keep, moved from the course's kept line to pass the cars about; false when every
// place across the road is blocked.
static bool PassingLine(float kept, const std::vector<CarOnCourse> &cars, float *line)
{
    *line = kept;
    if (LineFree(kept, cars)) return true;
    bool found = false;
    for (float l = kRightmostLine; l <= kLeftmostLine + 0.001f; l += 0.2f)
        if (LineFree(l, cars) && (!found || std::fabs(l - kept) < std::fabs(*line - kept)))
        {
            *line = l;
            found = true;
        }
    return found;
}

static int Stick(float value)
{
    if (value > 1.0f) value = 1.0f;
    if (value < -1.0f) value = -1.0f;
    return (int)std::lround(value * 20.0f) * 500;
}

// The nearest course distance to a point, over the whole loop (the first look).
static float FindCourseDistance(const bVector2 &point)
{
    float best = 0.0f;
    float bestGap = 1e30f;
    for (float s = 0.0f; s < DEMO_TRACK_LENGTH; s += 2.0f)
    {
        const bVector2 c = GetDemoTrackPoint(s, 0.0f);
        const float gap = (c.x - point.x) * (c.x - point.x) + (c.y - point.y) * (c.y - point.y);
        if (gap < bestGap)
        {
            best = s;
            bestGap = gap;
        }
    }
    return FindDemoTrackDistance(point, best);
}

DemoDriveControls DemoRaceDriver::Drive(const bVector3 &position, const bVector3 &forward, const bVector3 &velocity,
                                        const std::vector<bVector2> &others)
{
    const bVector2 at(position.x, position.y);
    mDistance = mPlaced ? FindDemoTrackDistance(at, mDistance) : FindCourseDistance(at);
    mPlaced = true;
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);

    // The line moves across towards a free place when a car is in the way.
    float line = LineLateral(mDistance);
    const bool free = NearCones(mDistance) || PassingLine(line, CarsAbout(at, mDistance, others), &line);
    const float move = NearCones(mDistance) ? -mPassing : line - LineLateral(mDistance) - mPassing;
    mPassing += std::fmax(-kPassStep, std::fmin(kPassStep, move));

    // Steering: the angle between the car's heading and the point ahead, left positive.
    const float ahead = mDistance + 12.0f + 0.6f * speed;
    const bVector2 aim = GetDemoTrackPoint(ahead, LineLateral(ahead) + mPassing) - at;
    const float cross = forward.x * aim.y - forward.y * aim.x;
    const float dot = forward.x * aim.x + forward.y * aim.y;
    const float angle = std::atan2(cross, dot);
    DemoDriveControls controls;
    controls.Steer = Stick(-1.5f * angle);

    // Pedal: the bend's speed from 30 units before it, the straight's otherwise.
    float wanted = (InBend(mDistance) || InBend(mDistance + 30.0f)) ? mPace.Bend : mPace.Straight;
    // Facing well away from the line (after a spin or a push), it turns back slowly.
    if (std::fabs(angle) > 0.5f) wanted = 7.0f;
    if (!free) wanted = std::fmin(wanted, kHeldBackSpeed);
    const float gap = wanted - speed;
    if (gap > -2.0f)
        controls.Pedal = Stick(-(0.25f + 0.15f * gap));
    else
        controls.Pedal = Stick(0.2f + 0.1f * (-gap - 2.0f));
    return controls;
}

std::vector<DemoPadChange> DemoRaceDriver::Note(int frame, const DemoDriveControls &controls)
{
    std::vector<DemoPadChange> changed;
    if (mChanges.empty() || controls.Steer != mHeld.Steer) changed.push_back({frame, 0, controls.Steer});
    if (mChanges.empty() || controls.Pedal != mHeld.Pedal) changed.push_back({frame, 1, controls.Pedal});
    mHeld = controls;
    mChanges.insert(mChanges.end(), changed.begin(), changed.end());
    return changed;
}

std::vector<DemoPadChange> DemoRaceDriver::Step(int frame, const bVector3 &position, const bVector3 &forward,
                                                const bVector3 &velocity, const std::vector<bVector2> &others)
{
    return Note(frame, Drive(position, forward, velocity, others));
}

std::vector<DemoPadChange> DemoRaceDriver::Release(int frame)
{
    return Note(frame, {0, 0});
}

std::string FormatDemoRaceScript(const std::vector<DemoPadChange> &changes)
{
    std::string text = "# The demo race: a gamepad on joystick port 1 drives two laps of the demo circuit.\n"
                       "# Lines: <frame> <device> axis <stick> <position>; axis 0 steers, axis 1 is\n"
                       "# throttle (negative) and brake (positive). The frames count from the start.\n"
                       "device gamepad\n"
                       "wait go\n";
    char line[64];
    for (const DemoPadChange &c : changes)
    {
        std::snprintf(line, sizeof(line), "%d 0 axis %d %d\n", c.Frame, c.Axis, c.Value);
        text += line;
    }
    return text;
}
