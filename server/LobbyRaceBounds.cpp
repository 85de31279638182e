/*
 * Keeps the limits that race reports are checked against, as a small text file and as a struct.
 * Loading starts from built-in defaults, then passes each line that is neither empty nor a comment
 * to ReadLine, which accepts known keys with values in range and nothing else. The first bad line
 * ends the load with false. Writing creates the default file only where none exists.
 */
#include "server/LobbyRaceBounds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The extern declaration in the header gives this constant external linkage; const alone would
// keep it private to this source.
const char kLobbyRaceBoundsFile[] = "race-bounds.txt";

// The file `--init` writes. The demo circuit (track 1201) is 1000 m round: no lap of it
// takes less than 1000 m at the top speed.
static const char kDefaultFile[] =
    "# What a race report may claim, read by vexorun-lobby when it starts.\n"
    "# A report whose winner finished in less than laps x the track's shortest lap is\n"
    "# refused; a top speed above TOP_SPEED, or a lap or race time below these, is not\n"
    "# recorded in the racer's statistics.\n"
    "# The top speed of any car, in metres per second (at most 150).\n"
    "TOP_SPEED=150\n"
    "# The shortest lap in milliseconds: LAP for a track not listed, LAP_<track number> for one.\n"
    "LAP=5000\n"
    "LAP_1201=6667\n"
    "# Results of the same players in games started within this many seconds of a counted\n"
    "# one count once.\n"
    "PAIRING_WINDOW=3600\n"
    "# 1: only games started ranked count toward the rankings; 0: every game does.\n"
    "RANKED_ONLY=1\n";

static const uint32_t kLongestLapMs = 3600000;
static const uint32_t kLongestWindow = 366u * 86400u;

// Repeats by hand the values in kDefaultFile, so a change to one belongs in the other. The lap of
// track 1201 is 1000 m at 150 m/s, 6666.7 ms, rounded up to 6667.
void LobbyRaceBoundsDefaults(LobbyRaceBounds *out)
{
    std::memset(out, 0, sizeof(*out));
    out->TopSpeed = kLobbyTopSpeedCeiling;
    out->LapMs = 5000;
    out->Tracks[0] = LobbyTrackBound{1201, 6667};
    out->TrackCount = 1;
    out->PairingWindowSeconds = 3600;
    out->RankedOnly = true;
}

static void FilePath(const char *folder, char *path, size_t capacity)
{
    std::snprintf(path, capacity, "%s/%s", folder != nullptr ? folder : ".", kLobbyRaceBoundsFile);
}

// A whole decimal number from first to limit; false for anything else.
static bool ReadNumber(const char *text, uint32_t first, uint32_t limit, uint32_t *out)
{
    char *end = nullptr;
    // strtoull reports overflow only through errno, so an older value must be cleared first.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Refuses text without digits and anything after them, such as "5000ms". The range is checked
    // on the wide value, before the cast could cut it down to one that fits.
    if (end == text || *end != 0 || errno != 0 || text[0] == '-' || value < first || value > limit) return false;
    *out = (uint32_t)value;
    return true;
}

// One KEY=VALUE line into out; false when it is not one the file may hold.
static bool ReadLine(char *line, LobbyRaceBounds *out)
{
    // Splits the line in place at the first '='. Spaces are not trimmed from the key, so "LAP
    // =5000" is refused.
    char *equals = std::strchr(line, '=');
    if (equals == nullptr) return false;
    *equals = 0;
    const char *key = line, *value = equals + 1;
    uint32_t number = 0;
    if (std::strcmp(key, "TOP_SPEED") == 0)
    {
        if (!ReadNumber(value, 1, (uint32_t)kLobbyTopSpeedCeiling, &number)) return false;
        out->TopSpeed = (float)number;
        return true;
    }
    if (std::strcmp(key, "LAP") == 0) return ReadNumber(value, 1, kLongestLapMs, &out->LapMs);
    if (std::strcmp(key, "PAIRING_WINDOW") == 0) return ReadNumber(value, 0, kLongestWindow, &out->PairingWindowSeconds);
    if (std::strcmp(key, "RANKED_ONLY") == 0)
    {
        if (!ReadNumber(value, 0, 1, &number)) return false;
        out->RankedOnly = number == 1;
        return true;
    }
    uint32_t track = 0;
    if (std::strncmp(key, "LAP_", 4) != 0 || !ReadNumber(key + 4, 0, 32767, &track) ||
        !ReadNumber(value, 1, kLongestLapMs, &number))
        return false;
    // A track named twice keeps one entry with the later value, so repeats do not use up the
    // table.
    for (int i = 0; i < out->TrackCount; ++i)
        if (out->Tracks[i].Track == (int32_t)track)
        {
            out->Tracks[i].LapMs = number;
            return true;
        }
    // A further track beyond the 64 the table holds makes the load fail rather than being ignored.
    if (out->TrackCount >= LOBBY_BOUND_TRACKS) return false;
    out->Tracks[out->TrackCount++] = LobbyTrackBound{(int32_t)track, number};
    return true;
}

bool LobbyRaceBoundsLoad(const char *folder, LobbyRaceBounds *out)
{
    LobbyRaceBoundsDefaults(out);
    char path[1024];
    FilePath(folder, path, sizeof(path));
    FILE *file = std::fopen(path, "r");
    if (file == nullptr)
    {
        // A missing file is a success with the defaults already in out; other open errors are
        // failures.
        if (errno == ENOENT) return true;
        std::fprintf(stderr, "vexorun-lobby: cannot read %s: %s\n", path, std::strerror(errno));
        return false;
    }
    // The file's own lines replace the defaults, tracks included.
    out->TrackCount = 0;
    // With tracks cleared, a file that omits LAP_1201 gives that track the general LAP. Other keys
    // left out keep their defaults.
    char line[256];
    int number = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof(line), file) != nullptr)
    {
        ++number;
        const size_t length = std::strcspn(line, "\r\n");
        // Tells a complete line from one cut by the buffer, and must be worked out before the line
        // end is overwritten. A 300-character line, even a comment, fills the buffer without a
        // line end and is refused.
        const bool whole = line[length] != 0 || std::feof(file);
        line[length] = 0;
        if (!whole || (line[0] != '#' && line[0] != 0 && !ReadLine(line, out)))
        {
            std::fprintf(stderr, "vexorun-lobby: %s line %d: not a bound this file may hold\n", path, number);
            ok = false;
        }
    }
    std::fclose(file);
    return ok;
}

bool LobbyRaceBoundsWrite(const char *folder)
{
    char path[1024];
    FilePath(folder, path, sizeof(path));
    // O_EXCL makes the open fail when the file exists, which protects the operator's edits.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    const size_t length = sizeof(kDefaultFile) - 1;
    if (fd < 0 || write(fd, kDefaultFile, length) != (ssize_t)length)
    {
        std::fprintf(stderr, "vexorun-lobby: cannot write %s: %s\n", path, std::strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    // Some file systems report a failed write only at close, so its result counts too.
    return close(fd) == 0;
}

// Callers multiply this by the laps of a game: three laps of track 1201 at the default bounds take
// at least 20001 ms.
uint32_t LobbyRaceBoundsLapMs(const LobbyRaceBounds &bounds, int track)
{
    for (int i = 0; i < bounds.TrackCount; ++i)
        if (bounds.Tracks[i].Track == track) return bounds.Tracks[i].LapMs;
    return bounds.LapMs;
}
