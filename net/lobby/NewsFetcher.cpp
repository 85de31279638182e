/*
 * Downloads the news text without blocking, one step at a time from the lobby's idle list, and
 * hands the outcome to a callback. Open creates the fetch and registers Poll, which drives it
 * until it is done or late, delivers one record and then takes the fetch down. OpenConfigured
 * builds the address from the configuration record and uses the stored listener. A non-null Fetch
 * marks a fetch as open, and only one can be open at a time.
 */
#include "net/lobby/NewsFetcher.h"

#include "net/lib/HttpFetch.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetSocket.h"
#include "net/lib/TagFieldValues.h"
#include "net/lib/WebOfferScript.h"
#include "net/lobby/HttpFetchStatus.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"

#include <cstring>

enum
{
    kNewsBuffer = 16384,
    kNewsAttempts = 2,
};

NewsFetcher::NewsFetcher()
    : Core(nullptr), Fetch(nullptr), Deadline(0), Result(-1), Callback(nullptr), Context(nullptr), Body(nullptr), Listener(nullptr), ListenerContext(nullptr), Delivered(nullptr)
{
}

NewsFetcher &NewsFetcher::Get(LobbyCore *core)
{
    static NewsFetcher fetcher;
    // Set anew on each call, so passing null switches an existing fetcher back to the default
    // LobbyCore.
    fetcher.Core = core != nullptr ? core : &LobbyCore::Get();
    return fetcher;
}

bool NewsFetcher::Open(const char *address, uint32_t deadlineMs, NewsCallback callback, void *context)
{
    if (Fetch != nullptr || address == nullptr || address[0] == 0 || Core == nullptr) return false;
    Fetch = HttpFetchCreate(address, HTTP_FETCH_BODY, kNewsAttempts, kNewsBuffer);
    if (Fetch == nullptr) return false;
    // Without Poll on the idle list nothing would drive or end the fetch, so it is destroyed and
    // Fetch cleared to let a later Open succeed.
    if (Core->AddIdleCallback(Poll, this) < 0)
    {
        HttpFetchDestroy(Fetch);
        Fetch = nullptr;
        return false;
    }
    Deadline = NetTickCount() + deadlineMs;
    Result = 0;
    Callback = callback;
    Context = context;
    return true;
}

bool NewsFetcher::OpenConfigured()
{
    if (Core == nullptr) return false;
    // A new login's news replaces a fetch left from an earlier connection
    // (whose idle list a disconnect cleared).
    if (Fetch != nullptr)
    {
        // Poll must leave the idle list first, or Open would register it a second time.
        Core->RemoveIdleCallback(Poll, this);
        HttpFetchDestroy(Fetch);
        Fetch = nullptr;
    }
    const char *config = Core->GetConfigRecord();
    char address[256];
    TagFieldReadText(config != nullptr ? config : "", "NEWSURL", address, sizeof(address));
    // The server leaves the language to the game: "$LANG$" in the address.
    char values[64] = "";
    const char *language = gLobbyGameLinks.LanguageCode != nullptr ? gLobbyGameLinks.LanguageCode() : nullptr;
    TagFieldSetString(values, sizeof(values), "LANG", language != nullptr ? language : "");
    WebOfferSubstitute(address, sizeof(address), values);
    return Open(address, kNewsDeadlineMs, Listener, ListenerContext);
}

void NewsFetcher::SetListener(NewsCallback callback, void *context)
{
    Listener = callback;
    ListenerContext = context;
}

int NewsFetcher::Poll(void *context)
{
    NewsFetcher *self = (NewsFetcher *)context;
    if (self == nullptr || self->Fetch == nullptr) return -1;
    HttpFetchService(self->Fetch);
    const int done = HttpFetchQuery(self->Fetch, NET_TAG('d', 'o', 'n', 'e'));
    // The signed difference stays right when the tick counter wraps. With a deadline of 0x100 and
    // a clock at 0xFFFFFF00 it is -512, so not yet late.
    const bool late = (int32_t)(NetTickCount() - self->Deadline) >= 0;
    if (done == 0 && !late) return 0;

    // The record starts as the fallback text, which stands for a failure, a timeout or any status
    // but 200.
    NewsRecord record = {{0, 0, 0}, kNewsRecordCode, kNewsUnavailable};
    // Only a whole answer of the server's page is news; an error page is not.
    if (done > 0 && HttpFetchQuery(self->Fetch, NET_TAG('c', 'o', 'd', 'e')) == 200)
    {
        record.Text = nullptr;
        const int length = HttpFetchQuery(self->Fetch, NET_TAG('b', 'o', 'd', 'y'));
        if (length > 0)
        {
            // The previous body is freed here, so a pointer kept from an earlier delivery or
            // LastText ends with the next non-empty page.
            FreeMemoryThunk(self->Body);
            self->Body = (char *)NetAlloc(length + 1);
            if (self->Body != nullptr)
            {
                int got = 0;
                // A read may return less than asked for. If it stops early, the part received is
                // terminated and delivered.
                while (got < length)
                {
                    const int n = HttpFetchRead(self->Fetch, self->Body + got, 1, length - got);
                    if (n <= 0) break;
                    got += n;
                }
                self->Body[got] = 0;
                record.Text = self->Body;
            }
        }
    }
    self->Delivered = record.Text;
    // Fetch is still set during the callback, so a call to Open from inside it returns false.
    if (self->Callback != nullptr) self->Callback(&record, self->Context);
    HttpFetchDestroy(self->Fetch);
    self->Fetch = nullptr;
    self->Deadline = 0;
    self->Callback = nullptr;
    self->Context = nullptr;
    self->Result = -1;
    // The return value takes Poll off the idle list, so RemoveIdleCallback is not needed here.
    return -1;
}

// Core is cleared as well, so Open fails until Get has set it again. The listener is kept for the
// next login.
void NewsFetcher::Reset()
{
    if (Fetch != nullptr)
    {
        if (Core != nullptr) Core->RemoveIdleCallback(Poll, this);
        HttpFetchDestroy(Fetch);
        Fetch = nullptr;
    }
    Deadline = 0;
    Callback = nullptr;
    Context = nullptr;
    Core = nullptr;
    Result = -1;
    // Only Body is owned; Delivered points either into it or to the constant fallback text, and is
    // just forgotten.
    FreeMemoryThunk(Body);
    Body = nullptr;
    Delivered = nullptr;
}
