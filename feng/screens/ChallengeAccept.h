#pragma once
// Accepting an online challenge from the messenger (the message every screen passes to its base
// for it): the challenger's invitation is looked for among the first five messenger entries, its
// game is remembered in the profile and joined. The invitation's password is never read: nothing
// of it is kept in the profile, which is saved in the clear.
#include <cstdint>

enum : uint32_t
{
    FE_CHALLENGE_JOINING_TEXT = 0x91070FF2u, // "joining %s's game"
    FE_CHALLENGE_FAILED_TEXT = 0x331F4F58u,
    FE_CHALLENGE_MESSENGER_ENTRIES = 5,
    FE_CHALLENGE_GAME_NAME_MAX = 36,
};
#define FE_CHALLENGE_UNKNOWN_GAME "unknown game"

// What the accept needs of the online layer, installed by it; until then there is no challenger
// and no messenger entry, and a join fails.
struct FEChallengeLinks
{
    // The player whose challenge is being accepted; null or "" when none.
    const char *(*ChallengerName)();
    // The name of messenger entry `index` (0 first); null when there is no such entry.
    const char *(*EntryName)(int index);
    // Copies the text of a field of the entry's game record into out (size bytes, always
    // terminated); false when the record has no such field.
    bool (*EntryGameField)(int index, const char *field, char *out, int size);
    // Answers the entry's invitation as accepted.
    void (*AnswerInvite)(int index);
    // Starts joining the named game; 0 or more when the request went out.
    int (*JoinGame)(const char *gameName);
};
extern FEChallengeLinks gFEChallengeLinks;
void ResetFEChallengeLinks();

// The handle of the dialog shown while the join runs (0: none).
extern uint32_t gFEChallengeDialog;
// The package of the screen that accepted the last challenge ("" before any), which the join's
// answer undims or leaves for the game room.
const char *FEChallengeCallingPackage();

// Accepts the current challenger's invitation for the calling screen's package. On success a
// dialog says the game is being joined; when the entry is gone or the join cannot start, the
// calling screen's menu undims and a one-button dialog says it failed. True on success.
bool FEAcceptChallenge(const char *callingPackage);
