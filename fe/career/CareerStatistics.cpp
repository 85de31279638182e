/*
 * Turns the career save and the loaded career tables into the figures of the status screen.
 * GetStatistics clears the result, then calls one helper per group of figures, and the helpers
 * count up in the cleared fields. Two ratios depend on that order: the win ratio needs the race
 * count first and the stage ratio needs the item count first. Arrays hold a row for each stage,
 * while the single stage fields describe the current stage.
 */
#include "fe/career/CareerStatistics.h"

#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerStages.h"
#include "fe/career/CareerUnlocks.h"

#include <cstring>

// Regular, sponsor and ZEZ race totals that the status screen shows for stages 0..5; the later
// stages show the last row.
static const int32_t sStageTotals[6][3] = {{0, 0, 0}, {5, 0, 0}, {10, 3, 3}, {20, 3, 5}, {30, 3, 7}, {35, 3, 9}};

// The divisors passed in are counts converted to float, so the exact comparison with zero is
// reliable.
static float Ratio(float part, float whole)
{
    return whole != 0.0f ? part / whole : 0.0f;
}

static bool IsMagazineItem(const CareerShowcaseItem &item) { return item.Kind == 1 || item.Kind == 3; }
static bool IsShowcaseItem(const CareerShowcaseItem &item) { return item.Kind == 2 || item.Kind == 4; }

// Two different totals come from one pass: completed takes in events of every class and feeds the
// completion ratio, while racesWon takes only those in the race classes. With 10 events, 4
// completed and one of these outside the classes, racesWon is 3 and the ratio 0.4.
static void CountRaces(const CareerSaveData &save, CareerStatistics *out)
{
    int completed = 0;
    const int count = GetCareerEventCount();
    for (int i = 0; i < count; i++)
    {
        const CareerEventRecord *event = GetCareerEvent(i);
        if (!save.TestEventEntry(event->Key))
            continue;
        completed++;
        // This is a range test, so it relies on the numeric order of the class constants.
        if (event->EventClass < CAREER_EVENT_SPONSOR || event->EventClass > CAREER_EVENT_REGULAR)
            continue;
        out->racesWon++;
        if (IsZEZRace(event))
        {
            // Leaving here keeps a ZEZ win out of the race kind counters below, so no win is
            // counted twice.
            out->zezWins++;
            continue;
        }
        switch (event->RaceKind)
        {
        case CAREER_RACE_CIRCUIT: out->circuitWins++; break;
        case CAREER_RACE_SPRINT: out->sprintWins++; break;
        case CAREER_RACE_DRAG: out->dragWins++; break;
        case CAREER_RACE_DRIFT: out->driftWins++; break;
        case CAREER_RACE_STREET: out->streetWins++; break;
        default: break;
        }
    }
    out->completionRatio = Ratio((float)completed, (float)count);
}

static void CountShops(const CareerSaveData &save, CareerStatistics *out)
{
    int count = 0;
    const CareerShopRecord *shops = (const CareerShopRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_SHOPS, &count);
    for (int i = 0; i < count; i++)
    {
        const CareerShopRecord &shop = shops[i];
        // The stage is used as an index into stageShops, so a shop with a later stage must be
        // dropped before the next step.
        if (shop.OpenStage >= CAREER_STAGES || shop.NeedsEventEntry == 0)
            continue;
        CareerStageShops &cell = out->stageShops[shop.OpenStage];
        cell.NeedEntry++;
        // A shop without an entry, or with one in another offer state, raises only NeedEntry, so
        // Opened cannot exceed it.
        const CareerEventEntry *entry = save.FindEventEntry(shop.Key);
        if (entry != nullptr && entry->OfferState == CAREER_OFFER_OFFERED)
            cell.Opened++;
    }
}

// Magazine and showcase items overall and per stage; each stage shows its first four showcase
// items in table order.
static void CountItems(const CareerSaveData &save, CareerStatistics *out)
{
    int count = 0;
    const CareerShowcaseItem *items =
        (const CareerShowcaseItem *)CareerDatabase::GetTable(BCHUNK_CAREER_SHOWCASE_ITEMS, &count);
    for (int i = 0; i < count; i++)
    {
        const CareerShowcaseItem &item = items[i];
        const bool done = save.TestEventEntry(item.Key);
        // An item whose stage is out of range has no row to go to; it still counts in the overall
        // totals.
        CareerStageShowcase *stage = item.Stage < CAREER_STAGES ? &out->stageShowcase[item.Stage] : nullptr;
        if (IsMagazineItem(item))
        {
            out->magazineItems++;
            out->magazineItemsDone += done ? 1 : 0;
            if (stage != nullptr)
                stage->MagazineItems++;
        }
        if (!IsShowcaseItem(item))
            continue;
        out->showcaseItems++;
        out->showcaseItemsDone += done ? 1 : 0;
        if (item.Stage == save.CurrentStage)
        {
            out->stageShowcaseItems++;
            out->stageShowcaseItemsDone += done ? 1 : 0;
        }
        if (stage == nullptr)
            continue;
        // ShowcaseItems is both the count and the index of the next free cell, so it must be
        // raised after the cell is filled. It goes on past the cells: a sixth item makes it 6
        // while the cells keep the first four.
        if (stage->ShowcaseItems < CAREER_STATISTICS_SHOWCASE_CELLS)
        {
            stage->Cells[stage->ShowcaseItems].Rating = item.Rating;
            stage->Cells[stage->ShowcaseItems].Done = done ? 1 : 0;
        }
        stage->ShowcaseItems++;
    }
}

static void CountScores(const CareerSaveData &save, CareerStatistics *out)
{
    for (int s = 0; s < CAREER_STAGES; s++)
    {
        out->rewardScoreSum[s] = save.Stages[s].ScoreSum;
        out->averageScore[s] = save.Stages[s].GetAverageScore();
    }
    // Row 1 is overwritten after the loop with both opening stages merged; row 0 keeps stage 0
    // alone. The average is taken over all scores, not over the two averages: sums of 300 and 300
    // from 2 and 1 scores give 600 / 3 = 200.
    const CareerStageProgress &first = save.Stages[0];
    const CareerStageProgress &second = save.Stages[1];
    const int32_t count = first.ScoreCount + second.ScoreCount;
    out->rewardScoreSum[1] = first.ScoreSum + second.ScoreSum;
    out->averageScore[1] = count < 1 ? 0.0f : out->rewardScoreSum[1] / (float)count;
}

void CareerSaveData::GetStatistics(CareerStatistics *out) const
{
    if (out == nullptr)
        return;
    // The helpers only increment most of their fields, so they need zeros to start from; cells
    // without an item also stay zero.
    memset(out, 0, sizeof(*out));
    out->cash = Cash;
    out->racesEngaged = RacesEngaged;
    CountRaces(*this, out);
    out->winRatio = RacesEngaged > 0 ? (float)out->racesWon / (float)RacesEngaged : 0.0f;
    out->sponsoredStages = CountSignedStages();
    CountShops(*this, out);
    out->unlockRatio = Ratio((float)CountOpenLevels(), (float)CountConditionedLevels());

    // The stage indexes Stages below, so a value out of range falls back to stage 0.
    const int current = CurrentStage >= 0 && CurrentStage < CAREER_STAGES ? CurrentStage : 0;
    out->currentStage = current;
    const CareerStageProgress &stage = Stages[current];
    // Stages from 6 on take row 5, which is 35 regular, 3 sponsor and 9 ZEZ races.
    const int32_t *totals = sStageTotals[current < 6 ? current : 5];
    out->stageRegularWins = stage.CountRegularWins();
    out->stageRegularTotal = totals[0];
    out->stageSponsorWins = stage.CountSponsorWins();
    out->stageSponsorTotal = totals[1];
    out->stageZezWins = stage.CountZEZWins();
    out->stageZezTotal = totals[2];
    CountItems(*this, out);
    // Each showcase item and each race weighs the same, and magazine items are left out. In stage
    // 1, with totals 5, 0 and 0, 2 regular wins and 2 of 3 showcase items give 4 / 8 = 0.5.
    out->stageRatio = Ratio((float)(out->stageShowcaseItemsDone + out->stageRegularWins + out->stageSponsorWins +
                                    out->stageZezWins),
                            (float)(out->stageShowcaseItems + out->stageRegularTotal + out->stageSponsorTotal +
                                    out->stageZezTotal));
    CountScores(*this, out);
}
