#pragma once
// One user of the messenger roster as the online screens see it, and the one user the friend
// dialogue, the message and feedback screens and the career view act on. The rankings screens
// write only the name before they open the career view.
#include <cstdint>

struct MessengerUserInfo
{
    int32_t InviteGame;      // the game of a pending invitation from this user
    int32_t InvitePending;   // one of the received invitations comes from this user
    int32_t InvitedByUs;
    int32_t Status;          // the presence state word
    int32_t StatusOneFlag;   // status 1 with flag bit 13
    int32_t OtherContact;    // neither friend nor blocked, no request pending
    int32_t Friend;
    int32_t RequestReceived;
    int32_t RequestSent;
    int32_t Spare;
    int32_t GroupMember;     // selected for group messages
    int32_t Presence;
    int32_t Blocked;
    int32_t PresenceFive;
    int32_t PresenceOne;
    int32_t FlagBit13;
    int32_t FlagBit12;
    int32_t FlagBit25;
    int32_t UnreadMessages;
    int32_t Messages;
    int32_t InvitationEvents;
    const char *Location;
    void *User;              // the roster's handle of the user; null when none
    char Name[33];
    char StatusText[101];
    char ExtraText[257];
};

extern MessengerUserInfo gSelectedUser;

// Writes only the selected user's name (cut to the field's 32 characters).
void SetSelectedUserName(const char *name);
