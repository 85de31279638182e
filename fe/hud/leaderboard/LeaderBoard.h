#pragma once
// The leader board: four rows showing the race leader and the racers around the player,
// alternating between time gaps (style points in drift races) and names; in split screen the gap
// between the two players.
#include <cstdint>

#include "base/bList.h"
#include "fe/hud/owner/HUDElement.h"

class FEngHUD;
struct FEObject;
struct Player;
struct StyleRankingEntry;

// The rows of a board around the player at 1-based position p of n racers: the leader, then the
// racers directly ahead and behind by turns; 0-based race indices in race order into out (room
// for rows + 1 entries: the player's own row comes on top of the picks). Returns the number of
// entries; a board shows its first rows.
int LeaderBoardWindow(int position, int racers, int rows, int *out);

struct LeaderBoardEntry
{
    int32_t RaceIndex = -1;
    int32_t SecondIndex = -1;
    int32_t Gap = 0;           // ticks behind the player (negative: ahead)
    char Name[32] = {};
    uint32_t OnlineLabel = 0;
    int32_t State = 0;         // the racer's finish state (0 while racing)
    bool Active = true;
};

struct LeaderBoardDriftEntry
{
    int32_t CarId = -1;
    float Points = 0.0f;
    uint8_t IsPlayer = 0;
    char Name[32] = {};
    uint32_t OnlineLabel = 0;
};

enum : uint32_t
{
    HUD_LABEL_RACER_KNOCKED_OUT = 0x5D82DBA2,
    HUD_LABEL_RACER_BLOWN_ENGINE = 0x01E66364,
    HUD_LABEL_RACER_TOTALLED = 0xB7B75185,
    HUD_LABEL_RACER_TIME_UP = 0x1CE129E0,
    HUD_LABEL_RACER_DISCONNECTED = 0xA7DB717F,
    HUD_LABEL_RACER_DONE = 0xD4293449,
};
// The label a racer no longer racing shows in place of its gap.
uint32_t LeaderBoardStateLabel(int state);

struct LeaderBoard : HUDElement
{
    static constexpr int kRows = 4;
    LeaderBoardEntry Entries[6];
    int32_t Order[6];
    int32_t Rows = kRows;
    FEObject *Data[kRows], *TextBacking[kRows], *PositionText[kRows], *Backing[kRows];
    FEObject *Fill, *Line;
    int32_t PhaseStamp = 0;   // world ticks
    bool NamesPhase = false;
    LeaderBoardDriftEntry Drift[4];
    int32_t DriftCount = 0;

    LeaderBoard(const char *package, int playerIndex);
    void Update(Player *player);
    // Fills the entries from the race's racers, gaps measured from the player's car.
    void FillEntries(const Player *player);

  private:
    void ShowRow(int row, bool own);
    void NamesDisplay(int playerRaceIndex, int shown);
    void GapsDisplay(int playerRaceIndex, int shown);
    void DriftDisplay(bool names);
};

// Copies up to four entries of the style-points ranking into the HUD's leader board while the
// HUD shows the board (bit 23).
void LeaderBoardTakeRanking(FEngHUD *hud, bTList<StyleRankingEntry> *ranking);
