#pragma once
// The tournament results ("UI_PostRace_TournResults.fng") and standings
// ("UI_PostRace_TournStandings.fng") of a match: a row an entrant, ordered by points (higher
// first), with its rank, name, car, total time and points; accept walks on, back walks back.
#include <cstdint>

#include "feng/screens/MenuScreen.h"
#include "fe/race/postrace/PostRaceScreenManager.h"

#define POSTRACE_TOURN_RESULTS_PACKAGE "UI_PostRace_TournResults.fng"
#define POSTRACE_TOURN_STANDINGS_PACKAGE "UI_PostRace_TournStandings.fng"

enum : uint32_t
{
    POSTRACE_LABEL_NEXT_RACE = 0x23F359B8u,
    POSTRACE_LABEL_MATCH_OVER = 0x224936F4u,
};

// One row of a tournament table.
struct PostRaceEntrant
{
    int32_t Result;   // index of the racer's result record
    int32_t Points;
    int32_t Rank;     // 1-based; entrants with equal points share the rank of the first of them
};

// Orders the entrants by points, higher first (equal points keep their result order), and ranks
// them; returns their count.
int PostRaceRankEntrants(const int32_t *points, int count, PostRaceEntrant out[POSTRACE_MAX_RESULTS]);
// The entrants of the match screens ranked: in a quick-race breakaway the two human players on
// their point counts of the race options, otherwise every result on the points of its place.
int PostRaceRankMatchEntrants(const cPostRaceScreenManager &m, PostRaceEntrant out[POSTRACE_MAX_RESULTS]);
// The standings' "NEXT" button: the match is over once a player has the points to win.
uint32_t PostRaceStandingsNextLabel(bool pointsWinner);

class cPostRaceTournamentResults : public MenuScreen
{
  public:
    explicit cPostRaceTournamentResults(const FEScreenCreateData *data);
    ~cPostRaceTournamentResults() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // Writes the table's rows.
    void Fill();

    PostRaceEntrant Entrants[POSTRACE_MAX_RESULTS];
    int32_t EntrantCount = 0;
};

class cPostRaceTournamentStandings : public cPostRaceTournamentResults
{
  public:
    explicit cPostRaceTournamentStandings(const FEScreenCreateData *data);
};

MenuScreen *CreatePostRaceTournamentResults(const FEScreenCreateData *data);
MenuScreen *CreatePostRaceTournamentStandings(const FEScreenCreateData *data);
