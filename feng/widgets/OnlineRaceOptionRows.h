#pragma once
// The rows of the online game room's set-up on the mode options: the password switch and its two
// text rows, the points race's points to win and time limit, the laps, the number of players,
// collisions and the race breaker, each editing the room's settings in the front end's user
// record; and the builder that picks the rows of an online race kind.
#include <cstdint>

#include "feng/widgets/FEWidget.h"
#include "feng/widgets/RaceOptionRows.h"

class UIWidgetMenu;

enum : uint32_t
{
    ONLINE_ROW_LABEL_PASSWORDED = 0x744A80A7u,
    ONLINE_ROW_LABEL_ENTER_PASSWORD = 0x9953843Bu,
    ONLINE_ROW_LABEL_CONFIRM_PASSWORD = 0x97CB518Bu,
    ONLINE_ROW_LABEL_PLAYERS = 0xA40967B0u,
    ONLINE_ROW_LABEL_COLLISIONS = 0x7712E575u,
    ONLINE_ROW_LABEL_RACE_BREAKER = 0xB82A976Eu,
    ONLINE_ROW_NO_PASSWORD = 0xBB298A80u, // shown by a password row with nothing typed
};

enum
{
    ONLINE_PASSWORD_MAX = 12, // characters of the password and its confirmation
    ONLINE_PLAYERS_MOST = 4,
    ONLINE_PLAYERS_KIND_4 = 6,
    ONLINE_PLAYERS_SHORT_TRACK = 3, // race kind 2 on the short track
    ONLINE_PLAYERS_LEAST = 2,
    ONLINE_PLAYERS_LEAST_RULES = 3, // with the room's rules flag
};

// True in the online game modes (8 and 512), where these rows edit the room.
bool IsOnlineRoomMode(int gameMode);
// The least laps of an online race kind: 2 for kinds 0 and 4, 4 for 3, 5 and 10, else 1.
int OnlineLapMinimum(int raceKind);
// The most players of the room's race kind and track: 6 for kind 4, 3 for kind 2 on the short
// track, else 4.
int OnlinePlayersMost();

class MO_OL_Passworded : public FERaceOptionRow
{
  public:
    explicit MO_OL_Passworded(bool enabled = true);
    bool Act(const char *package, uint32_t message) override;
    int Get() const override;
    void Set(int value) override;
};

// A text row over one of the room's two password fields: stars once something is set.
class FEOnlinePasswordRow : public FETextEntryWidget
{
  public:
    FEOnlinePasswordRow(uint32_t label, uint8_t *field, bool enabled);
    void Refresh() override;
    // Keeps at most the password's length of the typed text.
    void Store(const char *typed);
    bool IsSet() const { return Field[0] != 0; }

    uint32_t RowLabel;
    uint8_t *Field;
};

class MO_OL_EnterPassword : public FEOnlinePasswordRow
{
  public:
    explicit MO_OL_EnterPassword(bool enabled = true);
};

class MO_OL_ConfirmPassword : public FEOnlinePasswordRow
{
  public:
    explicit MO_OL_ConfirmPassword(bool enabled = true);
};

class MO_OL_PointsToWin : public FERaceOptionRow
{
  public:
    explicit MO_OL_PointsToWin(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
    void Refresh() override;
};

class MO_OL_TimeLimit : public FERaceOptionRow
{
  public:
    explicit MO_OL_TimeLimit(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
    void Refresh() override;
};

// The room's laps from its race kind's least to 10; made, it raises the laps to that least.
class TO_OL_NumLaps : public FERaceOptionRow
{
  public:
    explicit TO_OL_NumLaps(bool enabled = true);
    int First() const override;
    int Get() const override;
    void Set(int value) override;
};

// The room's players; made, it sets the most the race allows and the least (3 with the rules
// flag, else 2); shown, a number below the least is raised to it.
class MO_OL_NumPlayers : public FERaceOptionRow
{
  public:
    explicit MO_OL_NumPlayers(bool enabled = true);
    bool Act(const char *package, uint32_t message) override;
    int First() const override;
    int Last() const override;
    int Get() const override;
    void Set(int value) override;
    void Refresh() override;
};

class MO_OL_CollisionDetection : public FERaceOptionRow
{
  public:
    explicit MO_OL_CollisionDetection(bool enabled = true);
    bool Act(const char *package, uint32_t message) override;
    int Get() const override;
    void Set(int value) override;
};

class MO_OL_RaceBreaker : public FERaceOptionRow
{
  public:
    explicit MO_OL_RaceBreaker(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
};

// Where the builder put the rows the screen keeps (row numbers, 0 and null when not added).
struct OnlineRoomRows
{
    int EnterPassword = 0;
    int ConfirmPassword = 0;
};

// Adds the rows of the room's online race kind to the menu, clearing the password switch, the
// rules flag and (where no row offers them) the direction, laps and race breaker as the kind
// asks; answers the number added.
int AddOnlineRaceOptionRows(UIWidgetMenu *menu, OnlineRoomRows *kept);

// The password rows follow the switch (the confirmation only once a password is set), the switch
// row the password lock; "CAR_STATS" shows the password help while one of the two is highlighted.
void UpdateOnlinePasswordRows(UIWidgetMenu *menu, const OnlineRoomRows &kept);
