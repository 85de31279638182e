/*
 * Keeps one voice fed from two buffers that circulate between the queue and Fill. Start queues
 * both as silence; when the queue has consumed one, Consumed hands it to Fill, which writes the
 * next chunk into it and pushes it again. Fill moves CurrentPosition towards the target from
 * SetTarget while ReadPosition plays on at recording speed, and whole-cycle jumps bring the two
 * together. Bind and SetTarget change their fields under the sound lock because fills run on
 * another thread.
 */
#include "audio/engine/GinPlayer.h"

#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/streams/SampleQueue.h"

#include <cmath>
#include <cstring>

namespace
{

void Consumed(const uint8_t *data, void *owner) { ((GinPlayer *)owner)->Fill((int16_t *)data); }

} // namespace

int GinPlayerMemorySize() { return GIN_PLAYER_BUFFER_BYTES + SndQueueSize(GIN_QUEUE_ENTRIES); }

GinPlayer::GinPlayer(void *memory, int size)
{
    if (memory == nullptr || size <= 0) return;
    const int overhead = SndQueueSize(GIN_QUEUE_ENTRIES);
    // The queue sits at the end of the memory, on an 8-byte boundary.
    const uintptr_t base = (uintptr_t)memory;
    const uintptr_t queueAt = (base + (uintptr_t)size - (uintptr_t)overhead) & ~(uintptr_t)7;
    if (size < overhead || queueAt < base) return;
    const int rest = (int)(queueAt - base);
    if (rest <= 319) return;
    // Two equal buffers of 16-bit samples share the rest. From 2208 bytes each gets 552 samples;
    // at 44100 Hz a chunk of 485 and a crossfade of 22 fit.
    Capacity = rest / 8 * 2;
    Buffers[0] = (int16_t *)memory;
    Buffers[1] = Buffers[0] + Capacity;
    const int q = SndCreateQueue(Consumed, nullptr, this, (void *)queueAt, overhead);
    Queue = q >= 0 ? q : -1;
}

GinPlayer::~GinPlayer()
{
    if (Queue < 0) return;
    SndQueueStop(Queue);
    SndReleaseQueue(Queue);
}

bool GinPlayer::Bind(GinData *data)
{
    if (data == nullptr || data->SampleRate == 0 || data->Blocks == nullptr) return false;
    const int32_t rate = data->SampleRate & 0xFFFF;
    // A started voice runs at a fixed rate, so once Start has set Rate only data of the same rate
    // can replace the old.
    if (rate == 0 || (Rate != 0 && Rate != rate)) return false;
    const int32_t chunk = (int32_t)std::lround(rate * 0.011);
    const int32_t crossfade = (int32_t)std::lround(rate * 0.0005);
    // A jump near the end of a chunk makes Fill write the crossfade beyond it, so a buffer needs
    // room for both.
    if (chunk + crossfade > Capacity) return false;
    SndLock();
    GrainLength = chunk;
    ChunkLength = chunk;
    CrossfadeLength = crossfade;
    Data = data;
    SndUnlock();
    return true;
}

void GinPlayer::Push(int16_t *buffer, bool first)
{
    SndQueueBlock b{};
    b.Length = (uint32_t)ChunkLength | (first ? 0u : (uint32_t)SND_QUEUE_CONTINUES);
    b.Bytes = ChunkLength * 2;
    b.Data[0] = (const uint8_t *)buffer;
    SndLock();
    SndQueuePush(Queue, b);  // a full queue drops the chunk
    SndUnlock();
}

int GinPlayer::Start(float speed)
{
    if (Queue < 0 || Data == nullptr) return -1;
    if (Voice >= 0 || SndQueueVoice(Queue) >= 0) SndQueueStop(Queue);
    Voice = -1;
    SndQueueFlush(Queue);
    const int32_t position = Data->PositionForSpeed(speed);
    ReadPosition = CurrentPosition = TargetPosition = position;
    StepsLeft = 1;
    GrainLeft = GrainLength;
    CycleIndex = Data->CycleForPosition(position);
    const int32_t rate = Data->SampleRate & 0xFFFF;
    SndNoteParams note;
    SndInitNoteParams(&note);
    SndLock();
    const int voice = SndQueuePlay(Queue, SndStreamFormat{rate, 1, SND_CODEC_PCM16}, note);
    if (voice >= 0)
    {
        std::memset(Buffers[0], 0, (size_t)Capacity * 2 * sizeof(int16_t));
        Push(Buffers[0], true);
        Push(Buffers[1], false);
    }
    Voice = voice >= 0 ? voice : -1;
    Rate = rate;
    SndUnlock();
    return Voice;
}

void GinPlayer::SetTarget(float speed, int milliseconds)
{
    if (Data == nullptr) return;
    SndLock();
    TargetPosition = Data->PositionForSpeed(speed);
    // One step is one 11 ms chunk: 100 ms gives 9 + 1 = 10. The added 1 keeps Fill from dividing
    // by zero.
    StepsLeft = (milliseconds > 0 ? milliseconds / 11 : 0) + 1;
    SndUnlock();
}

// Recording samples from the read position on; past the recording's end
// the output is silent rather than stale.
void GinPlayer::Output(int16_t *out, int32_t count)
{
    if (count <= 0) return;
    if (!Data->ReadSamples(ReadPosition, count, out)) std::memset(out, 0, (size_t)count * sizeof(int16_t));
}

void GinPlayer::Fill(int16_t *buffer)
{
    if (Data == nullptr || Rate == 0 || buffer == nullptr) return;
    GinData &d = *Data;
    const int32_t chunk = ChunkLength;
    CycleIndex = d.CycleForPosition(CurrentPosition);
    // Dividing the remaining distance by the remaining steps makes a straight ramp: 900 samples in
    // 3 steps move 300 each time.
    const float step = (float)(TargetPosition - CurrentPosition) / (float)StepsLeft;

    // Jump planning: where the reader's lag behind the current position
    // crosses a whole number of cycles during this chunk.
    float g = 1.0f;
    int jump = 0;
    if (GrainLeft < chunk)
    {
        const float cRead = d.CycleForPosition(ReadPosition);
        const float cCur = CycleIndex;
        const float lenCur = d.CycleLength(cCur);
        const float lenRead = d.CycleLength(cRead);
        if (lenCur > 0.0f && lenRead > 0.0f)
        {
            const float t = cCur - cRead;
            // In cycles, t is the reader's lag now, u its change over this chunk, a the lag when
            // the grain ends and b the lag when the chunk ends.
            const float u = step / lenCur - (float)chunk / lenRead;
            const float v = (float)GrainLeft / (float)chunk;
            const float a = t + v * u;
            const float b = t + u;
            if (std::floor(a) == std::floor(b))
            {
                // No whole number is crossed here. A lag beyond a chunk's change, rounded up,
                // loses its whole cycles when the grain ends; a smaller one waits for a crossing.
                if (std::ceil(std::fabs(u)) < std::fabs(a))
                {
                    jump = (int)std::floor(a);
                    g = v;
                }
            }
            else
            {
                jump = a < b ? (int)std::ceil(a) : (int)std::floor(a);
                // With t = 2.5, u = -1 and v = 0.2 the lag falls from 2.3 to 1.5, so jump is 2 and
                // g is 0.5: half the chunk plays first.
                g = ((float)jump - t) / u;
            }
            if (jump == 0) g = 1.0f;
            if (!(g >= 0.0f)) g = 0.0f;
            if (g > 1.0f) g = 1.0f;
        }
    }

    const int32_t first = (int32_t)std::lround(g * (float)chunk);
    Output(buffer, first);
    ReadPosition += first;
    GrainLeft = GrainLeft > first ? GrainLeft - first : 0;

    if (jump != 0)
    {
        const int32_t fade = CrossfadeLength;
        int16_t *tail = buffer + first;
        Output(tail, fade);
        // Adding whole cycles keeps the place within the cycle, so the two crossfaded pieces line
        // up.
        ReadPosition = d.PositionForCycle(d.CycleForPosition(ReadPosition) + (float)jump);
        int16_t head[64];
        const int32_t n = fade < 64 ? fade : 64;
        Output(head, n);
        for (int32_t i = 0; i < n; i++)
        {
            const float w = (float)i / (float)fade;
            tail[i] = (int16_t)std::lround((float)tail[i] * (1.0f - w) + (float)head[i] * w);
        }
        ReadPosition += fade;
        GrainLeft = GrainLength - fade;
        const int32_t rest = chunk - first - fade;
        Output(buffer + first + fade, rest);
        if (rest > 0) ReadPosition += rest;
    }

    CurrentPosition = (int32_t)std::lround((float)CurrentPosition + step);
    StepsLeft = StepsLeft > 1 ? StepsLeft - 1 : 1;
    Push(buffer, false);
}

float GinPlayer::EngineSpeed() const
{
    if (Rate == 0 || Data == nullptr) return 0.0f;
    const float length = Data->CycleLength(CycleIndex + 0.5f);
    // A cycle spans two revolutions, hence 120 rather than 60: 1764 samples at 44100 Hz give 3000
    // revolutions per minute.
    return length > 0.0f ? 120.0f * (float)Rate / length : 0.0f;
}
