// The leader board's window of rows, its phases, finished racers' labels and split screen.
#include "base/WorldTime.h"
#include "fe/hud/leaderboard/LeaderBoard.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/tests/HudTestRace.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEngFunctions.h"
#include "race/style/StylePoints.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Checks which rows the leader board picks and what text, labels and visibility they get. The
// window rule is called directly, without a HUD; the other tests build a race, then a HUD, switch
// the board on with feature bit 23 and read the row objects after an update. The board changes
// phase by the world clock, so the updates run in rising time order, and the frame that ends a
// phase still draws it.
std::vector<int> Window(int position, int racers)
{
    int out[8];
    const int n = LeaderBoardWindow(position, racers, 4, out);
    return std::vector<int>(out, out + n);
}

// The window can hold one entry more than the board's rows; the board shows its first rows.
TEST(LeaderBoardWindowRule, TheLeaderThenTheRacersAroundThePlayer)
{
    struct Case
    {
        int position, racers;
        std::vector<int> rows;
    };
    // Positions count from 1 and rows from 0: position 4 of 6 is row 3, so the leader's row 0
    // comes first, then rows 2 to 5 around the player, five entries for a four-row board.
    for (const Case &c : {Case{1, 6, {0, 1, 2, 3}}, Case{3, 6, {0, 1, 2, 3, 4}}, Case{4, 6, {0, 2, 3, 4, 5}},
                          Case{8, 8, {0, 5, 6, 7}}, Case{2, 2, {0, 1}}, Case{1, 1, {0}}})
        EXPECT_EQ(Window(c.position, c.racers), c.rows) << c.position << " of " << c.racers;
}

class HudLeaderBoard : public HudRaceTest
{
  protected:
    // Second 0 is tick 40000, not clock zero; 10.1 s gives 80400.
    void At(float seconds) { gWorldTime.Ticks4000 = 40000 + (int32_t)(seconds * 4000.0f); }
};

TEST_F(HudLeaderBoard, GapsTenSecondsNamesTwoAndAFinishedRacerShowsItsState)
{
    TheFEDatabase.SetPlayerName("ACE");
    MakeRacers(2);
    PlacePlayer(1);
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 23, 0);
    LeaderBoard *board = hud.Board;
    ASSERT_NE(board, nullptr);
    TheRace->Order[2]->Status = RACING_CAR_DRAG_BLOWNENGINE;
    At(0.0f);
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(board->PositionText[0]), "1 :");
    EXPECT_EQ(Text(board->Data[0]), "ACE") << "the player's own row shows the player's name";
    EXPECT_EQ(board->Data[2]->LabelHash, HUD_LABEL_RACER_BLOWN_ENGINE);
    EXPECT_NE(Text(board->Data[1]), "TEST") << "a gap in the gaps phase";
    At(10.0f);
    hud.Update(P1, Car1);   // the switching frame still draws the gaps
    EXPECT_NE(Text(board->Data[1]), "TEST");
    At(10.1f);
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(board->Data[1]), "TEST") << "names for 2 s";
    // The names phase began at 10.0 s and is over by now, but this frame only switches; the next
    // update draws the gaps.
    At(12.1f);
    hud.Update(P1, Car1);
    At(12.2f);
    hud.Update(P1, Car1);
    EXPECT_NE(Text(board->Data[1]), "TEST") << "then gaps again";
    EXPECT_FALSE(FEngIsObjectVisible(board->Data[3])) << "no fourth racer";
    TheFEDatabase.SetPlayerName("");
}

// With the player and the racer behind both over the line, the racer's gap is the time it
// finished after the player: positive, as while both raced.
TEST_F(HudLeaderBoard, AFinishedRacerBehindAFinishedPlayerShowsAPositiveGap)
{
    MakeRacers(1);
    PlacePlayer(1);
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 23, 0);
    LeaderBoard *board = hud.Board;
    RacingCar *own = Racer(), *other = TheRace->Order[1];
    ASSERT_NE(other, own);
    own->Status = other->Status = RACING_CAR_NORMAL_COMPLETION;
    own->FinishTime = 100 * 4000;
    other->FinishTime = 105 * 4000;
    At(0.0f);
    hud.Update(P1, Car1);
    // 105 * 4000 - 100 * 4000 = 20000 ticks, which is 5.00 s at 4000 ticks a second.
    EXPECT_EQ(Text(board->Data[1]), "+5.00");
}

TEST_F(HudLeaderBoard, DriftRacesAlternateNamesAndPoints)
{
    MakeRacers(1);
    TheRaceParameters.DriftTypeRace = 1;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 23, 0);
    LeaderBoard *board = hud.Board;
    bTList<StyleRankingEntry> ranking;
    StyleRankingEntry a{}, b{};
    a.CarId = 2;
    a.Score = 1234.9f;
    a.Name = "RIVAL";
    b.CarId = 1;
    b.Score = 800.0f;
    b.PlayerFlag = 1;
    b.Name = "ME";
    ranking.AddTail(&a);
    ranking.AddTail(&b);
    LeaderBoardTakeRanking(&hud, &ranking);
    ASSERT_EQ(board->DriftCount, 2);
    At(0.0f);
    hud.Update(P1, Car1);
    // The score is cut, not rounded: 1234.9 shows as 1,234.
    EXPECT_EQ(Text(board->Data[0]), "1,234");
    At(10.1f);
    hud.Update(P1, Car1);
    // The update before this one ended the points phase while still drawing it; this one draws the
    // names.
    hud.Update(P1, Car1);
    EXPECT_EQ(Text(board->Data[0]), "RIVAL");
    EXPECT_TRUE(FEngIsScriptRunning(board->Data[1], "SetPlayerColor"));
    // The entries are locals linked into the list themselves, so they are unlinked before they go
    // out of scope.
    ranking.Remove(&a);
    ranking.Remove(&b);
}

TEST_F(HudLeaderBoard, SplitScreenDragRacesShowNothing)
{
    MakeRacers(1);
    TheRaceParameters.NumPlayers = 2;
    TheRaceParameters.DragRace = 1;
    FEngHUD hud(HudTestPackage::kName, 0);
    hud.SetFeatures(P1, 1u << 23, 0);
    hud.Update(P1, Car1);
    // The board exists and its feature bit is set, so the two-player drag race alone keeps it
    // hidden.
    EXPECT_FALSE(FEngIsObjectVisible(hud.Board->Data[0]));
    EXPECT_FALSE(FEngIsObjectVisible(hud.Board->Backing[0]));
}

} // namespace
