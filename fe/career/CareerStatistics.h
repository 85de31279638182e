#pragma once
// The figures of the career status screen, filled by CareerSaveData::GetStatistics. Counts are
// 32-bit signed, ratios and scores 32-bit floats; a ratio with nothing to divide by is 0.0.
#include <cstdint>

enum
{
    CAREER_STATISTICS_SHOWCASE_CELLS = 4, // later showcase items of a stage are not shown
};

struct CareerStageShops
{
    int16_t Opened;     // shops whose entry is offered
    int16_t NeedEntry;  // shops that need an entry
};

struct CareerShowcaseCell
{
    float Rating;       // the reputation rating the item needs
    uint8_t Done;
};

struct CareerStageShowcase
{
    CareerShowcaseCell Cells[CAREER_STATISTICS_SHOWCASE_CELLS];
    int32_t ShowcaseItems; // showcase items of the stage (kinds 2 and 4), all of them
    int32_t MagazineItems; // magazine items of the stage (kinds 1 and 3)
};

struct CareerStatistics
{
    int32_t cash;
    int32_t racesEngaged;
    int32_t racesWon;
    float winRatio;
    int32_t circuitWins;
    int32_t sprintWins;
    int32_t dragWins;
    int32_t driftWins;
    int32_t streetWins;
    int32_t zezWins;
    int32_t magazineItemsDone;
    int32_t magazineItems;
    int32_t sponsoredStages;
    CareerStageShops stageShops[8];
    float unlockRatio;
    float completionRatio;
    int32_t currentStage;
    int32_t stageRegularWins;
    int32_t stageRegularTotal;
    int32_t stageSponsorWins;
    int32_t stageSponsorTotal;
    int32_t stageZezWins;
    int32_t stageZezTotal;
    int32_t showcaseItemsDone;
    int32_t showcaseItems;
    int32_t stageShowcaseItemsDone;
    int32_t stageShowcaseItems;
    float stageRatio;
    CareerStageShowcase stageShowcase[8];
    float rewardScoreSum[8]; // [1]: stages 0 and 1 together
    float averageScore[8];   // [1]: stages 0 and 1 together
};
