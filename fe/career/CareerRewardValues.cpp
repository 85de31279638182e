/*
 * Pairs the engaged race's score with its reward; both are 0 without a win.
 */
#include "fe/career/CareerRewardValues.h"

#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerStages.h"

CareerRewardValues GetCareerRewardValues()
{
    return {TheCareerSaveData.GetRunningRaceScore(), GetSponsorRaceReward()};
}
