// Accepting an online challenge: the challenger is looked for among the first five messenger
// entries only, the game's name is kept as a bounded, terminated copy ("unknown game" without
// one), the invitation's password is never asked for nor kept, and a failed join or a vanished
// invitation undims the calling screen and says so; screens take challenges only once the online
// menus are up.
#include "feng/FEDatabase.h"
#include "feng/screens/ChallengeAccept.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/MenuScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Stands in for the online messenger behind gFEChallengeLinks and checks what FEAcceptChallenge
// asks of it, which game it joins and which dialog it leaves up. The fixture's lambdas answer from
// the Names, Games and Challenger a test fills in, and log the fields asked for, invitations
// answered and games joined. Names and Games run in parallel by entry index. The last test reaches
// the same path through a screen's HandleMessage, with the online menu state as the gate.
struct Messenger
{
    std::vector<std::string> Names;
    std::vector<std::string> Games; // "" for an entry whose record has no game name
    std::string Challenger;
    std::vector<std::string> FieldsAsked;
    std::vector<int> Answered;
    std::vector<std::string> Joined;
    int JoinResult = 0;
};
// The link lambdas capture nothing, so they find the running test's Messenger through this
// pointer. It is set before the links are installed and cleared only after they are reset.
Messenger *sMessenger;

struct ChallengeAccept : ::testing::Test
{
    Messenger M;
    void SetUp() override
    {
        sMessenger = &M;
        FEResetDialogs();
        TheFEDatabase.ResetUserRecord();
        gFEChallengeLinks.ChallengerName = [] { return sMessenger->Challenger.c_str(); };
        // An index outside the list answers nullptr, which stands for an empty slot.
        gFEChallengeLinks.EntryName = [](int i) -> const char * {
            return i >= 0 && i < (int)sMessenger->Names.size() ? sMessenger->Names[(size_t)i].c_str() : nullptr;
        };
        gFEChallengeLinks.EntryGameField = [](int i, const char *field, char *out, int size) {
            // Logged before the field is judged, so a request that is then refused still shows up
            // in the test.
            sMessenger->FieldsAsked.push_back(field);
            const std::string &game = sMessenger->Games[(size_t)i];
            if (std::strcmp(field, "GAMENAME") != 0 || game.empty())
                return false;
            // Writes at most size bytes including the terminator, so a long name is cut to the
            // caller's buffer.
            std::snprintf(out, (size_t)size, "%s", game.c_str());
            return true;
        };
        gFEChallengeLinks.AnswerInvite = [](int i) { sMessenger->Answered.push_back(i); };
        gFEChallengeLinks.JoinGame = [](const char *game) {
            sMessenger->Joined.push_back(game);
            return sMessenger->JoinResult;
        };
    }
    void TearDown() override
    {
        ResetFEChallengeLinks();
        ResetFEScreenLinks();
        FEResetDialogs();
        TheFEDatabase.ResetUserRecord();
        sMessenger = nullptr;
    }
    // Appends Racer1, Racer2 and so on, all with the same game, so RacerN sits at index N - 1.
    // Names and Games grow together, which keeps an index valid in both.
    void Entries(int count, const std::string &game)
    {
        for (int i = 0; i < count; i++)
        {
            M.Names.push_back("Racer" + std::to_string(i + 1));
            M.Games.push_back(game);
        }
    }
};

TEST_F(ChallengeAccept, TheGameNameIsKeptBoundedAndThePasswordIsNeverRead)
{
    // Longer than the 36 characters expected to be kept, so the copy has to cut it.
    const std::string longName(60, 'G');
    const struct
    {
        std::string Game;
        std::string Kept;
    } cases[] = {
        {"Friday Night", "Friday Night"},
        {longName, std::string(36, 'G')},
        {"", FE_CHALLENGE_UNKNOWN_GAME},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Game);
        // Assigned in place, so sMessenger still points at M and the logs start empty for each
        // case.
        M = Messenger();
        Entries(5, c.Game);
        M.Challenger = "Racer3";
        // Filled with a non-zero byte so that a terminator found afterwards must have been written
        // by the call and not left over from a cleared record.
        std::memset(TheFEDatabase.User.JoinGameName, 'x', sizeof(TheFEDatabase.User.JoinGameName));
        EXPECT_TRUE(FEAcceptChallenge("UI_Lobby.fng"));
        const char *kept = TheFEDatabase.User.JoinGameName;
        // The search is limited to the array and is an ASSERT, because building a std::string from
        // an unterminated name below would read past its end.
        ASSERT_NE(std::memchr(kept, 0, sizeof(TheFEDatabase.User.JoinGameName)), nullptr) << "terminated";
        EXPECT_EQ(std::string(kept), c.Kept);
        EXPECT_EQ(M.Joined, (std::vector<std::string>{c.Kept}));
        EXPECT_EQ(M.Answered, (std::vector<int>{2}));
        for (const std::string &field : M.FieldsAsked)
            EXPECT_NE(field, "PASSWORD");
        // Both blocks start at zero from the record reset in SetUp and must still be zero after
        // each accepted challenge.
        for (uint8_t byte : TheFEDatabase.User.Block13A)
            EXPECT_EQ(byte, 0);
        for (uint8_t byte : TheFEDatabase.User.Block13B)
            EXPECT_EQ(byte, 0);
        EXPECT_NE(gFEChallengeDialog, 0u);
        EXPECT_EQ(gFECurrentDialog.Handle, gFEChallengeDialog) << "the joining dialog is up";
    }
}

TEST_F(ChallengeAccept, AChallengerBeyondTheFifthEntryOrAJoinThatCannotStartFails)
{
    const struct
    {
        // The cases cover a sixth entry, the fifth and last one searched, a name that is not in
        // the list, a join that is refused, and an empty challenger name.
        int Entries;
        const char *Challenger;
        int JoinResult;
        bool Joins;
    } cases[] = {
        {6, "Racer6", 0, false}, {5, "Racer5", 0, true}, {5, "Nobody", 0, false},
        {5, "Racer1", -1, false}, {5, "", 0, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Challenger);
        M = Messenger();
        Entries(c.Entries, "Room");
        M.Challenger = c.Challenger;
        M.JoinResult = c.JoinResult;
        FEResetDialogs();
        // Cleared for each case, so a handle left by an earlier accepted challenge cannot pass for
        // this one's.
        gFEChallengeDialog = 0;
        const bool accepted = FEAcceptChallenge("UI_Lobby.fng");
        EXPECT_EQ(accepted, c.Joins && c.JoinResult >= 0);
        // The refused join counts as one attempt: Racer1 is found and JoinGame is called, but it
        // answers -1. A challenger who is not found never gets as far as JoinGame.
        EXPECT_EQ(M.Joined.size(), c.Joins || c.JoinResult < 0 ? 1u : 0u);
        EXPECT_NE(gFECurrentDialog.Handle, 0u) << "a dialog says how it went";
        if (!accepted)
        {
            EXPECT_EQ(gFECurrentDialog.ButtonCount, 1) << "the failure is told with one button";
            EXPECT_EQ(gFEChallengeDialog, 0u) << "no joining dialog to dismiss later";
        }
        else
            EXPECT_EQ(gFEChallengeDialog, gFECurrentDialog.Handle);
    }
}

// The smallest concrete screen. Its own handler does nothing, so a join seen in the test comes
// from the base's HandleMessage.
class Plain : public MenuScreen
{
  public:
    explicit Plain(const FEScreenCreateData *d) : MenuScreen(d) {}
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
};

// At file scope because the link lambda captures nothing and has to read the loop's current state.
int sMenuState;

TEST_F(ChallengeAccept, ScreensTakeAChallengeOnlyOnceTheOnlineMenusAreUp)
{
    Entries(1, "Room");
    M.Challenger = "Racer1";
    gFEScreenLinks.OnlineMenuState = [] { return sMenuState; };
    // 11 and 12 sit on either side of the limit; 0 and 17 are further away from it.
    for (int state : {0, 11, 12, 17})
    {
        sMenuState = state;
        M.Joined.clear();
        FEScreenCreateData data{"UI_Lobby.fng", nullptr, 0, 0, nullptr};
        Plain screen(&data);
        screen.HandleMessage(FE_MESSAGE_JOIN_INVITATION, nullptr, 1, nullptr);
        EXPECT_EQ(M.Joined.size(), state > 11 ? 1u : 0u) << "menu state " << state;
    }
}

} // namespace
