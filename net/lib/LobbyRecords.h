#pragma once
// The records the lobby client keeps in its lists and hands to the game: users,
// games, rooms, rankings, snapshot entries, members and user settings, each
// read from a reply's tag-field body. Text fields hold at most their width
// less one character; a field the body lacks gives 0, an empty text or the
// stated default.
#include <cstddef>
#include <cstdint>

struct LobbyUserRecord
{
    int32_t Id;            // I
    uint32_t Flags;        // F; bit 21 marks the own user
    char Name[16];         // N
    char Ping[8];          // P
    uint32_t Address;      // A
    int32_t R;
    char Stats[260];       // S
    char Aux[516];         // X
    int32_t G;
    uint32_t Attributes;   // AT
    uint8_t Colour[4];     // CL as red, green, blue, 255
    int32_t Level;         // LV
    int32_t MD;
    int32_t WT;            // default -1
    int32_t WI;            // default -1
    int32_t US[4];
    int32_t HW;
    int32_t RP;
    char RPText[4];        // RP as "%03d"
    char AddressText[20];  // MA, or "$%08x" of A
    uint32_t LocalAddress; // LA
};
static_assert(sizeof(LobbyUserRecord) == 4 + 4 + 16 + 8 + 4 + 4 + 260 + 516 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 16 + 4 + 4 + 4 + 20 + 4,
              "user record layout");

constexpr uint32_t kLobbyOwnUserFlag = 1u << 21;

struct LobbyGamePart
{
    int32_t Size;          // PARTSIZEi
    char Params[36];       // PARTPARAMSi
};

struct LobbyOpponent
{
    int32_t Id;            // OPIDi
    char Name[16];         // OPPOi
    uint32_t Address;      // ADDRi
    uint32_t LocalAddress; // LADDRi
    char AddressText[28];  // MADDRi
    int32_t Part;          // OPPARTi
    int32_t Flags;         // OPFLAGi
    char Params[36];       // OPPARAMi
};
static_assert(sizeof(LobbyOpponent) == 100, "opponent entry layout");

struct LobbyGameRecord
{
    int32_t Ident;         // default -1
    char Name[36];
    char Self[16];
    char Host[16];
    int32_t Room;
    char Session[64];      // SESS, or "%s-%s-%08x" of opponents 0 and 1 and WHEN
    char Params[132];
    int32_t CustFlags;
    int32_t SysFlags;
    int32_t MinSize;
    int32_t MaxSize;
    int32_t Seed;
    uint32_t When;         // seconds since 1970; absent: now
    char Auth[64];
    int32_t PartCount;     // at most 2
    LobbyGamePart Parts[2];
    int32_t Count;         // at most 8
    LobbyOpponent Opponents[8];
};
static_assert(offsetof(LobbyGameRecord, Opponents) == 4 + 36 + 16 + 16 + 4 + 64 + 132 + 4 * 6 + 64 + 4 + 80 + 4,
              "game record layout");

struct LobbyRoomRecord
{
    int32_t Id;            // I
    uint32_t Flags;        // F, default all bits
    int32_t L;
    int32_t Users;         // T
    char UsersText[4];
    char Open[4];          // "Yes", or "No" when flag bit 16 is set
    char Name[36];         // N
    char H[16];
    char D[132];
    char Ping[8];          // "---" for P = 0, "~%dms" above, empty otherwise
    uint32_t Address;      // A
    int32_t Numbers[11];   // C
};
static_assert(sizeof(LobbyRoomRecord) == 4 * 4 + 4 + 4 + 36 + 16 + 132 + 8 + 4 + 44, "room record layout");

struct LobbyRankRecord
{
    int32_t Rank;          // A
    char Name[16];
    char Stats[260];
};

struct LobbySnapshotRecord
{
    int32_t P;
    int32_t R;
    uint32_t Flags;        // bit 0 the own persona; bit 2 O was not 0
    char Name[16];
    char Stats[260];
};

struct LobbyMemberRecord
{
    int32_t Id;
    char Name[16];
    uint32_t Flags;
    int32_t G;
};

struct LobbySettingsRecord
{
    int32_t Id;            // I
    int32_t T;
    uint32_t SF;
    uint32_t CF;
    char O[16];
    int32_t S;
    char Name[16];         // N
    char D[68];
    char P[68];
};
static_assert(sizeof(LobbySettingsRecord) == 188, "settings entry layout");

// Red in bits 8-6, green 5-3, blue 2-0 (0 stands for 511); each 3-bit value v
// becomes v * 36 + v / 2, the fourth byte 255.
void ExpandColour9(uint32_t value, uint8_t out[4]);

void ParseLobbyUser(const char *body, LobbyUserRecord *out);
// now: the seconds used when WHEN is absent.
void ParseLobbyGame(const char *body, LobbyGameRecord *out, uint32_t now);
void ParseLobbyRoom(const char *body, LobbyRoomRecord *out);
void ParseLobbyRank(const char *body, LobbyRankRecord *out);
void ParseLobbySnapshot(const char *body, LobbySnapshotRecord *out, const char *ownName);
void ParseLobbyMember(const char *body, LobbyMemberRecord *out);
void ParseLobbySettings(const char *body, LobbySettingsRecord *out);
