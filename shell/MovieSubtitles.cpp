// Movie subtitles.

#include "shell/MovieSubtitles.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "base/files/bFile.h"

#include <cstdio>
#include <cstring>

// Loads a movie's subtitle table and hands its lines, one by one, to the front end through
// gMovieSubtitleLinks. Load must come before Start, because taking a table clears the ticker stamp
// that Start sets, and Update does nothing until that stamp is set. Each Update then adds the
// ticks since the last one to Elapsed and compares the result with the next entry's start second.
MovieSubtitles *gCurrentMovieSubtitles;

static void *NoObject(const char *, uint32_t) { return nullptr; }
static void NoScript(const char *, const char *, const char *) {}
static void NoLabel(void *, uint32_t) {}

// With these defaults FindObject gives null, so a loaded table is kept but Update never gets as
// far as showing a line.
static const MovieSubtitleLinks kDefaultLinks = {NoObject, NoScript, NoLabel};
MovieSubtitleLinks gMovieSubtitleLinks = kDefaultLinks;

void ResetMovieSubtitleLinks()
{
    gMovieSubtitleLinks = kDefaultLinks;
}

MovieSubtitles::MovieSubtitles()
    : NextIndex(0), Table(nullptr), TextObject(nullptr), Elapsed(0), LastTicker(0), EntryCount(0)
{
    gCurrentMovieSubtitles = this;
    bInitTicker();
}

MovieSubtitles::~MovieSubtitles()
{
    Release();
    // Only the current object clears the pointer, so destroying an older one leaves a newer one
    // registered.
    if (gCurrentMovieSubtitles == this)
        gCurrentMovieSubtitles = nullptr;
}

// A movie name only names a file in the subtitles folder: names that could
// leave it are refused.
static bool IsPlainMovieName(const char *name)
{
    if (!name[0] || strstr(name, ".."))
        return false;
    for (const char *p = name; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            return false;
    return true;
}

bool MovieSubtitles::Load(const char *movieName, const char *packageName)
{
    Release();
    if (!movieName || !movieName[0])
        return false;
    char path[128];
    void *data = nullptr;
    int size = 0;
    // A path that does not fit is not opened in its cut form: the folder prefix takes 10
    // characters, which leaves 117 for the name and one for the terminator.
    if (IsPlainMovieName(movieName) &&
        snprintf(path, sizeof(path), "SUBTITLES\\%s", movieName) < (int)sizeof(path))
        data = bReadWholeFile(path, &size, 0);
    if (!data)
    {
        gMovieSubtitleLinks.SetScript(packageName, "Subtitles", "Hide");
        return false;
    }
    TakeTable(data, size);
    TextObject = gMovieSubtitleLinks.FindObject(packageName, FEHashUpper("Subtitles_Text"));
    if (TextObject)
        gMovieSubtitleLinks.SetScript(packageName, "Subtitles", "Show");
    return true;
}

void MovieSubtitles::TakeTable(void *data, int size)
{
    Release();
    Table = (MovieSubtitleEntry *)data;
    // Integer division drops a torn tail: 20 bytes give 2 entries and the last 4 bytes are
    // ignored.
    EntryCount = data != nullptr && size > 0 ? size / (int)sizeof(MovieSubtitleEntry) : 0;
    NextIndex = 0;
    Elapsed = 0;
    LastTicker = 0;
}

void MovieSubtitles::Start()
{
    if (gCurrentMovieSubtitles)
    {
        uint32_t now = bGetTicker();
        // Zero means not started, so a ticker that reads exactly 0 is stored as 1.
        gCurrentMovieSubtitles->LastTicker = now ? now : 1;
    }
}

void MovieSubtitles::Update()
{
    if (!Table || !TextObject || LastTicker == 0)
        return;
    uint32_t now = bGetTicker();
    // The difference is scaled from thousandths to seconds: 250 adds 0.25.
    Elapsed += bGetTickerDifference(LastTicker, now) * 0.001f;
    LastTicker = now ? now : 1;
    // A table is bounded by its size as well as by its end marker.
    if (NextIndex >= EntryCount)
        return;
    const MovieSubtitleEntry &e = Table[NextIndex];
    if (e.StartSeconds == SUBTITLE_END_MARKER)
        return;
    int t = (int)Elapsed;
    // At most one line is taken per call, so after a long gap overdue lines follow on successive
    // updates. An entry starting at 5 waits while Elapsed is 4.9, which truncates to 4.
    if (e.StartSeconds <= t)
    {
        gMovieSubtitleLinks.SetLanguageHash(TextObject, e.TextId);
        NextIndex++;
    }
}

void MovieSubtitles::Release()
{
    if (Table)
        bFree(Table);
    Table = nullptr;
    EntryCount = 0;
}

void MovieSubtitles::Unload()
{
    Release();
    if (gCurrentMovieSubtitles == this)
        gCurrentMovieSubtitles = nullptr;
}
