/*
 * Receives a player's style results from the race through gStyleDisplayLinks and passes them to
 * that player's HUD. Moments are first copied into HUD reports, while messages and rankings are
 * handed on directly. Each ranking is also summarised in TheHudStyleDisplay, which is shared by
 * both players' calls and so describes the latest one only.
 */
#include "fe/hud/HudStyleDisplay.h"

#include "fe/hud/leaderboard/LeaderBoard.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/style/HudStyle.h"
#include "race/coordinator/Player.h"
#include "race/style/StyleDisplayLinks.h"
#include "race/style/StyleMoment.h"
#include "race/style/StylePoints.h"

HudStyleDisplay TheHudStyleDisplay = {0, 0, -1, 0.0f};

void HudStyleDisplay::Clear() { *this = {0, 0, -1, 0.0f}; }

// The style code's moment states as the HUD names them.
static int HudMomentState(int state)
{
    // Only these two states are translated; every other value passes through, so it must mean the
    // same in both enumerations.
    if (state == STYLE_STATE_CANCELLED) return HUD_MOMENT_CANCELLED;
    if (state == STYLE_STATE_COMPLETED) return HUD_MOMENT_FINISHED;
    return state;
}

static void ShowMoments(Player *player, bTList<StyleMoment> *moments)
{
    if (player == nullptr || moments == nullptr) return;
    HudMomentReport reports[STYLE_MOMENT_COUNT];
    int n = 0;
    // The count check keeps a longer list from overrunning the fixed array; entries past it are
    // dropped.
    for (StyleMoment *m = moments->GetHead(); m != moments->EndOfList() && n < STYLE_MOMENT_COUNT; m = m->GetNext())
        // The drift moment (slot 0) is the one of the drift type.
        reports[n++] = {m->Index, m->Points, m->Multiplier, HudMomentState(m->State),
                        m->Data != nullptr ? m->Data->MessageId : 0u, m->Index == 0};
    HUDTakeStyleMoments((FEngHUD *)player->hud, reports, n);
}

static void ShowMessage(Player *player, uint32_t messageId)
{
    if (player != nullptr) HUDShowDriftComment((FEngHUD *)player->hud, messageId);
}

// The ranking goes to the player's leader board; the record keeps what was shown.
static void ShowRanking(Player *player, bTList<StyleRankingEntry> *ranking)
{
    // A null list leaves the record as it was, while an empty one still counts as a show, with
    // size 0, leader -1 and score 0.
    if (ranking == nullptr) return;
    HudStyleDisplay &d = TheHudStyleDisplay;
    d.RankingShows++;
    int size = 0;
    for (StyleRankingEntry *e = ranking->GetHead(); e != ranking->EndOfList(); e = e->GetNext())
        size++;
    d.RankingSize = size;
    StyleRankingEntry *leader = ranking->IsEmpty() ? nullptr : ranking->GetHead();
    d.LeaderCarId = leader != nullptr ? leader->CarId : -1;
    d.LeaderScore = leader != nullptr ? leader->Score : 0.0f;
    if (player != nullptr) LeaderBoardTakeRanking((FEngHUD *)player->hud, ranking);
}

void InstallHudStyleDisplayLinks()
{
    TheHudStyleDisplay.Clear();
    gStyleDisplayLinks.ShowMoments = ShowMoments;
    gStyleDisplayLinks.ShowMessage = ShowMessage;
    gStyleDisplayLinks.ShowRanking = ShowRanking;
}
