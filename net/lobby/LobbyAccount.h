#pragma once
// The account requests of the lobby: make an account, recover a lost one,
// make and delete personas. A persona request is pending from the call to its
// reply; meanwhile every other persona request is refused.
#include "net/lobby/LobbyCore.h"

struct LobbyAccountForm
{
    char Name[20];
    char Password[20];
    char Mail[52];
    int32_t Day, Month, Year;
    uint8_t Gender;        // 1 male
    uint8_t Offers;        // first offers choice, 1 yes
    uint8_t PartnerOffers; // second offers choice, 1 yes
    const char *ParentMail; // may be null or empty
};

class LobbyAccount
{
public:
    static LobbyAccount &Get(LobbyCore *core = nullptr);

    int CreateAccount(const LobbyAccountForm &form, LobbyUserCallback callback, void *userValue);
    int SendLostByMail(const char *mail, LobbyUserCallback callback, void *userValue);
    int SendLostByName(const char *name, LobbyUserCallback callback, void *userValue);
    int CreatePersona(const char *name, LobbyUserCallback callback, void *userValue);
    int DeletePersona(int slot, LobbyUserCallback callback, void *userValue);
    int DeletePersonaByName(const char *name, LobbyUserCallback callback, void *userValue);
    void ClearPending() { PendingName[0] = 0; }
    const char *Pending() const { return PendingName; }

private:
    LobbyAccount() = default;
    static void OnCreatePersonaReply(LobbyClient *client, const LobbyEvent *event, void *context);
    static void OnDeletePersonaReply(LobbyClient *client, const LobbyEvent *event, void *context);
    int SendLost(const char *field, const char *text, LobbyUserCallback callback, void *userValue);

    LobbyCore *Core = nullptr;
    char PendingName[16] = {};
};
