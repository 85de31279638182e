/*
 * Holds the player profiles and the user record, turns them into one blob and back, and tells
 * whether something changed since a snapshot. WriteProfileBlob and ReadProfileBlob work on
 * Profiles[0] and must go through the same fields in the same order, from the garage and career
 * data to the online settings and device bindings. TakeSaveSnapshot keeps such a blob;
 * IsChangedSinceSnapshot writes a second one, compares the two and frees the snapshot. The garage,
 * career and device parts are handled by other code at the position given to it.
 */
#include "cars/garage/ProfileDatabase.h"

#include "base/MemoryPool.h"
#include "base/bString.h"
#include "cars/CarLinks.h"
#include "cars/garage/GarageLinks.h"
#include "cars/garage/SaveBytes.h"
#include "render/engine/PlatformSaveData.h"
#include "input/InputDevices.h"

#include <cstring>

// Chooses how IsChangedSinceSnapshot compares: in blocks of 8 bytes when non-zero, in one go
// otherwise. Both ways give the same answer.
uint8_t SnapshotCompareInBlocks = 0;

PlayerProfile::PlayerProfile()
{
    memset(Name, 0, sizeof(Name));
    memset(Unsaved, 0, sizeof(Unsaved));
    memset(Words1To8, 0, sizeof(Words1To8));
    memset(Options, 0, sizeof(Options));
    // The language function is a link that may not be set when a profile is constructed; language
    // 0 is used then.
    Game.SetDefaults(gCarLinks.GetCurrentLanguage != nullptr ? gCarLinks.GetCurrentLanguage() : 0);
    memset(RaceOptions, 0, sizeof(RaceOptions));
    Word9 = Word10 = Word11 = 0;
    memset(Jukebox, 0, sizeof(Jukebox));
    memset(JukeboxPlaylist, 0, sizeof(JukeboxPlaylist));
    Loaded = 0;
    ByteX = 0;
    memset(RaceStatistics, 0, sizeof(RaceStatistics));
}

// The counter lies inside the statistics bytes, which are saved as they are. Reading it with the
// save helpers avoids a cast to an int pointer, which would depend on alignment.
int32_t PlayerProfile::GetRaceCount() const
{
    return (int32_t)ReadSaveWord(RaceStatistics + PROFILE_RACE_COUNTER_AT);
}

void PlayerProfile::SetRaceCount(int32_t count)
{
    SaveWriter(RaceStatistics + PROFILE_RACE_COUNTER_AT).Word((uint32_t)count);
}

void PlayerProfile::CopyName(char *out, int size) const
{
    if (out == nullptr || size <= 0)
        return;
    int n = 0;
    // Stops at the room in the output, the end of the field or a zero, whichever comes first: with
    // size 4, "ABCDE" gives "ABC" and a terminator. The field bound matters because
    // ReadProfileBlob does not add a terminator to the name it loads.
    while (n < size - 1 && n < PROFILE_NAME_SIZE && Name[n] != 0)
    {
        out[n] = Name[n];
        n++;
    }
    out[n] = 0;
}

void PlayerProfile::SetName(const char *name)
{
    // Cleared first, since the whole field goes into the blob and the rest of a longer earlier
    // name would otherwise be saved with it.
    memset(Name, 0, sizeof(Name));
    if (name != nullptr)
        bStrNCpy(Name, name, PROFILE_NAME_SIZE - 1);
    Name[PROFILE_NAME_SIZE - 1] = 0;
    Options[PROFILE_OPTION_NAMED] = 1;
}

// Resets only the name, three option flags, the jukebox, the statistics and a few words. The
// garage, the game options and Loaded stay as they are, and the first argument is ignored.
void PlayerProfile::Reset(int, const char *name)
{
    SetName(name);
    Options[PROFILE_OPTION_IN_USE] = 1;
    Options[PROFILE_OPTION_AUTO_SAVE] = 0;
    Options[PROFILE_OPTION_THIRD] = 1;
    Word9 = 1;
    Word10 = 0;
    memset(Jukebox, 0, sizeof(Jukebox));
    memset(RaceStatistics, 0, sizeof(RaceStatistics));
    Word11 = 0;
}

bool PlayerProfile::SetJukeboxEntry(int slot, int trackIndex, int playMode)
{
    if (slot < 0 || slot >= PROFILE_JUKEBOX_ENTRIES || trackIndex < 0 || trackIndex > 0xFFFF)
        return false;
    SaveWriter w(Jukebox + slot * PROFILE_JUKEBOX_ENTRY_SIZE);
    // The track number takes two bytes, low byte first: track 300 (0x012C) is stored as 2C 01. The
    // play mode keeps only its low 8 bits.
    w.Byte((uint8_t)(trackIndex & 0xFF));
    w.Byte((uint8_t)(trackIndex >> 8));
    w.Byte((uint8_t)playMode);
    w.Byte(0);
    return true;
}

ProfileDatabase::ProfileDatabase() : GameMode(0), Changed(0), Snapshot(nullptr)
{
    // A fresh profile: the user record's defaults, an online room of 3 laps.
    memset(&User, 0, sizeof(User));
    // This leaves OnlineLaps alone, so the laps are set separately here, and a later reset of the
    // record keeps the value they have then.
    ResetUserRecord();
    User.OnlineLaps = 3;
}

ProfileDatabase::~ProfileDatabase()
{
    FreeSaveSnapshot();
}

// The size of the device part comes from the platform, so the total is asked for each time.
// ReadProfileBlob accepts exactly this size.
int ProfileDatabase::GetProfileBlobSize()
{
    return PROFILE_DATA_SIZE + GetPlatformSaveDataSize();
}

// Returns the position after the last field written, from which WriteProfileBlob works out the
// bytes used. CopySettingsByVersion reads the same order: two zero words, three option bytes, two
// names.
uint8_t *WriteOnlineSettings(const UserRecord &user, uint8_t *buffer, const uint8_t *end)
{
    if (buffer == nullptr || end == nullptr)
        return buffer;
    const uint8_t zero[4] = {0, 0, 0, 0};
    const uint8_t options[3] = {user.OptionA, user.OptionB, user.OptionC};
    const struct
    {
        const void *Data;
        int Size;
    } fields[] = {{zero, 4},          {zero, 4},          {&options[0], 1},
                  {&options[1], 1},   {&options[2], 1},   {user.Names[0], USER_NAME_SIZE},
                  {user.Names[1], USER_NAME_SIZE}};
    // The fields in order while each fits in full before the end.
    for (const auto &field : fields)
    {
        // Stops at the first field that does not fit and does not try smaller ones after it, so
        // the output is always an unbroken run from the start.
        if (end - buffer < field.Size)
            break;
        memcpy(buffer, field.Data, field.Size);
        buffer += field.Size;
    }
    return buffer;
}

// Appends one piece when it fits completely in what is left.
struct BlobWriter
{
    uint8_t *At;
    int Left;

    bool Fits(int size) const { return size <= Left; }
    void Advance(int size)
    {
        At += size;
        Left -= size;
    }
    void Bytes(const void *data, int size)
    {
        // A piece that does not fit is left out and the position stays, so later pieces would land
        // at other offsets than the reader expects. The calls in this code avoid that by giving a
        // buffer of GetProfileBlobSize() bytes.
        if (!Fits(size))
            return;
        memcpy(At, data, size);
        Advance(size);
    }
    void Words(const int32_t *words, int count)
    {
        if (!Fits(4 * count))
            return;
        SaveWriter w(At);
        w.Words((const uint32_t *)words, count);
        Advance(4 * count);
    }
};

uint8_t *ProfileDatabase::WriteProfileBlob(uint8_t *buffer, int size) const
{
    const PlayerProfile &p = Profiles[0];
    BlobWriter b = {buffer, size};
    // The garage moves the position and the remaining count itself, so no Advance follows.
    p.Garage.Write(&b.At, &b.Left);
    if (b.Fits(CAREER_SAVE_DATA_SIZE))
    {
        gGarageLinks.WriteCareerSaveData(b.At);
        b.Advance(CAREER_SAVE_DATA_SIZE);
    }
    b.Bytes(p.JukeboxPlaylist, sizeof(p.JukeboxPlaylist));
    // The flags and the options record's head are one piece.
    uint8_t options[PROFILE_OPTIONS_SIZE];
    memcpy(options, p.Options, PROFILE_FLAGS_SIZE);
    memcpy(options + PROFILE_FLAGS_SIZE, &p.Game, GAME_OPTIONS_HEAD_SIZE);
    b.Bytes(options, sizeof(options));
    // The second four of these words come before the players and the first four after them.
    // ReadProfileBlob mirrors this order.
    b.Words(p.Words1To8 + 4, 4);
    b.Bytes(p.Game.Players, sizeof(p.Game.Players));
    b.Words(p.Words1To8, 4);
    b.Bytes(p.RaceOptions, sizeof(p.RaceOptions));
    const int32_t words9And10[2] = {p.Word9, p.Word10};
    b.Words(words9And10, 2);
    const uint8_t flags[2] = {p.ByteX, p.Loaded};
    b.Bytes(flags, 2);
    b.Words(&p.Word11, 1);
    b.Bytes(p.RaceStatistics, sizeof(p.RaceStatistics));
    b.Bytes(p.Jukebox, sizeof(p.Jukebox));
    b.Bytes(p.Name, sizeof(p.Name));
    b.Advance((int)(WriteOnlineSettings(User, b.At, b.At + b.Left) - b.At));
    if (b.Fits(GetPlatformSaveDataSize()))
    {
        SaveDeviceBindings(b.At);
        b.Advance(GetPlatformSaveDataSize());
    }
    return b.At;
}

bool ProfileDatabase::ReadProfileBlob(const uint8_t *buffer, int size, const char **why)
{
    const char *unused = nullptr;
    // With a place to write to in every case, the checks below can set a reason without testing
    // for null.
    if (why == nullptr)
        why = &unused;
    // An exact size is required because the reader below has no end to check against.
    if (buffer == nullptr || size != GetProfileBlobSize())
    {
        *why = "its profile block has the wrong size";
        return false;
    }
    if (!PlayerGarage::IsSaveReadable(buffer, size))
    {
        *why = "its garage's car counts are out of range";
        return false;
    }
    // The last step that can refuse. It comes before any change to the profile or user record, so
    // a false result leaves both untouched.
    if (!gGarageLinks.ReadCareerSaveData(buffer + GARAGE_SAVE_SIZE, why))
        return false;
    PlayerProfile &p = Profiles[0];
    const uint8_t *at = buffer;
    int left = size;
    p.Garage.Read(&at, &left);
    // The garage read has moved the position past its own part, and the career part was already
    // taken above, so it is skipped.
    SaveReader r(at + CAREER_SAVE_DATA_SIZE);
    r.Bytes(p.JukeboxPlaylist, sizeof(p.JukeboxPlaylist));
    r.Bytes(p.Options, sizeof(p.Options));
    r.Bytes(&p.Game, GAME_OPTIONS_HEAD_SIZE);
    r.Words((uint32_t *)p.Words1To8 + 4, 4);
    r.Bytes(p.Game.Players, sizeof(p.Game.Players));
    r.Words((uint32_t *)p.Words1To8, 4);
    r.Bytes(p.RaceOptions, sizeof(p.RaceOptions));
    p.Word9 = (int32_t)r.Word();
    p.Word10 = (int32_t)r.Word();
    p.ByteX = r.Byte();
    p.Loaded = r.Byte();
    p.Word11 = (int32_t)r.Word();
    r.Bytes(p.RaceStatistics, sizeof(p.RaceStatistics));
    r.Bytes(p.Jukebox, sizeof(p.Jukebox));
    r.Bytes(p.Name, sizeof(p.Name));
    r.At += 8; // two zero words
    User.OptionA = r.Byte();
    User.OptionB = r.Byte();
    User.OptionC = r.Byte();
    r.Bytes(User.Names[0], USER_NAME_SIZE);
    r.Bytes(User.Names[1], USER_NAME_SIZE);
    // The names come from the blob as plain bytes, so a terminator is forced into the last one.
    User.Names[0][USER_NAME_SIZE - 1] = 0;
    User.Names[1][USER_NAME_SIZE - 1] = 0;
    LoadDeviceBindings(r.At, GetPlatformSaveDataSize());
    return true;
}

uint8_t *ProfileDatabase::TakeSaveSnapshot(bool force)
{
    // A snapshot already held is returned as it is, even with force set. To capture the present
    // state it must be freed first. The database keeps ownership of the buffer.
    if (Snapshot != nullptr)
        return Snapshot;
    if (!force && Profiles[0].Loaded == 0)
        return nullptr;
    const int size = GetProfileBlobSize();
    Snapshot = (uint8_t *)bMalloc(size, ALLOC_LOW_END);
    if (Snapshot != nullptr)
        WriteProfileBlob(Snapshot, size);
    return Snapshot;
}

// Uses up the snapshot: a second call returns false until a new one is taken. Career data, online
// settings and device bindings are in the blob and count as changes too, while Profiles[1] does
// not.
bool ProfileDatabase::IsChangedSinceSnapshot()
{
    if (Snapshot == nullptr)
        return false;
    const int size = GetProfileBlobSize();
    uint8_t *fresh = (uint8_t *)bMalloc(size, ALLOC_LOW_END);
    bool changed = true; // without room for a fresh blob the profile counts as changed
    if (fresh != nullptr)
    {
        WriteProfileBlob(fresh, size);
        if (SnapshotCompareInBlocks != 0)
        {
            changed = false;
            // The last block may be shorter, so that the compare stays inside both buffers: a size
            // of 20 gives blocks of 8, 8 and 4.
            for (int at = 0; at < size && !changed; at += 8)
                changed = memcmp(fresh + at, Snapshot + at, size - at < 8 ? size - at : 8) != 0;
        }
        else
        {
            changed = memcmp(fresh, Snapshot, size) != 0;
        }
        bFree(fresh);
    }
    FreeSaveSnapshot();
    return changed;
}

void ProfileDatabase::FreeSaveSnapshot()
{
    if (Snapshot == nullptr)
        return;
    bFree(Snapshot);
    // Set to null so that another call does nothing and TakeSaveSnapshot makes a new blob.
    Snapshot = nullptr;
}

void ProfileDatabase::CountRace(bool doNotCount)
{
    // Set even when the race is not counted.
    Changed = 1;
    if (doNotCount)
        return;
    Profiles[0].SetRaceCount(Profiles[0].GetRaceCount() + 1);
    if (GameMode == GAME_MODE_QUICK_RACE)
        Profiles[1].SetRaceCount(Profiles[1].GetRaceCount() + 1);
}

int ProfileDatabase::SetMenuState(int state)
{
    const int previous = User.MenuState;
    User.PreviousMenuState = previous;
    User.MenuState = state;
    User.MenuFlag = 0;
    return previous;
}

void ProfileDatabase::SetName(int which, const char *text)
{
    if (text == nullptr)
        return;
    // NameBase() selects which group of names in the record is changed, and the index given is
    // added to it.
    char *field = User.Names[NameBase() + which];
    bStrNCpy(field, text, USER_NAME_MAX);
    field[USER_NAME_MAX] = 0; // a 16-character name is terminated too
}

void ProfileDatabase::ResetUserRecord()
{
    UserRecord &u = User;
    u.MaxPlayers = 6;
    u.MinPlayers = 2;
    u.Word2 = 3;
    u.OnlineRaceKind = 0;
    u.PasswordLock = 1;
    u.OnlinePointsIndex = 2;
    u.OnlineTimeLimitIndex = 0;
    u.Ranked = 0;
    u.Rbrkr = 1;
    u.CollisionsOn = 1;
    u.Passworded = 0;
    memset(u.Block13A, 0, sizeof(u.Block13A));
    memset(u.Block13B, 0, sizeof(u.Block13B));
    memset(u.JoinGameName, 0, sizeof(u.JoinGameName));
    memset(u.Bytes3, 0, sizeof(u.Bytes3));
    u.OptionA = 0;
    u.OptionB = 1;
    u.OptionC = 1;
    u.OptionNeighbour = 0;
    u.MenuFlag = 0;
    u.MenuState = 0;
    u.PreviousMenuState = 0;
    for (int i = 0; i < 5; i++)
        memset(u.Names[i], 0, USER_NAME_SIZE);
}

// The garage assignment relinks its pointer table, so the copy does not point into the database.
void CopyDatabaseBlock(const ProfileDatabase &database, PlayerGarage *garage, int32_t *word)
{
    *garage = database.Profiles[0].Garage;
    *word = database.Profiles[0].Word11;
}

void CopySettingsByVersion(UserRecord *user, int version, const uint8_t *source)
{
    if (version <= 0)
        return;
    // Skips the two zero words at the start of the online settings.
    SaveReader r(source + 8);
    user->OptionA = r.Byte();
    user->OptionB = r.Byte();
    user->OptionC = r.Byte();
    // The versions add up: 1 has only the option bytes, 2 adds the first name, 3 and above add the
    // second. Names that a version lacks keep their present value.
    if (version >= 2)
    {
        r.Bytes(user->Names[0], USER_NAME_SIZE);
        user->Names[0][USER_NAME_SIZE - 1] = 0;
    }
    if (version >= 3)
    {
        r.Bytes(user->Names[1], USER_NAME_SIZE);
        user->Names[1][USER_NAME_SIZE - 1] = 0;
    }
}
