#pragma once
// The rating bounds: 15 (low, high) pairs that normalise the quantities the ratings of
// CarPerformance are made of. Every pair starts as (10000, -10000) and the car data chunk
// overwrites all 30 floats. The ratings themselves are operations of CarPerformance.
enum
{
    RATING_PAIR_TOP_SPEED = 0,
    RATING_PAIR_ACCELERATION = 1,
    RATING_PAIR_PEAK_TORQUE = 2,
    RATING_PAIR_PEAK_POWER = 3,
    RATING_PAIR_NITROUS = 4,
    RATING_PAIR_SCORE_INDEX = 5,
    RATING_PAIR_SUSPENSION = 6,
    RATING_PAIR_GRIP = 7,
    RATING_PAIR_BRAKES = 8,
    RATING_PAIR_MASS = 9,
    RATING_PAIR_COM_HEIGHT = 10,
    RATING_PAIR_YAW_INERTIA = 11,
    RATING_PAIR_FRONT_DOWNFORCE = 12,
    RATING_PAIR_REAR_DOWNFORCE = 13,
    NUM_RATING_PAIRS = 15,
};

// The 30 floats (read by the front end's rating displays).
float *GetRatingBounds();

// Puts every pair back to (10000, -10000).
void ResetRatingBounds();

// A pair widened to hold x: low = min(low, x), high = max(high, x).
void WidenRatingPair(int pair, float x);

// (x - low) / (high - low); 0 for a pair whose low equals its high.
float NormaliseRating(float x, int pair);
