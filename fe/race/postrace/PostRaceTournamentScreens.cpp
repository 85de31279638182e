/*
 * Ranks the entrants of a match by points and shows them as a table, with a standings variant that
 * adds a label for what comes next and an overtime notice. The results constructor ranks once into
 * Entrants, and Fill then reads names, cars and times from the shared manager through each
 * entrant's Result index. The standings screen inherits all of this, so its table is already
 * written when its own constructor body runs. Accept and back are handed to the manager, which
 * walks between the screens.
 */
#include "fe/race/postrace/PostRaceTournamentScreens.h"

#include <cstdio>
#include <initializer_list>

#include "base/StringHash.h"
#include "base/Timer.h"
#include "fe/race/postrace/PostRaceResultsScreen.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"

enum
{
    // The row objects in the layout are numbered from 1 to this value, and Fill visits each of
    // them whether or not an entrant stands on it.
    TOURNAMENT_ROWS = 6,
};

// Points 4, 6, 6, 1 come out as entries 1, 2, 0, 3 with ranks 1, 1, 3, 4: a tie shares a rank and
// the next rank is skipped.
int PostRaceRankEntrants(const int32_t *points, int count, PostRaceEntrant out[POSTRACE_MAX_RESULTS])
{
    if (count > POSTRACE_MAX_RESULTS) count = POSTRACE_MAX_RESULTS;
    if (count < 0) count = 0;
    // Result holds the position in the points array for now; PostRaceRankMatchEntrants turns it
    // into a result index.
    for (int i = 0; i < count; i++) out[i] = {i, points[i], 0};
    // Insertion sort: stable, and the table holds six rows at most.
    for (int i = 1; i < count; i++)
    {
        const PostRaceEntrant e = out[i];
        int j = i - 1;
        // The comparison must stay strict: with "less or equal", tied entrants would swap and lose
        // their result order.
        for (; j >= 0 && out[j].Points < e.Points; j--) out[j + 1] = out[j];
        out[j + 1] = e;
    }
    // Runs left to right after the sort, because a tied entry copies the rank just given to its
    // neighbour; a tie of three therefore shares one rank as well.
    for (int i = 0; i < count; i++) out[i].Rank = i > 0 && out[i].Points == out[i - 1].Points ? out[i - 1].Rank : i + 1;
    return count;
}

uint32_t PostRaceStandingsNextLabel(bool pointsWinner)
{
    return pointsWinner ? POSTRACE_LABEL_MATCH_OVER : POSTRACE_LABEL_NEXT_RACE;
}

MenuScreen *CreatePostRaceTournamentResults(const FEScreenCreateData *data)
{
    return new cPostRaceTournamentResults(data);
}

MenuScreen *CreatePostRaceTournamentStandings(const FEScreenCreateData *data)
{
    return new cPostRaceTournamentStandings(data);
}

// STAND-IN: the career tournament's entrants and the online racers' points replace these once
// their owners keep them; until then every racer stands on the points of its place in this race
// (six for the winner down to one).
static int32_t RacePoints(const RacerInfo &r)
{
    // A place outside the table, such as 0, earns nothing, so the subtraction cannot give a
    // negative or oversized score.
    return r.Place >= 1 && r.Place <= POSTRACE_MAX_RESULTS ? POSTRACE_MAX_RESULTS + 1 - r.Place : 0;
}

// Points are gathered without gaps, and results remembers which record each one came from. In a
// breakaway with the players at results 1 and 3 on 2 and 5 points, ranking gives positions 1 and
// 0, which map back to results 3 and 1.
int PostRaceRankMatchEntrants(const cPostRaceScreenManager &m, PostRaceEntrant out[POSTRACE_MAX_RESULTS])
{
    int32_t points[POSTRACE_MAX_RESULTS] = {};
    int results[POSTRACE_MAX_RESULTS] = {};
    int count = 0;
    const int total = m.ResultCount < POSTRACE_MAX_RESULTS ? m.ResultCount : POSTRACE_MAX_RESULTS;
    if (m.Conditions.IsQuickRaceBreakaway())
    {
        // The quick-race breakaway is the two human players' match, on the race options' points.
        const RaceOptions options = TheFEDatabase.GetRaceOptions();
        for (int i = 0; i < total; i++)
            if (m.PlayerIndex[i] == 0 || m.PlayerIndex[i] == 1)
            {
                results[count] = i;
                points[count++] = options.GetPlayerPoints(m.PlayerIndex[i]);
            }
    }
    else
        for (int i = 0; i < total; i++)
        {
            results[count] = i;
            points[count++] = RacePoints(m.Results[i]);
        }
    const int ranked = PostRaceRankEntrants(points, count, out);
    // Each entry's position is read before it is overwritten, so the translation can be done in
    // place; it must run once only.
    for (int i = 0; i < ranked; i++) out[i].Result = results[out[i].Result];
    return ranked;
}

cPostRaceTournamentResults::cPostRaceTournamentResults(const FEScreenCreateData *data) : MenuScreen(data)
{
    PostRaceScreenSetup(PackageName);
    const cPostRaceScreenManager *m = gPostRaceScreenManager;
    // Without a manager the count is 0, and Fill then hides all the rows.
    EntrantCount = m != nullptr ? PostRaceRankMatchEntrants(*m, Entrants) : 0;
    Fill();
}

cPostRaceTournamentResults::~cPostRaceTournamentResults()
{
    PostRaceScreenClosed(PackageName);
}

void cPostRaceTournamentResults::Fill()
{
    const cPostRaceScreenManager *m = gPostRaceScreenManager;
    for (int row = 1; row <= TOURNAMENT_ROWS; row++)
    {
        char rank[32], player[32], car[32], time[32], points[32];
        std::snprintf(rank, sizeof(rank), "RANKING_DATA_%d", row);
        std::snprintf(player, sizeof(player), "PLAYER_DATA_%d", row);
        std::snprintf(car, sizeof(car), "CAR_DATA_%d", row);
        std::snprintf(time, sizeof(time), "TIME_DATA_%d", row);
        std::snprintf(points, sizeof(points), "PLAYER_POINT_DATA_%d", row);
        if (m == nullptr || row > EntrantCount)
        {
            // One name list covers the five columns, so a column added to the table must be added
            // here too or it would stay visible on empty rows.
            for (const char *name : {rank, player, car, time, points}) FEngHideByName(PackageName, name);
            continue;
        }
        // Row order is rank order, while e.Result is the record's own index; using the row to read
        // the manager's arrays would mix up the racers.
        const PostRaceEntrant &e = Entrants[row - 1];
        char total[16];
        Timer(m->Results[e.Result].FinishTime).Print(total, 0);
        FEngPrintfByName(PackageName, rank, "%d", (int)e.Rank);
        FEngPrintfByName(PackageName, player, "%s", m->Names[e.Result]);
        FEngPrintfByName(PackageName, car, "%s", PostRaceCarName(e.Result));
        FEngPrintfByName(PackageName, time, "%s", total);
        FEngPrintfByName(PackageName, points, "%d", (int)e.Points);
    }
}

void cPostRaceTournamentResults::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    cPostRaceScreenManager *m = gPostRaceScreenManager;
    switch (message)
    {
    case FE_MESSAGE_PAD_ACCEPT:
        if (m != nullptr) m->Next();
        break;
    case FE_MESSAGE_PAD_BACK:
        if (m != nullptr) m->Prev();
        break;
    case FE_MESSAGE_QUIT_REQUEST: PostRaceQuitToFrontEnd(); break;
    // The countdown is advanced by the frame's time step on each tick message.
    case FE_MESSAGE_TICK: PostRaceTickCountdown(PackageName, TheFrameClock.TimeStep); break;
    default: break;
    }
}

cPostRaceTournamentStandings::cPostRaceTournamentStandings(const FEScreenCreateData *data)
    : cPostRaceTournamentResults(data)
{
    const cPostRaceScreenManager *m = gPostRaceScreenManager;
    // Without a manager the button falls back to the next-race label.
    FEngSetStringLabelByName(PackageName, "NEXT", PostRaceStandingsNextLabel(m != nullptr && m->Conditions.PointsWinner));
    // Overtime: the leaders are tied at the points to win and the match goes on.
    if (m != nullptr && m->Conditions.IsQuickRaceBreakaway() && m->Conditions.PointsTie)
        FEngSetScript(PackageName, FEHashUpper("OverTime"), "Show", true);
}
