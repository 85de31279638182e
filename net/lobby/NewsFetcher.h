#pragma once
// The lobby's news reader: after login it fetches the text at the config
// record's NEWSURL (over TLS) from the lobby's idle list and hands it, or a
// fixed fallback text when the fetch fails or outlives its deadline, to a
// callback; the news page reads the last text delivered.
#include <cstdint>

class LobbyCore;
struct HttpFetch;

// Shaped like a lobby event: three zero words, the code "new0", the text.
struct NewsRecord
{
    int32_t Reserved[3];
    uint32_t Code;
    const char *Text;   // the body, the fallback text, or null for an empty body
};

typedef void (*NewsCallback)(const NewsRecord *record, void *context);

constexpr uint32_t kNewsRecordCode = 0x6E657730;   // "new0"
constexpr const char *kNewsUnavailable = "I18N:Server news is currently unavailable";
constexpr uint32_t kNewsDeadlineMs = 30000;

class NewsFetcher
{
public:
    // Built on first use; remembers the given LobbyCore, or LobbyCore::Get when null.
    static NewsFetcher &Get(LobbyCore *core);
    // The idle routine of an open fetch: -1 once it has delivered (leaves the idle list), else 0.
    static int Poll(void *fetcher);
    // Starts a fetch of address with a deadline in milliseconds from now and
    // puts Poll on the lobby's idle list. False when a fetch is open, the
    // address is empty or nothing could be made.
    bool Open(const char *address, uint32_t deadlineMs, NewsCallback callback, void *context);
    // Opens the config record's NEWSURL for the listener (when it has one),
    // in place of a fetch still open.
    bool OpenConfigured();
    // The callback of the fetches opened after login.
    void SetListener(NewsCallback callback, void *context);
    // Ends an open fetch without a callback and clears everything.
    void Reset();
    // The text the last fetch delivered (null before one or for an empty body).
    const char *LastText() const { return Delivered; }

    LobbyCore *Core;
    HttpFetch *Fetch;
    uint32_t Deadline;
    int32_t Result;
    NewsCallback Callback;
    void *Context;
    char *Body;   // the last body fetched

private:
    NewsFetcher();
    NewsCallback Listener;
    void *ListenerContext;
    const char *Delivered;
};
