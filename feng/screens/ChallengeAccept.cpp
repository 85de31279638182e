/*
 * Accepts an online challenge by finding the challenger among the messenger entries, storing the
 * game name in the profile, answering the invitation and then asking for the join. The online work
 * goes through the function pointers in gFEChallengeLinks, which start as neutral functions that
 * make an accept fail. The calling package's name and the joining dialog's handle are kept in
 * globals for use after the call.
 */
#include "feng/screens/ChallengeAccept.h"

#include <cstring>

#include "base/StringHash.h"
#include "base/bString.h"
#include "base/core/PrintChannels.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconScrollerMenu.h"

namespace
{
const char *NoName()
{
    return nullptr;
}
const char *NoEntry(int)
{
    return nullptr;
}
bool NoField(int, const char *, char *out, int size)
{
    if (out != nullptr && size > 0)
        out[0] = 0;
    return false;
}
void NoAnswer(int) {}
int NoJoin(const char *)
{
    return -1;
}
} // namespace

static const FEChallengeLinks kNeutralChallengeLinks = {NoName, NoEntry, NoField, NoAnswer, NoJoin};
FEChallengeLinks gFEChallengeLinks = kNeutralChallengeLinks;
uint32_t gFEChallengeDialog;
static char sCallingPackage[64];

const char *FEChallengeCallingPackage()
{
    return sCallingPackage;
}

void ResetFEChallengeLinks()
{
    gFEChallengeLinks = kNeutralChallengeLinks;
    gFEChallengeDialog = 0;
    sCallingPackage[0] = 0;
}

// The messenger entry of the challenger among the first five; -1 when none.
static int FindChallengerEntry(const char *challenger)
{
    if (challenger == nullptr || challenger[0] == 0)
        return -1;
    for (int i = 0; i < FE_CHALLENGE_MESSENGER_ENTRIES; i++)
    {
        const char *name = gFEChallengeLinks.EntryName(i);
        // The first missing name ends the search, so the entries have to be filled from 0 without
        // gaps.
        if (name == nullptr)
            return -1;
        if (std::strcmp(name, challenger) == 0)
            return i;
    }
    return -1;
}

bool FEAcceptChallenge(const char *callingPackage)
{
    // Copied because it is read after this call has returned; names over 63 characters are cut.
    bSafeStrCpy(sCallingPackage, callingPackage != nullptr ? callingPackage : "", (int)sizeof(sCallingPackage));
    const char *challenger = gFEChallengeLinks.ChallengerName();
    const int entry = FindChallengerEntry(challenger);
    // Stays -1 when the entry is gone, which then takes the same path as a join that fails to
    // start.
    int result = -1;
    if (entry >= 0)
    {
        // The game name is read into a buffer of its own bound and kept as a terminated copy.
        char game[FE_CHALLENGE_GAME_NAME_MAX + 1];
        if (!gFEChallengeLinks.EntryGameField(entry, "GAMENAME", game, (int)sizeof(game)) || game[0] == 0)
            bSafeStrCpy(game, FE_CHALLENGE_UNKNOWN_GAME, (int)sizeof(game));
        game[sizeof(game) - 1] = 0;
        char *kept = TheFEDatabase.User.JoinGameName;
        bSafeStrCpy(kept, game, (int)sizeof(TheFEDatabase.User.JoinGameName));
        gFEChallengeLinks.AnswerInvite(entry);
        // JoinGame gets the profile's copy, not the local buffer that ends with this block.
        result = gFEChallengeLinks.JoinGame(kept);
        SysPrint(PRINT_CH_DEBUG, "FENG_CHALLENGE_MSG : Accept invitation.  JoinGame returned : %d\n", result);
    }
    else
        SysPrint(PRINT_CH_DEBUG,
                 "FENG_CHALLENGE_MSG : Invite disappeared !  Calling UNDIM on %s otherwise it's script state will "
                 "be knackered.\n",
                 callingPackage != nullptr ? callingPackage : "");
    if (result >= 0)
    {
        // challenger is used again here, so the link's string has to stay valid across
        // AnswerInvite and JoinGame.
        gFEChallengeDialog = ShowDialogMessageLang(callingPackage, "animating", FE_CHALLENGE_JOINING_TEXT, challenger);
        return true;
    }
    FEngSetScriptHash(callingPackage, FE_ICON_DIM_OBJECT, FEHashUpper("UNDIM"), true);
    ShowDialogOKLang(callingPackage, "", FE_CHALLENGE_FAILED_TEXT);
    return false;
}
