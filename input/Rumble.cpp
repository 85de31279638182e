// Rumble effects, motors and the fatigue limit.

#include "input/Rumble.h"

#include "input/InputLinks.h"

#include <cstring>

// Turns a request for an effect at some strength into a vibration level per motor. A request is
// mapped to a scale and placed as an envelope in a motor slot; the frame update then samples the
// slots, takes the strongest as the level and moves their time on. The two halves also meet in a
// timer and a stamp per effect and port: an accepted request writes the stamp, the update charges
// the timer while the stamp is recent, and a timer driven below zero makes later requests fail.
static const GraphPoint kEnvelope0[] = {{0, 255}, {0.05f, 200}, {0.07f, 80}, {0.8f, 0}};
static const GraphPoint kEnvelope2[] = {{0, 70}, {0.05f, 15}, {0.1f, 0}};
static const GraphPoint kEnvelope4[] = {{0, 140}, {0.07f, 0}};
static const GraphPoint kEnvelope5[] = {{0, 255}, {0.05f, 0}, {0.07f, 255}, {0.15f, 0}};
static const GraphPoint kEnvelope6[] = {{0, 45}, {0.25f, 35}};
static const GraphPoint kEnvelope7[] = {{0, 255}, {0.075f, 20}, {0.2f, 0}};
static const GraphPoint kEnvelope8[] = {{0, 70}, {1, 1}};
static const GraphPoint kEnvelope9[] = {{0, 45}, {0.01f, 1}};
static const GraphPoint kEnvelope10[] = {{0, 45}, {0.01f, 0}};
static const GraphPoint kEnvelope11[] = {{0, 55}, {0.01f, 15}, {0.05f, 0}};

// Effect 1 keeps one envelope per port; playing it rewrites the first level.
static GraphPoint sEnvelope1[RUMBLE_PORT_COUNT][3] = {
    {{0, 80}, {0.05f, 15}, {0.1f, 0}},
    {{0, 80}, {0.05f, 15}, {0.1f, 0}},
};

static const Graph kGraph0(kEnvelope0, 4);
static const Graph kGraph2(kEnvelope2, 3);
static const Graph kGraph4(kEnvelope4, 2);
static const Graph kGraph5(kEnvelope5, 4);
static const Graph kGraph6(kEnvelope6, 2);
static const Graph kGraph7(kEnvelope7, 3);
static const Graph kGraph8(kEnvelope8, 2);
static const Graph kGraph9(kEnvelope9, 2);
static const Graph kGraph10(kEnvelope10, 2);
static const Graph kGraph11(kEnvelope11, 3);
static const Graph kGraph1[RUMBLE_PORT_COUNT] = {Graph(sEnvelope1[0], 3), Graph(sEnvelope1[1], 3)};

// Only effect 1 reads the last two columns. Row 0 takes strengths 2 to 11 onto scales 0.3 to 2, so
// 6.5 gives 0.3 + 4.5 / 9 * 1.7 = 1.15.
static const float kMapping[RUMBLE_EFFECT_COUNT][6] = {
    {2, 11, 0.3f, 2, 0, 1},
    {0.001f, 0.025f, 1.1f, 1.5f, 25, 85},
    {9, 40, 0.95f, 1.5f, 5, 15},
    {1, 3, 1, 2, 2, 11},
    {0, 1, 0.3f, 2, 250, 600},
    {0, 1, 0.3f, 2, 250, 600},
    {0, 1, 1.5f, 3, 0.3f, 0.9f},
    {0, 1, 0.3f, 3, 0, 1},
    {0, 1, 1, 1.9f, 1, 10},
    {0.3f, 0.9f, 1.2f, 2.75f, 0, 1},
    {5, 15, 2, 2.5f, 0.001f, 0.025f},
    {1, 10, 1.15f, 1.9f, 10, 4},
};

// Index and Number agree in each row, and both are used as keys. Row 1 names port 0's curve, which
// PlayRumbleEffect swaps for the right port; rows 4 and 5 have Enabled 0 and are refused by
// TriggerRumble.
const RumbleEffect RumbleEffects[RUMBLE_EFFECT_COUNT] = {
    {0, 8, 1, {0, 0}, &kGraph0, kMapping[0]},
    {1, 6, 1, {0, 0}, &kGraph1[0], kMapping[1]},
    {2, 5, 1, {0, 0}, &kGraph2, kMapping[2]},
    {3, 9, 1, {0, 0}, &kGraph0, kMapping[3]},
    {4, 5, 0, {0, 0}, &kGraph4, kMapping[4]},
    {5, 5, 0, {0, 0}, &kGraph5, kMapping[5]},
    {6, 5, 1, {0, 0}, &kGraph6, kMapping[6]},
    {7, 7, 1, {0, 0}, &kGraph7, kMapping[7]},
    {8, 10, 1, {0, 0}, &kGraph8, kMapping[8]},
    {9, 7, 1, {0, 0}, &kGraph9, kMapping[9]},
    {10, 6, 1, {0, 0}, &kGraph10, kMapping[10]},
    {11, 6, 1, {0, 0}, &kGraph11, kMapping[11]},
};

RumbleMotor gRumbleMotors[RUMBLE_MOTOR_COUNT];
uint8_t gRumbleEnabled = 1;

// Zero or more is charged rumble time in seconds; below zero is the lock-out still to serve.
static float sFatigue[RUMBLE_EFFECT_COUNT][RUMBLE_PORT_COUNT];
static uint32_t sStamp[RUMBLE_EFFECT_COUNT][RUMBLE_PORT_COUNT];

enum : uint32_t
{
    STAMP_NONE = 0,
    STAMP_INFINITE = 0x7FFFFFFF,
};

static const float kTicksToSeconds = 0.00025f;
static const float kContinuousGap = 0.25f;   // triggers closer than this count as continuous
static const float kFatigueLimit = 10.0f;    // seconds of continuous rumble
static const float kLockOut = -4.0f;         // seconds locked out after it

// The end is exclusive, so an envelope is over once its time reaches the last point's X.
static bool InEnvelopeRange(const Graph *g, float t)
{
    return g && g->Count > 0 && t >= g->Points[0].X && t < g->Points[g->Count - 1].X;
}

// The slot's present output: envelope at its time times its scale, truncated.
static int SlotOutput(const RumbleSlot &s)
{
    if (!s.Envelope)
        return 0;
    // May exceed 255, as 255 at scale 2 gives 510; the motor's Update clamps the result.
    return (int)(GetCurveValueOrZero(s.Envelope, s.Time) * s.Scale);
}

void RumbleMotor::Reset()
{
    for (RumbleSlot &s : Slots)
    {
        s.Envelope = nullptr;
        s.Time = 0;
        s.Scale = 0;
        s.Priority = 0;
    }
    Level = 0;
    PreviousLevel = 0;
}

bool RumbleMotor::Add(const Graph *envelope, float scale, int priority)
{
    int8_t p = (int8_t)priority;
    int chosen = -1;
    for (int i = 0; i < RUMBLE_MOTOR_SLOTS && chosen < 0; i++)
        if (!Slots[i].Envelope)
            chosen = i;
    if (chosen < 0)
    {
        int best = -1;
        for (int i = 0; i < RUMBLE_MOTOR_SLOTS; i++)
        {
            const RumbleSlot &s = Slots[i];
            // A slot can be taken only from a lower priority, or from an equal one with a smaller
            // scale, so repeating an effect at the same strength pushes no copy of it out.
            if (s.Priority > p || (s.Priority == p && s.Scale >= scale))
                continue;
            // The lowest priority goes first, then the quietest present output; on a tie the later
            // slot wins.
            if (best < 0 || s.Priority < Slots[best].Priority ||
                (s.Priority == Slots[best].Priority && SlotOutput(s) <= SlotOutput(Slots[best])))
                best = i;
        }
        chosen = best;
    }
    if (chosen < 0)
        return false;
    RumbleSlot &s = Slots[chosen];
    s.Envelope = envelope;
    s.Time = 0;
    s.Scale = scale;
    s.Priority = p;
    return true;
}

bool RumbleMotor::Update(float dt)
{
    PreviousLevel = Level;
    int level = 0;
    for (RumbleSlot &s : Slots)
    {
        if (!s.Envelope)
            continue;
        if (!InEnvelopeRange(s.Envelope, s.Time))
        {
            s.Envelope = nullptr;
            s.Priority = (int8_t)255;
            continue;
        }
        int out = SlotOutput(s);
        // Slots do not add up; the strongest one sets the motor.
        if (out > level)
            level = out;
        // Dividing by the scale makes a strong effect longer as well as louder: the 0.8 envelope
        // of effect 0 lasts about 1.6 seconds at scale 2.
        if (s.Scale != 0)
            s.Time += dt / s.Scale;
    }
    Level = level < 0 ? 0 : (level > 255 ? 255 : level);
    return Level != PreviousLevel;
}

static bool ValidPort(int port)
{
    return port >= 0 && port < RUMBLE_PORT_COUNT;
}

float GetRumbleFatigue(int effect, int port)
{
    if (effect < 0 || effect >= RUMBLE_EFFECT_COUNT || !ValidPort(port))
        return 0;
    return sFatigue[effect][port];
}

void PlayRumbleEffect(int effect, int port, float strength)
{
    if (effect < 0 || effect >= RUMBLE_EFFECT_COUNT || !ValidPort(port))
        return;
    RumbleEffect row = RumbleEffects[effect];
    if (effect == 1)
    {
        const float *m = row.Mapping;
        // Strength 0.013 lies halfway between 0.001 and 0.025 and gives a first level of 55,
        // halfway from 25 to 85.
        sEnvelope1[port][0].Y = m[4] + (strength - m[0]) / (m[1] - m[0]) * (m[5] - m[4]);
        row.Envelope = &kGraph1[port];
    }
    TriggerRumble(&row, port, strength);
}

void TriggerRumble(const RumbleEffect *row, int port, float s)
{
    if (!row || !ValidPort(port) || row->Number < 0 || row->Number >= RUMBLE_EFFECT_COUNT)
        return;
    int flow = gInputLinks.GetGameFlowState();
    if (flow == INPUT_GAMEFLOW_IN_FRONTEND)
        return;
    if (flow == INPUT_GAMEFLOW_RACING)
    {
        // The race state matters only while racing; other states outside the front end go straight
        // on.
        int race = gInputLinks.GetRaceState();
        if (race != 4 && race != 6)
            return;
    }
    const float *m = row->Mapping;
    if (!gRumbleEnabled || !row->Enabled || s < m[0] || sFatigue[row->Number][port] < 0)
        return;
    if (s > m[1])
        s = m[1];
    float scale = m[2] + (s - m[0]) / (m[1] - m[0]) * (m[3] - m[2]);
    // A refused placement leaves the stamp alone, so it does not count towards fatigue. Port 1
    // uses motor 2.
    if (gRumbleMotors[port * 2].Add(row->Envelope, scale, row->Priority))
        sStamp[row->Number][port] = gInputLinks.GetRealTimeTicks();
}

// The motor output: nothing to drive on this platform.
static void OutputMotorLevel(int, int) {}

void UpdateRumble(float dt)
{
    for (int i = 0; i < RUMBLE_MOTOR_COUNT; i++)
        if (gRumbleMotors[i].Update(dt))
            OutputMotorLevel(i, gRumbleMotors[i].Level);
    UpdateRumbleFatigue(dt);
}

void UpdateRumbleFatigue(float dt)
{
    uint32_t now = gInputLinks.GetRealTimeTicks();
    for (int e = 0; e < RUMBLE_EFFECT_COUNT; e++)
    {
        for (int p = 0; p < RUMBLE_PORT_COUNT; p++)
        {
            float &t = sFatigue[e][p];
            uint32_t &m = sStamp[e][p];
            if (t >= 0)
            {
                // The unsigned difference stays right when the tick counter wraps.
                if (m != STAMP_NONE && m != STAMP_INFINITE && (float)(now - m) * kTicksToSeconds < kContinuousGap)
                {
                    t += dt;
                    // Ten charged seconds flip to -4, which then climbs back to exactly 0, so the
                    // pair restarts with no charge.
                    if (t >= kFatigueLimit)
                        t = kLockOut;
                }
                else
                {
                    m = STAMP_NONE;
                    t = t - dt < 0 ? 0 : t - dt;
                }
            }
            else
            {
                m = STAMP_NONE;
                t = t + dt > 0 ? 0 : t + dt;
            }
        }
    }
}

void ResetRumbleMotors()
{
    for (RumbleMotor &motor : gRumbleMotors)
        motor.Reset();
    memset(sFatigue, 0, sizeof(sFatigue));
    memset(sStamp, 0, sizeof(sStamp));
}
