#pragma once
// The challenge screen ("UI_OL_Challenge.fng"): a game invitation received from another player,
// opened from the friend dialogue. It shows the offered game's settings as the invitation text
// gives them and lets the player accept, decline, or decline and block the sender; the outcome
// goes to the friend dialogue, which joins the game or returns. Beside it, the accept of a
// challenge every screen takes from the messenger joins the invitation's game through the
// server's invitation admission: the invitation carries no password and none is asked for.
#include "feng/screens/MenuScreen.h"
#include "net/lobby/LobbyChat.h"

#include <cstdint>

enum : uint32_t
{
    OL_CHALLENGE_ACCEPT = 0xDA473D2Fu,
    OL_CHALLENGE_BLOCK = 0xDA473D30u,
    OL_CHALLENGE_DECLINE = 0xDA473D31u,
    OL_CHALLENGE_BLOCK_CONFIRMED = 0x427304A6u,
    OL_CHALLENGE_WITHDRAWN_TEXT = 0x88A7CF05u,
    OL_CHALLENGE_NO_POINTS_LIMIT = 0x2F8344EAu,
    OL_CHALLENGE_NO_TIME_LIMIT = 0x53B157FCu,
    OL_CHALLENGE_RANKED = 0x66CF56AEu,
    OL_CHALLENGE_UNRANKED = 0x0E1F1271u,
    OL_CHALLENGE_RANKED_BANNER = 0xA53035DDu,
    OL_CHALLENGE_UNRANKED_BANNER = 0xD157C200u,
    // The objects of the settings.
    OL_CHALLENGE_GAME_TYPE = 0x0CA49D8Bu,
    OL_CHALLENGE_RANKED_VALUE = 0x0CA49D8Cu,
    OL_CHALLENGE_PLAYERS_VALUE = 0x0CA49D8Du,
    OL_CHALLENGE_COLLISIONS_VALUE = 0x0CA49D8Eu,
    OL_CHALLENGE_CLASS_VALUE = 0x0CA49D8Fu,
    OL_CHALLENGE_BREAKER_VALUE = 0x0CA49D90u,
    OL_CHALLENGE_TRACK_VALUE = 0x0CA49D91u,  // breakaway: the points to win
    OL_CHALLENGE_LAPS_VALUE = 0x0CA49D92u,   // breakaway: the time limit
    OL_CHALLENGE_BANNER = 0x57AD6797u,
};

enum
{
    OL_CHALLENGE_GAME_BREAKAWAY = 8,
    OL_CHALLENGE_PASSWORD_SIZE = 32,
};

// Set when a challenge was accepted, until the join of its game takes it.
extern uint8_t gOnlineChallengeAccepted;

class uiOnlineChallengeInvite : public MenuScreen
{
  public:
    explicit uiOnlineChallengeInvite(const FEScreenCreateData *data);
    ~uiOnlineChallengeInvite() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // Reads the invitation text and fills the screen.
    void ShowSettings();
    // A ranked challenge (not breakaway) makes the garage car of the game's kind the player's car.
    void SetChallengeCar();
    // A press of one of the three buttons (accept, decline and block, decline).
    void PressButton(uint32_t button);
    // Answers the invitation (1 declined, 2 declined and blocked) and closes.
    void Decline(int type);
    void Close();

    int32_t Dialog = 0;
    uint8_t Closing = 0;
    int32_t GameMode = 0;
    int32_t Ranked = 0;
    int32_t MaxPlayers = 0;
    int32_t Collisions = 0;
    int32_t CarClass = 1;
    int32_t RaceBreaker = 0;
    int32_t Laps = 0;
    uint32_t TrackHash = 0;
    int32_t TrackDirection = 0;
    int32_t PointsIndex = 6;
    int32_t TimeIndex = 0;
    char Password[OL_CHALLENGE_PASSWORD_SIZE] = {};
    // The received invitation as it was found when the screen opened (no name: there was none).
    char Sender[16] = {};
    int32_t GameId = 0;
    char Text[kLobbyInviteTextSize] = {};
    uint8_t Accepted = 0;
    uint8_t Destroyed = 0;
};

MenuScreen *CreateUIOnlineChallenge(const FEScreenCreateData *data);
// Fills the front end's challenge links: the messenger's challenger is the selected user, the
// entries are the received invitations, and the join goes out without a password.
void InstallOnlineChallengeLinks();
