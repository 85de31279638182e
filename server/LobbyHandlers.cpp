#include "server/LobbyHandlers.h"

#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyChatRelay.h"
#include "server/LobbyGames.h"
#include "server/LobbyRankReports.h"
#include "server/MessengerService.h"
#include "server/PasswordWorker.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// Reply bodies: the largest is an auxiliary record (511 characters, each
// escaped to at most three) inside a user record.
enum
{
    REPLY_TEXT = 4096,
};

// The configuration record "news" answers with (code "new7"): the terms and
// news addresses (with the player's language put in by the game), games
// listed per page, and the ten tier thresholds of each race type.
static const char kNewsRecord[] =
    "GAMES_PER_UPDATE=20\n"
    "CIRCUIT_TIER_POINTS=0,400,1000,2000,3500,5500,8000,11000,15000,20000\n"
    "SPRINT_TIER_POINTS=0,400,1000,2000,3500,5500,8000,11000,15000,20000\n"
    "DRAG_TIER_POINTS=0,300,800,1600,2800,4400,6400,8800,12000,16000\n"
    "DRIFT_TIER_POINTS=0,500,1200,2500,4500,7000,10000,14000,19000,25000\n"
    "STREET_CROSS_TIER_POINTS=0,400,1000,2000,3500,5500,8000,11000,15000,20000\n"
    "ZEZ_TIER_POINTS=0,300,800,1600,2800,4400,6400,8800,12000,16000\n";

const char *LobbyTierRecord()
{
    return kNewsRecord;
}

static void Reply(std::vector<uint8_t> *out, uint32_t tag, uint32_t code, const char *text)
{
    LobbyFrameAppend(out, tag, code, text);
}

static void Log(const LobbyServerSettings &settings, const char *format, const char *a, const char *b)
{
    if (settings.Log == nullptr) return;
    char line[160];
    std::snprintf(line, sizeof(line), format, a, b);
    // Names come from clients: a control character must not start a false line.
    for (char *c = line; *c != 0; ++c)
        if ((unsigned char)*c < 32 || (unsigned char)*c == 127) *c = '?';
    settings.Log(line);
}

int LobbyReadText(const char *body, const char *name, char *dst, int capacity)
{
    dst[0] = 0;
    const char *value = TagFieldFind(body, name);
    if (value == nullptr) return 0;
    const int length = TagFieldGetString(value, nullptr, 0, nullptr);
    if (length < 0 || length >= capacity) return -1;
    TagFieldGetString(value, dst, capacity, "");
    // A zero byte decoded from "%00" would cut the text short unseen.
    return (int)std::strlen(dst) == length ? 1 : -1;
}

uint64_t LobbyNowMs(const LobbyServerSettings &settings)
{
    if (settings.NowMs != nullptr) return settings.NowMs();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
}

int64_t LobbyNowSeconds(const LobbyServerSettings &settings)
{
    return settings.NowSeconds != nullptr ? settings.NowSeconds() : (int64_t)time(nullptr);
}

static bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static bool IsNameCharacter(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

static bool AllNameCharacters(const char *text)
{
    for (const char *c = text; *c != 0; ++c)
        if (!IsNameCharacter(*c)) return false;
    return true;
}

// An e-mail address of 7 to 50 characters: a local part, one '@', a domain
// holding a '.' that neither starts nor ends it; no blanks or control characters.
static bool IsMailAddress(const char *text)
{
    const size_t length = std::strlen(text);
    if (length < 7 || length > 50) return false;
    const char *at = std::strchr(text, '@');
    if (at == nullptr || at == text || std::strchr(at + 1, '@') != nullptr) return false;
    for (const char *c = text; *c != 0; ++c)
        if ((unsigned char)*c <= 32 || (unsigned char)*c == 127) return false;
    const char *dot = std::strrchr(at + 1, '.');
    return dot != nullptr && dot != at + 1 && dot[1] != 0;
}

// "YYYYMMDD" of a real day between 1900 and 2100.
static bool IsBirthDate(const char *text)
{
    if (std::strlen(text) != 8) return false;
    for (int i = 0; i < 8; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    const int year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    const int month = (text[4] - '0') * 10 + (text[5] - '0');
    const int day = (text[6] - '0') * 10 + (text[7] - '0');
    if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// A persona given up (another login, another persona, the persona deleted)
// leaves its game as a closed connection would, so that no game keeps a
// player nobody plays.
static void LeaveGames(const LobbyServerSettings &settings, const LobbySession &session)
{
    if (settings.Games != nullptr) LobbyGamesDisconnect(settings.Games, session);
}

// The account's personas as the comma-separated list PERSONAS.
static void WritePersonaList(const LobbyServerSettings &settings, int64_t account, char *reply, int capacity)
{
    LobbyPersonaRecord personas[LOBBY_PERSONAS_PER_ACCOUNT];
    const int count = LobbyDatabaseListPersonas(settings.Database, account, personas);
    char list[LOBBY_PERSONAS_PER_ACCOUNT * LOBBY_PERSONA_TEXT + 8] = "";
    for (int i = 0; i < count; ++i)
    {
        if (i > 0) std::strcat(list, ",");
        std::strcat(list, personas[i].Name);
    }
    TagFieldSetString(reply, capacity, "PERSONAS", list);
}

static void HandleDirectory(const LobbyServerSettings &settings, LobbySession *session, std::vector<uint8_t> *out)
{
    char reply[256] = "";
    uint32_t sessionNumber = 0;
    RAND_bytes((unsigned char *)&sessionNumber, sizeof(sessionNumber));
    TagFieldSetAddress(reply, sizeof(reply), "ADDR", session->LocalAddress);
    TagFieldSetInt(reply, sizeof(reply), "PORT", settings.LobbyPort);
    TagFieldSetInt(reply, sizeof(reply), "SESS", int32_t(sessionNumber & 0x7FFFFFFF));
    Reply(out, LobbyTag("@dir"), 0, reply);
}

static void HandleAddress(LobbySession *session, const char *body, std::vector<uint8_t> *out)
{
    // The client's own address: where players on its network reach it.
    session->ClientLocalAddress = TagFieldGetAddress(TagFieldFind(body, "ADDR"), 0);
    char reply[64] = "";
    TagFieldSetAddress(reply, sizeof(reply), "ADDR", session->PeerAddress);
    Reply(out, LobbyTag("addr"), 0, reply);
}

static void HandleSettings(std::vector<uint8_t> *out)
{
    // This server sends no server statistics ("+sst"), so STATS is 0.
    Reply(out, LobbyTag("sele"), 0, "MORE=1\nSLOTS=4\nSTATS=0\n");
}

// Sets up a fresh hash of the request's password at the server's cost when
// the command goes on to hashing; otherwise wipes the password. Returns go.
static bool AskForFreshHash(const LobbyServerSettings &settings, LobbyPasswordRequest *request, bool go)
{
    if (!go)
    {
        OPENSSL_cleanse(request->Job.Password, sizeof(request->Job.Password));
        return false;
    }
    request->Job.Kind = PASSWORD_JOB_MAKE;
    request->Job.CostLog2 = settings.PasswordCostLog2;
    return true;
}

// "auth": reads the name and password and sets up the hash the answer waits
// for. An unknown name costs the same hash as a known one (a fresh hash at the
// server's cost), so the answer's time does not tell which names have
// accounts. False when the answer needs no hash (no readable password).
static bool StartLogin(const LobbyServerSettings &settings, const char *body, LobbyPasswordRequest *request)
{
    std::memset(request, 0, sizeof(*request));
    request->Tag = LobbyTag("auth");
    char name[LOBBY_NAME_TEXT];
    const int nameRead = LobbyReadText(body, "NAME", name, sizeof(name));
    const int passwordRead = LobbyReadText(body, "PASS", request->Job.Password, sizeof(request->Job.Password));
    if (settings.OpenLogin)
    {
        // No hash: the name is the login, and nothing about a password is kept.
        OPENSSL_cleanse(request->Job.Password, sizeof(request->Job.Password));
        if (nameRead != 1 || name[0] == 0) return false;
        if (LobbyDatabaseFindAccount(settings.Database, name, &request->Account) != LOBBY_DB_OK)
        {
            LobbyAccountRecord account;
            std::memset(&account, 0, sizeof(account));
            std::snprintf(account.Name, sizeof(account.Name), "%s", name);
            if (LobbyDatabaseAddAccount(settings.Database, account) != LOBBY_DB_OK ||
                LobbyDatabaseFindAccount(settings.Database, name, &request->Account) != LOBBY_DB_OK)
                return false;
        }
        // The player plays under the name too: its persona is made with the account.
        LobbyPersonaRecord persona;
        const size_t length = std::strlen(request->Account.Name);
        if (length >= 3 && length <= 12 && AllNameCharacters(request->Account.Name) &&
            LobbyDatabaseFindPersona(settings.Database, request->Account.Name, &persona) == LOBBY_DB_NOT_FOUND)
            LobbyDatabaseAddPersona(settings.Database, request->Account.Id, request->Account.Name);
        request->Known = true;
        request->Job.Passed = true;
        return false;
    }
    if (nameRead == 1 && passwordRead == 1 &&
        LobbyDatabaseFindAccount(settings.Database, name, &request->Account) == LOBBY_DB_OK)
    {
        request->Known = true;
        request->Job.Kind = PASSWORD_JOB_VERIFY;
        request->Job.Stored = request->Account.Password;
        return true;
    }
    // Named for the log line of the refusal.
    std::memset(&request->Account, 0, sizeof(request->Account));
    if (nameRead == 1) std::snprintf(request->Account.Name, sizeof(request->Account.Name), "%s", name);
    return AskForFreshHash(settings, request, passwordRead == 1);
}

static void FinishLogin(const LobbyServerSettings &settings, LobbySession *session, const LobbyPasswordRequest &request,
                        std::vector<uint8_t> *out)
{
    const LobbyAccountRecord &account = request.Account;
    if (!request.Known || !request.Job.Passed)
    {
        // An unknown name and a wrong password answer alike.
        session->FailedLogins++;
        if (session->FailedLogins >= kLobbyMaxFailedLogins) session->Close = true;
        Log(settings, "login refused for %s%s", account.Name[0] != 0 ? account.Name : "(no name)", "");
        Reply(out, LobbyTag("auth"), LobbyTag("pass"), nullptr);
        return;
    }
    LeaveGames(settings, *session);
    session->Account = account.Id;
    std::snprintf(session->AccountName, sizeof(session->AccountName), "%s", account.Name);
    session->Persona = 0;
    session->PersonaName[0] = 0;
    char reply[512] = "";
    TagFieldSetString(reply, sizeof(reply), "NAME", account.Name);
    TagFieldSetAddress(reply, sizeof(reply), "ADDR", session->PeerAddress);
    WritePersonaList(settings, account.Id, reply, sizeof(reply));
    // The messenger logs in with a ticket of its own, so the game keeps no password for it.
    char ticket[MESSENGER_TICKET_TEXT];
    if (settings.Messenger != nullptr && MessengerIssueTicket(settings.Messenger, account.Id, ticket))
    {
        TagFieldSetString(reply, sizeof(reply), "MTIC", ticket);
        TagFieldSetInt(reply, sizeof(reply), "MPRT", settings.MessengerPort);
    }
    Log(settings, "login of %s%s", account.Name, "");
    Reply(out, LobbyTag("auth"), 0, reply);
}

uint32_t LobbyCheckAccountForm(const char *body, LobbyAccountRecord *account, char *password, int passwordCapacity)
{
    const int nameRead = LobbyReadText(body, "NAME", account->Name, sizeof(account->Name));
    const size_t nameLength = std::strlen(account->Name);
    if (nameRead != 1 || nameLength < 4 || nameLength > 16) return LobbyTag("inam");
    if (!IsLetter(account->Name[0]) || !AllNameCharacters(account->Name)) return LobbyTag("imst");
    const int passwordRead = LobbyReadText(body, "PASS", password, passwordCapacity);
    const size_t passwordLength = std::strlen(password);
    if (passwordRead != 1 || passwordLength < 4 || passwordLength > 16) return LobbyTag("ipas");
    if (LobbyReadText(body, "MAIL", account->Mail, sizeof(account->Mail)) != 1 || !IsMailAddress(account->Mail))
        return LobbyTag("mail");
    char parentMail[LOBBY_MAIL_TEXT];
    const int parentRead = LobbyReadText(body, "PMAIL", parentMail, sizeof(parentMail));
    if (parentRead < 0 || (parentRead == 1 && parentMail[0] != 0 && !IsMailAddress(parentMail))) return LobbyTag("mail");
    if (LobbyReadText(body, "BORN", account->Birth, sizeof(account->Birth)) != 1 || !IsBirthDate(account->Birth))
        return LobbyTag("born");
    if (LobbyReadText(body, "GEND", account->Gender, sizeof(account->Gender)) != 1 ||
        (std::strcmp(account->Gender, "M") != 0 && std::strcmp(account->Gender, "F") != 0))
        return LobbyTag("gend");
    if (LobbyReadText(body, "SPAM", account->Spam, sizeof(account->Spam)) != 1 || std::strlen(account->Spam) != 2 ||
        (account->Spam[0] != 'Y' && account->Spam[0] != 'N') || (account->Spam[1] != 'Y' && account->Spam[1] != 'N'))
        return LobbyTag("spam");
    return 0;
}

// "acct": checks the form and the name, then sets up the new account's hash.
// False with the refusal in failure when the form is refused before hashing.
static bool StartCreateAccount(const LobbyServerSettings &settings, const char *body, LobbyPasswordRequest *request,
                               uint32_t *failure)
{
    std::memset(request, 0, sizeof(*request));
    request->Tag = LobbyTag("acct");
    LobbyAccountRecord &account = request->Account;
    *failure = LobbyCheckAccountForm(body, &account, request->Job.Password, sizeof(request->Job.Password));
    if (*failure == 0)
    {
        LobbyAccountRecord existing;
        const LobbyDatabaseResult found = LobbyDatabaseFindAccount(settings.Database, account.Name, &existing);
        if (found == LOBBY_DB_OK) *failure = LobbyTag("dupl");
        else if (found != LOBBY_DB_NOT_FOUND) *failure = LobbyTag("dber");
    }
    return AskForFreshHash(settings, request, *failure == 0);
}

static void FinishCreateAccount(const LobbyServerSettings &settings, LobbyPasswordRequest *request,
                                std::vector<uint8_t> *out)
{
    LobbyAccountRecord &account = request->Account;
    uint32_t failure = request->Job.Passed ? 0 : LobbyTag("dber");
    if (failure == 0)
    {
        account.Password = request->Job.Made;
        // Another connection may have taken the name while this hash ran.
        const LobbyDatabaseResult added = LobbyDatabaseAddAccount(settings.Database, account);
        if (added == LOBBY_DB_DUPLICATE) failure = LobbyTag("dupl");
        else if (added != LOBBY_DB_OK) failure = LobbyTag("dber");
    }
    if (failure != 0)
    {
        Reply(out, LobbyTag("acct"), failure, nullptr);
        return;
    }
    char reply[64] = "";
    TagFieldSetString(reply, sizeof(reply), "NAME", account.Name);
    Log(settings, "account %s made%s", account.Name, "");
    Reply(out, LobbyTag("acct"), 0, reply);
}

// "lost": this server sends no mail; the request is taken and noted, and the
// answer is the same whether an account matched or not.
static void HandleLost(const LobbyServerSettings &settings, const char *body, std::vector<uint8_t> *out)
{
    char mail[LOBBY_MAIL_TEXT];
    char name[LOBBY_NAME_TEXT];
    const int mailRead = LobbyReadText(body, "MAIL", mail, sizeof(mail));
    const int nameRead = LobbyReadText(body, "NAME", name, sizeof(name));
    if ((mailRead != 1 || mail[0] == 0) && (nameRead != 1 || name[0] == 0))
    {
        Reply(out, LobbyTag("lost"), LobbyTag("mail"), nullptr);
        return;
    }
    Log(settings, "lost-account request noted (this server sends no mail)%s%s", "", "");
    Reply(out, LobbyTag("lost"), 0, nullptr);
}

// Reads PERS into name; 0 when it is a possible persona name (3 to 12
// letters, digits, '_' or '-').
static uint32_t ReadPersonaName(const char *body, char *name)
{
    if (LobbyReadText(body, "PERS", name, LOBBY_PERSONA_TEXT) != 1) return LobbyTag("inam");
    const size_t length = std::strlen(name);
    if (length < 3 || length > 12 || !AllNameCharacters(name)) return LobbyTag("inam");
    return 0;
}

static void HandleSelectPersona(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                                std::vector<uint8_t> *out)
{
    char name[LOBBY_PERSONA_TEXT];
    LobbyPersonaRecord persona;
    if (ReadPersonaName(body, name) != 0 ||
        LobbyDatabaseFindPersona(settings.Database, name, &persona) != LOBBY_DB_OK || persona.Account != session->Account)
    {
        Reply(out, LobbyTag("pers"), LobbyTag("iper"), nullptr);
        return;
    }
    if (persona.Id != session->Persona) LeaveGames(settings, *session);
    session->Persona = persona.Id;
    std::snprintf(session->PersonaName, sizeof(session->PersonaName), "%s", persona.Name);
    if (settings.Post != nullptr && settings.Post->PersonaTaken != nullptr)
        settings.Post->PersonaTaken(settings.Post->Context, session);
    char reply[128] = "";
    TagFieldSetString(reply, sizeof(reply), "PERS", persona.Name);
    TagFieldSetString(reply, sizeof(reply), "NAME", session->AccountName);
    Log(settings, "%s plays as %s", session->AccountName, persona.Name);
    Reply(out, LobbyTag("pers"), 0, reply);
}

static void HandleCreatePersona(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                                std::vector<uint8_t> *out)
{
    char name[LOBBY_PERSONA_TEXT];
    uint32_t failure = ReadPersonaName(body, name);
    if (failure == 0)
    {
        const LobbyDatabaseResult added = LobbyDatabaseAddPersona(settings.Database, session->Account, name);
        failure = added == LOBBY_DB_OK          ? 0
                  : added == LOBBY_DB_DUPLICATE ? LobbyTag("dupl")
                  : added == LOBBY_DB_FULL      ? LobbyTag("full")
                                                : LobbyTag("dber");
    }
    char reply[128] = "";
    if (failure == 0)
    {
        TagFieldSetString(reply, sizeof(reply), "PERS", name);
        WritePersonaList(settings, session->Account, reply, sizeof(reply));
    }
    Reply(out, LobbyTag("cper"), failure, failure == 0 ? reply : nullptr);
}

static void HandleDeletePersona(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                                std::vector<uint8_t> *out)
{
    char name[LOBBY_PERSONA_TEXT];
    int64_t deleted = 0;
    uint32_t failure = ReadPersonaName(body, name) != 0 ? LobbyTag("iper") : 0;
    if (failure == 0)
    {
        const LobbyDatabaseResult result = LobbyDatabaseDeletePersona(settings.Database, session->Account, name, &deleted);
        failure = result == LOBBY_DB_OK ? 0 : result == LOBBY_DB_NOT_FOUND ? LobbyTag("iper") : LobbyTag("dber");
    }
    if (failure == 0 && deleted == session->Persona)
    {
        LeaveGames(settings, *session);
        session->Persona = 0;
        session->PersonaName[0] = 0;
    }
    char reply[128] = "";
    if (failure == 0)
    {
        TagFieldSetString(reply, sizeof(reply), "PERS", name);
        WritePersonaList(settings, session->Account, reply, sizeof(reply));
    }
    Reply(out, LobbyTag("dper"), failure, failure == 0 ? reply : nullptr);
}

// "user": the persona's statistics blocks, for the statistics screens.
static void HandleUserInfo(const LobbyServerSettings &settings, const char *body, std::vector<uint8_t> *out)
{
    char name[LOBBY_PERSONA_TEXT];
    LobbyPersonaRecord persona;
    LobbyStatsRecord stats;
    if (ReadPersonaName(body, name) != 0 || LobbyDatabaseFindPersona(settings.Database, name, &persona) != LOBBY_DB_OK ||
        LobbyDatabaseGetStats(settings.Database, persona.Id, &stats) != LOBBY_DB_OK)
    {
        Reply(out, LobbyTag("user"), LobbyTag("iper"), nullptr);
        return;
    }
    char reply[REPLY_TEXT] = "";
    TagFieldSetString(reply, sizeof(reply), "PERS", persona.Name);
    char wire[LOBBY_STATS_TEXT];
    LobbyStatsWireText(stats.Stat, wire, sizeof(wire));
    TagFieldSetString(reply, sizeof(reply), "STAT", wire);
    LobbyStatsWireText(stats.LastMonthStat, wire, sizeof(wire));
    TagFieldSetString(reply, sizeof(reply), "LMSTAT", wire);
    TagFieldSetInt(reply, sizeof(reply), "LGAME", stats.LastGame);
    Reply(out, LobbyTag("user"), 0, reply);
}

// "onln": another player's user record: id, name, statistics text,
// auxiliary record (the car and the career flags) and G, the open game the
// player is in (0 for none): a game room takes a host record whose G is not
// its game for a game that is gone.
static void HandleOnline(const LobbyServerSettings &settings, const char *body, std::vector<uint8_t> *out)
{
    char name[LOBBY_PERSONA_TEXT];
    LobbyPersonaRecord persona;
    LobbyStatsRecord stats;
    char aux[LOBBY_AUX_TEXT];
    if (ReadPersonaName(body, name) != 0 || LobbyDatabaseFindPersona(settings.Database, name, &persona) != LOBBY_DB_OK ||
        LobbyDatabaseGetStats(settings.Database, persona.Id, &stats) != LOBBY_DB_OK ||
        LobbyDatabaseGetAuxRecord(settings.Database, persona.Id, aux, sizeof(aux)) != LOBBY_DB_OK)
    {
        Reply(out, LobbyTag("onln"), LobbyTag("iper"), nullptr);
        return;
    }
    char reply[REPLY_TEXT] = "";
    TagFieldSetInt(reply, sizeof(reply), "I", int32_t(persona.Id & 0x7FFFFFFF));
    TagFieldSetString(reply, sizeof(reply), "N", persona.Name);
    char wire[LOBBY_STATS_TEXT];
    LobbyStatsWireText(stats.Stat, wire, sizeof(wire));
    TagFieldSetString(reply, sizeof(reply), "S", wire);
    TagFieldSetString(reply, sizeof(reply), "X", aux);
    TagFieldSetInt(reply, sizeof(reply), "G", LobbyGameOfPersona(settings.Games, persona.Id));
    Reply(out, LobbyTag("onln"), 0, reply);
}

// "auxi": the chosen persona's auxiliary record (TEXT, at most 511 characters).
static void HandleAuxInfo(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                          std::vector<uint8_t> *out)
{
    char text[LOBBY_AUX_TEXT];
    if (session->Persona == 0)
    {
        Reply(out, LobbyTag("auxi"), LobbyTag("iper"), nullptr);
        return;
    }
    const int read = LobbyReadText(body, "TEXT", text, 512);
    if (read != 1)
    {
        Reply(out, LobbyTag("auxi"), LobbyTag("elen"), nullptr);
        return;
    }
    const bool stored = LobbyDatabaseSetAuxRecord(settings.Database, session->Persona, text) == LOBBY_DB_OK;
    Reply(out, LobbyTag("auxi"), stored ? 0 : LobbyTag("dber"), nullptr);
}

static void HandleRedirector(const LobbyServerSettings &settings, LobbySession *session, uint32_t tag,
                             std::vector<uint8_t> *out)
{
    if (tag == LobbyTag("@dir")) HandleDirectory(settings, session, out);
    // No tickets: the link is TLS, and an empty answer tells the client to hold none.
    else if (tag == LobbyTag("@tic")) Reply(out, tag, 0, nullptr);
    else Reply(out, tag, LobbyTag("unkn"), nullptr);
}

// The commands of a logged-in client; any other tag is unknown.
static void HandleLoggedIn(const LobbyServerSettings &settings, LobbySession *session, uint32_t tag, const char *body,
                           std::vector<uint8_t> *out)
{
    const bool game = settings.Games != nullptr && LobbyIsGameCommand(tag);
    const bool needsLogin = tag == LobbyTag("pers") || tag == LobbyTag("cper") || tag == LobbyTag("dper") ||
                            tag == LobbyTag("user") || tag == LobbyTag("onln") || tag == LobbyTag("auxi") || game;
    // Commands that act as the chosen persona.
    const bool needsPersona = tag == LobbyTag("mesg") || tag == LobbyTag("rept") || tag == LobbyTag("snap") ||
                              tag == LobbyTag("rank");
    if (needsPersona && session->Account != 0 && session->Persona == 0)
    {
        Reply(out, tag, LobbyTag("iper"), nullptr);
        return;
    }
    if (needsPersona && session->Account != 0)
    {
        if (tag == LobbyTag("mesg")) LobbyHandleChatMessage(settings, session, body, out);
        else if (tag == LobbyTag("rept")) LobbyHandlePlayerReport(settings, session, body, out);
        else if (tag == LobbyTag("snap")) LobbyHandleSnapshot(settings, session, body, out);
        else LobbyHandleRankReport(settings, session, body, out);
        return;
    }
    if (!needsLogin && !needsPersona)
    {
        Reply(out, tag, LobbyTag("unkn"), nullptr);
        return;
    }
    // A command that needs a login before one: code "auth" ends the client's session.
    if (session->Account == 0)
    {
        Reply(out, tag, LobbyTag("auth"), nullptr);
        return;
    }
    if (game) LobbyGamesHandle(settings, session, tag, body, out);
    else if (tag == LobbyTag("pers")) HandleSelectPersona(settings, session, body, out);
    else if (tag == LobbyTag("cper")) HandleCreatePersona(settings, session, body, out);
    else if (tag == LobbyTag("dper")) HandleDeletePersona(settings, session, body, out);
    else if (tag == LobbyTag("user")) HandleUserInfo(settings, body, out);
    else if (tag == LobbyTag("onln")) HandleOnline(settings, body, out);
    else HandleAuxInfo(settings, session, body, out);
}

void LobbyFinishPasswordRequest(const LobbyServerSettings &settings, LobbySession *session,
                                LobbyPasswordRequest *request, std::vector<uint8_t> *out)
{
    OPENSSL_cleanse(request->Job.Password, sizeof(request->Job.Password));
    if (request->Tag == LobbyTag("auth")) FinishLogin(settings, session, *request, out);
    else FinishCreateAccount(settings, request, out);
    OPENSSL_cleanse(request, sizeof(*request));
}

// "auth" and "acct": the answer waits for a hash, run here or by the caller.
static bool HandlePasswordCommand(const LobbyServerSettings &settings, LobbySession *session, uint32_t tag,
                                  const char *body, std::vector<uint8_t> *out, LobbyPasswordRequest *request)
{
    // The LAN lobby logs in by name: it makes no account and takes no password to keep.
    if (settings.OpenLogin && tag == LobbyTag("acct"))
    {
        Reply(out, tag, LobbyTag("nacc"), nullptr);
        return false;
    }
    LobbyPasswordRequest local;
    LobbyPasswordRequest *r = request != nullptr ? request : &local;
    uint32_t failure = 0;
    const bool started = tag == LobbyTag("auth") ? StartLogin(settings, body, r)
                                                  : StartCreateAccount(settings, body, r, &failure);
    if (!started)
    {
        if (tag == LobbyTag("auth")) FinishLogin(settings, session, *r, out);
        else Reply(out, tag, failure, nullptr);
        OPENSSL_cleanse(r, sizeof(*r));
        return false;
    }
    if (request != nullptr) return true;
    PasswordJobRun(&local.Job);
    LobbyFinishPasswordRequest(settings, session, &local, out);
    return false;
}

// The terms address empty: the game uses its own terms.
static void HandleConfiguration(const LobbyServerSettings &settings, std::vector<uint8_t> *out)
{
    std::string record;
    if (settings.WebAddress[0] != 0)
        record = std::string("TOSURL=") + settings.WebAddress + "/terms?lang=$LANG$\nNEWSURL=" + settings.WebAddress +
                 "/news?lang=$LANG$\n";
    else
        record = "TOSURL=\n";
    record += kNewsRecord;
    Reply(out, LobbyTag("news"), LobbyTag("new7"), record.c_str());
}

bool LobbyHandleMessage(const LobbyServerSettings &settings, LobbySession *session, uint32_t tag, uint32_t code,
                        const char *body, std::vector<uint8_t> *out, LobbyPasswordRequest *request)
{
    (void)code;
    if (body == nullptr) body = "";
    if (tag == LobbyTag("~png")) return false;
    if (session->Role == LOBBY_ROLE_REDIRECTOR)
    {
        HandleRedirector(settings, session, tag, out);
        return false;
    }
    // The LAN lobby is its own redirector: the game's LAN connect asks it first where the lobby is.
    if (settings.OpenLogin && (tag == LobbyTag("@dir") || tag == LobbyTag("@tic")))
    {
        HandleRedirector(settings, session, tag, out);
        return false;
    }
    // The commands that need no login.
    if (tag == LobbyTag("auth") || tag == LobbyTag("acct"))
        return HandlePasswordCommand(settings, session, tag, body, out, request);
    if (tag == LobbyTag("addr")) HandleAddress(session, body, out);
    // The key exchange stays as a step, but the key is TLS's: the reply carries none.
    else if (tag == LobbyTag("skey")) Reply(out, tag, 0, nullptr);
    else if (tag == LobbyTag("news")) HandleConfiguration(settings, out);
    else if (tag == LobbyTag("sele")) HandleSettings(out);
    else if (tag == LobbyTag("lost")) HandleLost(settings, body, out);
    else HandleLoggedIn(settings, session, tag, body, out);
    return false;
}

void LobbyAppendKeepAlive(std::vector<uint8_t> *out, uint32_t seconds)
{
    char record[64] = "";
    TagFieldSetDate(record, sizeof(record), "REF", seconds);
    Reply(out, LobbyTag("~png"), 0, record);
}
