/*
 * Turns a statistics snapshot into a flat list of text rows ready to show.
 * BuildCareerStatisticRows goes through the sections in display order, and a RowWriter appends
 * each row to the caller's array, formatting label and value on the spot. The snapshot is not the
 * only source: the stage-complete flags that decide how many stage rows appear, the stage records
 * and the career car's spending are read from the career save data during the build.
 */
#include "fe/career/screens/CareerStatisticRows.h"

#include "base/FEHashFormat.h"
#include "cars/garage/GarageCar.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerStatistics.h"
#include "feng/screens/FEFormat.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"

#include <cstring>

namespace
{

enum : uint32_t
{
    LABEL_GENERAL = 0x92260F04u,
    LABEL_COMPLETION = 0xABBA6482u,
    LABEL_CASH = 0x13B49408u,
    LABEL_CAR_SPENT = 0x3B10CB47u,
    LABEL_RACES_ENGAGED = 0xC967AEE0u,
    LABEL_RACES_WON = 0x241BE921u,
    LABEL_WIN_RATIO = 0x0D817A4Au,
    LABEL_WINS = 0xC3755F6Du,
    LABEL_CIRCUIT = 0x151C443Fu,
    LABEL_SPRINT = 0x22A144ECu,
    LABEL_DRIFT = 0x8EAB27C5u,
    LABEL_DRAG = 0x8090B36Au,
    LABEL_STREET = 0xEF317ADAu,
    LABEL_ZEZ = 0xE6E0BC3Fu,
    LABEL_REWARDS = 0x11F7AC44u,
    LABEL_MAGAZINES = 0xC35DD09Eu,
    LABEL_SHOWCASE = 0x678144AEu,
    LABEL_SPONSORS = 0x5F77BB60u,
    LABEL_SCORE_SUMS = 0xA49003BAu,
    LABEL_AVERAGES = 0xA63A4AF1u,
    LABEL_STAGE = 0x8B84E940u,
    LABEL_SHOPS = 0x2E8D7E4Bu,
    LABEL_UNLOCKS = 0xEA33E5B6u,
    LABEL_UNLOCK_RATIO = 0xE0AF0D6Au,
};

const int LAST_SCORE_STAGE = 5;
const int LAST_SHOP_STAGE = 7;

// A label's text; "" when neither it nor the fallback exists.
const char *LabelText(uint32_t label)
{
    const char *text = GetLanguageString(label);
    return text != nullptr ? text : "";
}

// Appends rows to an array owned by the caller. The methods that fill a row get it from Next and
// skip their formatting when it returns null, so a full array drops further rows and the callers
// need no capacity checks.
struct RowWriter
{
    CareerStatisticRow *Rows;
    int Capacity;
    int Count;

    CareerStatisticRow *Next(uint8_t flags)
    {
        if (Count >= Capacity)
            return nullptr;
        CareerStatisticRow *row = &Rows[Count++];
        // Clearing leaves Value empty and Ratio 0 for rows that do not set them, such as headers.
        std::memset(row, 0, sizeof(*row));
        row->Flags = flags;
        return row;
    }
    void Header(uint32_t label)
    {
        if (CareerStatisticRow *row = Next(CAREER_STATISTIC_ROW_HEADER))
            CopyLanguageString(row->Label, CAREER_STATISTIC_TEXT, label);
    }
    // A data row's label: four blanks, then the text.
    CareerStatisticRow *Data(const char *text, uint8_t flags = 0)
    {
        CareerStatisticRow *row = Next(flags);
        if (row != nullptr)
            FEngSPrintf(row->Label, CAREER_STATISTIC_TEXT, "    %s", text);
        return row;
    }
    CareerStatisticRow *Data(uint32_t label, uint8_t flags = 0) { return Data(LabelText(label), flags); }
    void Number(uint32_t label, int value)
    {
        if (CareerStatisticRow *row = Data(label))
            FEngSPrintf(row->Value, CAREER_STATISTIC_TEXT, "%$d", value);
    }
    void Real(const char *text, float value)
    {
        if (CareerStatisticRow *row = Data(text))
            FEngSPrintf(row->Value, CAREER_STATISTIC_TEXT, "%$.1f", value);
    }
    void Pair(const char *text, int done, int total)
    {
        if (CareerStatisticRow *row = Data(text))
            FEngSPrintf(row->Value, CAREER_STATISTIC_TEXT, "%$d/%$d", done, total);
    }
    void Ratio(uint32_t label, float ratio)
    {
        if (CareerStatisticRow *row = Data(label, CAREER_STATISTIC_ROW_RATIO))
        {
            // The slider gets the exact fraction, while the text is cut to a whole percent: 0.756
            // gives 75.
            row->Ratio = ratio;
            FEngSPrintf(row->Value, CAREER_STATISTIC_TEXT, "%$d", (int)(ratio * 100.0f));
        }
    }
};

// The label of a stage row: the language format with the stage's number.
void StageText(char (&out)[CAREER_STATISTIC_TEXT], int stage)
{
    // The closing empty argument is not part of the count, hence the 1 passed below.
    const FEFormatArg args[] = {FEFormatArg(stage), FEFormatArg()};
    FEFormatArgs(out, CAREER_STATISTIC_TEXT, LabelText(LABEL_STAGE), args, 1);
}

// Stage 1, then each next stage while the one just printed is complete, up to stage 5.
void StageScores(RowWriter &w, uint32_t header, const float *values)
{
    w.Header(header);
    // values is indexed by the stage number itself, so element 0 is not read and the array must
    // reach index 5.
    for (int stage = 1; stage <= LAST_SCORE_STAGE; stage++)
    {
        char text[CAREER_STATISTIC_TEXT];
        StageText(text, stage);
        w.Real(text, values[stage]);
        // Checked after the row is written, so the first incomplete stage is still shown: with 1
        // and 2 complete and 3 not, the rows are 1, 2 and 3.
        if (!TheCareerSaveData.GetStageCompleteFlag(stage))
            break;
    }
}

int CareerCarSpent()
{
    if (TheCareerSaveData.CareerFlags[1] == 0)
        return 0;
    const GarageCarRecord *car = TheCareerSaveData.GetCurrentCareerCar();
    return car != nullptr ? car->Purchases.MoneySpent : 0;
}

} // namespace

int BuildCareerStatisticRows(const CareerStatistics &s, CareerStatisticRow *rows, int capacity)
{
    // The longest result is 40 rows: 7 general, 7 wins, 4 rewards, 12 stage scores, 8 shops and 2
    // unlocks. CAREER_STATISTIC_MAX_ROWS (48) holds that; added sections must keep the sum within
    // it, or the last rows are dropped.
    RowWriter w{rows, capacity, 0};
    w.Header(LABEL_GENERAL);
    w.Ratio(LABEL_COMPLETION, s.completionRatio);
    w.Number(LABEL_CASH, s.cash);
    w.Number(LABEL_CAR_SPENT, CareerCarSpent());
    w.Number(LABEL_RACES_ENGAGED, s.racesEngaged);
    w.Number(LABEL_RACES_WON, s.racesWon);
    // Written as a plain figure to keep one decimal, 0.625 as 62.5; a ratio row would cut it to a
    // whole number and get a slider.
    w.Real(LabelText(LABEL_WIN_RATIO), s.winRatio * 100.0f);
    w.Header(LABEL_WINS);
    w.Number(LABEL_CIRCUIT, s.circuitWins);
    w.Number(LABEL_SPRINT, s.sprintWins);
    w.Number(LABEL_DRIFT, s.driftWins);
    w.Number(LABEL_DRAG, s.dragWins);
    w.Number(LABEL_STREET, s.streetWins);
    w.Number(LABEL_ZEZ, s.zezWins);
    w.Header(LABEL_REWARDS);
    w.Pair(LabelText(LABEL_MAGAZINES), s.magazineItemsDone, s.magazineItems);
    w.Pair(LabelText(LABEL_SHOWCASE), s.showcaseItemsDone, s.showcaseItems);
    w.Number(LABEL_SPONSORS, s.sponsoredStages);
    StageScores(w, LABEL_SCORE_SUMS, s.rewardScoreSum);
    StageScores(w, LABEL_AVERAGES, s.averageScore);
    if (TheCareerSaveData.GetStageCompleteFlag(0))
    {
        w.Header(LABEL_SHOPS);
        // There are two early ends: a stage without a record gets no row, while an incomplete
        // stage gets its row and is the last.
        for (int k = 1; k <= LAST_SHOP_STAGE && TheCareerSaveData.Stages[k].Stage != nullptr; k++)
        {
            // The label's hash is made from the stage number, so k = 2 looks up
            // CSTATISTICS_REGION_NAME_2.
            w.Pair(LabelText(FEHashFormat("CSTATISTICS_REGION_NAME_%d", k)), s.stageShops[k].Opened,
                   s.stageShops[k].NeedEntry);
            if (!TheCareerSaveData.GetStageCompleteFlag(k))
                break;
        }
    }
    w.Header(LABEL_UNLOCKS);
    w.Ratio(LABEL_UNLOCK_RATIO, s.unlockRatio);
    return w.Count;
}
