/*
 * Sends the lobby's account and persona commands and keeps the core's list of persona names in
 * step with the replies. A request is checked first, then written as tag fields into a local body
 * and passed to LobbyCore::SendCommand; one that fails the checks returns -1 without sending.
 * Account and recovery replies go straight to LobbyCore::ForwardReply, while persona replies come
 * back here, change Core->PersonaNames on success and then finish with CompleteCommand.
 * PendingName carries the persona name from request to reply and doubles as the busy mark.
 */
#include "net/lobby/LobbyAccount.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetMemory.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameLinks.h"

#include <cstdio>
#include <cstring>

// One account serves all callers, and each call sets Core again: Get() without an argument goes
// back to the shared LobbyCore. A caller with its own core must pass it on each call.
LobbyAccount &LobbyAccount::Get(LobbyCore *core)
{
    static LobbyAccount account;
    account.Core = core != nullptr ? core : &LobbyCore::Get();
    return account;
}

// Scanning stops after high + 1 characters, enough to tell that a text is too long. With high 16,
// a name of 17 or more characters gives n = 17 and is refused.
static bool LengthIn(const char *text, size_t low, size_t high)
{
    if (text == nullptr) return false;
    const size_t n = strnlen(text, high + 1);
    return n >= low && n <= high;
}

static void AddOrigin(char *body, int capacity)
{
    const char *country = gLobbyGameLinks.CountryCode();
    if (country != nullptr) TagFieldSetString(body, capacity, "FROM", country);
    const char *language = gLobbyGameLinks.LanguageCode();
    if (language != nullptr) TagFieldSetString(body, capacity, "LANG", language);
}

int LobbyAccount::CreateAccount(const LobbyAccountForm &form, LobbyUserCallback callback, void *userValue)
{
    if (!Core->IsConnected()) return -1;
    if (!LengthIn(form.Name, 4, 16) || !LengthIn(form.Password, 4, 16) || !LengthIn(form.Mail, 7, 50)) return -1;
    if (form.Day < 1 || form.Day > 31 || form.Month < 1 || form.Month > 12) return -1;
    const bool parent = form.ParentMail != nullptr && form.ParentMail[0] != 0;
    if (parent && !LengthIn(form.ParentMail, 7, 50)) return -1;
    char body[768] = "";
    TagFieldSetString(body, sizeof(body), "NAME", form.Name);
    TagFieldSetString(body, sizeof(body), "PASS", form.Password);
    TagFieldSetString(body, sizeof(body), "MAIL", form.Mail);
    char born[32];
    // Month and day are padded with zeros to a fixed width: 7 March 1990 becomes 19900307.
    std::snprintf(born, sizeof(born), "%04d%02d%02d", form.Year, form.Month, form.Day);
    TagFieldSetString(body, sizeof(body), "BORN", born);
    TagFieldSetString(body, sizeof(body), "GEND", form.Gender == 1 ? "M" : "F");
    const char spam[3] = {form.Offers == 1 ? 'Y' : 'N', form.PartnerOffers == 1 ? 'Y' : 'N', 0};
    TagFieldSetString(body, sizeof(body), "SPAM", spam);
    AddOrigin(body, sizeof(body));
    if (parent) TagFieldSetString(body, sizeof(body), "PMAIL", form.ParentMail);
    TagFieldSetInt(body, sizeof(body), "TOS", 1);
    const int id = Core->SendCommand(LobbyTag("acct"), body, LobbyCore::ForwardReply, Core, callback, userValue, false);
    // The body holds the password in plain text, so this stack copy is overwritten before
    // returning.
    NetWipeMemory(body, sizeof(body));
    return id;
}

int LobbyAccount::SendLost(const char *field, const char *text, LobbyUserCallback callback, void *userValue)
{
    if (!Core->IsConnected() || text == nullptr || text[0] == 0) return -1;
    char body[256] = "";
    TagFieldSetString(body, sizeof(body), field, text);
    AddOrigin(body, sizeof(body));
    return Core->SendCommand(LobbyTag("lost"), body, LobbyCore::ForwardReply, Core, callback, userValue, false);
}

int LobbyAccount::SendLostByMail(const char *mail, LobbyUserCallback callback, void *userValue)
{
    return SendLost("MAIL", mail, callback, userValue);
}

int LobbyAccount::SendLostByName(const char *name, LobbyUserCallback callback, void *userValue)
{
    return SendLost("NAME", name, callback, userValue);
}

int LobbyAccount::CreatePersona(const char *name, LobbyUserCallback callback, void *userValue)
{
    if (!Core->IsConnected() || PendingName[0] != 0 || name == nullptr || name[0] == 0) return -1;
    // The name is cut to 15 characters, and the cut form is both sent and later stored, so the
    // local list holds the name the server was asked for.
    std::strncpy(PendingName, name, sizeof(PendingName) - 1);
    PendingName[sizeof(PendingName) - 1] = 0;
    char body[64] = "";
    TagFieldSetString(body, sizeof(body), "PERS", PendingName);
    const int id = Core->SendCommand(LobbyTag("cper"), body, OnCreatePersonaReply, this, callback, userValue, false);
    // Without this a failed send would leave the busy mark set, and later persona requests would
    // be refused.
    if (id < 0) PendingName[0] = 0;
    return id;
}

void LobbyAccount::OnCreatePersonaReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyAccount *account = (LobbyAccount *)context;
    LobbyCore *core = account->Core;
    // On success the name goes into the first empty slot. With no slot free it is not stored, yet
    // the command still completes.
    if (event != nullptr && event->Status == 0)
        for (char *slot : core->PersonaNames)
            if (slot[0] == 0)
            {
                std::memcpy(slot, account->PendingName, sizeof(account->PendingName));
                break;
            }
    // Cleared before CompleteCommand, so a persona request started during that call is not refused
    // as busy.
    account->PendingName[0] = 0;
    core->CompleteCommand(event);
}

int LobbyAccount::DeletePersona(int slot, LobbyUserCallback callback, void *userValue)
{
    if (!Core->IsConnected() || PendingName[0] != 0 || slot < 0 || slot >= kLobbyPersonaSlots) return -1;
    if (Core->PersonaNames[slot][0] == 0) return -1;
    // The name is kept rather than the slot number, because the reply handler looks the persona up
    // by name.
    std::memcpy(PendingName, Core->PersonaNames[slot], sizeof(PendingName));
    char body[64] = "";
    TagFieldSetString(body, sizeof(body), "PERS", PendingName);
    const int id = Core->SendCommand(LobbyTag("dper"), body, OnDeletePersonaReply, this, callback, userValue, false);
    if (id < 0) PendingName[0] = 0;
    return id;
}

int LobbyAccount::DeletePersonaByName(const char *name, LobbyUserCallback callback, void *userValue)
{
    if (!Core->IsConnected() || name == nullptr || name[0] == 0 || PendingName[0] != 0) return -1;
    for (int slot = 0; slot < kLobbyPersonaSlots; slot++)
        if (std::strcmp(Core->PersonaNames[slot], name) == 0) return DeletePersona(slot, callback, userValue);
    return -1;
}

// Empties the deleted slot, then closes the gap by moving names from the back
// into empty front slots: [A, -, C, D] becomes [A, D, C, -].
void LobbyAccount::OnDeletePersonaReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyAccount *account = (LobbyAccount *)context;
    LobbyCore *core = account->Core;
    if (event != nullptr && event->Status == 0)
    {
        char(&slots)[kLobbyPersonaSlots][16] = core->PersonaNames;
        for (char *slot : slots)
            if (std::strcmp(slot, account->PendingName) == 0)
            {
                slot[0] = 0;
                break;
            }
        int front = 0;
        int back = kLobbyPersonaSlots - 1;
        // Slots before front are filled and slots after back are empty, so the names are
        // contiguous once the two meet or cross.
        while (front < back)
        {
            if (slots[front][0] != 0)
            {
                front++;
                continue;
            }
            if (slots[back][0] != 0)
            {
                std::memcpy(slots[front], slots[back], sizeof(slots[front]));
                slots[back][0] = 0;
                front++;
            }
            back--;
        }
    }
    account->PendingName[0] = 0;
    core->CompleteCommand(event);
}
