#pragma once
// What the car data model keeps in the front end's database (FEDatabase derives from this): the
// two player profile records with their garages, the game mode, the user record, the changed
// flag and the profile snapshot. The profile blob is the exact byte image of profile 1 that the
// save code writes and that the front end compares with a snapshot to learn whether the profile
// changed since it was last saved.
#include "cars/garage/GameOptions.h"
#include "cars/garage/PlayerGarage.h"

#include <cstdint>

enum
{
    PROFILE_DATA_SIZE = 53652,     // the blob without the input-bindings block
    PROFILE_RACE_COUNTER_AT = 2572, // in saved block F
    PROFILE_RACE_OPTIONS_SIZE = 380,
    PROFILE_JUKEBOX_PLAYLIST_SIZE = 24,
    USER_RECORD_SAVE_SIZE = 51,
    USER_NAME_SIZE = 20,
    USER_NAME_MAX = 16,            // characters a name setter copies
    USER_JOIN_GAME_NAME_SIZE = 37, // an invitation's game name: 36 characters and the terminator
    GAME_MODE_CAREER = 1,
    GAME_MODE_QUICK_RACE = 4,    // races count in both profiles
    GAME_MODE_SECOND_NAMES = 512,  // the name fields 4..6 are in use
};

enum
{
    PROFILE_NAME_SIZE = 32,
    PROFILE_FLAGS_SIZE = 4,
    PROFILE_OPTIONS_SIZE = PROFILE_FLAGS_SIZE + GAME_OPTIONS_HEAD_SIZE, // saved as one piece
    PROFILE_JUKEBOX_SIZE = 128,
    PROFILE_RACE_STATISTICS_SIZE = 2640,
    // The profile's flag bytes by offset.
    PROFILE_OPTION_IN_USE = 0,     // clear: leaving the options never saves
    PROFILE_OPTION_AUTO_SAVE = 1,
    PROFILE_OPTION_THIRD = 2,      // 1 after a reset
    PROFILE_OPTION_NAMED = 3,      // the profile has been given a name
    // Of the jukebox block: up to 32 entries of a track index (16-bit) and its play mode (byte:
    // 1 front end, 2 in game, 3 all, 0 off) with one spare byte.
    PROFILE_JUKEBOX_ENTRY_SIZE = 4,
    PROFILE_JUKEBOX_ENTRIES = PROFILE_JUKEBOX_SIZE / PROFILE_JUKEBOX_ENTRY_SIZE,
};

// One player's saved state. The race options are kept as their saved 380 bytes; the front end
// reads and writes them through its race options view, at the saved offsets.
struct PlayerProfile
{
    // The name as saved: a loaded file may fill the field without a terminator, so it is read
    // through CopyName.
    char Name[PROFILE_NAME_SIZE];
    uint8_t Unsaved[8];
    int32_t Words1To8[8];          // W1..W8
    uint8_t Options[PROFILE_FLAGS_SIZE];
    GameOptions Game;              // saved as its head, then four words, then its player records
    uint8_t RaceOptions[PROFILE_RACE_OPTIONS_SIZE];
    int32_t Word9;                 // an option word, 1 after a reset
    int32_t Word10;                // an option word, 0 after a reset
    uint8_t Jukebox[PROFILE_JUKEBOX_SIZE];
    // The jukebox playlist: three 8-byte track settings in play order, each a track index
    // (32-bit) and where it plays (byte: 1 front end, 2 race, 3 both, other off) with three
    // spare bytes. The game audio reads and fills it.
    uint8_t JukeboxPlaylist[PROFILE_JUKEBOX_PLAYLIST_SIZE];
    PlayerGarage Garage;
    int32_t Word11;
    uint8_t Loaded;                // the profile holds loaded or created data
    uint8_t ByteX;
    uint8_t RaceStatistics[PROFILE_RACE_STATISTICS_SIZE];

    PlayerProfile();
    int32_t GetRaceCount() const;
    void SetRaceCount(int32_t count);

    bool IsNamed() const { return Options[PROFILE_OPTION_NAMED] != 0; }
    uint8_t ProfileInUse() const { return Options[PROFILE_OPTION_IN_USE]; }
    uint8_t AutoSave() const { return Options[PROFILE_OPTION_AUTO_SAVE]; }
    // The name into out (at most size - 1 characters of the field, terminated).
    void CopyName(char *out, int size) const;
    // Sets the name (a bounded copy, always terminated; null clears it) and marks it named.
    void SetName(const char *name);
    // A player's defaults: the name given, in use, no auto-save, the third option on, the option
    // words 1 and 0, the jukebox, race statistics and the word after the garage cleared. The
    // race options and the jukebox's tracks are the callers' to fill.
    void Reset(int player, const char *name);
    // Adds a jukebox entry (false when the block is full or the index does not fit 16 bits).
    bool SetJukeboxEntry(int slot, int trackIndex, int playMode);
};

// The front end's user record as far as the profile uses it.
struct UserRecord
{
    uint8_t MaxPlayers;            // the online room's player limit
    uint8_t MinPlayers;            // the least players the room starts with
    int32_t Word2;
    int32_t OnlineRaceKind;        // the online room's race kind
    uint8_t PasswordLock;          // the room's password switch may not change
    int32_t OnlinePointsIndex;     // the room's points race: points to win 0..6, time limit 0..4
    int32_t OnlineTimeLimitIndex;
    uint8_t Ranked;                // the room's rules flag: it counts for the rankings
    uint8_t Rbrkr;                 // the online room's RBRKR setting
    uint8_t CollisionsOn;          // the online room's cars collide
    uint8_t Passworded;            // the room asks a password
    uint8_t Block13A[13];          // the room's password and its confirmation (12 characters)
    uint8_t Block13B[13];
    int16_t OnlineTrack;           // the online room's track, laps and direction
    int16_t OnlineLaps;
    int32_t OnlineDirection;
    uint8_t Kept6[6];
    uint8_t Bytes3[3];
    uint8_t RoomSetUp;             // the room's settings were made on the mode options
    uint8_t OptionA;
    uint8_t OptionB;
    uint8_t OptionC;
    uint8_t OptionNeighbour;
    uint8_t MenuFlag;
    int32_t MenuState;
    int32_t PreviousMenuState;
    char Names[6][USER_NAME_SIZE]; // name fields 1..6
    // The game an accepted online challenge joins (not saved).
    char JoinGameName[USER_JOIN_GAME_NAME_SIZE];
};

// While set, IsChangedSinceSnapshot compares in blocks of 8 bytes (the save screens set it).
extern uint8_t SnapshotCompareInBlocks;

struct ProfileDatabase
{
    PlayerProfile Profiles[2];
    int32_t GameMode;
    UserRecord User;
    uint8_t Changed;
    // Options beside the profile's options record: 0 until a loaded profile sets them (the save
    // blob does not carry them yet).
    int32_t CareerDifficulty = 0;  // 0..2
    uint8_t ShowPlayers = 0;       // online: the players' names shown
    uint8_t BadConnectionWarning = 0;
    uint8_t NonDefaultLanguage = 0;  // 1 while a language other than the first is chosen
    uint8_t LanguageId = 0xFF;       // the chosen language's id (0xFF: none chosen yet)
    uint8_t *Snapshot;             // null when none

    ProfileDatabase();
    ~ProfileDatabase();
    ProfileDatabase(const ProfileDatabase &) = delete;
    ProfileDatabase &operator=(const ProfileDatabase &) = delete;

    // 53652 + the input-bindings block.
    static int GetProfileBlobSize();
    // Writes profile 1 as its blob; each piece only when it fits in what is left. Returns the
    // end of what was written.
    uint8_t *WriteProfileBlob(uint8_t *buffer, int size) const;
    // Reads a whole blob back into profile 1 and the user record. A blob of another size, a
    // garage the layout refuses or a career block the career refuses leaves everything as it was,
    // and puts why, as a phrase ("its garage's car counts are out of range"), in *why when given.
    bool ReadProfileBlob(const uint8_t *buffer, int size, const char **why = nullptr);

    // The snapshot of profile 1's blob (the existing one when there is one). Unless forced,
    // nothing is taken while profile 1 is not loaded.
    uint8_t *TakeSaveSnapshot(bool force);
    // Compares a fresh blob with the snapshot and frees the snapshot; false without one.
    bool IsChangedSinceSnapshot();
    void FreeSaveSnapshot();

    // Marks the profile changed and, unless told not to count, adds a race to profile 1 (and to
    // profile 2 in split-screen mode).
    void CountRace(bool doNotCount);
    // Stores the menu state, keeping the previous one, and clears the menu flag; returns the
    // previous state.
    int SetMenuState(int state);

    // The stored lobby credentials: account name, persona (player) name and password, from the
    // LAN set (name fields 4..6) in game mode 512, else from the internet set (fields 1..3).
    const char *GetAccountName() const { return User.Names[NameBase() + 0]; }
    const char *GetPlayerName() const { return User.Names[NameBase() + 1]; }
    const char *GetPassword() const { return User.Names[NameBase() + 2]; }
    // Copy at most 16 characters (the name is always terminated); a null text changes nothing.
    void SetAccountName(const char *text) { SetName(0, text); }
    void SetPlayerName(const char *text) { SetName(1, text); }
    void SetPassword(const char *text) { SetName(2, text); }
    // The user record's defaults.
    void ResetUserRecord();

  private:
    int NameBase() const { return GameMode == GAME_MODE_SECOND_NAMES ? 3 : 0; }
    void SetName(int which, const char *text);
};

// The online settings of the user record as the blob keeps them (51 bytes): two zero words, option
// bytes A, B and C, the account name and the persona name (name fields 1 and 2). The password
// (name field 3) is never written: a save file copied or shared must not carry it. The fields are
// written in order while each fits in full before `end` (the first that does not stops the
// writing); returns the end of what was written.
uint8_t *WriteOnlineSettings(const UserRecord &user, uint8_t *buffer, const uint8_t *end);

// Copies profile 1's garage into the caller's garage (relinked) and the word that follows the
// garage in the profile.
void CopyDatabaseBlock(const ProfileDatabase &database, PlayerGarage *garage, int32_t *word);

// Takes settings saved in the user record's blob layout back into a user record: version 1 and
// above the three option bytes, 2 and above the account name as well, 3 and above the persona
// name too; version 0 or below nothing.
void CopySettingsByVersion(UserRecord *user, int version, const uint8_t *source);
