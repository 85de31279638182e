#pragma once
// The lobby's rankings on the game side: the ranking lists of channels 6..29
// filled by "snap" requests (a tier's top hundred and the player's own place,
// or the race types' leaders), each complete once it holds the entries the
// server announced; the tier thresholds of the configuration record and the
// tier and progress of a points total; the values the career view derives
// from a persona's statistics block; and the statistics report ("rank") sent
// after an online race.
#include "net/lib/LobbyRankIndex.h"
#include "net/lib/LobbyRecords.h"
#include "net/lobby/LobbyCore.h"

#include <cstdint>

struct NetSortedList;
struct LobbyUserInfo;

enum
{
    kRankChannels = RANK_CHANNEL_LAST - RANK_CHANNEL_FIRST + 1,
    kRankTierEntries = 100,
};

// The ten front-end strings of the tier names, from tier 0.
constexpr uint32_t kRankTierNameFirst = 0x2DC3A547;
// The venue and team of the statistics report.
constexpr const char *kRankVenue = "QRVHV2";

// The statistics report of the last started game, opened by "play": the
// game's AUTH and start time, the own persona name, the players in game order
// and the encoded race result (RESU, stored by the race's result step while
// AUTH is set). The "rank" command sends it; its reply resets it.
enum
{
    kStatReportNames = 6,
    kStatReportResult = 1024,
};
struct LobbyStatReport
{
    char Auth[64];
    uint32_t When;
    char Reporter[16];
    char Names[kStatReportNames][16];
    char Result[kStatReportResult];
};
extern LobbyStatReport gLobbyStatReport;
void LobbyStatReportReset();
void LobbyStatReportOpen(const LobbyGameRecord &game, const char *ownName);

class LobbyRankings
{
public:
    static LobbyRankings &Get();

    void Reset();
    void ClearComplete();
    int RequestTier(int index, LobbyUserCallback callback, void *userValue);
    int RequestLeaders(LobbyUserCallback callback, void *userValue);
    const LobbySnapshotRecord *GetEntry(int index, int kind, int position) const;
    int GetCount(int index, int kind) const;

    bool IsComplete(int channel) const;
    int ExpectedCount(int channel) const;

    static void OnSnapReply(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnListChanged(LobbyClient *client, const LobbyEvent *event, void *context);
    // Largest first value (the score) first.
    static int CompareEntries(void *context, void *argument, void *a, void *b);

private:
    LobbyRankings();
    ~LobbyRankings();
    bool OpenList(int channel);

    NetSortedList *Lists[kRankChannels];
    uint8_t Complete[kRankChannels];
    uint8_t Answered[kRankChannels]; // the "snap" reply of the list's last request has come
    int32_t Expected[kRankChannels];
};

// The process-wide tier table: six rows of ten thresholds, race types 0..5.
extern uint32_t gRankTierPoints[RANK_RACE_TYPES][RANK_TIERS];

int LoadTierPoints();
int TierOfPoints(int raceType, uint32_t points);
uint8_t TierWithinType(int raceType, uint32_t points);
float TierProgress(int raceType, uint32_t points);
// The language text of an index's tier; null for an index of 0 or less.
const char *RankTierName(int index);

// Values the career view derives from a statistics block.
uint32_t UserStatRaces(const LobbyUserInfo &info);
uint32_t UserStatWins(const LobbyUserInfo &info);
uint32_t UserStatLosses(const LobbyUserInfo &info);
float UserStatWinPercent(const LobbyUserInfo &info);
float UserStatFirstRate(const LobbyUserInfo &info);
float UserStatSecondRate(const LobbyUserInfo &info);
float UserStatTopSpeed(const LobbyUserInfo &info);
float UserStatDistance(const LobbyUserInfo &info);
// Printed times in two process-wide buffers that the next call overwrites.
const char *UserStatFirstTime(const LobbyUserInfo &info);
const char *UserStatSecondTime(const LobbyUserInfo &info);
