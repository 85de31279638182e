/*
 * Keeps the mean of a fixed ring of float samples, with a variant that also drops samples older
 * than a time window. Record adjusts Sum step by step, while Recompute rebuilds it from the slots
 * after a load or save. Loading checks the saved header against the live capacity before the
 * samples are taken over. The window variant wraps this with its times and puts its old samples
 * back on failure.
 */
#include "base/Average.h"

#include "base/SnapshotStream.h"

#include <cstdlib>
#include <cstring>

static int ClampCapacity(int capacity)
{
    if (capacity < 0)
        return 0;
    return capacity > AVERAGE_MAX_CAPACITY ? AVERAGE_MAX_CAPACITY : capacity;
}

Average::Average(int capacity) : Sum(0.0f), Mean(0.0f), Samples(InlineSamples)
{
    capacity = ClampCapacity(capacity);
    Capacity = (uint8_t)capacity;
    memset(InlineSamples, 0, sizeof(InlineSamples));
    if (capacity > AVERAGE_INLINE_SAMPLES)
    {
        // When the heap ring cannot be had, the average goes on with the inline slots and a
        // smaller Capacity, so loops must go by Capacity and not by the size asked for.
        Samples = (float *)calloc((size_t)capacity, sizeof(float));
        if (!Samples)
        {
            Samples = InlineSamples;
            Capacity = AVERAGE_INLINE_SAMPLES;
        }
    }
}

Average::~Average()
{
    if (Samples != InlineSamples)
        free(Samples);
}

void Average::Reset(float x)
{
    for (int i = 0; i < Capacity; i++)
        Samples[i] = x;
    Count = 0;
    Sum = x * (float)Capacity;
}

void Average::Fill(float x)
{
    for (int i = 0; i < Capacity; i++)
        Samples[i] = x;
    Count = Capacity;
    Mean = x;
    Sum = x * (float)Capacity;
}

void Average::Recompute()
{
    // Adds all slots but divides by Count, so unused slots must hold 0: with 3, 5, 0, 0 and Count
    // 2 the mean is 4. An empty average divides by 1 instead of 0.
    float sum = 0.0f;
    for (int i = 0; i < Capacity; i++)
        sum += Samples[i];
    Sum = sum;
    Mean = sum / (float)(Count ? Count : 1);
}

// Reads the four header bytes and checks them against this average: a saved
// state of another capacity or sample size would run past our samples.
bool AverageBase::ReadHeader(SnapshotStream *stream, uint8_t header[4]) const
{
    const int before = stream->Position;
    stream->Bytes(header, 4);
    if (stream->Position != before + 4)
        return false;
    bool fits = header[0] == SampleSize && header[1] == Capacity && header[2] <= Capacity &&
                (Capacity == 0 ? header[3] == 0 : header[3] < Capacity);
    if (!fits)
        stream->Fail();
    return fits;
}

bool AverageBase::Serialize(SnapshotStream *stream, void *samples)
{
    stream->BeginBlock("AverageBase");
    bool ok = true;
    int bytes = Capacity * SampleSize;
    if (stream->IsReading())
    {
        uint8_t header[4];
        ok = ReadHeader(stream, header);
        if (ok)
        {
            const int before = stream->Position;
            stream->Bytes(samples, bytes);
            ok = stream->Position == before + bytes;
            if (ok)
            {
                Count = header[2];
                NextIndex = header[3];
            }
        }
    }
    else
    {
        // Writes four neighbouring one-byte fields from SampleSize on, in the order ReadHeader
        // checks them: sample size, capacity, count, next index. Their layout in the class must
        // stay that way.
        stream->Bytes(&SampleSize, 4);
        if (SampleSize == 4)
        {
            for (int i = 0; i < Capacity; i++)
                stream->Value32((float *)samples + i);
        }
        else
            stream->Bytes(samples, bytes);
    }
    stream->EndBlock();
    ok = ok && !stream->Failed;
    // Sum and Mean are not stored. Recomputing after a save as well leaves the saver with the same
    // freshly added sum a loader gets; hashing leaves the average unchanged.
    if (ok && !stream->IsHashing())
        Recompute();
    return ok;
}

bool AverageCompress16::Serialize(SnapshotStream *stream, Average *average)
{
    stream->BeginBlock("AverageCompress16");
    bool ok = true;
    if (stream->IsReading())
    {
        uint8_t header[4];
        // Scratch space keeps the average untouched until every sample has been read.
        float samples[AVERAGE_MAX_CAPACITY];
        ok = average->ReadHeader(stream, header);
        for (int i = 0; ok && i < average->Capacity; i++)
        {
            const int before = stream->Position;
            stream->Value32(&samples[i]);
            ok = stream->Position == before + 4;
        }
        if (ok)
        {
            memcpy(average->Samples, samples, (size_t)average->Capacity * 4);
            average->Count = header[2];
            average->NextIndex = header[3];
        }
    }
    else
    {
        stream->Bytes(&average->SampleSize, 4);
        for (int i = 0; i < average->Capacity; i++)
            stream->Value32(&average->Samples[i]);
    }
    stream->EndBlock();
    ok = ok && !stream->Failed;
    if (ok && !stream->IsHashing())
        average->Recompute();
    return ok;
}

// A window holds window x rate samples, rounded, and at least one.
static int WindowCapacity(float window_seconds, float samples_per_second)
{
    // Adding 0.5 rounds to nearest: 0.5 s at 5 per second makes slots 3.0. The negated test below
    // also catches NaN, and the upper limit is tested before the cast to int.
    float slots = window_seconds * samples_per_second + 0.5f;
    if (!(slots >= 1.0f))
        return 1;
    return slots >= (float)AVERAGE_MAX_CAPACITY ? AVERAGE_MAX_CAPACITY : (int)slots;
}

AverageWindow::AverageWindow(float window_seconds, float samples_per_second)
    : Average(WindowCapacity(window_seconds, samples_per_second)),
      Window(window_seconds), Oldest(0), Times(nullptr)
{
    // Capacity is read after the base constructor has run, so Times matches the ring actually
    // obtained. Zeroed times mark empty slots.
    Times = (float *)calloc(Capacity ? Capacity : 1, sizeof(float));
}

AverageWindow::~AverageWindow()
{
    free(Times);
}

void AverageWindow::Record(float x, float time)
{
    if (Capacity == 0 || !Times)
        return;
    int slot = NextIndex;
    // A slot whose sample and time are both 0 is empty and raises Count; otherwise its old sample
    // leaves Sum and Count stays.
    if (Samples[slot] != 0.0f || Times[slot] != 0.0f)
        Sum -= Samples[slot];
    else if (Count < Capacity)
        Count++;
    Sum += x;
    Samples[slot] = x;
    Times[slot] = time;

    // Drop what has fallen out of the window, oldest first; one lap of the
    // ring at most, so empty slots cannot keep the walk going.
    for (int steps = 0; steps < Capacity && time - Times[Oldest] > Window; steps++)
    {
        // With a window of 1, a sample from 0.2 is dropped at 1.5 while one from 0.9 stays. Time 0
        // counts as empty here, so recorded times should be above 0.
        if (Times[Oldest] > 0.0f)
        {
            Sum -= Samples[Oldest];
            if (Count > 0)
                Count--;
            Samples[Oldest] = 0.0f;
            Times[Oldest] = 0.0f;
        }
        Oldest = (Oldest + 1) % Capacity;
    }
    NextIndex = (uint8_t)((slot + 1) % Capacity);
    Mean = Count ? Sum / (float)Count : 0.0f;
}

bool AverageWindow::Serialize(SnapshotStream *stream, bool compress16)
{
    stream->BeginBlock("AverageWindow");
    bool ok = true;
    if (stream->IsReading())
    {
        // Everything is read into scratch first and kept only when the
        // average part below accepts the saved capacity.
        int32_t oldest = 0;
        float times[AVERAGE_MAX_CAPACITY];
        float samples[AVERAGE_MAX_CAPACITY];
        // The base serializer can write into Samples before it fails, so the old contents are kept
        // for the rollback.
        memcpy(samples, Samples, (size_t)Capacity * 4);
        uint8_t count = Count, next = NextIndex;
        const int before = stream->Position;
        stream->Value32(&oldest);
        for (int i = 0; i < Capacity; i++)
            stream->Value32(&times[i]);
        ok = stream->Position == before + 4 + Capacity * 4;
        // Record indexes Times with this value, so it must lie inside the ring.
        ok = ok && oldest >= 0 && oldest < (Capacity ? Capacity : 1);
        if (ok)
            ok = compress16 ? AverageCompress16::Serialize(stream, this)
                            : AverageBase::Serialize(stream, Samples);
        if (ok)
        {
            Oldest = oldest;
            memcpy(Times, times, (size_t)Capacity * 4);
        }
        else
        {
            memcpy(Samples, samples, (size_t)Capacity * 4);
            Count = count;
            NextIndex = next;
            // Sum and Mean have no backup; they are rebuilt from the restored samples and Count.
            Recompute();
            stream->Fail();
        }
    }
    else
    {
        stream->Value32(&Oldest);
        for (int i = 0; i < Capacity; i++)
            stream->Value32(&Times[i]);
        ok = compress16 ? AverageCompress16::Serialize(stream, this)
                        : AverageBase::Serialize(stream, Samples);
    }
    stream->EndBlock();
    return ok && !stream->Failed;
}
