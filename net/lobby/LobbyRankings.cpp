/*
 * Keeps the ranking lists, the tier table and the race report behind the lobby's ranking screens.
 * A request opens its lists and sends "snap" commands; OnSnapReply records how many entries to
 * expect, and OnListChanged ends the command once the list holds that many. GetEntry and GetCount
 * then read the lists. Tier lookups share gRankTierPoints, loaded from the configuration record on
 * first need, and the UserStat functions work only from the statistics block passed in. The report
 * is opened for a game, sent once its result is filled in, and cleared by the reply.
 */
#include "net/lobby/LobbyRankings.h"

#include "base/Timer.h"
#include "base/bString.h"
#include "feng/text/LocalisedText.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/LobbyProduct.h"

#include <cmath>
#include <cstdio>
#include <cstring>

uint32_t gRankTierPoints[RANK_RACE_TYPES][RANK_TIERS];
LobbyStatReport gLobbyStatReport;

void LobbyStatReportReset()
{
    std::memset(&gLobbyStatReport, 0, sizeof(gLobbyStatReport));
}

void LobbyStatReportOpen(const LobbyGameRecord &game, const char *ownName)
{
    // Clearing first drops the previous game's Result. SendPendingRankReport treats a non-empty
    // Result as ready to send, so a leftover one would go out under the new game's AUTH.
    LobbyStatReportReset();
    LobbyStatReport &r = gLobbyStatReport;
    std::snprintf(r.Auth, sizeof(r.Auth), "%s", game.Auth);
    r.When = game.When;
    std::snprintf(r.Reporter, sizeof(r.Reporter), "%s", ownName != nullptr ? ownName : "");
    // Players beyond kStatReportNames are dropped, and unused slots stay empty from the reset,
    // which is how the sender finds the end of the names.
    for (int i = 0; i < game.Count && i < kStatReportNames; i++)
        std::snprintf(r.Names[i], sizeof(r.Names[i]), "%s", game.Opponents[i].Name);
}

LobbyRankings &LobbyRankings::Get()
{
    static LobbyRankings rankings;
    return rankings;
}

// Also clears the process-wide tier table, so thresholds loaded before the first Get are dropped
// and TierOfPoints reads them again.
LobbyRankings::LobbyRankings()
{
    std::memset(Lists, 0, sizeof(Lists));
    std::memset(Complete, 0, sizeof(Complete));
    std::memset(Answered, 0, sizeof(Answered));
    std::memset(Expected, 0, sizeof(Expected));
    std::memset(gRankTierPoints, 0, sizeof(gRankTierPoints));
}

LobbyRankings::~LobbyRankings()
{
    // The lists belong to the lobby client, which closes them itself.
}

// Closes the open lists while there is a client to close them with, then forgets the pointers
// either way, since the lists belong to the client. The tier table is cleared too, which makes the
// next TierOfPoints load it from the current configuration record.
void LobbyRankings::Reset()
{
    LobbyClient *client = LobbyCore::Get().Client();
    for (int slot = 0; slot < kRankChannels; ++slot)
        if (Lists[slot] != nullptr && client != nullptr) LobbyClientCloseList(client, slot + RANK_CHANNEL_FIRST, Lists[slot]);
    std::memset(Lists, 0, sizeof(Lists));
    std::memset(Complete, 0, sizeof(Complete));
    std::memset(Answered, 0, sizeof(Answered));
    std::memset(Expected, 0, sizeof(Expected));
    std::memset(gRankTierPoints, 0, sizeof(gRankTierPoints));
}

// Makes the next request ask the server again. The lists stay open and keep their entries, and
// Answered is cleared as well so that old entries cannot complete a list before its new reply.
void LobbyRankings::ClearComplete()
{
    std::memset(Complete, 0, sizeof(Complete));
    std::memset(Answered, 0, sizeof(Answered));
}

bool LobbyRankings::IsComplete(int channel) const
{
    return channel >= RANK_CHANNEL_FIRST && channel <= RANK_CHANNEL_LAST && Complete[channel - RANK_CHANNEL_FIRST] != 0;
}

int LobbyRankings::ExpectedCount(int channel) const
{
    return channel >= RANK_CHANNEL_FIRST && channel <= RANK_CHANNEL_LAST ? Expected[channel - RANK_CHANNEL_FIRST] : 0;
}

int LobbyRankings::CompareEntries(void *, void *, void *a, void *b)
{
    // Compared rather than subtracted, because the difference of two distant int32 values can
    // overflow. With 10 in a and 30 in b the result is 1, which puts b first.
    const int32_t first = ((const LobbySnapshotRecord *)a)->P;
    const int32_t second = ((const LobbySnapshotRecord *)b)->P;
    return second > first ? 1 : second < first ? -1 : 0;
}

// Opens a channel's list once and reuses it afterwards. The channel indexes Lists without a check,
// so callers must pass one from RANK_CHANNEL_FIRST to RANK_CHANNEL_LAST.
bool LobbyRankings::OpenList(int channel)
{
    const int slot = channel - RANK_CHANNEL_FIRST;
    if (Lists[slot] != nullptr) return true;
    LobbyClient *client = LobbyCore::Get().Client();
    if (client == nullptr) return false;
    Lists[slot] = LobbyClientOpenList(client, channel, OnListChanged, this);
    if (Lists[slot] == nullptr) return false;
    NetListSetCompare(Lists[slot], nullptr, nullptr, CompareEntries);
    return true;
}

// Asks for a tier's top entries and the player's own place as two grouped commands. Returns -1
// when nothing could be started, 0 when both lists are already complete, in which case the
// callback is not used, and otherwise the id of the second command.
int LobbyRankings::RequestTier(int index, LobbyUserCallback callback, void *userValue)
{
    LobbyCore &core = LobbyCore::Get();
    // A "snap" still pending blocks a new request, since the lists and their completion marks are
    // shared by all requests.
    if (!core.IsConnected() || index < 1 || index > RANK_TIER_INDEX_LAST || core.IsPending(LobbyTag("snap"))) return -1;
    const int a = RankChannelOf(index, 0);
    const int b = RankChannelOf(index, 1);
    if (!OpenList(a) || !OpenList(b))
    {
        Reset();
        return -1;
    }
    if (IsComplete(a) && IsComplete(b)) return 0;
    // Set around both sends so that they form one group, which CancelCommandGroup can withdraw
    // together. Every way out from here must put it back to 0.
    core.GroupFlag = 1;
    char body[96];
    std::snprintf(body, sizeof(body), "INDEX=%d CHAN=%d RANGE=1 FIND=$", index, b);
    const int own = core.SendCommand(LobbyTag("snap"), body, OnSnapReply, this, nullptr, nullptr, false);
    int result = -1;
    if (own > 0)
    {
        std::snprintf(body, sizeof(body), "INDEX=%d CHAN=%d START=0 RANGE=%d", index, a, kRankTierEntries);
        // Only this second command carries the caller's callback, so the own-place command ends
        // without telling the caller.
        result = core.SendCommand(LobbyTag("snap"), body, OnSnapReply, this, callback, userValue, false);
        // Without its partner the own-place request is of no use, and the caller is about to be
        // told that nothing was started.
        if (result <= 0) core.CancelCommandGroup(own);
    }
    core.GroupFlag = 0;
    return result > 0 ? result : -1;
}

// Requests the first two entries of each leaders index, with channel kind 2 below
// RANK_MONTH_LEADERS_FIRST and kind 3 from there on. Returns the id of the last command sent, 0
// when every list was already complete, or -1 on failure.
int LobbyRankings::RequestLeaders(LobbyUserCallback callback, void *userValue)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected() || core.IsPending(LobbyTag("snap"))) return -1;
    // All lists are opened before the first command goes out, so a failure here leaves no command
    // to cancel.
    for (int index = RANK_LEADERS_FIRST; index <= RANK_INDEX_LAST; ++index)
        if (!OpenList(RankChannelOf(index, index < RANK_MONTH_LEADERS_FIRST ? 2 : 3)))
        {
            Reset();
            return -1;
        }
    core.GroupFlag = 1;
    int result = 0;
    for (int index = RANK_LEADERS_FIRST; index <= RANK_INDEX_LAST; ++index)
    {
        const int channel = RankChannelOf(index, index < RANK_MONTH_LEADERS_FIRST ? 2 : 3);
        if (IsComplete(channel)) continue;
        char body[96];
        std::snprintf(body, sizeof(body), "INDEX=%d CHAN=%d START=0 RANGE=2", index, channel);
        const bool last = index == RANK_INDEX_LAST;
        const int id = core.SendCommand(LobbyTag("snap"), body, OnSnapReply, this, last ? callback : nullptr,
                                        last ? userValue : nullptr, false);
        if (id <= 0)
        {
            core.GroupFlag = 0;
            // result still holds the id of the command sent before the failed one, enough to name
            // the group. It is 0 when the first send failed and there is nothing to withdraw.
            if (result > 0) core.CancelCommandGroup(result);
            return -1;
        }
        result = id;
    }
    core.GroupFlag = 0;
    return result;
}

// Handles the server's answer to a "snap" command. A good reply only announces the number of
// entries, so the command is left in flight for OnListChanged to end; an error, a foreign channel
// or a count of 0 ends it here.
void LobbyRankings::OnSnapReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyRankings *self = (LobbyRankings *)context;
    LobbyCore &core = LobbyCore::Get();
    if (event->Status != 0)
    {
        core.CompleteCommand(event);
        return;
    }
    const char *body = (const char *)event->Body;
    if (body == nullptr) body = "";
    const int channel = TagFieldReadInt(body, "CHAN");
    const int range = TagFieldReadInt(body, "RANGE");
    // A channel that is not a ranking list's: the command ends with nothing kept.
    if (channel < RANK_CHANNEL_FIRST || channel > RANK_CHANNEL_LAST)
    {
        core.CompleteCommand(event);
        return;
    }
    const int slot = channel - RANK_CHANNEL_FIRST;
    // From now on OnListChanged takes this list's changes into account.
    self->Answered[slot] = 1;
    // No list is asked for more than a hundred entries: a larger or negative
    // RANGE from the server must not keep the command waiting for ever.
    self->Expected[slot] = range < 0 ? 0 : range > kRankTierEntries ? kRankTierEntries : range;
    // A RANGE of 250 was cut to 100 and one of -1 to 0. With 0 entries due there may be no list
    // change to wait for, so the list is complete at once.
    if (self->Expected[slot] == 0)
    {
        self->Complete[slot] = 1;
        core.CompleteCommand(event);
    }
}

void LobbyRankings::OnListChanged(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyRankings *self = (LobbyRankings *)context;
    const int channel = (int)event->Code;
    if (channel < RANK_CHANNEL_FIRST || channel > RANK_CHANNEL_LAST) return;
    const int slot = channel - RANK_CHANNEL_FIRST;
    // A list counts only once its own request was answered: a refresh before that (the list was
    // just opened) neither completes it nor ends another list's request in flight.
    if (!self->Answered[slot] || self->Complete[slot]) return;
    // More entries than announced complete the list as well.
    if (self->Lists[slot] == nullptr || NetListCount(self->Lists[slot]) < self->Expected[slot]) return;
    self->Complete[slot] = 1;
    LobbyCore &core = LobbyCore::Get();
    // The change may concern a list other than the one being waited for, so the command in flight
    // is ended only if it is a "snap" whose own CHAN names this channel.
    const LobbyCommand *flight = core.InFlight();
    if (flight != nullptr && flight->Code == LobbyTag("snap") && TagFieldReadInt(flight->Body, "CHAN") == channel)
        core.CompleteCommand(event);
}

// Returns a list's entry by position, or null when the index has no channel, the list is not open
// or the position is outside it. It does not check completeness, so a list still filling can be
// read.
const LobbySnapshotRecord *LobbyRankings::GetEntry(int index, int kind, int position) const
{
    const int channel = RankChannelOf(index, kind);
    if (channel < 0) return nullptr;
    const NetSortedList *list = Lists[channel - RANK_CHANNEL_FIRST];
    if (list == nullptr || position < 0 || position >= NetListCount(list)) return nullptr;
    const LobbySnapshotRecord *entry = (const LobbySnapshotRecord *)NetListGet(list, position);
    // Kind 1 is the player's own place. The entry counts only if it bears the name of the current
    // persona, so another player's row is never shown as the player's own.
    if (entry != nullptr && kind == 1)
    {
        const char *own = LobbyCore::Get().Client() != nullptr ? LobbyCore::Get().Client()->Self.Name : "";
        if (std::strncmp(entry->Name, own, sizeof(entry->Name)) != 0) return nullptr;
    }
    return entry;
}

int LobbyRankings::GetCount(int index, int kind) const
{
    const int channel = RankChannelOf(index, kind);
    if (channel < 0 || Lists[channel - RANK_CHANNEL_FIRST] == nullptr) return 0;
    return NetListCount(Lists[channel - RANK_CHANNEL_FIRST]);
}

// Fills the tier table from the configuration record and returns -1 if there is no client or no
// record. A race type whose key has no value keeps the thresholds it had.
int LoadTierPoints()
{
    const char *config = LobbyCore::Get().GetConfigRecord();
    if (LobbyCore::Get().Client() == nullptr || config == nullptr || config[0] == 0) return -1;
    for (int row = 0; row < RANK_RACE_TYPES; ++row)
    {
        char value[96] = "";
        TagFieldReadText(config, RankTierKey(row), value, sizeof(value));
        if (value[0] != 0) RankParseTierRow(value, gRankTierPoints[row]);
    }
    return 0;
}

// Turns points into a tier index by searching the race type's row from the top for the first
// threshold reached. With thresholds 0, 100, 300 and higher ones after them, 150 points stop at k
// = 1 and give base + 1. Returns -1 for an unknown race type, an unloadable table or points below
// the lowest threshold.
int TierOfPoints(int raceType, uint32_t points)
{
    const int base = RankTierBase(raceType);
    if (base < 0) return -1;
    // The second threshold of the first row serves as the sign that the table is loaded; 0 there
    // triggers a load.
    if (gRankTierPoints[0][1] == 0 && LoadTierPoints() < 0) return -1;
    for (int k = RANK_TIERS - 1; k >= 0; --k)
        if (points >= gRankTierPoints[raceType][k]) return base + k;
    return -1;
}

uint8_t TierWithinType(int raceType, uint32_t points)
{
    const int index = TierOfPoints(raceType, points);
    // Tier indexes run from 1 with RANK_TIERS to a race type, so with ten tiers index 13 gives (13
    // - 1) % 10 = 2. 0xFF stands for no tier.
    return index < 1 ? 0xFF : (uint8_t)((index - 1) % RANK_TIERS);
}

// Gives the percentage of the way from the current threshold to the next. With thresholds 1000 and
// 3000, 1500 points give 500 / 2000, or 25. Returns -1 when there is no tier.
float TierProgress(int raceType, uint32_t points)
{
    const uint8_t k = TierWithinType(raceType, points);
    if (k == 0xFF) return -1.0f;
    // The top tier has no next threshold, and reading row[k + 1] would leave the row.
    if (k == RANK_TIERS - 1) return 99.9999f;
    const uint32_t *row = gRankTierPoints[raceType];
    const uint32_t span = row[k + 1] - row[k];
    // Two equal thresholds would otherwise divide by zero.
    if (span == 0) return 99.9999f;
    return (float)(points - row[k]) / (float)span * 100.0f;
}

const char *RankTierName(int index)
{
    if (index <= 0) return nullptr;
    // The race types share one set of names, so the index is reduced to its place within the type.
    return GetLanguageString(kRankTierNameFirst + (uint32_t)((index - 1) % RANK_TIERS));
}

// The four counters a, b, c, d of group g: S[9 + 5g] .. S[12 + 5g].
static uint32_t Counter(const LobbyUserInfo &info, int group, int which)
{
    return (uint32_t)info.Stat[9 + 5 * group + which];
}

static uint32_t SumOf(const LobbyUserInfo &info, int first, int second)
{
    uint32_t sum = 0;
    // For wins (0 and 2) this adds Stat[9] and Stat[11] in group 0, and ends with Stat[34] and
    // Stat[36] in group 5.
    for (int g = 0; g < 6; ++g) sum += Counter(info, g, first) + Counter(info, g, second);
    return sum;
}

uint32_t UserStatWins(const LobbyUserInfo &info)
{
    return SumOf(info, 0, 2);
}

uint32_t UserStatLosses(const LobbyUserInfo &info)
{
    return SumOf(info, 1, 3);
}

uint32_t UserStatRaces(const LobbyUserInfo &info)
{
    return UserStatWins(info) + UserStatLosses(info);
}

float UserStatWinPercent(const LobbyUserInfo &info)
{
    const uint32_t races = UserStatRaces(info);
    // 30 wins and 10 losses give 75; a player without races gets 0 rather than a division by zero.
    return races == 0 ? 0.0f : (float)UserStatWins(info) / (float)races * 100.0f;
}

float UserStatFirstRate(const LobbyUserInfo &info)
{
    // The divisor is counters a and b only, while the second rate uses c and d, so the two rates
    // have separate bases.
    const uint32_t sum = SumOf(info, 0, 1);
    return sum == 0 ? 0.0f : (float)(uint32_t)info.Stat[1] / (float)sum * 100.0f;
}

float UserStatSecondRate(const LobbyUserInfo &info)
{
    const uint32_t sum = SumOf(info, 2, 3);
    return sum == 0 ? 0.0f : (float)(uint32_t)info.Stat[2] / (float)sum * 100.0f;
}

float UserStatTopSpeed(const LobbyUserInfo &info)
{
    // The cast to unsigned keeps a value with its top bit set from turning negative. A stored
    // 245500 becomes 245.5.
    return (float)(uint32_t)info.Stat[3] * 0.001f;
}

float UserStatDistance(const LobbyUserInfo &info)
{
    return (float)(uint32_t)info.Stat[5] * 0.001f;
}

static const char *PrintMilliseconds(int32_t milliseconds, char (&buffer)[32])
{
    // Timer is given four units to the millisecond, so 1500 becomes 6000. The product is formed in
    // double because it could overflow an int32.
    Timer timer((int32_t)std::lround((double)milliseconds * 4.0));
    char text[32] = "";
    timer.Print(text, 0);
    std::snprintf(buffer, sizeof(buffer), "%s", text);
    return buffer;
}

const char *UserStatFirstTime(const LobbyUserInfo &info)
{
    // Separate from the buffer in UserStatSecondTime, so one time of each kind can be held
    // together.
    static char buffer[32];
    return PrintMilliseconds(info.Stat[7], buffer);
}

const char *UserStatSecondTime(const LobbyUserInfo &info)
{
    static char buffer[32];
    return PrintMilliseconds(info.Stat[6], buffer);
}

void LobbyCore::OnRankReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyCore *core = (LobbyCore *)context;
    core->ReportAccepted = event->Status == 0 ? 1 : 0;
    // The report is dropped whether or not the server accepted it, so it is sent once at most
    // after a reply; ReportAccepted keeps the outcome.
    LobbyStatReportReset();
    core->CompleteCommand(event);
}

// Sends the open report if it has a result. Returns -1 when not connected, 0 when there is nothing
// to send, and otherwise what SendCommand returns. The report stays in place until OnRankReply
// clears it.
int LobbyCore::SendPendingRankReport(LobbyUserCallback callback, void *userValue)
{
    if (!Connected) return -1;
    const LobbyStatReport &r = gLobbyStatReport;
    if (r.Result[0] == 0) return 0;
    char body[2408] = "";
    TagFieldSetString(body, sizeof(body), "AUTH", r.Auth);
    TagFieldSetDate(body, sizeof(body), "WHEN", r.When);
    TagFieldSetString(body, sizeof(body), "REPT", r.Reporter);
    TagFieldSetString(body, sizeof(body), "RESU", r.Result);
    TagFieldSetString(body, sizeof(body), "VENUE", kRankVenue);
    const char *stock = GetTerritoryStockCode();
    if (stock != nullptr) TagFieldSetString(body, sizeof(body), "SKU", stock);
    // The names are filled from the front, so the first empty one ends the list. Each player gets
    // a numbered NAME, TEAM and ROOM, starting with NAME0.
    for (int n = 0; n < kStatReportNames && r.Names[n][0] != 0; ++n)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "NAME%d", n);
        TagFieldSetString(body, sizeof(body), name, r.Names[n]);
        std::snprintf(name, sizeof(name), "TEAM%d", n);
        TagFieldSetString(body, sizeof(body), name, kRankVenue);
        std::snprintf(name, sizeof(name), "ROOM%d", n);
        TagFieldSetString(body, sizeof(body), name, "");
    }
    return SendCommand(LobbyTag("rank"), body, OnRankReply, this, callback, userValue, false);
}
