/*
 * Turns the tagged text of a lobby message into fixed-size records for users, games, rooms, ranks,
 * snapshots, members and settings. Each parser clears its record first and treats a null body as
 * empty, so a record holds nothing from an earlier use. Some then derive display texts or limit
 * counts from the fields just read, which makes the order of those reads matter. The small helpers
 * at the top join finding a field to converting it.
 */
#include "net/lib/LobbyRecords.h"

#include "net/lib/HashIndex.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <cstdio>
#include <cstring>

static uint32_t Flags(const char *body, const char *name, uint32_t defaultValue = 0)
{
    return TagFieldGetFlags(TagFieldFind(body, name), defaultValue);
}

static uint32_t Address(const char *body, const char *name)
{
    return TagFieldGetAddress(TagFieldFind(body, name), 0);
}

static int32_t IndexedInt(const char *body, const char *name, int index)
{
    return TagFieldGetInt(TagFieldFindIndexed(body, name, index), 0);
}

// The text is emptied beforehand and again when reading fails, so a missing or unreadable field
// leaves an empty string and no partial one.
static void IndexedText(const char *body, const char *name, int index, char *out, int capacity)
{
    out[0] = 0;
    if (TagFieldGetString(TagFieldFindIndexed(body, name, index), out, capacity, "") < 0) out[0] = 0;
}

// Spreads a 9-bit colour, three bits per channel, over 0..255 with full opacity. A part of 7 gives
// 252 + 3 = 255 and a part of 5 gives 180 + 2 = 182, so 448 (parts 7, 0, 0) becomes 255, 0, 0,
// 255. Zero is taken as 511, which is white.
void ExpandColour9(uint32_t value, uint8_t out[4])
{
    if (value == 0) value = 511;
    const uint32_t parts[3] = {(value >> 6) & 7, (value >> 3) & 7, value & 7};
    for (int i = 0; i < 3; i++) out[i] = (uint8_t)(parts[i] * 36 + (parts[i] >> 1));
    out[3] = 255;
}

void ParseLobbyUser(const char *body, LobbyUserRecord *out)
{
    std::memset(out, 0, sizeof(*out));
    if (body == nullptr) body = "";
    out->Id = TagFieldReadInt(body, "I");
    out->Flags = Flags(body, "F");
    TagFieldReadText(body, "N", out->Name, sizeof(out->Name));
    TagFieldReadText(body, "P", out->Ping, sizeof(out->Ping));
    out->Address = Address(body, "A");
    out->R = TagFieldReadInt(body, "R");
    TagFieldReadText(body, "S", out->Stats, sizeof(out->Stats));
    TagFieldReadText(body, "X", out->Aux, sizeof(out->Aux));
    out->G = TagFieldReadInt(body, "G");
    out->Attributes = Flags(body, "AT");
    ExpandColour9((uint32_t)TagFieldReadInt(body, "CL"), out->Colour);
    out->Level = TagFieldReadInt(body, "LV");
    out->MD = TagFieldReadInt(body, "MD");
    // For WT and WI a missing field reads as -1, which keeps it apart from a real 0.
    out->WT = TagFieldReadInt(body, "WT", -1);
    out->WI = TagFieldReadInt(body, "WI", -1);
    const char *us = TagFieldFind(body, "US");
    // Reads up to four comma-separated numbers and stops at the first empty one; the rest stay 0.
    // "3,,5" therefore gives 3, 0, 0, 0.
    for (int i = 0; i < 4 && us != nullptr; i++)
    {
        char item[16];
        if (TagFieldGetItem(us, item, sizeof(item), "", i, ',') <= 0 || item[0] == 0) break;
        out->US[i] = TagFieldGetInt(item, 0);
    }
    out->HW = TagFieldReadInt(body, "HW");
    out->RP = TagFieldReadInt(body, "RP");
    // The remainder limits the text to three digits: 7 is shown as "007" and 1234 as "234".
    std::snprintf(out->RPText, sizeof(out->RPText), "%03u", (uint32_t)out->RP % 1000u);
    // Without MA the text is built from the numeric address as "$" and eight hex digits, so
    // Address has to be read before this point.
    if (TagFieldFind(body, "MA") != nullptr)
        TagFieldReadText(body, "MA", out->AddressText, sizeof(out->AddressText));
    else
        std::snprintf(out->AddressText, sizeof(out->AddressText), "$%08x", out->Address);
    out->LocalAddress = Address(body, "LA");
}

void ParseLobbyGame(const char *body, LobbyGameRecord *out, uint32_t now)
{
    std::memset(out, 0, sizeof(*out));
    if (body == nullptr) body = "";
    // A missing id reads as -1, the same default GameMessage uses to decide whether a room game
    // can be taken.
    out->Ident = TagFieldReadInt(body, "IDENT", -1);
    TagFieldReadText(body, "NAME", out->Name, sizeof(out->Name));
    TagFieldReadText(body, "SELF", out->Self, sizeof(out->Self));
    TagFieldReadText(body, "HOST", out->Host, sizeof(out->Host));
    out->Room = TagFieldReadInt(body, "ROOM");
    TagFieldReadText(body, "PARAMS", out->Params, sizeof(out->Params));
    out->CustFlags = TagFieldReadInt(body, "CUSTFLAGS");
    out->SysFlags = TagFieldReadInt(body, "SYSFLAGS");
    out->MinSize = TagFieldReadInt(body, "MINSIZE");
    out->MaxSize = TagFieldReadInt(body, "MAXSIZE");
    out->Seed = TagFieldReadInt(body, "SEED");
    // The caller's time is the fallback for WHEN, and it also finds its way into the session name
    // built at the end.
    out->When = TagFieldGetDate(TagFieldFind(body, "WHEN"), now);
    TagFieldReadText(body, "AUTH", out->Auth, sizeof(out->Auth));
    out->PartCount = TagFieldReadInt(body, "NUMPART");
    // The count comes from the message and drives the loop over Parts, so it is held to 0..2
    // first.
    if (out->PartCount > 2) out->PartCount = 2;
    if (out->PartCount < 0) out->PartCount = 0;
    for (int i = 0; i < out->PartCount; i++)
    {
        out->Parts[i].Size = IndexedInt(body, "PARTSIZE", i);
        IndexedText(body, "PARTPARAMS", i, out->Parts[i].Params, sizeof(out->Parts[i].Params));
    }
    out->Count = TagFieldReadInt(body, "COUNT");
    // Held to 0..8 for the same reason: a COUNT of 20 reads eight opponents, and Count then says 8
    // as well.
    if (out->Count > 8) out->Count = 8;
    if (out->Count < 0) out->Count = 0;
    for (int i = 0; i < out->Count; i++)
    {
        LobbyOpponent &o = out->Opponents[i];
        o.Id = IndexedInt(body, "OPID", i);
        IndexedText(body, "OPPO", i, o.Name, sizeof(o.Name));
        o.Address = TagFieldGetAddress(TagFieldFindIndexed(body, "ADDR", i), 0);
        o.LocalAddress = TagFieldGetAddress(TagFieldFindIndexed(body, "LADDR", i), 0);
        IndexedText(body, "MADDR", i, o.AddressText, sizeof(o.AddressText));
        o.Part = IndexedInt(body, "OPPART", i);
        o.Flags = IndexedInt(body, "OPFLAG", i);
        IndexedText(body, "OPPARAM", i, o.Params, sizeof(o.Params));
    }
    // Without SESS a name is made from the first two opponents and the start time: "A", "B" and 31
    // give "A-B-0000001f". This must follow the opponent loop and the reading of WHEN. With fewer
    // than two opponents the cleared records supply empty names.
    if (TagFieldFind(body, "SESS") != nullptr)
        TagFieldReadText(body, "SESS", out->Session, sizeof(out->Session));
    else
        std::snprintf(out->Session, sizeof(out->Session), "%s-%s-%08x", out->Opponents[0].Name, out->Opponents[1].Name,
                      out->When);
}

void ParseLobbyRoom(const char *body, LobbyRoomRecord *out)
{
    std::memset(out, 0, sizeof(*out));
    if (body == nullptr) body = "";
    out->Id = TagFieldReadInt(body, "I");
    // A missing F sets all bits, bit 16 among them, so such a room is shown as not open.
    out->Flags = Flags(body, "F", 0xFFFFFFFFu);
    out->L = TagFieldReadInt(body, "L");
    out->Users = TagFieldReadInt(body, "T");
    std::snprintf(out->UsersText, sizeof(out->UsersText), "%u", (uint32_t)out->Users % 1000u);
    std::strcpy(out->Open, (out->Flags & (1u << 16)) != 0 ? "No" : "Yes");
    TagFieldReadText(body, "N", out->Name, sizeof(out->Name));
    TagFieldReadText(body, "H", out->H, sizeof(out->H));
    TagFieldReadText(body, "D", out->D, sizeof(out->D));
    const char *ping = TagFieldFind(body, "P");
    // A P of 0 gives "---", 45 gives "~45ms", and anything above 9999 is shown as "~9999ms". A
    // missing or negative value leaves the text empty. RoomMessage relies on none of these
    // beginning with a digit.
    const int32_t p = TagFieldGetInt(ping, -1);
    if (ping != nullptr && p == 0)
        std::strcpy(out->Ping, "---");
    else if (ping != nullptr && p > 0)
        std::snprintf(out->Ping, sizeof(out->Ping), "~%ums", (uint32_t)(p > 9999 ? 9999 : p));
    out->Address = Address(body, "A");
    const char *c = TagFieldFind(body, "C");
    if (c != nullptr) TagFieldUnpack(c, out->Numbers, sizeof(out->Numbers), "l*");
}

void ParseLobbyRank(const char *body, LobbyRankRecord *out)
{
    std::memset(out, 0, sizeof(*out));
    if (body == nullptr) body = "";
    // The rank is stored as it comes, zero and negative values included; RankMessage uses those to
    // recognise a removal.
    out->Rank = TagFieldReadInt(body, "A");
    TagFieldReadText(body, "N", out->Name, sizeof(out->Name));
    TagFieldReadText(body, "S", out->Stats, sizeof(out->Stats));
}

void ParseLobbySnapshot(const char *body, LobbySnapshotRecord *out, const char *ownName)
{
    std::memset(out, 0, sizeof(*out));
    if (body == nullptr) body = "";
    out->P = TagFieldReadInt(body, "P");
    out->R = TagFieldReadInt(body, "R");
    TagFieldReadText(body, "N", out->Name, sizeof(out->Name));
    TagFieldReadText(body, "S", out->Stats, sizeof(out->Stats));
    // An empty own name is excluded first, so that rows without a name are not marked as the
    // player's own before a persona is chosen.
    if (ownName != nullptr && ownName[0] != 0 && CompareNames(out->Name, ownName) == 0) out->Flags |= 1;
    if (TagFieldReadInt(body, "O") != 0) out->Flags |= 4;
}

// Fills an entry of one of the four member lists; the list number S and the key are read by the
// caller, not here.
void ParseLobbyMember(const char *body, LobbyMemberRecord *out)
{
    std::memset(out, 0, sizeof(*out));
    if (body == nullptr) body = "";
    out->Id = TagFieldReadInt(body, "I");
    TagFieldReadText(body, "N", out->Name, sizeof(out->Name));
    out->Flags = Flags(body, "F");
    out->G = TagFieldReadInt(body, "G");
}

void ParseLobbySettings(const char *body, LobbySettingsRecord *out)
{
    std::memset(out, 0, sizeof(*out));
    if (body == nullptr) body = "";
    // This Id is also how SettingsEntry finds the entry again, and there 0 stands for a free
    // place.
    out->Id = TagFieldReadInt(body, "I");
    out->T = TagFieldReadInt(body, "T");
    out->SF = Flags(body, "SF");
    out->CF = Flags(body, "CF");
    TagFieldReadText(body, "O", out->O, sizeof(out->O));
    out->S = TagFieldReadInt(body, "S");
    TagFieldReadText(body, "N", out->Name, sizeof(out->Name));
    TagFieldReadText(body, "D", out->D, sizeof(out->D));
    TagFieldReadText(body, "P", out->P, sizeof(out->P));
}
