// The bank table, the region reader and the note start.
#include "medialib/sound/voices/Banks.h"
#include "medialib/sound/voices/Voices.h"

#include "medialib/sound/SoundState.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/sources/SampleTags.h"

#include "base/core/PrintChannels.h"

#include <cstring>

namespace
{

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// Bank fields and patch offsets can be read wherever they lie in the block.
uint32_t Le32(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Le16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

// One region as ReadRegion decodes it: DefaultRegion's values, overwritten by the tags that were
// present. The pointers lead into the bank and own nothing, so a Region is of use only while the
// bank stays where it is. The arrays of six are indexed by channel.
struct Region
{
    int32_t LowVelocity, HighVelocity, LowKey, HighKey, Priority, RootKey, EnvelopeOption, EnvelopeCount;
    int32_t KeyFollow, Pan, PanRandom, Volume, VolumeRandom, Tuning, PitchRandom, EnvelopeStart;
    int32_t TremoloLength, TremoloRandom, PitchLength, PitchDepth, PitchRandomStart, Detune;
    int32_t Channels, Rate, Length, LoopStart, LoopFlag, ClassBits, Codec;
    const uint8_t *GainCurve, *KeyTable, *EnvelopePoints, *TremoloTable, *PitchTable;
    int32_t DataOffset[6];
    int16_t ChannelPan[6];
    const uint8_t *Stretch[6];
    uint32_t StretchBytes[6];
};

// Supplies what a region's tags leave out: the full key and velocity range, root key 60, centre
// pan, full volume, and one channel at 22050 without a loop. Zeroing first also leaves the table
// pointers null, which the voice code takes as "no table".
void DefaultRegion(Region &r)
{
    std::memset(&r, 0, sizeof(r));
    r.HighVelocity = 127;
    r.HighKey = 127;
    r.RootKey = 60;
    r.EnvelopeOption = -1;
    r.EnvelopeCount = 1;
    r.Pan = 64;
    r.Volume = 127;
    r.EnvelopeStart = 127;
    r.Channels = 1;
    r.Rate = 22050;
    r.LoopStart = -1;
    r.LoopFlag = -1;
    r.Codec = SND_CODEC_ADPCM;
}

// The position of the tag in a table is the channel number, or -1 when the tag is not in it.
int ChannelOfTag(const uint8_t *tags, int count, int tag)
{
    for (int i = 0; i < count; i++)
        if (tags[i] == tag) return i;
    return -1;
}

// Position k in these three tables is channel k. The tag numbers of successive channels do not run
// on evenly, so ReadRegion searches the tables instead of subtracting a base.
const uint8_t kDataTags[6] = {136, 137, 148, 149, 162, 163};
const uint8_t kPanTags[6] = {156, 157, 158, 159, 166, 167};
const uint8_t kStretchTags[6] = {152, 153, 154, 155, 164, 165};

// PATCH_END means that nothing was left to read, while MALFORMED means that the stream broke off
// without a patch end tag. BankValid refuses a bank for the second, and SndPlayPatch just stops
// reading on either.
enum ReadResult
{
    REGION_READ,
    PATCH_END,
    MALFORMED,
};

// Reads one region from the cursor. The cursor's bytes end at the bank's end,
// so every item lies inside the bank.
ReadResult ReadRegion(SndTagCursor &c, Region &r)
{
    // Starting from the defaults on each call keeps one region's settings out of the next, as
    // callers reuse the same Region.
    DefaultRegion(r);
    int32_t value = 0;
    bool any = false;
    while (true)
    {
        // The last region may be closed by the patch end tag alone. It is then returned as a
        // region, and because this function does not step over that tag, the next call finds it
        // with nothing read and reports PATCH_END.
        if (!ReadSampleTag(&c)) return c.At < c.End && *c.At == SND_PATCH_TAG_END ? (any ? REGION_READ : PATCH_END) : MALFORMED;
        if (c.Tag == SND_REGION_TAG_END) return REGION_READ;
        if (c.Tag == SND_TAG_MARK) continue;
        any = true;
        // value outlives the loop pass, so a tag that carries no value of its own takes the last
        // one read in this region, or 0 at the start.
        if (c.HasValue) value = c.Value;
        // A self-relative offset: the item's data address plus its value.
        const uint8_t *pointer = c.Length == 4 ? c.Payload + c.Value : nullptr;
        switch (c.Tag)
        {
        case 1: r.LowVelocity = value; break;
        case 2: r.HighVelocity = value; break;
        case 3: r.LowKey = value; break;
        case 4: r.HighKey = value; break;
        case 6: r.Priority = value; break;
        case 7: r.RootKey = value; break;
        case 8: r.EnvelopeOption = value; break;
        case 9: r.EnvelopeCount = value; break;
        case 10: r.KeyFollow = value; break;
        case 12: r.Pan = value; break;
        case 13: r.PanRandom = value; break;
        case 14: r.Volume = value; break;
        case 15: r.VolumeRandom = value; break;
        // The cast restores the sign of a 16-bit field: 65436 becomes -100 cents. The rate further
        // down is cast to uint16_t instead, so that 48000 stays positive.
        case 16: r.Tuning = (int16_t)value; break;
        case 17: r.PitchRandom = (int16_t)value; break;
        case 18: r.GainCurve = pointer; break;
        case 23: r.KeyTable = pointer; break;
        case 25: r.EnvelopePoints = pointer; break;
        case 28: r.EnvelopeStart = value; break;
        case 29: r.TremoloTable = pointer; break;
        case 30: r.TremoloLength = value; break;
        case 31: r.TremoloRandom = value; break;
        case 32: r.PitchTable = pointer; break;
        case 33: r.PitchLength = value; break;
        case 34: r.PitchDepth = (int16_t)value; break;
        case 35: r.PitchRandomStart = value; break;
        case 36: r.Detune = (int16_t)value; break;
        case 130: r.Channels = value; break;
        case 132: r.Rate = (uint16_t)value; break;
        case 133: r.Length = value; break;
        case 134: r.LoopStart = value; break;
        case 135: r.LoopFlag = value; break;
        case 140: r.ClassBits = (uint16_t)value; break;
        case 160: r.Codec = value; break;
        default:
        {
            // The per-channel tags are looked up in turn as data offset, pan and stretch. A tag
            // found in none of the tables is ignored, so unknown tags do not make a bank fail.
            int k = ChannelOfTag(kDataTags, 6, c.Tag);
            if (k >= 0)
            {
                r.DataOffset[k] = value;
                break;
            }
            k = ChannelOfTag(kPanTags, 6, c.Tag);
            if (k >= 0)
            {
                r.ChannelPan[k] = (int16_t)value;
                break;
            }
            k = ChannelOfTag(kStretchTags, 6, c.Tag);
            if (k >= 0)
            {
                // Stretch data is the tag's own payload, not an offset to somewhere else, so its
                // address and length are taken straight from the cursor.
                r.Stretch[k] = c.Payload;
                r.StretchBytes[k] = c.Length;
            }
            break;
        }
        }
    }
}

// A null pointer passes because the table is optional. The length is compared with the bytes left
// after p rather than added to p, so a large length cannot wrap: in a bank of 1000 bytes, 512
// bytes at 600 fail, since 400 remain.
bool Inside(const uint8_t *p, size_t bytes, const uint8_t *bank, uint32_t size)
{
    return p == nullptr || (p >= bank && p <= bank + size && bytes <= (size_t)(bank + size - p));
}

// The bytes a channel of length frames needs at least in a codec.
int64_t ChannelBytes(int codec, int64_t frames)
{
    // A negative length yields -1, which RegionPlayable turns into a refusal.
    if (frames < 0) return -1;
    switch (codec)
    {
    case SND_CODEC_PCM16: return frames * 2;
    case SND_CODEC_PCM8: return frames;
    // ADPCM holds 28 frames in a 15-byte block, and a part block counts as a whole one: 100 frames
    // need (100 + 27) / 28 = 4 blocks, or 60 bytes.
    case SND_CODEC_ADPCM: return (frames + 27) / 28 * 15;
    // For other codecs no size is known here, so RegionPlayable checks just that the data offset
    // lies in the bank.
    default: return 0;
    }
}

// The tables and the channel data of the region lie inside the bank.
bool RegionPlayable(const Region &r, const uint8_t *bank, uint32_t size)
{
    // Must come before the channel loop below: it keeps the count within the six entries of
    // DataOffset and the six slots that SndAllocVoices can hand out.
    if (r.Channels != 1 && r.Channels != 2 && r.Channels != 4 && r.Channels != 6) return false;
    // The voice stores its point count in a uint8_t, hence the limit of 255. Without points the
    // count is not used, so it is not judged.
    if (r.EnvelopePoints != nullptr && (r.EnvelopeCount < 1 || r.EnvelopeCount > 255)) return false;
    // Sizes follow from how the voice code reads the tables: 128 big-endian floats for the gain
    // curve, 128 bytes for the key table, 8 bytes for an envelope point and one byte for a tremolo
    // or pitch step. A negative count is treated as 0 before it turns into a size_t.
    if (!Inside(r.GainCurve, 128 * 4, bank, size) || !Inside(r.KeyTable, 128, bank, size) ||
        !Inside(r.EnvelopePoints, (size_t)(r.EnvelopeCount > 0 ? r.EnvelopeCount : 0) * 8, bank, size) ||
        !Inside(r.TremoloTable, (size_t)(r.TremoloLength > 0 ? r.TremoloLength : 0), bank, size) ||
        !Inside(r.PitchTable, (size_t)(r.PitchLength > 0 ? r.PitchLength : 0), bank, size))
        return false;
    const int64_t need = ChannelBytes(r.Codec, r.Length);
    if (need < 0) return false;
    // The sum is made in 64 bits, because an offset and a length that both fit 32 bits may not fit
    // when added.
    for (int k = 0; k < r.Channels; k++)
        if (r.DataOffset[k] < 0 || (int64_t)r.DataOffset[k] + need > (int64_t)size) return false;
    return true;
}

// Null for an index outside the table and also before the table exists, so callers need one test
// for both.
SndBankSlot *BankSlot(int index)
{
    if (gSnd.BankTable == nullptr || index < 0 || index >= gSnd.BankTableSize) return nullptr;
    return &gSnd.BankTable[index];
}

// The patch's tag stream: its start (after the 4 skipped bytes) and the
// bank's end; false for a patch index or offset outside the bank.
bool PatchStream(const uint8_t *bank, uint32_t size, int patch, SndTagCursor *cursor)
{
    const uint32_t count = Le16(bank + 6);
    if (patch < 0 || (uint32_t)patch >= count) return false;
    const uint32_t entry = SND_BANK_HEADER + 4 * (uint32_t)patch;
    const uint32_t offset = Le32(bank + entry);
    if (offset == 0) return false;
    // The offset counts from its own entry in the table, not from the bank's start. For patch 2
    // the entry is at 20 + 4 * 2 = 28, and an offset of 100 puts the tags at 28 + 100 + 4 = 132.
    // The 64-bit sum keeps a huge offset from wrapping back into the bank.
    const uint64_t start = (uint64_t)entry + offset + 4;
    if (start >= size) return false;
    StartSampleTags(cursor, bank + start, (int)(size - start));
    return true;
}

// Reads every region of every patch once with ReadRegion, the same reader that SndPlayPatch uses,
// so a stream that passes here can be read to its end later. Table and channel data ranges are
// left to RegionPlayable at note time. *sizeOut is written on success only.
bool BankValid(const uint8_t *bank, uint32_t bytes, uint32_t *sizeOut)
{
    if (bank == nullptr || bytes < SND_BANK_HEADER) return false;
    const uint64_t size = (uint64_t)Le32(bank + 8) + Le32(bank + 12);
    const uint32_t count = Le16(bank + 6);
    // The size has to cover the header and the offset table before the loop reads from it. The
    // upper limit is there because the size is handed on as an int, to the tag cursor and from
    // SndBankSize.
    if (size > bytes || size < SND_BANK_HEADER + 4ull * count || size > 0x7FFFFFFF) return false;
    for (uint32_t i = 0; i < count; i++)
    {
        // An offset of 0 marks an empty patch, which is allowed; playing it gives
        // SND_ERR_BAD_INDEX through PatchStream.
        if (Le32(bank + SND_BANK_HEADER + 4 * i) == 0) continue;
        SndTagCursor c;
        if (!PatchStream(bank, (uint32_t)size, (int)i, &c)) return false;
        Region r;
        ReadResult result;
        int regions = 0;
        // The count bounds the work spent on one patch: more than 4096 regions refuse the bank.
        while ((result = ReadRegion(c, r)) == REGION_READ)
            if (++regions > 4096) return false;
        if (result == MALFORMED) return false;
    }
    *sizeOut = (uint32_t)size;
    return true;
}

// What the regions started by one SndPlayPatch call have in common. Params points to that call's
// clamped copy, so the context must not outlive it.
struct NoteContext
{
    int BankIndex;
    int PatchIndex;
    const uint8_t *Bank;
    uint32_t Size;
    const SndNoteParams *Params;
};

// Undoes an allocation whose channel setup failed. The slots are released directly rather than
// through SndVoiceFinished, as the new voice has no set to look after yet. The fresh age stamp
// puts them behind slots that have been free for longer.
void FreeGroup(int master)
{
    const SndVoiceSlot *m = &gSnd.VoiceTable[master];
    const int n = m->GroupSize;
    int16_t group[6];
    std::memcpy(group, m->GroupSlots, sizeof(group));
    for (int k = n - 1; k >= 0; k--)
    {
        SndMixChannelStop(group[k]);
        gSnd.VoiceTable[group[k]].Active = 0;
        gSnd.VoiceTable[group[k]].AgeStamp = gSnd.TickCounter;
    }
}

// Starts one region; the handle or a negative code.
int StartNote(const NoteContext &note, const Region &r, int detune)
{
    const SndNoteParams &p = *note.Params;
    const SndSettableParams &s = gSnd.Params.Settable;
    // The code returned when no voice class suits the region.
    int result = SND_ERR_NOTHING_FREE;
    // Classes are tried in their settings order, and the first that both matches the region and
    // yields enough slots takes the note. A failure moves on to the next class, and the last
    // failure is what the caller sees.
    for (int k = 0; k < s.VoiceClassCount; k++)
    {
        const int bits = SndMatchVoiceClass(s.VoiceClasses[k], r.ClassBits);
        if (bits == 0) continue;
        int32_t handle = -1;
        // This may end other sounds to make room. The slots come back zeroed, with the master
        // holding the group list, so fields not set below start at 0.
        const int master = SndAllocVoices(r.Channels, r.Priority, &handle, 0, gSnd.VoiceTableSize);
        if (master < 0)
        {
            result = master;
            continue;
        }
        SndVoiceSlot *m = &gSnd.VoiceTable[master];
        int pan = r.Pan + RandomSpread(r.PanRandom);
        // The random spread can push the pan past either end, so it is held to 0..127 before the
        // curve is looked up.
        pan = pan < 0 ? 0 : pan > 127 ? 127 : pan;
        const int16_t panOffset = PanCurveValue(pan);
        // Pitch is in cents, 100 to a key: key 72 on a region with root key 60 gives 1200, one
        // octave up, before tuning and random parts. detune is drawn once in SndPlayPatch, so
        // regions of the same note shift together.
        m->BasePitch = (int16_t)(r.Tuning + (p.Key - r.RootKey) * 100 + detune + RandomSpread(r.PitchRandom));
        m->KeyTable = r.KeyTable;
        m->KeyFollowDepth = (int16_t)(r.KeyFollow * 100);
        m->KeyFollowPosition = p.Controller;
        int velocity = r.Volume + RandomSpread(r.VolumeRandom);
        velocity = velocity > 127 ? 127 : velocity < 0 ? 0 : velocity;
        // Scales the region's volume by the note's velocity: 100 and 64 give 6400 / 127 = 50.
        velocity = velocity * p.Velocity / 127;
        uint8_t tremoloStart = 0, pitchStart = 0;
        // The first modulo limits how far into the table the start may fall, the second keeps it
        // inside the table. Every channel of the region gets the same start, so their tremolo runs
        // in step.
        if (r.TremoloRandom != 0 && r.TremoloLength > 0)
            tremoloStart = (uint8_t)(SndRandom() % (uint32_t)(r.TremoloRandom > 0 ? r.TremoloRandom : 1) %
                                     (uint32_t)r.TremoloLength);
        if (r.PitchRandomStart != 0 && r.PitchLength > 0) pitchStart = (uint8_t)(SndRandom() % (uint32_t)r.PitchLength);
        m->PitchTable = r.PitchLength > 0 ? r.PitchTable : nullptr;
        m->PitchTableSteps = (uint8_t)(r.PitchLength > 255 ? 255 : r.PitchLength > 0 ? r.PitchLength : 0);
        m->PitchTableDepth = (int16_t)r.PitchDepth;
        m->PitchTableIndex = pitchStart;
        m->StretchFactor = p.StretchFactor;
        m->PitchMultiplier = p.PitchMultiplier;
        // A ratio of 0 tells SndUpdateVoicePitch to work it out afresh from the pitch fields set
        // above, which is why the call comes after them.
        m->PitchRatio = 0;
        SndUpdateVoicePitch(master);
        m->BankSlot = (int16_t)note.BankIndex;
        m->PatchIndex = (int16_t)note.PatchIndex;
        m->LoopFlag = r.LoopFlag;
        m->SampleLength = (uint32_t)r.Length;
        m->SourceRate = (uint16_t)r.Rate;
        m->Codec = (uint8_t)r.Codec;
        m->GroupSize = (uint8_t)r.Channels;
        m->PanOffset = panOffset;
        // A two-channel sound on a two-speaker layout keeps the default channel angles; its own
        // pan offsets are dropped.
        const bool stereoPair = r.Channels == 2 && SndLayoutCode() == 1;
        for (int k2 = 0; k2 < 6; k2++)
            m->ChannelPanOffsets[k2] = stereoPair ? 0 : r.ChannelPan[k2];
        for (int g = 0; g < r.Channels; g++)
        {
            SndVoiceSlot *v = &gSnd.VoiceTable[m->GroupSlots[g]];
            v->VoiceClass = (int16_t)bits;
            // Set on every slot of the group, not just the master, so that SndReleaseBank can find
            // a channel whose master has already ended.
            v->BankSlot = (int16_t)note.BankIndex;
            v->Velocity = (uint8_t)velocity;
            v->ChannelLevel = p.ChannelLevel;
            v->Volume = (float)p.Volume / 127.0f;
            v->VolumeStep = 0.0f;
            // The level is 16.16 fixed point: 127 becomes 8323072. Level, points and count must be
            // in place before SndStartVoiceEnvelope, which measures the first step from them.
            v->EnvelopeLevel = r.EnvelopeStart * 65536;
            v->EnvelopePoints = r.EnvelopePoints;
            v->EnvelopePointCount = (uint8_t)(r.EnvelopePoints != nullptr ? r.EnvelopeCount : 1);
            v->EnvelopeOption = (uint8_t)r.EnvelopeOption;
            SndStartVoiceEnvelope(v);
            v->GainCurve = r.GainCurve;
            v->TremoloTable = r.TremoloLength > 0 ? r.TremoloTable : nullptr;
            v->TremoloSteps = (uint8_t)(r.TremoloLength > 255 ? 255 : r.TremoloLength > 0 ? r.TremoloLength : 0);
            v->TremoloIndex = tremoloStart;
            v->LowFrequency = r.Channels == 6 && g == 5;
            v->SendLevel = p.SendLevel;
            v->SendGains[0] = (float)p.SendLevel / 127.0f;
            v->LowPassFrequency = p.LowPass;
            v->HighPassFrequency = p.HighPass;
            // A single channel can be placed by the note: its own offset, the note's angle and the
            // region's pan add up. With more channels the layout decides the angles and the note's
            // pan is not used.
            if (r.Channels == 1)
            {
                v->PanAngle = SndLayoutCode() == 0 ? 0 : (int16_t)(m->ChannelPanOffsets[0] + p.PanAngle + panOffset);
                v->PanSpread = p.PanSpread;
            }
            else v->PanAngle = (int16_t)(SndDefaultChannelAngle(r.Channels, g) + m->ChannelPanOffsets[g]);
        }
        // The mix frame's channels.
        bool ok = true;
        for (int g = 0; g < r.Channels && ok; g++)
        {
            SndMixChannelDesc d{};
            d.Codec = r.Codec;
            d.SourceKind = 1;
            d.Data = note.Bank + r.DataOffset[g];
            // The limit given to the mixer is the rest of the bank after the offset, not the
            // length of this channel's data.
            d.DataBytes = (int32_t)(note.Size - (uint32_t)r.DataOffset[g]);
            d.Length = r.Length;
            d.LoopStart = r.LoopFlag > 0 ? r.LoopStart : -1;
            d.LoopEnd = r.Length - 1;
            d.StretchData = r.Stretch[g];
            d.StretchBytes = (int32_t)r.StretchBytes[g];
            d.StretchFactor = p.StretchFactor;
            ok = SndMixChannelSetup(m->GroupSlots[g], d);
        }
        // Channels set up before the failing one are released with the rest of the group, and the
        // next voice class is tried.
        if (!ok)
        {
            FreeGroup(master);
            result = SND_ERR_NOTHING_FREE;
            continue;
        }
        SndApplyVoiceRate(master);
        for (int g = 0; g < r.Channels; g++)
        {
            // Gain comes before pan: SndUpdateVoiceGain stores the slot's gain, and
            // SndUpdateVoicePan then fills the speaker gains, which were still zero, and sends
            // both to the mixer.
            const int slot = m->GroupSlots[g];
            SndUpdateVoiceGain(slot);
            SndUpdateVoicePan(slot);
            SndMixSetLowPass(slot, p.LowPass);
            SndMixSetHighPass(slot, p.HighPass);
            SndMixSetStretch(slot, p.StretchFactor);
        }
        // Starting is a loop of its own, so that no channel runs while another of its group is
        // still being set up.
        for (int g = 0; g < r.Channels; g++)
            SndMixChannelStart(m->GroupSlots[g]);
        return handle;
    }
    return result;
}

} // namespace

// The list is filled in the order in which the struct declares its fields, so a field added or
// moved there must be moved here as well. Key 60 equals the default root key, which gives a plain
// region its unshifted pitch.
void SndInitNoteParams(SndNoteParams *p)
{
    *p = SndNoteParams{127, 64, 60, 127, 127, 0, 0, 0, 4096, 4096, 4096, 65535, 0};
}

// The range is half to double the neutral 4096, the same that SND_VOICE_OP_STRETCH is held to.
void SndClampNoteParams(SndNoteParams *p)
{
    if (p->StretchFactor < 2048) p->StretchFactor = 2048;
    if (p->StretchFactor > 8192) p->StretchFactor = 8192;
}

int SndRegisterBank(int *index, const void *bank, uint32_t bytes)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    int slot = -1;
    for (int i = 0; i < gSnd.BankTableSize && slot < 0; i++)
        if (gSnd.BankTable[i].Bank == nullptr && !gSnd.BankTable[i].Busy) slot = i;
    if (slot < 0) return SND_ERR_NOTHING_FREE;
    SndBankSlot &b = gSnd.BankTable[slot];
    // Busy reserves the slot while the bank is being checked: the search above passes over it, and
    // SndCheckBank answers SND_ERR_BUSY in the meantime.
    b.Busy = 1;
    uint32_t size = 0;
    if (!BankValid((const uint8_t *)bank, bytes, &size))
    {
        b.Busy = 0;
        SysPrintAlert("sound: a bank whose size, patch offsets or tags leave its block was refused\n");
        return SND_ERR_BAD_INDEX;
    }
    // The bank is used in place, not copied, so the caller's memory has to remain valid until the
    // bank is released or moved. Address and size are stored before Busy is cleared.
    b.Bank = (const uint8_t *)bank;
    b.Size = size;
    b.Busy = 0;
    *index = slot;
    return 8;
}

int SndReleaseBank(int index)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    if (index == -1)
    {
        // Results are ignored here because empty slots answer SND_ERR_BAD_INDEX.
        for (int i = 0; i < gSnd.BankTableSize; i++)
            SndReleaseBank(i);
        return SND_OK;
    }
    SndBankSlot *b = BankSlot(index);
    if (b == nullptr || b->Bank == nullptr || b->Busy) return SND_ERR_BAD_INDEX;
    SndLock();
    // First the sounds are ended by their masters' handles, which also ends the sets they belong
    // to. The lock is held until the slot is empty.
    for (int i = 0; i < gSnd.VoiceTableSize; i++)
    {
        const SndVoiceSlot &v = gSnd.VoiceTable[i];
        if (v.Active != 0 && v.Handle >= 0 && v.BankSlot == index) SndStopVoice(v.Handle);
    }
    // Channels whose master ended before them still read the bank.
    for (int i = 0; i < gSnd.VoiceTableSize; i++)
        if (gSnd.VoiceTable[i].Active != 0 && gSnd.VoiceTable[i].BankSlot == index)
        {
            SndMixChannelStop(i);
            SndVoiceFinished(i);
        }
    b->Bank = nullptr;
    b->Size = 0;
    SndUnlock();
    return SND_OK;
}

int SndBankSize(int index)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    SndBankSlot *b = BankSlot(index);
    return b != nullptr && b->Bank != nullptr ? (int)b->Size : SND_ERR_BAD_INDEX;
}

// Patch offsets count from their entries and data offsets from the bank's start, so the bytes can
// move without being rewritten. memmove allows the old and new blocks to overlap.
int SndMoveBank(void *newAddress, int index)
{
    SndBankSlot *b = BankSlot(index);
    if (b == nullptr || b->Bank == nullptr || newAddress == nullptr) return SND_ERR_BAD_INDEX;
    if (newAddress != b->Bank) std::memmove(newAddress, b->Bank, b->Size);
    b->Bank = (const uint8_t *)newAddress;
    return SND_OK;
}

int SndCheckBank(int index)
{
    SndBankSlot *b = BankSlot(index);
    if (b == nullptr) return SND_ERR_BAD_INDEX;
    // Tested before the address, since a slot under registration has no address yet and would
    // otherwise look empty.
    if (b->Busy) return SND_ERR_BUSY;
    return b->Bank != nullptr ? SND_OK : SND_ERR_BAD_INDEX;
}

const uint8_t *SndBankAddress(int index)
{
    SndBankSlot *b = BankSlot(index);
    return b != nullptr ? b->Bank : nullptr;
}

void SndSetBankBusy(int index, bool busy)
{
    SndBankSlot *b = BankSlot(index);
    if (b != nullptr) b->Busy = busy ? 1 : 0;
}

// Returns the patch's start including the 4 bytes that PatchStream skips. No size is passed in, so
// the offsets are taken as they stand; the bank must be one that passes the registration checks.
const uint8_t *SndGetPatch(const uint8_t *bank, int patchIndex)
{
    if (bank == nullptr) return nullptr;
    const uint32_t count = Le16(bank + 6);
    if (patchIndex < 0 || (uint32_t)patchIndex >= count) return nullptr;
    const uint32_t entry = SND_BANK_HEADER + 4 * (uint32_t)patchIndex;
    const uint32_t offset = Le32(bank + entry);
    return offset == 0 ? nullptr : bank + entry + offset;
}

int SndPlayPatch(int bankIndex, int patchIndex, const SndNoteParams *params)
{
    if (!gSnd.Initialised) return SND_ERR_NOT_READY;
    SndBankSlot *b = BankSlot(bankIndex);
    if (b == nullptr || b->Bank == nullptr || b->Busy || params == nullptr) return SND_ERR_BAD_INDEX;
    SndTagCursor c;
    if (!PatchStream(b->Bank, b->Size, patchIndex, &c)) return SND_ERR_BAD_INDEX;
    // The clamp works on a copy and leaves the caller's parameters as they were.
    SndNoteParams p = *params;
    SndClampNoteParams(&p);
    const NoteContext note{bankIndex, patchIndex, b->Bank, b->Size, &p};
    const uint8_t setId = SndNewSetId();
    int32_t handles[64];
    int count = 0, last = SND_ERR_NOTHING_FREE, detune = 0;
    bool first = true;
    Region r;
    while (ReadRegion(c, r) == REGION_READ)
    {
        // The first region's detune holds for the whole patch, even if that region itself does not
        // take the note.
        if (first && r.Detune != 0) detune = RandomSpread(r.Detune);
        first = false;
        if (p.Velocity < r.LowVelocity || p.Velocity > r.HighVelocity || p.Key < r.LowKey || p.Key > r.HighKey)
            continue;
        if (!RegionPlayable(r, b->Bank, b->Size)) continue;
        const int result = StartNote(note, r, detune);
        last = result;
        // The patch starts as a whole or not at all. The voices started so far have no set id yet,
        // so each must be stopped by its own handle.
        if (result < 0)
        {
            for (int k = 0; k < count; k++)
                SndStopVoice(handles[k]);
            return result;
        }
        if (count < 64) handles[count++] = result;
    }
    int kept = 0;
    // Starting a later region can steal the slots of an earlier one, so handles that no longer
    // name a live voice are dropped before the set is formed.
    for (int k = 0; k < count; k++)
        if (SndVoiceIndex(handles[k]) >= 0) handles[kept++] = handles[k];
    // When no region took the note, last still holds SND_ERR_NOTHING_FREE.
    if (kept == 0) return last;
    for (int k = 0; k < kept; k++)
    {
        // The low byte of a handle is its slot. A single voice gets set id 0, meaning no set;
        // otherwise the last voice becomes the holder, and its handle is returned for the whole
        // sound.
        SndVoiceSlot &m = gSnd.VoiceTable[handles[k] & 0xFF];
        m.SetId = kept == 1 ? 0 : setId;
        m.SetHolder = kept > 1 && k == kept - 1;
    }
    return handles[kept - 1];
}

int SndGetSampleInfo(int bankIndex, int patchIndex, SndPatchSample *out)
{
    SndBankSlot *b = BankSlot(bankIndex);
    if (b == nullptr || b->Bank == nullptr || b->Busy) return SND_ERR_BAD_INDEX;
    SndTagCursor c;
    if (!PatchStream(b->Bank, b->Size, patchIndex, &c)) return SND_ERR_BAD_INDEX;
    Region r;
    // Only the first region is read, whatever keys or velocities it covers.
    if (ReadRegion(c, r) != REGION_READ) return SND_ERR_BAD_INDEX;
    std::memset(out, 0, sizeof(*out));
    out->Rate = (uint16_t)r.Rate;
    out->Channels = (uint8_t)r.Channels;
    out->Codec = (uint8_t)r.Codec;
    out->LengthFrames = r.Length;
    // The channel count has not been checked by RegionPlayable here, so the loop is bounded by the
    // array as well. An offset outside the bank gives null.
    for (int k = 0; k < 6 && k < r.Channels; k++)
        out->ChannelData[k] = r.DataOffset[k] >= 0 && (uint32_t)r.DataOffset[k] < b->Size ? b->Bank + r.DataOffset[k] : nullptr;
    return SND_OK;
}
