#include "tools/DemoAITuning.h"

#include "tools/ChunkWriter.h"

#include <cstring>

// The gaps (m, positive: the computer racer is ahead) at which the catch-up
// curves are given.
static const float kGaps[11] = {-400.0f, -250.0f, -150.0f, -80.0f, -30.0f, 0.0f, 30.0f, 80.0f, 150.0f, 250.0f, 400.0f};

// The catch-up's gap terms at those gaps, added to a scale of 1: a racer
// behind the player gains power, one ahead of it loses some;
// [skill 0, 9][lap class 0, 1][variant 0, 1].
static const float kCatchUpTerms[2][2][2][11] = {
    {{{0.20f, 0.15f, 0.10f, 0.06f, 0.02f, 0.00f, -0.02f, -0.05f, -0.08f, -0.10f, -0.12f},
      {0.18f, 0.13f, 0.09f, 0.05f, 0.02f, 0.00f, -0.02f, -0.04f, -0.07f, -0.09f, -0.11f}},
     {{0.16f, 0.12f, 0.08f, 0.05f, 0.02f, 0.00f, -0.02f, -0.04f, -0.06f, -0.08f, -0.10f},
      {0.14f, 0.11f, 0.07f, 0.04f, 0.01f, 0.00f, -0.01f, -0.03f, -0.05f, -0.07f, -0.09f}}},
    {{{0.10f, 0.08f, 0.06f, 0.04f, 0.01f, 0.00f, -0.01f, -0.02f, -0.03f, -0.04f, -0.05f},
      {0.09f, 0.07f, 0.05f, 0.03f, 0.01f, 0.00f, -0.01f, -0.02f, -0.03f, -0.04f, -0.05f}},
     {{0.08f, 0.06f, 0.05f, 0.03f, 0.01f, 0.00f, -0.01f, -0.02f, -0.02f, -0.03f, -0.04f},
      {0.07f, 0.06f, 0.04f, 0.03f, 0.01f, 0.00f, -0.01f, -0.01f, -0.02f, -0.03f, -0.04f}}}};

// The short-track gap terms for skill 0 and 9.
static const float kShortTrackTerms[2][11] = {
    {0.25f, 0.18f, 0.12f, 0.07f, 0.03f, 0.00f, -0.03f, -0.06f, -0.09f, -0.12f, -0.15f},
    {0.12f, 0.09f, 0.06f, 0.04f, 0.02f, 0.00f, -0.01f, -0.02f, -0.04f, -0.05f, -0.06f}};

// Short-track switches: position term, player strength, stage 2, stage 3.
static const uint8_t kShortTrackSwitches[4] = {1, 1, 1, 0};

// The position term by position difference index (a racer further behind the
// player first), skill 0 and 9, added to the scale in the measure of the
// player's catch-up strength.
static const float kPositionTerm0[16] = {0.12f, 0.10f, 0.08f, 0.06f, 0.04f, 0.02f, 0.01f, 0.00f,
                                         0.00f, -0.01f, -0.02f, -0.03f, -0.04f, -0.05f, -0.06f, -0.07f};
static const float kPositionTerm9[14] = {0.06f, 0.05f, 0.04f, 0.03f, 0.02f, 0.01f, 0.00f,
                                         0.00f, 0.00f, -0.01f, -0.01f, -0.02f, -0.02f, -0.03f};

// Stage-2 (skill 0, skill 9) value pairs by the reference racer's position.
static const float kStage2High[6][2] = {{0.90f, 0.95f}, {0.92f, 0.96f}, {0.94f, 0.97f},
                                        {0.96f, 0.98f}, {0.98f, 0.99f}, {1.00f, 1.00f}};
static const float kStage2Low[7][2] = {{0.85f, 0.92f}, {0.88f, 0.94f}, {0.91f, 0.95f}, {0.94f, 0.96f},
                                       {0.96f, 0.98f}, {0.98f, 0.99f}, {1.00f, 1.00f}};

// Stage 3: the weight by the fraction of the race's laps done.
static const AIGraphPoint kStage3[4] = {{0.0f, 0.0f}, {0.5f, 0.3f}, {0.8f, 0.7f}, {1.0f, 1.0f}};

// The skill records, one row a skill (0 the weakest, 9 the strongest).
struct DemoSkillRow
{
    float Chance;              // 0: success probability of the chance rolls
    float DragThreshold;       // 1
    float SpeedFactor;         // 2
    float Stage2Minimum;       // 3
    float SpeedValue;          // 4
    float ShortStage2Minimum;  // 5
    float DragStart[2];        // 6, 7: start delay range, seconds
    float Physics[4];          // 10..13
    float NitrousCoolDown;     // 14
    float FinalLapCoolDown;    // 15
    float NitrousReserve;      // 16
    float NitrousBurst;        // 17
    float CatchUpDelay;        // 20: race seconds before the catch-up starts
    float SpeedVariation;      // 21
    uint8_t NitrousGear;       // 22, byte 0: minimum nitrous gear - 1 in drag races
    uint8_t ReserveSwitch;     // 22, byte 1
};

static const DemoSkillRow kSkills[10] = {
    {0.30f, 0.20f, 0.90f, 0.80f, 0.85f, 0.78f, {0.30f, 0.60f}, {-100.0f, 0.0f, -100.0f, 0.0f}, 8.0f, 6.0f, 2.0f, 1.5f, 20.0f, 0.10f, 2, 0},
    {0.38f, 0.25f, 0.91f, 0.82f, 0.86f, 0.80f, {0.25f, 0.55f}, {-90.0f, 0.0f, -90.0f, 0.0f}, 7.5f, 5.5f, 2.0f, 1.6f, 18.0f, 0.09f, 2, 0},
    {0.46f, 0.30f, 0.92f, 0.84f, 0.88f, 0.82f, {0.20f, 0.50f}, {-80.0f, 0.0f, -80.0f, 0.0f}, 7.0f, 5.0f, 1.8f, 1.7f, 16.0f, 0.08f, 2, 0},
    {0.54f, 0.35f, 0.93f, 0.86f, 0.89f, 0.84f, {0.15f, 0.45f}, {-70.0f, 0.0f, -70.0f, 0.0f}, 6.5f, 4.5f, 1.8f, 1.8f, 14.0f, 0.07f, 2, 1},
    {0.62f, 0.40f, 0.94f, 0.88f, 0.90f, 0.86f, {0.10f, 0.40f}, {-60.0f, 0.0f, -60.0f, 0.0f}, 6.0f, 4.0f, 1.6f, 1.9f, 12.0f, 0.06f, 1, 1},
    {0.70f, 0.45f, 0.95f, 0.90f, 0.92f, 0.88f, {0.05f, 0.35f}, {-50.0f, 0.0f, -50.0f, 0.0f}, 5.5f, 3.5f, 1.6f, 2.0f, 10.0f, 0.05f, 1, 1},
    {0.76f, 0.50f, 0.96f, 0.92f, 0.93f, 0.90f, {0.00f, 0.30f}, {-40.0f, 0.0f, -40.0f, 0.0f}, 5.0f, 3.0f, 1.4f, 2.1f, 8.0f, 0.04f, 1, 1},
    {0.82f, 0.55f, 0.97f, 0.94f, 0.95f, 0.92f, {-0.05f, 0.25f}, {-30.0f, 0.0f, -30.0f, 0.0f}, 4.5f, 2.5f, 1.4f, 2.2f, 6.0f, 0.03f, 1, 1},
    {0.88f, 0.60f, 0.98f, 0.96f, 0.97f, 0.94f, {-0.10f, 0.20f}, {-20.0f, 0.0f, -20.0f, 0.0f}, 4.0f, 2.0f, 1.2f, 2.3f, 4.0f, 0.02f, 1, 1},
    {0.95f, 0.65f, 1.00f, 0.98f, 0.98f, 0.96f, {-0.15f, 0.15f}, {-10.0f, 0.0f, -10.0f, 0.0f}, 3.5f, 1.5f, 1.0f, 2.5f, 2.0f, 0.01f, 1, 1},
};

// Per skill the junction probabilities: a draw at or below the first takes a
// type-1 link; at or below the second, or above the third, a type-0 link.
static const float kJunctionProbabilities[10][3] = {
    {0.25f, 0.55f, 0.95f}, {0.30f, 0.57f, 0.93f}, {0.35f, 0.59f, 0.91f}, {0.40f, 0.61f, 0.89f},
    {0.45f, 0.63f, 0.87f}, {0.50f, 0.65f, 0.85f}, {0.55f, 0.67f, 0.83f}, {0.60f, 0.69f, 0.81f},
    {0.65f, 0.71f, 0.79f}, {0.70f, 0.73f, 0.77f},
};

// Per driver class: a threshold and a switch.
static const AIClassDesc kClasses[3] = {{1000, 1}, {2000, 1}, {3000, 0}};

// The player's catch-up strength by catch-up level (rows) and performance class (columns);
// the race launch reads rows 0..2 as the humans' handicap scales by AI skill (0: none).
static const float kPlayerStrength[4][4] = {{0.00f, 0.00f, 0.00f, 0.00f},
                                            {0.25f, 0.20f, 0.15f, 0.10f},
                                            {0.50f, 0.40f, 0.30f, 0.20f},
                                            {0.75f, 0.60f, 0.45f, 0.30f}};

// The computer racers' levels 0..9 by AI skill 0..2, as cumulative
// probabilities: an easy field is mostly low levels, a hard one mostly high.
static const float kLevelProbabilities[3][10] = {
    {0.20f, 0.40f, 0.55f, 0.70f, 0.80f, 0.88f, 0.94f, 0.97f, 0.99f, 1.00f},
    {0.05f, 0.12f, 0.22f, 0.35f, 0.50f, 0.65f, 0.78f, 0.88f, 0.95f, 1.00f},
    {0.01f, 0.03f, 0.06f, 0.10f, 0.16f, 0.25f, 0.38f, 0.55f, 0.75f, 1.00f}};

// The opponents' car types: the demo's three cars.
static const int32_t kOpponentCandidates[3] = {0, 1, 2};

static const float kCarCode[4] = {0.0f, 1.0f, 2.0f, 3.0f};

// Traffic spawn distances (minimum, maximum) by spawn-range index: beyond the 250 m that keeps
// new traffic out of the players' sight, within the half of the demo circuit's 1000 m loop.
static const float kSpawnRanges[9][2] = {{260.0f, 340.0f}, {280.0f, 380.0f}, {300.0f, 420.0f},
                                         {250.0f, 320.0f}, {270.0f, 360.0f}, {290.0f, 400.0f},
                                         {250.0f, 300.0f}, {260.0f, 330.0f}, {280.0f, 370.0f}};

AITuningDesc BuildDemoAITuning()
{
    AITuningDesc d;
    std::memset(&d, 0, sizeof(d));
    for (int s = 0; s < 2; s++)
        for (int lap = 0; lap < 2; lap++)
            for (int v = 0; v < 2; v++)
                for (int i = 0; i < 11; i++)
                    d.CatchUpGap[s][lap][v][i] = {kGaps[i], kCatchUpTerms[s][lap][v][i]};
    for (int s = 0; s < 2; s++)
        for (int i = 0; i < 11; i++)
            d.ShortTrackGap[s][i] = {kGaps[i], kShortTrackTerms[s][i]};
    std::memcpy(d.ShortTrackSwitches, kShortTrackSwitches, sizeof(kShortTrackSwitches));
    std::memcpy(d.PositionTerm0, kPositionTerm0, sizeof(kPositionTerm0));
    std::memcpy(d.PositionTerm9, kPositionTerm9, sizeof(kPositionTerm9));
    std::memcpy(d.Stage2High, kStage2High, sizeof(kStage2High));
    std::memcpy(d.Stage2Low, kStage2Low, sizeof(kStage2Low));
    std::memcpy(d.Stage3, kStage3, sizeof(kStage3));
    for (int s = 0; s < 10; s++)
    {
        const DemoSkillRow &r = kSkills[s];
        float *f = d.Skills[s].Fields;
        f[0] = r.Chance;
        f[1] = r.DragThreshold;
        f[2] = r.SpeedFactor;
        f[3] = r.Stage2Minimum;
        f[4] = r.SpeedValue;
        f[5] = r.ShortStage2Minimum;
        f[6] = r.DragStart[0];
        f[7] = r.DragStart[1];
        for (int k = 0; k < 4; k++)
            f[10 + k] = r.Physics[k];
        f[14] = r.NitrousCoolDown;
        f[15] = r.FinalLapCoolDown;
        f[16] = r.NitrousReserve;
        f[17] = r.NitrousBurst;
        f[20] = r.CatchUpDelay;
        f[21] = r.SpeedVariation;
        d.Skills[s].NitrousGearMinusOne = r.NitrousGear;
        d.Skills[s].NitrousReserveSwitch = r.ReserveSwitch;
    }
    std::memcpy(d.JunctionProbabilities, kJunctionProbabilities, sizeof(kJunctionProbabilities));
    std::memcpy(d.Classes, kClasses, sizeof(kClasses));
    std::memcpy(d.PlayerStrength, kPlayerStrength, sizeof(kPlayerStrength));
    std::memcpy(d.CarCode, kCarCode, sizeof(kCarCode));
    std::memcpy(d.SpawnRanges, kSpawnRanges, sizeof(kSpawnRanges));
    d.SpeedVariationThreshold = 0.5f;
    d.CatchUpPeriod = 2.0f;
    d.CatchUpGapLimit = 150.0f;
    std::memcpy(d.LevelProbabilities, kLevelProbabilities, sizeof(kLevelProbabilities));
    d.OpponentCandidateCount = 3;
    std::memcpy(d.OpponentCandidates, kOpponentCandidates, sizeof(kOpponentCandidates));
    return d;
}

void AppendDemoAITuningChunks(std::vector<uint8_t> *tree)
{
    // Written as if from the tree's end, so that its alignment holds there.
    ChunkWriter w;
    w.Bytes().WriteFill(0, tree->size());
    WriteAITuningChunk(w, BuildDemoAITuning());
    tree->insert(tree->end(), w.Bytes().Data() + tree->size(), w.Bytes().Data() + w.Bytes().Size());
}
