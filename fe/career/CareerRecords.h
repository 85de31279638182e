// STAND-IN: the career state the engage race set-up and the rewards given once keep, until the
// career controller keeps them; the helpers that read it keep these names.
#pragma once

#include <cstdint>

enum
{
    RACE_OPTIONS_OPPONENTS = 5,
    CAREER_MAX_REWARDS = 32,
    ENGAGE_STATE_STARTING = 9,
};

struct CareerState
{
    uint8_t EngageStarted;
    uint32_t EngageRacerKeys[RACE_OPTIONS_OPPONENTS];
    uint32_t AwardedRewards[CAREER_MAX_REWARDS];
    int32_t AwardedCount;
};
extern CareerState TheCareerState;
