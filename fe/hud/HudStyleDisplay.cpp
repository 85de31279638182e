#include "fe/hud/HudStyleDisplay.h"

#include "fe/hud/leaderboard/LeaderBoard.h"
#include "fe/hud/owner/FEngHUD.h"
#include "race/coordinator/Player.h"
#include "race/style/StyleDisplayLinks.h"
#include "race/style/StyleMoment.h"
#include "race/style/StylePoints.h"

HudStyleDisplay TheHudStyleDisplay = {{0, 0}, {-1, -1}, {0, 0}, {0, 0}, 0, 0, -1, 0.0f};

void HudStyleDisplay::Clear() { *this = {{0, 0}, {-1, -1}, {0, 0}, {0, 0}, 0, 0, -1, 0.0f}; }

static int Slot(const Player *player)
{
    return player != nullptr && player->index >= 0 && player->index < HUD_STYLE_PLAYERS ? player->index : 0;
}

static void ShowMoments(Player *player, bTList<StyleMoment> *moments)
{
    if (moments == nullptr) return;
    HudStyleDisplay &d = TheHudStyleDisplay;
    const int p = Slot(player);
    for (StyleMoment *m = moments->GetHead(); m != moments->EndOfList(); m = m->GetNext())
    {
        d.MomentsShown[p]++;
        d.LastMomentIndex[p] = m->Index;
        d.LastMomentPoints[p] = (int32_t)m->Points;
    }
}

static void ShowMessage(Player *player, uint32_t messageId) { TheHudStyleDisplay.LastMessage[Slot(player)] = messageId; }

// The ranking goes to the player's leader board; the record keeps what was shown.
static void ShowRanking(Player *player, bTList<StyleRankingEntry> *ranking)
{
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
