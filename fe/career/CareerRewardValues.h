#pragma once
// The two career values the post-race rewards screen shows: the score the race earned and what it
// pays.
#include <cstdint>

struct CareerRewardValues
{
    float First;      // the running race's score, shown to the nearest integer
    int32_t Second;   // the reward the race pays
};

CareerRewardValues GetCareerRewardValues();
