/*
 * Turns the music library's calls into calls on the sound library's channels, voices and banks,
 * using two static tables: the open streams and the bank files held in memory. MPX_QueueSegment
 * takes a segment, finds or reads its bank, starts it or marks it waiting, and records it newest
 * first in the stream's header. Polling matches what the sound library reports as playing against
 * those records to recover the id the caller was given. Volume, pitch and level act on a player
 * stream's channel or on a sample stream's newest voice. InstallMpx has to run before the first
 * stream opens, because it empties both tables.
 */
#include "audio/music/Mpx.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/banks/BankLoader.h"
#include "audio/music/MusicPathController.h"
#include "base/core/PrintChannels.h"
#include "base/files/bFile.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/streams/StreamChannels.h"
#include "medialib/sound/voices/Banks.h"
#include "medialib/sound/voices/Voices.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{

// The buffer id of a segment that waits for the slot's release.
const int32_t kWaiting = -2;

// Each entry points into memory that the caller gave to MPX_OpenStream, so that memory must stay
// valid until MPX_CloseStream clears the entry.
MpxStreamHeader *sSlots[MPX_SLOTS];
MpxBankSlot sBanks[MPX_BANK_SLOTS];
MpxServiceFunction sNormal, sFast;
bool sOpen;
// Counts up at each use of a bank, so the entry with the smallest Age is the least recently used
// one.
int32_t sBankAge;

// Brackets a stretch of calls into the sound library.
struct SoundLock
{
    SoundLock() { SndLock(); }
    ~SoundLock() { SndUnlock(); }
};

// Range-checks the index, so callers may pass a negative error code straight in and get null, just
// as for a free slot.
MpxStreamHeader *Slot(int32_t slot)
{
    return slot >= 0 && slot < MPX_SLOTS ? sSlots[slot] : nullptr;
}

// Frees nothing, so Memory and Handle have to be given up beforehand or they are lost. The fields
// are set to -1 because 0 is a usable bank number and stream slot.
void ClearBank(MpxBankSlot &b)
{
    b = MpxBankSlot{};
    b.Part = b.Handle = b.Key = b.Owner = -1;
    b.Age = -1;
}

// The bank slot of (slot, bank); a negative slot matches any slot.
MpxBankSlot *FindBank(int32_t slot, int32_t bank)
{
    // Free entries have Key -1; the Key >= 0 test stops a search for bank -1 from matching one of
    // them.
    for (MpxBankSlot &b : sBanks)
        if (b.Key == bank && b.Key >= 0 && (slot < 0 || b.Owner == slot)) return &b;
    return nullptr;
}

int32_t Unload(MpxBankSlot *b)
{
    if (b == nullptr) return -1;
    // A player stream may be reading the bank's bytes: it stops first.
    const MpxStreamHeader *owner = b->Owner >= 0 && b->Owner < MPX_SLOTS ? sSlots[b->Owner] : nullptr;
    if (owner != nullptr && !owner->SampleStream && b->Memory != nullptr) MPX_Stop(b->Owner);
    if (b->Handle < 0 && b->Memory == nullptr)
    {
        ClearBank(*b);
        return 0;
    }
    // The bank registered from these bytes is released before the bytes themselves are freed. A
    // bank that only a player stream used was not registered and has no handle.
    if (b->Handle >= 0)
    {
        SoundLock lock;
        SndReleaseBank(b->Handle);
    }
    AudioPoolFree(b->Memory);
    ClearBank(*b);
    return 0;
}

// The volume the ramp has reached at now.
int32_t RampVolume(const MpxStreamHeader &h)
{
    // RampMs is 0 when no ramp was started or a direct volume replaced it. Otherwise the volume is
    // interpolated in integers: from 100 to 20 over 400 ms, 100 ms in, gives 100 + (-80 * 100) /
    // 400 = 80.
    if (h.RampMs <= 0) return h.AppliedVolume;
    const int32_t elapsed = (int32_t)MPX_TimeMs() - h.RampStartMs;
    if (elapsed >= h.RampMs) return h.RampTo;
    return h.RampFrom + (h.RampTo - h.RampFrom) * elapsed / h.RampMs;
}

bool Ramping(const MpxStreamHeader &h)
{
    return h.RampMs > 0 && (int32_t)MPX_TimeMs() - h.RampStartMs < h.RampMs;
}

// Sets a volume at once and cancels a running ramp by zeroing RampMs, so RampVolume reports the
// new value from here on. Voices take the 0..127 number, while channels take a fraction of 1, so
// 127 becomes 1.0.
void ApplyVolume(MpxStreamHeader &h, int32_t volume)
{
    volume = volume < 0 ? 0 : volume > 127 ? 127 : volume;
    h.AppliedVolume = volume;
    h.RampMs = 0;
    SoundLock lock;
    if (h.SampleStream)
    {
        if (h.Records[0].Voice >= 0) SndSetVoiceVolume(h.Records[0].Voice, volume);
    }
    else if (h.Channel >= 0)
        SndStreamSetVolume(h.Channel, -1, (float)volume / 127.0f);
}

// The bank slot of (slot, bank) with the bank file's bytes in memory, read
// whole the first time; null when there is no free bank slot or the file is
// missing or unreadable.
MpxBankSlot *ReadBank(int32_t slot, const char *partName, int32_t bank)
{
    char file[AUDIO_BANK_PATH_BYTES];
    if (!MpxBankFileName(file, (int)sizeof(file), partName, bank)) return nullptr;
    // The search includes the stream slot, so two streams that use the same bank number each hold
    // their own copy of its bytes.
    MpxBankSlot *b = FindBank(slot, bank);
    if (b == nullptr)
        for (MpxBankSlot &free : sBanks)
            if (free.Key < 0 && !free.InUse)
            {
                b = &free;
                break;
            }
    if (b == nullptr) return nullptr;
    // The entry is filled in only after the whole file was read. A failure before that leaves it
    // free, and a later call can try again.
    if (b->Memory == nullptr)
    {
        ResolveDataPath(file, (int)sizeof(file));
        const int size = bFileSizeByName(file);
        if (size <= 0) return nullptr;
        void *memory = AudioPoolAllocNamed(size, "MPXbnk");
        if (memory == nullptr) return nullptr;
        bFile *f = bOpen(file, BFILE_MODE_READ);
        const bool read = f != nullptr && bRead(f, memory, size);
        if (f != nullptr) bClose(f);
        if (!read)
        {
            AudioPoolFree(memory);
            return nullptr;
        }
        b->Memory = memory;
        b->Size = size;
        b->Owner = b->Part = slot;
        b->Key = bank;
        b->InUse = 1;
    }
    // Found and freshly read banks alike get a new age, which moves them to the back of the line
    // for MPX_UnloadOldestBank.
    b->Age = sBankAge++;
    return b;
}

// The channel level: the owner's stream level, 0 while paused.
void ApplyLevel(const MpxStreamHeader &h)
{
    const int level = h.Paused ? 0 : h.StreamLevel;
    SoundLock lock;
    if (h.SampleStream)
    {
        if (h.Records[0].Voice >= 0) SndSetVoiceLevel(h.Records[0].Voice, level);
    }
    else if (h.Channel >= 0)
        SndStreamSetLevel(h.Channel, level);
}

// Queues a player stream's segment on its channel from its bank's bytes in
// memory (read whole, so what plays never waits on a file read); the buffer
// id or negative.
int32_t QueueOnChannel(MpxStreamHeader &h, int32_t slot, uint32_t position)
{
    if (h.Channel < 0) return MPX_ERR_NOT_READY;
    // Reads the bank before the lock is taken, so the sound library is not locked during file
    // access. Position 0x00030010 means bank 3 and block 16, which is byte 16 * 128 = 2048; an
    // offset at or past the end of the file is refused.
    const MpxBankSlot *b = ReadBank(slot, h.PartName, (int32_t)(position >> 16));
    const int32_t offset = (int32_t)(position & 0xFFFF) * MPX_BANK_BLOCK;
    if (b == nullptr || offset >= b->Size) return MPX_ERR_FAILED;
    SoundLock lock;
    return SndStreamQueueMemory(h.Channel, 0, b->Memory, offset);
}

// Refreshes the slot's cached status from the sound library.
void Refresh(MpxStreamHeader &h)
{
    SoundLock lock;
    // Starts from "nothing playing", so a stream whose segments have ended reports id -1 and zero
    // times.
    h.PlayingId = -1;
    h.ElapsedMs = h.RemainingMs = 0;
    if (h.SampleStream)
    {
        const int32_t voice = h.Records[0].Voice;
        const int left = voice >= 0 ? SndGetVoiceTimeLeft(voice) : -1;
        if (left > 0)
        {
            h.PlayingId = h.Records[0].Offset;
            // A voice gives only its time left, so the elapsed time comes from the start time
            // noted when the sample was queued.
            h.ElapsedMs = (int32_t)MPX_TimeMs() - h.StartMs;
            h.RemainingMs = left;
        }
        h.PositionMs = h.ElapsedMs;
        h.Dirty = 0;
        return;
    }
    SndStreamChannelState state{};
    if (h.Channel >= 0 && SndStreamStatus(h.Channel, &state) == 0 && state.ActiveBuffers > 0)
    {
        // The channel names its current buffer by the sound library's id; the record holding that
        // id in Voice gives the layer's own id in Offset. Waiting and stopped records have
        // negative Voice values and are passed over.
        for (int i = 0; i < h.PartCount; i++)
            if (h.Records[i].Voice >= 0 && h.Records[i].Voice == state.PlayingId)
            {
                SndStreamBufferState b{};
                SndStreamBufferStatus(state.PlayingId, &b);
                h.PlayingId = h.Records[i].Offset;
                h.ElapsedMs = b.ElapsedMs;
                h.RemainingMs = b.RemainingMs;
                break;
            }
    }
    h.PositionMs = h.ElapsedMs;
    // Works the start time back from the elapsed time, the reverse of the sample stream case
    // above. With nothing playing it comes out as the current time.
    h.StartMs = (int32_t)MPX_TimeMs() - h.ElapsedMs;
    h.Dirty = 0;
}

// A segment waiting for release counts as queued although the sound library does not know it yet.
// An Offset below 0 marks an empty record, and a Voice of -1 one that was stopped or could not be
// queued.
bool StillQueued(const MpxStreamHeader &h, const MpxPartRecord &r)
{
    if (r.Offset < 0) return false;
    if (r.Voice == kWaiting) return true;
    if (r.Voice < 0) return false;
    SoundLock lock;
    if (h.SampleStream) return SndGetVoiceTimeLeft(r.Voice) > 0;
    SndStreamBufferState b{};
    return SndStreamBufferStatus(r.Voice, &b) == 0 && (b.State == 1 || b.State == 2 || b.State == 0);
}

} // namespace

bool MpxBankFileName(char *out, int size, const char *partName, int bank)
{
    if (out == nullptr || size <= 0 || partName == nullptr) return false;
    const int length = (int)std::strlen(partName);
    // A name of 4 characters or fewer keeps nothing of itself.
    const int keep = length > 4 ? length - 4 : 0;
    // The name "song.mpf" with bank 3 keeps "song" and gives "song3.mus". snprintf returns the
    // length it wanted to write, so a result of size or more means the name was cut short.
    const int written = std::snprintf(out, (size_t)size, "%.*s%d.mus", keep, partName, bank);
    return written > 0 && written < size;
}

// The library opens the layer after it opened its first part's stream, so
// opening keeps the slots (InstallMpx clears them).
int32_t MPX_Open(MpxServiceFunction normal, MpxServiceFunction fast)
{
    sNormal = normal;
    sFast = fast;
    sOpen = true;
    return 0;
}

// Stops only the service callbacks; open streams and loaded banks stay until they are closed or
// unloaded.
void MPX_Close()
{
    if (!sOpen) return;
    sOpen = false;
    sNormal = sFast = nullptr;
}

void MpxRunService()
{
    if (!sOpen) return;
    if (sNormal != nullptr) sNormal();
    // Tested after the normal service has run: if that service closes the layer, sFast is null by
    // now and is not called.
    if (sFast != nullptr) sFast();
}

int32_t MPX_BankMemorySize(int32_t segmentRecords, int32_t parameter)
{
    (void)parameter;
    // Must cover what MPX_OpenStream carves out of the block: the header, its records, up to 15
    // bytes lost to alignment, and the stream's own memory with its ring. The total is rounded up
    // to a multiple of 16, so 100 would become 112.
    const int32_t bytes = (int32_t)sizeof(MpxStreamHeader) + segmentRecords * (int32_t)sizeof(MpxPartRecord) + 16 +
                          SndStreamMemorySize(MPX_STREAM_BUFFERS, MPX_STREAM_QUEUE_ENTRIES) + MPX_STREAM_RING;
    return (bytes + 15) & ~15;
}

int32_t MPX_OpenStream(const char *name, int32_t bankParameter, int32_t segmentRecords, int32_t streamParameter,
                       void *memory, int32_t size)
{
    (void)bankParameter;
    (void)streamParameter;
    if (memory == nullptr || segmentRecords < 1 || segmentRecords > MPX_PART_RECORDS_MAX) return MPX_ERR_FAILED;
    int32_t slot = -1;
    for (int i = 0; i < MPX_SLOTS && slot < 0; i++)
        if (sSlots[i] == nullptr) slot = i;
    if (slot < 0) return MPX_ERR_FULL;
    const int32_t header = (int32_t)(offsetof(MpxStreamHeader, Records) + sizeof(MpxPartRecord) * (size_t)segmentRecords);
    // Only a positive size is checked. With size 0 or less the caller must itself provide room for
    // the header and all its records.
    if (size > 0 && size < header) return MPX_ERR_FAILED;
    MpxStreamHeader *h = new (memory) MpxStreamHeader{};
    std::snprintf(h->Name, sizeof(h->Name), "%.*s", (int)MPX_NAME_CHARS, name != nullptr ? name : "");
    h->Bank = -1;
    h->Part = slot;
    h->RequestedVolume = h->AppliedVolume = 127;
    h->Pitch = 64;
    h->Pan = 0;
    h->Channel = -1;
    h->PlayingId = -1;
    h->StreamLevel = 127;
    h->PartCount = (uint8_t)segmentRecords;
    // Empty records need -1 in Offset, since ids start at 0 and a zeroed record would look like a
    // queued segment.
    for (int i = 0; i < segmentRecords; i++) h->Records[i] = MpxPartRecord{-1, -1, 0, 0};
    if (size > 0)
    {
        // The stream memory starts at the next 16-byte boundary after the records, and the bytes
        // skipped come off its size. With memory at 0x1000 and a header of 0x13C bytes, rest is
        // 0x1140 and restSize is size - 0x140.
        uintptr_t rest = ((uintptr_t)memory + (uintptr_t)header + 15) & ~(uintptr_t)15;
        const int32_t restSize = size - (int32_t)(rest - (uintptr_t)memory);
        SndStreamPlayParams params{};
        params.Volume = 127;
        params.Level = 127;
        params.PitchMultiplier = 4096;
        SoundLock lock;
        const int channel = SndOpenStream(&params, MPX_STREAM_BUFFERS, MPX_STREAM_QUEUE_ENTRIES, (void *)rest, restSize);
        if (channel < 0) return MPX_ERR_FAILED;
        h->Channel = channel;
        SndSetStreamLowWater(channel, MPX_LOW_WATER);
        h->SampleStream = 0;
    }
    else
        h->SampleStream = 1;
    // The slot is taken only once everything has succeeded, so a failed channel open leaves it
    // free.
    sSlots[slot] = h;
    return slot;
}

int32_t MPX_CloseStream(int32_t slot)
{
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    // Playback stops and the channel closes before the banks go, because a player stream's queued
    // segments lie in the banks' memory.
    MPX_Stop(slot);
    if (h->Channel >= 0)
    {
        SoundLock lock;
        SndCloseStream(h->Channel);
    }
    for (MpxBankSlot &b : sBanks)
        if (b.Owner == slot) Unload(&b);
    sSlots[slot] = nullptr;
    return 0;
}

int32_t MPX_LoadBank(int32_t slot, const char *partName, int32_t bank, int32_t parameter)
{
    (void)parameter;
    MpxBankSlot *b = ReadBank(slot, partName, bank);
    if (b == nullptr) return MPX_UNSET_HANDLE;
    // A bank is registered once; further calls for the same slot and bank return the same handle.
    // If registering fails the bytes are dropped too, so the next call reads the file again.
    if (b->Handle < 0)
    {
        int index = -1;
        int result;
        {
            SoundLock lock;
            result = SndRegisterBank(&index, b->Memory, (uint32_t)b->Size);
        }
        if (result < 0 || index < 0)
        {
            AudioPoolFree(b->Memory);
            ClearBank(*b);
            return MPX_UNSET_HANDLE;
        }
        b->Handle = index;
    }
    return b->Handle;
}

int32_t MPX_UnloadBank(int32_t slot, int32_t bank)
{
    MpxBankSlot *b = FindBank(slot, bank);
    if (b == nullptr) return -1;
    return Unload(b);
}

int32_t MPX_UnloadOldestBank(int32_t slot)
{
    MpxBankSlot *oldest = nullptr;
    // Looks only at this stream's banks. With ages 4, 9 and 6 the bank of age 4 is unloaded.
    for (MpxBankSlot &b : sBanks)
        if (b.Owner == slot && b.Age >= 0 && (oldest == nullptr || b.Age < oldest->Age)) oldest = &b;
    return oldest != nullptr ? Unload(oldest) : -1;
}

int32_t MPX_QueueSegment(int32_t slot, int32_t hold, const char *partName, uint32_t bankPosition, int32_t lengthMs,
                         int32_t volume, int32_t repeat, int32_t restart)
{
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    // The part name is kept from the first call that gives one and later names are ignored. It has
    // to be stored because MPX_SetPosition builds bank file names when no caller passes one. A
    // volume of 0 or more takes effect even if queueing then fails; a negative one leaves the
    // volume alone.
    MusicSegmentQueued();
    if (partName != nullptr && h->PartName[0] == 0)
        std::snprintf(h->PartName, sizeof(h->PartName), "%s", partName);
    if (volume >= 0)
    {
        h->RequestedVolume = volume;
        ApplyVolume(*h, volume);
    }
    const int32_t id = h->NextId;
    int32_t result;
    if (h->SampleStream)
    {
        MpxBankSlot *b = FindBank(slot, (int32_t)(bankPosition >> 16));
        // A sample stream does not load banks by itself: MPX_LoadBank must have registered this
        // one first.
        if (b == nullptr || b->Handle < 0) return -1;
        // The repeat number picks a sample counted from the position's low word: 5 with repeat 2
        // gives 5 + 2 - 1 = 6. A result of -1, from 0 and 0, is played as sample 0.
        const int sample = (int)(bankPosition & 0xFFFF) + (repeat < 0 ? 0 : repeat) - 1;
        SndNoteParams params;
        SndInitNoteParams(&params);
        params.Volume = (uint8_t)h->AppliedVolume;
        {
            SoundLock lock;
            result = SndPlayPatch(b->Handle, sample < 0 ? 0 : sample, &params);
        }
        if (result < 0) return result;
        h->StartMs = (int32_t)MPX_TimeMs();
        b->Age = sBankAge++;
    }
    else
    {
        // A restart stops the channel and lifts an earlier hold, so the new segment waits only if
        // it asks for a hold itself.
        if (restart != 0)
        {
            SoundLock lock;
            if (h->Channel >= 0) SndStreamStop(h->Channel);
            for (int i = 1; i < h->PartCount; i++) h->Records[i] = MpxPartRecord{-1, -1, 0, 0};
            h->Held = 0;
        }
        // A held segment, and every one queued behind it, waits for MPX_SetPosition.
        if (hold != 0 || h->Held)
            result = kWaiting;
        else
        {
            result = QueueOnChannel(*h, slot, bankPosition);
            if (result < 0) return result;
        }
    }
    // Everything shifts up by one and the oldest record falls off the end. Failures have returned
    // by now, so they neither disturb the records nor use up an id.
    for (int i = h->PartCount - 1; i > 0; i--) h->Records[i] = h->Records[i - 1];
    h->Records[0] = MpxPartRecord{id, result, (int32_t)bankPosition, lengthMs};
    h->Held = !h->SampleStream && (hold != 0 || h->Held) ? 1 : 0;
    // Ids wrap from 32767 to 0 and so never go negative, which keeps them apart from the error
    // codes.
    h->NextId = (id + 1) & 0x7FFF;
    h->Dirty = 1;
    return id;
}

void MPX_SetPosition(int32_t slot, int32_t value)
{
    MpxStreamHeader *h = Slot(slot);
    // Only the value 0 releases held segments; other values are ignored, as is a call when nothing
    // is held.
    if (h == nullptr || value != 0 || !h->Held) return;
    h->Held = 0;
    // Records are newest first, so walking down from the end queues the oldest segment first and
    // keeps the playing order. A segment that cannot be queued gets -1 and no longer counts in
    // MPX_GetCount.
    for (int i = h->PartCount - 1; i >= 0; i--)
    {
        MpxPartRecord &r = h->Records[i];
        if (r.Voice != kWaiting) continue;
        const int32_t buffer = QueueOnChannel(*h, slot, (uint32_t)r.Position);
        r.Voice = buffer >= 0 ? buffer : -1;
    }
    h->Dirty = 1;
}

// Asks the sound library on every call, unlike MPX_Status, which returns the cached times until
// something marks the slot dirty.
int32_t MPX_Poll(int32_t slot, int32_t *elapsedMs, int32_t *remainingMs)
{
    MpxStreamHeader *h = Slot(slot);
    if (elapsedMs != nullptr) *elapsedMs = 0;
    if (remainingMs != nullptr) *remainingMs = 0;
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    Refresh(*h);
    if (elapsedMs != nullptr) *elapsedMs = h->ElapsedMs;
    if (remainingMs != nullptr) *remainingMs = h->RemainingMs;
    return h->PlayingId;
}

void MPX_PollAll(int32_t flag)
{
    (void)flag;
    for (MpxStreamHeader *h : sSlots)
        if (h != nullptr) Refresh(*h);
}

int32_t MPX_Status(int32_t slot, int32_t *startMs, int32_t *positionMs)
{
    MpxStreamHeader *h = Slot(slot);
    if (startMs != nullptr) *startMs = 0;
    if (positionMs != nullptr) *positionMs = 0;
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    if (h->Dirty) Refresh(*h);
    if (startMs != nullptr) *startMs = h->StartMs;
    if (positionMs != nullptr) *positionMs = h->PositionMs;
    return h->PlayingId;
}

int32_t MPX_GetValue(int32_t slot, int32_t index)
{
    MpxStreamHeader *h = Slot(slot);
    // Index 0 is the newest segment. Stopping a stream leaves Offset and Length in place, so
    // lengths can still be read afterwards.
    if (h == nullptr || index < 0 || index >= h->PartCount || h->Records[index].Offset < 0) return MPX_ERR_NO_SLOT;
    return h->Records[index].Length;
}

int32_t MPX_GetCount(int32_t slot)
{
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    int32_t count = 0;
    for (int i = 0; i < h->PartCount; i++)
        if (StillQueued(*h, h->Records[i])) count++;
    return count;
}

void MPX_MarkDirty(int32_t slot)
{
    if (MpxStreamHeader *h = Slot(slot)) h->Dirty = 1;
}

int32_t MPX_GetVolume(int32_t slot)
{
    MpxStreamHeader *h = Slot(slot);
    return h != nullptr ? RampVolume(*h) : MPX_ERR_NO_SLOT;
}

int32_t MPX_SetVolume(int32_t slot, int32_t volume)
{
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    // A running ramp is not interrupted from here. MPX_Play with a time of 0 or less, or queueing
    // a segment with a volume, does replace it.
    if (Ramping(*h)) return MPX_ERR_FAILED;
    ApplyVolume(*h, volume);
    return 0;
}

int32_t MPX_Play(int32_t slot, int32_t level, int32_t timeMs, int32_t flag)
{
    (void)flag;
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    level = level < 0 ? 0 : level > 127 ? 127 : level;
    if (timeMs <= 0)
    {
        ApplyVolume(*h, level);
        return 0;
    }
    // Taken before the other ramp fields are overwritten, so a ramp that interrupts another one
    // starts from the volume reached so far and does not jump.
    h->RampFrom = RampVolume(*h);
    h->RampTo = level;
    h->RampStartMs = (int32_t)MPX_TimeMs();
    h->RampMs = timeMs;
    h->AppliedVolume = level;
    SoundLock lock;
    if (h->SampleStream)
    {
        // The voice call takes the time divided by 10, so 250 ms is passed as 25, while the
        // channel call takes milliseconds.
        if (h->Records[0].Voice >= 0) SndRampVoiceVolume(h->Records[0].Voice, timeMs / 10, level);
    }
    else if (h->Channel >= 0)
        SndStreamRampVolume(h->Channel, timeMs, level);
    return 0;
}

int32_t MPX_SetPan(int32_t slot, int32_t speaker, int32_t value)
{
    (void)speaker;
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    h->Pan = value;
    return 0;
}

int32_t MPX_GetPan(int32_t slot)
{
    MpxStreamHeader *h = Slot(slot);
    return h != nullptr ? h->Pan : MPX_ERR_NO_SLOT;
}

int32_t MPX_SetPitch(int32_t slot, int32_t value)
{
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    h->Pitch = value < 1 ? 1 : value > 127 ? 127 : value;
    // 64 plays at the recorded rate.
    const int multiplier = 4096 * h->Pitch / 64;
    SoundLock lock;
    if (h->SampleStream)
    {
        if (h->Records[0].Voice >= 0) SndSetVoicePitch(h->Records[0].Voice, multiplier);
    }
    else if (h->Channel >= 0)
        SndStreamSetPitch(h->Channel, multiplier);
    return 0;
}

int32_t MPX_GetPitch(int32_t slot)
{
    MpxStreamHeader *h = Slot(slot);
    return h != nullptr ? h->Pitch : MPX_ERR_NO_SLOT;
}

int32_t MPX_Pause(int32_t slot, int32_t on)
{
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    // StreamLevel is left untouched, so resuming restores it, including a level set during the
    // pause.
    h->Paused = on != 0;
    // A paused stream is held silent at channel level 0.
    ApplyLevel(*h);
    return 0;
}

void MPX_SetStreamLevel(int32_t slot, int32_t level)
{
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return;
    h->StreamLevel = level < 0 ? 0 : level > 127 ? 127 : level;
    ApplyLevel(*h);
}

int32_t MPX_Stop(int32_t slot)
{
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    {
        SoundLock lock;
        if (h->SampleStream)
        {
            if (h->Records[0].Voice >= 0) SndStopVoice(h->Records[0].Voice);
        }
        else if (h->Channel >= 0)
            SndStreamStop(h->Channel);
    }
    // Clearing Voice makes the records count as no longer queued and drops segments still waiting,
    // so a later MPX_SetPosition cannot start them.
    for (int i = 0; i < h->PartCount; i++) h->Records[i].Voice = -1;
    h->Held = 0;
    h->PlayingId = -1;
    h->Dirty = 1;
    return 0;
}

int32_t MPX_SetFade(int32_t slot, int32_t target, int32_t timeMs)
{
    MpxStreamHeader *h = Slot(slot);
    if (h == nullptr) return MPX_ERR_NO_SLOT;
    h->FadeTarget = target;
    h->FadeTime = timeMs;
    return 0;
}

uint32_t MPX_TimeMs()
{
    return (uint32_t)AudioClockMs();
}

const MpxStreamHeader *MpxSlotHeader(int32_t slot)
{
    return Slot(slot);
}

const MpxBankSlot *MpxBank(int index)
{
    // A free entry is returned as well, recognisable by its Key of -1; only an index out of range
    // gives null.
    return index >= 0 && index < MPX_BANK_SLOTS ? &sBanks[index] : nullptr;
}

void InstallMpx()
{
    for (MpxStreamHeader *&s : sSlots) s = nullptr;
    for (MpxBankSlot &b : sBanks) ClearBank(b);
    sOpen = false;
    // The table is filled by position, so this order must match the members of MpxLinks. Entries
    // with the same signature, such as MPX_GetPan and MPX_GetPitch, could be swapped without the
    // compiler noticing.
    gMpxLinks = MpxLinks{MPX_Open,       MPX_Close,       MPX_OpenStream, MPX_CloseStream, MPX_LoadBank,
                         MPX_UnloadBank, MPX_UnloadOldestBank, MPX_BankMemorySize, MPX_QueueSegment,
                         MPX_SetPosition, MPX_Poll,       MPX_Status,     MPX_GetValue,    MPX_GetCount,
                         MPX_GetVolume,  MPX_SetVolume,   MPX_Play,       MPX_SetPan,      MPX_SetPitch,
                         MPX_GetPan,     MPX_GetPitch,    MPX_Pause,      MPX_Stop,        MPX_SetFade,
                         MPX_MarkDirty,  MPX_PollAll,     MPX_TimeMs};
}
