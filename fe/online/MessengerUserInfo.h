#pragma once
// One user of the messenger roster as the online screens see it (all zero without a user), and
// the one user the friend dialogue, the message and feedback screens and the career view act on.
// The rankings screens write only the name before they open the career view.
#include <cstdint>

struct MessengerBuddy;

struct MessengerUserInfo
{
    int32_t InviteGame;
    int32_t InvitePending;
    int32_t InvitedByUs;
    int32_t Status;
    int32_t StatusOneFlag;
    int32_t OtherContact;
    int32_t Friend;
    int32_t RequestReceived;
    int32_t RequestSent;
    int32_t Unused;
    int32_t GroupMember;
    int32_t Presence;
    int32_t Blocked;
    int32_t PresenceIsFive;
    int32_t PresenceIsOne;
    int32_t FlagBit13;
    int32_t FlagBit12;
    int32_t FlagBit25;
    int32_t UnreadMessages;
    int32_t Messages;
    uint32_t InviteEvents;
    const char *LocationText;
    MessengerBuddy *User;
    char Name[33];
    char StatusText[100];
    char ExtraText[256];
};

extern MessengerUserInfo gSelectedUser;

// Writes only the selected user's name (cut to the field's 32 characters).
void SetSelectedUserName(const char *name);
