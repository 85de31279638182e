/*
 * Speaks to the lobby server about players through LobbyCore commands and keeps what comes back.
 * QueryOnline puts an entry in the cache and sends its request, OnOnlineReply fills that entry,
 * and the lookups that take a name read only what is already held, sending nothing themselves. An
 * entry counts as complete when its PendingId is 0, so those lookups pass over one still waiting.
 * The player's own name never goes through the cache: its data comes from the client's "self"
 * record, or from Own once FetchUserInfo has been answered. Reply handlers store their data before
 * they complete the command, so that a caller's callback can read it.
 */
#include "net/lobby/LobbyPersona.h"

#include "base/Base64.h"
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetMemory.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameLinks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The block arrives as a bare pointer, so its length of 38 is written out here and has to stay
// equal to the size of Stat and LmStat.
void LobbyUserInfo::ClearStats(int32_t *block)
{
    std::memset(block, 0, sizeof(int32_t) * 38);
}

// A null or empty body is refused before anything is touched, so the earlier contents survive a
// -1. After that both blocks are zeroed first: a reply without STAT or LMSTAT leaves zeros, not
// the figures of an earlier reply.
int LobbyUserInfo::Parse(const char *body)
{
    if (body == nullptr || body[0] == 0) return -1;
    ClearStats(Stat);
    ClearStats(LmStat);
    Name[0] = 0;
    TagFieldGetString(TagFieldFind(body, "PERS"), Name, sizeof(Name), "");
    const char *stat = TagFieldFind(body, "STAT");
    if (stat != nullptr) TagFieldUnpack(stat, Stat, sizeof(Stat), "l*");
    const char *lm = TagFieldFind(body, "LMSTAT");
    if (lm != nullptr) TagFieldUnpack(lm, LmStat, sizeof(LmStat), "l*");
    LastGame = TagFieldGetInt(TagFieldFind(body, "LGAME"), 0);
    return 0;
}

// Fills only Name and Stat. LmStat is zeroed because the record's text is unpacked into Stat
// alone, and LastGame keeps whatever it held, so a caller must not read it after this.
int LobbyUserInfo::FromUserRecord(const LobbyUserRecord &record)
{
    if (record.Name[0] == 0) return -1;
    ClearStats(Stat);
    ClearStats(LmStat);
    std::memcpy(Name, record.Name, sizeof(Name));
    if (record.Stats[0] != 0) TagFieldUnpack(record.Stats, Stat, sizeof(Stat), "l*");
    return 0;
}

// The field is two hex characters of format, three of text length, then the base64 text. "06078"
// followed by 120 characters passes, since 0x078 is 120 and the whole field is 125 long. The
// format is judged before the length, so another format gives 0 even when its length would not
// match.
int ReadCarDescriptionField(const char *field, RideInfo *car)
{
    if (field == nullptr) return -1;
    const size_t length = std::strlen(field);
    if (length <= 4) return -1;
    char digits[4] = {field[0], field[1], 0, 0};
    if (std::strtol(digits, nullptr, 16) != 6) return 0;
    std::memcpy(digits, field + 2, 3);
    digits[3] = 0;
    char *end = nullptr;
    const long declared = std::strtol(digits, &end, 16);
    // The parse must use up all three length characters; a stray letter stops it early and the
    // field is rejected, as is one cut short or with extra text behind it.
    if (end != digits + 3 || (size_t)declared + 5 != length) return -1;
    uint8_t bytes[516];
    const int count = bBase64Decode(field + 5, (int)declared, bytes, sizeof(bytes));
    BitReader reader(bytes, count < (int)sizeof(bytes) ? count : (int)sizeof(bytes));
    gLobbyGameLinks.ReadCar(&reader, car, 42);
    return 1;
}

LobbyPersona &LobbyPersona::Get()
{
    static LobbyPersona persona;
    return persona;
}

LobbyPersona::~LobbyPersona()
{
    Clear();
}

// Waiters go without being called, so later askers of pending requests hear nothing after this.
// Requests already handed to LobbyCore are not cancelled here.
void LobbyPersona::Clear()
{
    ClearUsers();
    std::memset(Waiters, 0, sizeof(Waiters));
    std::memset(&Own, 0, sizeof(Own));
    OwnValid = 0;
    FreeMemoryThunk(Aux);
    Aux = nullptr;
}

void LobbyPersona::ClearUsers()
{
    for (int i = 0; i < CacheCount; i++) FreeMemoryThunk(Cache[i]);
    std::memset(Cache, 0, sizeof(Cache));
    CacheCount = 0;
}

// Packs the array in place and keeps its order. The write position never passes the read position,
// so no unread entry is overwritten. With A, B, C cached and A, C named, B is freed, C moves to
// slot 1, slot 2 becomes null and the count is 2. A count of 0 frees them all.
void LobbyPersona::KeepUsers(const char *const *names, int count)
{
    int kept = 0;
    for (int i = 0; i < CacheCount; i++)
    {
        bool listed = false;
        for (int n = 0; n < count && !listed; n++) listed = std::strcmp(Cache[i]->Record.Name, names[n]) == 0;
        if (listed) Cache[kept++] = Cache[i];
        else FreeMemoryThunk(Cache[i]);
    }
    for (int i = kept; i < CacheCount; i++) Cache[i] = nullptr;
    CacheCount = kept;
}

// While the game has no player name, null or empty, no name counts as the player's own.
bool LobbyPersona::IsOwnName(const char *name) const
{
    const char *own = gLobbyGameLinks.GetPlayerName();
    return name != nullptr && own != nullptr && own[0] != 0 && std::strcmp(name, own) == 0;
}

// The empty name is refused because an entry whose request could not be queued stays in the cache
// with an empty name and PendingId 0, and would otherwise match.
const LobbyUserCacheEntry *LobbyPersona::FindComplete(const char *name) const
{
    if (name == nullptr || name[0] == 0) return nullptr;
    for (int i = 0; i < CacheCount; i++)
        if (Cache[i]->PendingId == 0 && std::strcmp(Cache[i]->Record.Name, name) == 0) return Cache[i];
    return nullptr;
}

bool LobbyPersona::SetCarDescription(const RideInfo *car)
{
    // The record is made on first use and then kept until Clear. It must start as an empty string,
    // because the fields are set into the existing text.
    if (Aux == nullptr)
    {
        Aux = (char *)NetAllocClient(kLobbyAuxCapacity + 4);
        if (Aux == nullptr) return false;
        Aux[0] = 0;
    }
    uint8_t packed[512];
    BitWriter writer(packed, sizeof(packed));
    gLobbyGameLinks.PackCar(&writer, car);
    const int bytes = writer.GetByteCount();
    char text[520];
    const int encoded = bBase64Encode(packed, bytes, text + 5, sizeof(text) - 5 - 4, 1) - 1;
    char head[16];
    // Writes the five-character prefix that ReadCarDescriptionField checks: 120 encoded characters
    // give "06078". The mask holds the length to three hex digits. It is built in a separate
    // buffer because snprintf adds a terminator, which would overwrite the first encoded character
    // at text + 5.
    std::snprintf(head, sizeof(head), "%02X%03X", 6u, (unsigned)(encoded < 0 ? 0 : encoded) & 0xFFFu);
    std::memcpy(text, head, 5);
    text[5 + (encoded < 0 ? 0 : encoded)] = 0;
    TagFieldSetString(Aux, kLobbyAuxCapacity, "C", text);
    return true;
}

// Returns 0 with nothing sent, and the callback not called, until SetCarDescription has made the
// record.
int LobbyPersona::SendAuxInfo(LobbyUserCallback callback, void *userValue)
{
    if (Aux == nullptr) return 0;
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected()) return -1;
    uint8_t flags = 0;
    for (int category = 0; category < 7; category++)
    {
        int completed = 0, events = 0;
        gLobbyGameLinks.CountEvents(category, &completed, &events);
        // Category 0 takes the top bit and category 6 takes 0x02, so the lowest bit stays 0;
        // categories 0 and 2 finished give 0xA0. A category without events does not count as
        // finished.
        if (events > 0 && completed == events) flags |= (uint8_t)(0x80 >> category);
    }
    char r[8];
    bBase64Encode(&flags, 1, r, sizeof(r), 1);
    TagFieldSetString(Aux, kLobbyAuxCapacity, "R", r);
    char body[548] = "";
    TagFieldSetString(body, sizeof(body), "TEXT", Aux);
    return core.SendCommand(LobbyTag("auxi"), body, OnAuxReply, &core, callback, userValue, false);
}

void LobbyPersona::OnAuxReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    ((LobbyCore *)context)->CompleteCommand(event);
}

// Adds an asker of the pending request: 0 added or already told, -1 no room left. A waiter whose
// request is gone (cancelled) gives up its place.
int LobbyPersona::AddWaiter(int32_t requestId, LobbyUserCallback callback, void *userValue)
{
    const LobbyCore &core = LobbyCore::Get();
    const LobbyCommand *command = core.FindCommand(requestId);
    // The request's first sender is told when the command completes, so adding the same callback
    // and value as a waiter would tell it twice.
    if (command != nullptr && command->UserCallback == callback && command->UserValue == userValue) return 0;
    LobbyUserWaiter *free = nullptr;
    for (LobbyUserWaiter &waiter : Waiters)
    {
        // Clearing comes before the two tests below, so a place given up by a vanished request can
        // be taken in this same pass.
        if (waiter.Callback != nullptr && core.FindCommand(waiter.RequestId) == nullptr) waiter = LobbyUserWaiter();
        if (waiter.RequestId == requestId && waiter.Callback == callback && waiter.UserValue == userValue) return 0;
        if (waiter.Callback == nullptr && free == nullptr) free = &waiter;
    }
    if (free == nullptr) return -1;
    *free = {requestId, callback, userValue};
    return 0;
}

// Returns 0 when there is nothing to wait for (the player's own name, or a record already
// complete); the callback is not called then. A positive result is the id of the pending request,
// new or shared. On -1 for lack of a waiter place, the earlier request still runs on.
int LobbyPersona::QueryOnline(const char *name, LobbyUserCallback callback, void *userValue)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected() || name == nullptr || name[0] == 0) return -1;
    if (IsOwnName(name)) return 0;
    for (int i = 0; i < CacheCount; i++)
    {
        LobbyUserCacheEntry *entry = Cache[i];
        if (std::strcmp(entry->Record.Name, name) != 0) continue;
        if (entry->PendingId > 0 && callback != nullptr && AddWaiter(entry->PendingId, callback, userValue) < 0) return -1;
        return entry->PendingId;
    }
    LobbyUserCacheEntry *entry;
    // A full cache gives up its last entry, the one queried longest ago, and reuses its memory.
    // Lookups do not move entries forward, so the order is that of the requests, not of use.
    if (CacheCount == kLobbyUserCacheEntries)
        entry = Cache[--CacheCount];
    else
    {
        entry = (LobbyUserCacheEntry *)NetAllocClient(sizeof(LobbyUserCacheEntry));
        if (entry == nullptr) return -1;
    }
    // At most 31 entries are left at this point, so moving them up by one stays within the 32
    // places.
    std::memmove(Cache + 1, Cache, sizeof(Cache[0]) * (size_t)CacheCount);
    Cache[0] = entry;
    CacheCount++;
    return SendOnline(entry, name, callback, userValue);
}

// Empties the entry, names it and sends its "onln"; an entry whose command cannot be queued
// is left empty, so no lookup finds it.
int LobbyPersona::SendOnline(LobbyUserCacheEntry *entry, const char *name, LobbyUserCallback callback, void *userValue)
{
    std::memset(entry, 0, sizeof(*entry));
    std::strncpy(entry->Record.Name, name, sizeof(entry->Record.Name) - 1);
    char body[LOBBY_REPORT_BODY] = "";
    TagFieldSetString(body, sizeof(body), "PERS", entry->Record.Name);
    const int id = LobbyCore::Get().SendCommand(LobbyTag("onln"), body, OnOnlineReply, this, callback, userValue, false);
    entry->PendingId = id;
    if (id == -1)
    {
        std::memset(&entry->Record, 0, sizeof(entry->Record));
        entry->PendingId = 0;
    }
    return id;
}

// Fills the named entry from a successful reply, then tells the sender and every later asker
// of the same request. The waiters are taken off first, so a callback may ask again.
void LobbyPersona::OnOnlineReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyPersona *persona = (LobbyPersona *)context;
    LobbyCore &core = LobbyCore::Get();
    // The id is taken while the command is still in flight, before CompleteCommand below, since it
    // is what ties the waiters to this reply.
    const int32_t id = core.InFlight() != nullptr ? core.InFlight()->Id : 0;
    LobbyUserWaiter waiters[kLobbyUserWaiters] = {};
    int told = 0;
    for (LobbyUserWaiter &waiter : persona->Waiters)
        if (id > 0 && waiter.Callback != nullptr && waiter.RequestId == id)
        {
            waiters[told++] = waiter;
            waiter = LobbyUserWaiter();
        }
    const char *body = event != nullptr ? (const char *)event->Body : nullptr;
    if (event != nullptr && event->Status == 0 && body != nullptr)
    {
        char name[16] = "";
        TagFieldGetString(TagFieldFind(body, "N"), name, sizeof(name), "");
        for (int i = 0; i < persona->CacheCount; i++)
            if (std::strcmp(persona->Cache[i]->Record.Name, name) == 0)
            {
                // The entry is found by the name in the reply, not by the request. If it has left
                // the cache meanwhile nothing is stored, but the askers are still told.
                ParseLobbyUser(body, &persona->Cache[i]->Record);
                persona->Cache[i]->PendingId = 0;
                break;
            }
    }
    core.CompleteCommand(event);
    for (int i = 0; i < told; i++) waiters[i].Callback(event, waiters[i].UserValue);
}

// The pointer leads into the cache entry or the client's own record. ClearUsers, KeepUsers or a
// QueryOnline that reuses the entry can end its validity, so copy what must outlast those calls.
const LobbyUserRecord *LobbyPersona::GetUserRecord(const char *name) const
{
    if (IsOwnName(name))
    {
        LobbyClient *client = LobbyCore::Get().Client();
        return client != nullptr ? (const LobbyUserRecord *)LobbyClientGetRecord(client, LobbyTag("self")) : nullptr;
    }
    const LobbyUserCacheEntry *entry = FindComplete(name);
    return entry != nullptr ? &entry->Record : nullptr;
}

bool LobbyPersona::GetCarDescription(const char *name, RideInfo *car) const
{
    if (!LobbyCore::Get().IsConnected()) return false;
    const LobbyUserRecord *record = nullptr;
    if (IsOwnName(name))
        record = GetUserRecord(name);
    else
        for (int i = 0; i < CacheCount && record == nullptr; i++)
            if (Cache[i]->PendingId == 0 && std::strcmp(Cache[i]->Record.Name, name) == 0 && Cache[i]->Record.Aux[0] != 0)
                record = &Cache[i]->Record;
    if (record == nullptr || record->Aux[0] == 0) return false;
    char field[516] = "";
    TagFieldGetString(TagFieldFind(record->Aux, "C"), field, sizeof(field), "");
    ReadCarDescriptionField(field, car);
    return true;
}

bool LobbyPersona::GetReputation(const char *name, uint8_t flags[7], uint8_t *last) const
{
    if (!LobbyCore::Get().IsConnected()) return false;
    if (IsOwnName(name))
    {
        for (int category = 0; category < 7; category++)
        {
            int completed = 0, events = 0;
            gLobbyGameLinks.CountEvents(category, &completed, &events);
            flags[category] = completed == events ? 1 : 0;
        }
        *last = 0;
        return true;
    }
    for (int i = 0; i < CacheCount; i++)
    {
        const LobbyUserCacheEntry *entry = Cache[i];
        if (entry->PendingId != 0 || std::strcmp(entry->Record.Name, name) != 0) continue;
        char r[32] = "";
        TagFieldGetString(TagFieldFind(entry->Record.Aux, "R"), r, sizeof(r), "");
        if (r[0] == 0) continue;
        uint8_t bytes[32] = {};
        const int count = bBase64Decode(r, (int)std::strlen(r), bytes, sizeof(bytes));
        BitReader reader(bytes, count);
        // Eight single-bit reads take up the one byte that SendAuxInfo encodes: seven for the
        // categories in order, then one for last.
        for (int bit = 0; bit < 7; bit++)
        {
            uint32_t value = 0;
            reader.ReadBits(&value, 1);
            flags[bit] = value != 0;
        }
        uint32_t value = 0;
        reader.ReadBits(&value, 1);
        *last = value != 0;
        return true;
    }
    return false;
}

// For the own name the fetched Own is preferred, and the "self" record serves until that has
// arrived.
bool LobbyPersona::StatsFor(const char *name, LobbyUserInfo *info) const
{
    if (!LobbyCore::Get().IsConnected()) return false;
    if (IsOwnName(name))
    {
        if (OwnValid)
        {
            *info = Own;
            return true;
        }
        const LobbyUserRecord *self = GetUserRecord(name);
        return self != nullptr && info->FromUserRecord(*self) == 0;
    }
    const LobbyUserCacheEntry *entry = FindComplete(name);
    return entry != nullptr && info->FromUserRecord(entry->Record) == 0;
}

bool LobbyPersona::GetTypeStat(const char *name, int32_t *value, int group) const
{
    LobbyUserInfo info;
    // The groups start after the 8 single values, 5 apart: group 0 reads index 8 and group 5 reads
    // 33, so a larger group would run towards the end of the 38 values and past it.
    if (group < 0 || group > 5 || !StatsFor(name, &info)) return false;
    *value = info.Stat[8 + group * 5];
    return true;
}

bool LobbyPersona::GetOverallStat(const char *name, int32_t *value) const
{
    LobbyUserInfo info;
    if (!StatsFor(name, &info)) return false;
    *value = info.Stat[0];
    return true;
}

// The target is filled only when Own is already held, which gives 0. When a request is sent the
// target stays untouched, and the caller has to ask again after the reply. Once held, Own is not
// fetched anew until Clear.
int LobbyPersona::FetchUserInfo(LobbyUserInfo *target, LobbyUserCallback callback, void *userValue)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected()) return -1;
    if (OwnValid)
    {
        if (target != nullptr) *target = Own;
        return 0;
    }
    char body[128] = "";
    TagFieldSetString(body, sizeof(body), "PERS", gLobbyGameLinks.GetPlayerName());
    return core.SendCommand(LobbyTag("user"), body, OnUserReply, this, callback, userValue, false);
}

void LobbyPersona::OnUserReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyPersona *persona = (LobbyPersona *)context;
    if (event != nullptr && event->Status == 0 && persona->Own.Parse((const char *)event->Body) == 0)
        persona->OwnValid = 1;
    LobbyCore::Get().CompleteCommand(event);
}

// Sends the same "user" command as FetchUserInfo, but the reply only passes to the callback;
// neither Own nor the cache changes.
int LobbyPersona::QueryUser(const char *name, LobbyUserCallback callback, void *userValue)
{
    if (name == nullptr || name[0] == 0) return -1;
    char body[128] = "";
    TagFieldSetString(body, sizeof(body), "PERS", name);
    LobbyCore &core = LobbyCore::Get();
    return core.SendCommand(LobbyTag("user"), body, LobbyCore::ForwardReply, &core, callback, userValue, false);
}

void LobbyPersona::CancelQuery(int32_t id)
{
    LobbyCore::Get().CancelCommand(id);
}

int LobbyPersona::ReportPlayer(const char *name, const char *type, LobbyUserCallback callback, void *userValue)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected() || name == nullptr || name[0] == 0) return -1;
    // Room for every field in full: the longest name, the region and the type with each character
    // escaped. The type is cut to what the server keeps (a longer one it would store as none);
    // a name or region that still does not fit refuses the report rather than sending it without
    // its type.
    char kept[LOBBY_REPORT_TYPE_MAX + 1] = "";
    if (type != nullptr) std::snprintf(kept, sizeof(kept), "%s", type);
    char body[LOBBY_REPORT_BODY] = "";
    const char *region = gLobbyGameLinks.RegionCode != nullptr ? gLobbyGameLinks.RegionCode() : nullptr;
    // LANG is sent even when the region is unknown, as an empty value, while an empty type leaves
    // TYPE out altogether.
    if (TagFieldSetString(body, sizeof(body), "PERS", name) < 0 ||
        TagFieldSetString(body, sizeof(body), "LANG", region != nullptr ? region : "") < 0 ||
        (kept[0] != 0 && TagFieldSetString(body, sizeof(body), "TYPE", kept) < 0))
        return -1;
    return core.SendCommand(LobbyTag("rept"), body, LobbyCore::ForwardReply, &core, callback, userValue, false);
}
