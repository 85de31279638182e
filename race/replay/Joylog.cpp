/*
 * Records the values a run takes from outside and feeds them back in a later run. JoylogOpen picks
 * one of the two: playback when the playback file exists, otherwise capture. A record is one head
 * byte, payload size in the high four bits and channel in the low four, then up to 4 payload
 * bytes, lowest first. Playback must ask for channels in the recorded order; the first mismatch
 * ends it. Snapshot and print records are passed over there and are read from a separate
 * whole-file image with its own cursor.
 */
#include "race/replay/Joylog.h"

#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/bPrintf.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysThread.h"
#include "base/files/QueuedFile.h"
#include "platform/Files.h"
#include "race/replay/ReplayStreams.h"
#include "runstate/FrameClock.h"

#include <cstring>
#include <new>

// Indexed by channel number, so the rows must stay in that order. The third value is the throttle
// limit, the fourth marks channels that JoylogRead passes over. Channel numbers must fit the four
// bits a record has for them.
const JoylogChannelInfo JoylogChannels[JOYLOG_CHANNEL_COUNT] = {
    {0, "JOYLOG_CHANNEL_NONE", 0, 0, {0, 0}},
    {1, "JOYLOG_CHANNEL_CONFIG", 0, 0, {0, 0}},
    {2, "JOYLOG_CHANNEL_JOYEVENTS", 0, 0, {0, 0}},
    {3, "JOYLOG_CHANNEL_TIMESTEP", 16, 0, {0, 0}},
    {4, "JOYLOG_CHANNEL_CHECKSUM", 0, 0, {0, 0}},
    {5, "JOYLOG_CHANNEL_LOOP_COUNTER", 0, 0, {0, 0}},
    {6, "JOYLOG_CHANNEL_QUEUEDFILE_STATUS", 16, 0, {0, 0}},
    {7, "JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS", 0, 0, {0, 0}},
    {8, "JOYLOG_CHANNEL_MEMORY_CARD", 0, 0, {0, 0}},
    {9, "JOYLOG_CHANNEL_TRACK_STREAMER", 16, 0, {0, 0}},
    {10, "JOYLOG_CHANNEL_RANDOM", 0, 0, {0, 0}},
    {11, "JOYLOG_CHANNEL_REPLAY_SNAPSHOT_INFO", 0, 1, {0, 0}},
    {12, "JOYLOG_CHANNEL_REPLAY_SNAPSHOT_DATA", 0, 1, {0, 0}},
    {13, "JOYLOG_CHANNEL_PRINTF", 0, 1, {0, 0}},
    {14, "JOYLOG_CHANNEL_NETWORK", 0, 0, {0, 0}},
};

static const char kPlaybackFile[] = "ReplayJoylog.jlg";
static const char kCaptureFile[] = "CaptureJoylog.jlg";

int32_t JoylogEnabled;
int32_t JoylogRaceFromRecording;

static JoylogBuffer *sPlayback;
static bool sPlaying;
// While set, JoylogIsPlaying says no and nothing is read, but the log keeps its position.
static bool sSuspended;
static JoylogBuffer *sCapture;
static bool sRecording;
static bool sFlushRequested;
static int sPrinted;
static int sThrottleWaits;
// The playback file stays open between refills; -1 means none. The capture file, by contrast, is
// opened anew for each append.
static int sPlaybackFile = -1;

// The whole playback file in memory, with a cursor separate from the playback's position, so
// scanning it does not disturb the records still to be played.
static uint8_t *sWholeImage;
static int sWholeSize;
static int sWholeOffset;

static bTList<SnapshotStream> sLoadedSnapshots;

// How the playback went: records read in step, and why it ended.
enum
{
    PLAYBACK_NOT_RUN,
    PLAYBACK_RUNNING,
    PLAYBACK_AT_END,
    PLAYBACK_CHANNEL_DEPARTURE,
    PLAYBACK_STOPPED,
    PLAYBACK_AT_EXIT,
    PLAYBACK_RACE_SNAPSHOT,
    PLAYBACK_DAMAGED,
    PLAYBACK_EMPTY,
};
static int sPlaybackState = PLAYBACK_NOT_RUN;
static int sPlaybackReads;
static int sAskedChannel;
static int sRecordedChannel;
static int sDepartureOffset;
static int sDamageOffset;
static int sEndFrame;

// Notes the main loop's frame at which playback left the running state, so
// the report says where the played run stopped following its log.
static void NoteEnd(int state)
{
    sPlaybackState = state;
    sEndFrame = TheFrameClock.RealFrameCounter;
}

// The log cannot be read on at an offset short of its end: a record that
// claims more than 4 payload bytes or runs past the end, or bytes the file
// would not give.
static void MarkDamaged(int offset)
{
    // Only the first cause counts: once playback has left the running state, a later damaged
    // record does not replace the reason or the offset.
    if (sPlaybackState != PLAYBACK_RUNNING) return;
    NoteEnd(PLAYBACK_DAMAGED);
    sDamageOffset = offset;
}

static void PrintPlaybackReport()
{
    char report[192];
    if (JoylogPlaybackReport(report, (int)sizeof(report))) SysPrint(PRINT_CH_ALERT, "%s\n", report);
}

static JoylogBuffer *NewBuffer(const char *fileName)
{
    void *block = bMalloc((int)sizeof(JoylogBuffer), 0);
    if (block == nullptr) return nullptr;
    JoylogBuffer *b = new (block) JoylogBuffer();
    // The zero fill also terminates FileName, since strncpy below leaves the last byte alone.
    memset(b, 0, sizeof(*b));
    strncpy(b->FileName, fileName, sizeof(b->FileName) - 1);
    return b;
}

static bool IsChannel(int channel) { return channel >= 0 && channel < JOYLOG_CHANNEL_COUNT; }

// Appends the window's pending bytes to the capture file. A file that cannot
// be appended loses them; the window is reused all the same.
static void AppendPending(JoylogBuffer *b)
{
    if (b->Pending > 0)
    {
        const int file = PlatformFileOpen(b->FileName, true, PLATFORM_FILE_OPEN_EXISTING);
        if (file >= 0)
        {
            PlatformFileSeek(file, 0, 2);
            PlatformFileWrite(file, b->Window, b->Pending);
            PlatformFileClose(file);
        }
    }
    // The window starts again at the current position, so the next record goes to its first byte,
    // while Position goes on counting from the start of the log.
    b->WindowStart = b->Position;
    b->Pending = 0;
}

// The channel must be valid, which JoylogWrite checks before calling. Bits are rounded up to whole
// bytes: 1 gives 1 byte, 9 gives 2, and 32 or more gives 4; zero or less writes a head byte alone.
void JoylogBuffer::Write(uint32_t value, int bits, int channel)
{
    const int count = bits <= 0 ? 0 : bits >= 32 ? 4 : (bits + 7) / 8;
    const JoylogChannelInfo &info = JoylogChannels[channel];
    // The count is shared by all throttled channels and starts over at a write to any other
    // channel. With a limit of 16, the 17th throttled write in a row is the first to sleep.
    if (info.Throttle != 0)
    {
        // A polling loop that records a status every pass slows to 1 ms a pass.
        if (++ThrottleCount > info.Throttle)
        {
            sThrottleWaits++;
            SysSleep(1);
        }
    }
    else
        ThrottleCount = 0;
    uint8_t *at = Window + (Position - WindowStart);
    // The 16-bit value 0x1234 on channel 6 is stored as 26 34 12.
    at[0] = (uint8_t)(count * 16 + channel);
    for (int i = 0; i < count; i++) at[1 + i] = (uint8_t)(value >> (8 * i));
    Position += 1 + count;
    Pending = Position - WindowStart;
    Total = Position;
    LastChannel = channel;
    LastValue = (int32_t)value;
    // A record takes at most 5 bytes, so emptying the window once less than the margin is free
    // leaves room for the next one.
    if (WindowStart + JOYLOG_WINDOW_BYTES - Position < JOYLOG_REFILL_MARGIN && Pending > 0) AppendPending(this);
}

void JoylogOpen()
{
    // An open log is left as it is, so a second call neither restarts playback nor empties the
    // capture.
    if (!JoylogEnabled || sPlaying || sRecording) return;
    PlatformFileInfo info;
    // Once a playback file exists this run does not record, even if the file cannot be opened or
    // no buffer can be had.
    if (PlatformFileStat(kPlaybackFile, &info))
    {
        const int file = PlatformFileOpen(kPlaybackFile, false, PLATFORM_FILE_OPEN_EXISTING);
        const int64_t size = file >= 0 ? PlatformFileSize(file) : -1;
        // The size must fit the 32-bit Total.
        if (file >= 0 && size >= 0 && size < 0x7FFFFFFF)
        {
            sPlayback = NewBuffer(kPlaybackFile);
            if (sPlayback != nullptr)
            {
                sPlayback->Total = (int32_t)size;
                sPlaybackFile = file;
                sPlaybackReads = 0;
                sPlaying = size > 0;
                sPlaybackState = sPlaying ? PLAYBACK_RUNNING : PLAYBACK_EMPTY;
                // The empty state is set before stopping, so JoylogStopPlayback does not report a
                // second time; it still closes the file and frees the buffer.
                if (!sPlaying)
                {
                    PrintPlaybackReport();
                    JoylogStopPlayback();
                }
                return;
            }
        }
        // Reached when the size was refused or the buffer missing; the handle has not been stored,
        // so it is closed here.
        if (file >= 0) PlatformFileClose(file);
        return;
    }
    sCapture = NewBuffer(kCaptureFile);
    if (sCapture == nullptr) return;
    // Creates the file or empties an old one and closes it at once; AppendPending opens only a
    // file that exists.
    const int file = PlatformFileOpen(kCaptureFile, true, PLATFORM_FILE_CREATE_ALWAYS);
    if (file >= 0) PlatformFileClose(file);
    sRecording = true;
}

// A playback still running gets its own end state first; otherwise JoylogStopPlayback would report
// it as stopped by a departed checksum. Captured bytes are written out whether or not a flush was
// requested.
void JoylogClose()
{
    if (sPlaybackState == PLAYBACK_RUNNING && sPlaying)
    {
        NoteEnd(PLAYBACK_AT_EXIT);
        PrintPlaybackReport();
    }
    JoylogStopPlayback();
    if (sCapture != nullptr)
    {
        AppendPending(sCapture);
        bFree(sCapture);
        sCapture = nullptr;
    }
    sRecording = false;
    sFlushRequested = false;
    JoylogReleaseWholeFile();
}

bool JoylogIsPlaying() { return sPlaying && !sSuspended; }
bool JoylogIsRecording() { return sRecording; }
// Counts from the start of the log, including bytes already moved to the file.
int32_t JoylogCapturePosition() { return sRecording && sCapture != nullptr ? sCapture->Position : 0; }

// Notes a stop only when playback was still running. A caller that ends it for another reason sets
// the state first, and that reason then survives. With nothing playing, the call changes nothing
// but the suspension.
void JoylogStopPlayback()
{
    if (sPlaybackState == PLAYBACK_RUNNING)
    {
        NoteEnd(PLAYBACK_STOPPED);
        PrintPlaybackReport();
    }
    sPlaying = false;
    sSuspended = false;
    if (sPlaybackFile >= 0) PlatformFileClose(sPlaybackFile);
    sPlaybackFile = -1;
    if (sPlayback != nullptr) bFree(sPlayback);
    sPlayback = nullptr;
}

void JoylogSuspendPlayback(bool suspended) { sSuspended = suspended; }

// Keeps at least 256 bytes loaded ahead of the position while the file has them.
static void Refill(JoylogBuffer *b)
{
    if (b->LoadedEnd - b->Position >= JOYLOG_REFILL_MARGIN || b->LoadedEnd == b->Total) return;
    // Reads again from the position, not from the loaded end: bytes loaded but not yet taken are
    // fetched a second time, so that a record never straddles two windows.
    int want = b->Total - b->Position;
    if (want > JOYLOG_WINDOW_BYTES) want = JOYLOG_WINDOW_BYTES;
    int64_t got = 0;
    // A failed seek leaves got at 0 and is handled like a short read.
    if (sPlaybackFile >= 0 && PlatformFileSeek(sPlaybackFile, b->Position, 0) == b->Position)
        got = PlatformFileRead(sPlaybackFile, b->Window, want);
    if (got < 0) got = 0;
    b->WindowStart = b->Position;
    b->LoadedEnd = b->Position + (int32_t)got;
    // A file that shrank or failed to read ends where its bytes end: the log
    // is damaged there.
    if (got < want)
    {
        // The total shrinks to what was loaded, so the whole records before the damage are still
        // played and playback ends there.
        MarkDamaged(b->LoadedEnd);
        b->Total = b->LoadedEnd;
    }
}

// Takes the record at the position: false at the end or on a record that is
// cut short or claims more than 4 payload bytes (the log is then done).
static bool TakeRecord(JoylogBuffer *b, int *channel, uint32_t *value)
{
    // The margin kept by the refill exceeds the largest record, so a record running past the
    // loaded bytes is cut short in the file itself.
    Refill(b);
    if (b->Position >= b->LoadedEnd) return false;
    const uint8_t *at = b->Window + (b->Position - b->WindowStart);
    const int count = at[0] >> 4;
    if (count > 4 || b->Position + 1 + count > b->LoadedEnd)
    {
        MarkDamaged(b->Position);
        return false;
    }
    // Bytes 26 34 12 give channel 6 and value 0x1234. The channel is not checked here; callers
    // compare it with the channel count before using the table.
    uint32_t v = 0;
    for (int i = 0; i < count; i++) v |= (uint32_t)at[1 + i] << (8 * i);
    *channel = at[0] & 15;
    *value = v;
    b->Position += 1 + count;
    return true;
}

// Looks at the next head byte without taking the record, so a record of a normal channel stays for
// the next read.
static bool NextIsSkipped(JoylogBuffer *b)
{
    Refill(b);
    if (b->Position >= b->LoadedEnd) return false;
    const int channel = b->Window[b->Position - b->WindowStart] & 15;
    return channel < JOYLOG_CHANNEL_COUNT && JoylogChannels[channel].Skip;
}

// The bit count is ignored, because each record carries its own size. A departed read still
// returns the value it found, under the wrong channel; JoylogReadInStep tells the two apart.
uint32_t JoylogRead(int, int channel)
{
    if (!JoylogIsPlaying()) return 0;
    JoylogBuffer *b = sPlayback;
    int recorded = -1;
    uint32_t value = 0;
    bool ok;
    do
        ok = TakeRecord(b, &recorded, &value);
    while (ok && recorded < JOYLOG_CHANNEL_COUNT && JoylogChannels[recorded].Skip);
    // Skipped records behind the value are taken now as well. If only those remain, the position
    // reaches the end and playback closes with its last value, not at a further read that would
    // find nothing.
    while (ok && NextIsSkipped(b))
    {
        int c;
        uint32_t v;
        if (!TakeRecord(b, &c, &v))
        {
            // A damaged record among the skipped ones: the log ends there.
            b->Position = b->Total;
            break;
        }
    }
    // A record of another channel: the playback has departed from its recording.
    if (ok && recorded == channel)
        sPlaybackReads++;
    else if (ok)
    {
        // The offset noted is the one behind the mismatched record and any skipped ones after it.
        NoteEnd(PLAYBACK_CHANNEL_DEPARTURE);
        sAskedChannel = channel;
        sRecordedChannel = recorded;
        sDepartureOffset = b->Position;
    }
    // Moving to the end makes the test below close the playback after a departure or a failed
    // read.
    if (!ok || recorded != channel) b->Position = b->Total;
    if (b->Position >= b->Total)
    {
        // Reaching the end while still running is the orderly finish; a departure or damage keeps
        // the state it has set.
        if (sPlaybackState == PLAYBACK_RUNNING) NoteEnd(PLAYBACK_AT_END);
        if (sPlaybackState != PLAYBACK_STOPPED) PrintPlaybackReport();
        JoylogStopPlayback();
    }
    // The buffer may be freed by now, so only the local copy is used.
    return ok ? value : 0;
}

// A returned 0 can be a recorded value or a failure, so success is judged by whether the count of
// matching reads went up. When nothing is playing, value is left untouched.
bool JoylogReadInStep(int bits, int channel, uint32_t *value)
{
    if (!JoylogIsPlaying()) return false;
    const int before = sPlaybackReads;
    *value = JoylogRead(bits, channel);
    return sPlaybackReads != before;
}

void JoylogWrite(uint32_t value, int bits, int channel)
{
    // The channel is checked here because Write indexes the table with it unchecked.
    if (!sRecording || sCapture == nullptr || !IsChannel(channel)) return;
    sCapture->Write(value, bits, channel);
}

void JoylogRecord(uint32_t value, int bits, int channel) { JoylogWrite(value, bits, channel); }

// Passes a live value through the log: playback replaces it with the recorded one, recording
// stores it, and otherwise it comes back unchanged.
uint32_t JoylogValue(uint32_t value, int bits, int channel)
{
    if (JoylogIsPlaying()) value = JoylogRead(bits, channel);
    if (sRecording) JoylogWrite(value, bits, channel);
    return value;
}

// Logged as a 16-bit length and then one record for each character. When neither playing nor
// recording, the buffer is left alone.
void JoylogString(char *buffer, int capacity, int channel)
{
    if (buffer == nullptr || capacity <= 0) return;
    if (JoylogIsPlaying())
    {
        // Every recorded character is read (while the log lasts), whatever fits.
        const uint32_t length = JoylogRead(16, channel) & 0xFFFFu;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < length && JoylogIsPlaying(); i++)
        {
            const char c = (char)JoylogRead(8, channel);
            // With a capacity of 4 and a recorded HELLO, all five characters are read but only HEL
            // is kept, then the zero. Leaving the rest unread would put the next caller on the
            // wrong record.
            if (i < (uint32_t)capacity - 1) buffer[kept++] = c;
        }
        buffer[kept] = 0;
    }
    else if (sRecording)
    {
        // The bounded length keeps a buffer without a terminator from being read past its
        // capacity.
        const int length = (int)strnlen(buffer, (size_t)capacity);
        JoylogWrite((uint32_t)length, 16, channel);
        for (int i = 0; i < length; i++) JoylogWrite((uint8_t)buffer[i], 8, channel);
    }
}

// As JoylogString, but each character is a 16-bit value and takes 3 bytes of log.
void JoylogWideString(uint16_t *buffer, int capacity, int channel)
{
    if (buffer == nullptr || capacity <= 0) return;
    if (JoylogIsPlaying())
    {
        const uint32_t length = JoylogRead(16, channel) & 0xFFFFu;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < length && JoylogIsPlaying(); i++)
        {
            const uint16_t c = (uint16_t)JoylogRead(16, channel);
            if (i < (uint32_t)capacity - 1) buffer[kept++] = c;
        }
        buffer[kept] = 0;
    }
    else if (sRecording)
    {
        int length = 0;
        while (length < capacity && buffer[length] != 0) length++;
        JoylogWrite((uint32_t)length, 16, channel);
        for (int i = 0; i < length; i++) JoylogWrite(buffer[i], 16, channel);
    }
}

// One record per byte, so the log grows by two bytes for each.
void JoylogRecordBytes(const void *data, int length, int channel)
{
    if (!sRecording || data == nullptr) return;
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    for (int i = 0; i < length; i++) JoylogWrite(bytes[i], 8, channel);
}

void JoylogReadBytes(void *buffer, int length, int channel)
{
    if (buffer == nullptr) return;
    uint8_t *bytes = static_cast<uint8_t *>(buffer);
    // If the log ends midway, the remaining bytes become zero, since JoylogRead then returns 0.
    for (int i = 0; i < length; i++) bytes[i] = (uint8_t)JoylogRead(8, channel);
}

void JoylogRequestFlush() { sFlushRequested = true; }

// Does the work that JoylogRequestFlush only asks for; several requests before one call cost a
// single append.
void JoylogFlush()
{
    if (!sFlushRequested) return;
    sFlushRequested = false;
    if (sCapture != nullptr) AppendPending(sCapture);
}

void JoylogPrintHook(const char *text)
{
    if (!sRecording || text == nullptr) return;
    const size_t length = strnlen(text, JOYLOG_MAX_PRINT_TEXT);
    // Text with no terminator inside the limit is dropped whole, not cut.
    if (length >= JOYLOG_MAX_PRINT_TEXT) return;
    // The terminator is recorded too, because JoylogSkipPrintLog uses it to tell where one text
    // ends.
    JoylogRecordBytes(text, (int)length + 1, JOYLOG_CHANNEL_PRINTF);
    sPrinted += (int)length;
}

int JoylogPrintedCharacters() { return sPrinted; }
int JoylogThrottleWaits() { return sThrottleWaits; }

// Opens the file by a handle of its own, so the playback's file position is not moved. After a
// failure nothing stays allocated.
bool JoylogLoadWholeFile()
{
    JoylogReleaseWholeFile();
    const int file = PlatformFileOpen(kPlaybackFile, false, PLATFORM_FILE_OPEN_EXISTING);
    if (file < 0) return false;
    const int64_t size = PlatformFileSize(file);
    bool ok = false;
    if (size > 0 && size < MEMORY_POOL_LARGEST_MAIN_MALLOC)
    {
        sWholeImage = static_cast<uint8_t *>(bMalloc((int)size, 0));
        ok = sWholeImage != nullptr && PlatformFileRead(file, sWholeImage, size) == size;
        sWholeSize = ok ? (int)size : 0;
    }
    PlatformFileClose(file);
    if (!ok) JoylogReleaseWholeFile();
    sWholeOffset = 0;
    return ok;
}

// Gathers payload bytes of one channel from the cursor on. The cursor only moves forward and is
// shared by all channels, so records of others are passed for good; reading a second channel from
// the start needs sWholeOffset set back to 0.
int JoylogReadChannel(void *buffer, int length, int channel)
{
    uint8_t *out = static_cast<uint8_t *>(buffer);
    int copied = 0;
    while (copied < length && sWholeImage != nullptr && sWholeOffset < sWholeSize)
    {
        const uint8_t head = sWholeImage[sWholeOffset];
        const int count = head >> 4;
        if (count > 4 || sWholeOffset + 1 + count > sWholeSize)
        {
            // A bad head gives no way to find the next record, so the rest of the image is given
            // up.
            sWholeOffset = sWholeSize;
            break;
        }
        if ((head & 15) == channel)
        {
            // A record is taken whole; bytes that do not fit are dropped with it.
            for (int i = 0; i < count && copied < length; i++) out[copied++] = sWholeImage[sWholeOffset + 1 + i];
        }
        sWholeOffset += 1 + count;
    }
    return copied;
}

void JoylogReleaseWholeFile()
{
    if (sWholeImage != nullptr) bFree(sWholeImage);
    sWholeImage = nullptr;
    sWholeSize = 0;
    sWholeOffset = 0;
}

void JoylogSkipPrintLog()
{
    if (!JoylogIsPlaying() || !JoylogLoadWholeFile()) return;
    char line[JOYLOG_PRINT_LINE + 1];
    int used = 0;
    char c;
    while (JoylogReadChannel(&c, 1, JOYLOG_CHANNEL_PRINTF) == 1)
    {
        if (c != 0 && used < JOYLOG_PRINT_LINE)
        {
            line[used++] = c;
            continue;
        }
        // Comes here at a terminator or when the line is full. In the second case c has not been
        // stored yet, so it becomes the first character of the next line.
        line[used] = 0;
        SysPrint(PRINT_CH_DEBUG, "%s", line);
        used = c == 0 ? 0 : (line[0] = c, 1);
    }
    JoylogReleaseWholeFile();
}

static uint32_t Word(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// Reads one image of size bytes from the snapshot-data records into a stream.
static SnapshotStream *ReadImage(uint32_t size)
{
    // Checked before allocating, since the size comes from the log.
    if (size < SNAPSHOT_IMAGE_HEAD || size > (uint32_t)MEMORY_POOL_LARGEST_MAIN_MALLOC) return nullptr;
    // The data channel holds whole words: an image of 101 bytes is read as 26 words, 104 bytes,
    // but decoded with its true size of 101.
    const int words = (int)((size + 3) / 4);
    uint8_t *block = static_cast<uint8_t *>(bMalloc(words * 4, 0));
    if (block == nullptr) return nullptr;
    SnapshotStream *stream = nullptr;
    if (JoylogReadChannel(block, words * 4, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_DATA) == words * 4)
    {
        stream = DecodeSnapshotImage(block, size);
        // The image's own size must account for exactly the bytes announced.
        if (stream != nullptr && SnapshotImageBytes(stream->Size) != size)
        {
            FreeReplayStream(stream);
            stream = nullptr;
        }
    }
    bFree(block);
    return stream;
}

// Takes two images from the log for the race to replay and then ends the playback. Either both
// reach the list or neither does; on failure the playback goes on from where it was.
bool LoadJoylogRaceSnapshot()
{
    if (!JoylogIsPlaying() || !JoylogRaceFromRecording || !JoylogLoadWholeFile()) return false;
    uint8_t info[12];
    uint8_t last[12];
    int found = 0;
    // Each info entry is 12 bytes; the last complete one is kept, and its words at bytes 4 and 8
    // are the sizes of the two images.
    while (JoylogReadChannel(info, 12, JOYLOG_CHANNEL_REPLAY_SNAPSHOT_INFO) == 12)
    {
        memcpy(last, info, 12);
        found++;
    }
    bool loaded = false;
    if (found > 0)
    {
        // The search for info entries has run the cursor to the end, so it goes back before the
        // data channel is read. The second image then continues where the first stopped.
        sWholeOffset = 0;
        SnapshotStream *first = ReadImage(Word(last + 4));
        SnapshotStream *second = first != nullptr ? ReadImage(Word(last + 8)) : nullptr;
        if (second != nullptr)
        {
            strncpy(second->Name, "REPLAY_RACE_SNAPSHOT", SNAPSHOT_NAME_LENGTH - 1);
            second->Name[SNAPSHOT_NAME_LENGTH - 1] = 0;
            sLoadedSnapshots.AddTail(first);
            sLoadedSnapshots.AddTail(second);
            loaded = true;
        }
        else
            FreeReplayStream(first);
    }
    JoylogReleaseWholeFile();
    if (loaded)
    {
        // Set before stopping, so the stop keeps this reason. NoteEnd is not used, as the report
        // for this state names no frame.
        sPlaybackState = PLAYBACK_RACE_SNAPSHOT;
        PrintPlaybackReport();
        JoylogStopPlayback();
    }
    return loaded;
}

// Gives out the list itself, not a copy, so streams taken from it are gone for later callers.
bTList<SnapshotStream> &JoylogLoadedSnapshots() { return sLoadedSnapshots; }

static_assert(QUEUEDFILE_RECORDER_CHANNEL == JOYLOG_CHANNEL_QUEUEDFILE_STATUS, "the queued reads record on their channel");

// Gives the queued-file code its way to the log as four function pointers, so its status values
// are recorded and replayed.
void InstallJoylogQueuedFileLinks()
{
    QueuedFileRecorderLinks &l = gQueuedFileRecorderLinks;
    l.IsReplaying = JoylogIsPlaying;
    l.IsRecording = JoylogIsRecording;
    l.Read = JoylogRead;
    l.Write = JoylogWrite;
}

// Can be called while playback runs as well as after it. Before any playback it returns false and
// leaves out untouched.
bool JoylogPlaybackReport(char *out, int size)
{
    if (out == nullptr || size <= 0 || sPlaybackState == PLAYBACK_NOT_RUN) return false;
    switch (sPlaybackState)
    {
    case PLAYBACK_RACE_SNAPSHOT:
        bSNPrintf(out, size, "joylog: playback ends after %d values: the race is replayed from its snapshots", sPlaybackReads);
        break;
    case PLAYBACK_RUNNING:
    case PLAYBACK_AT_EXIT:
    case PLAYBACK_AT_END:
        if (sPlaybackState == PLAYBACK_RUNNING)
            bSNPrintf(out, size, "joylog: playback in step: %d values, the log continues", sPlaybackReads);
        else
            bSNPrintf(out, size, "joylog: playback in step: %d values, %s, at frame %d", sPlaybackReads,
                      sPlaybackState == PLAYBACK_AT_END ? "to the end of the log" : "the log continues", sEndFrame);
        break;
    case PLAYBACK_DAMAGED:
        bSNPrintf(out, size, "joylog: playback stopped after %d values: the log is damaged at byte %d, at frame %d",
                  sPlaybackReads, sDamageOffset, sEndFrame);
        break;
    case PLAYBACK_EMPTY:
        bSNPrintf(out, size, "joylog: the log is empty: nothing was played back");
        break;
    case PLAYBACK_CHANNEL_DEPARTURE:
        bSNPrintf(out, size,
                  "joylog: playback departed after %d values at byte %d, at frame %d: channel %d asked, channel %d "
                  "recorded",
                  sPlaybackReads, sDepartureOffset, sEndFrame, sAskedChannel, sRecordedChannel);
        break;
    // Only the plain stop gets here, since the state for no run was turned away at the top.
    default:
        bSNPrintf(out, size, "joylog: playback stopped after %d values (a checksum departed), at frame %d", sPlaybackReads,
                  sEndFrame);
        break;
    }
    return true;
}
