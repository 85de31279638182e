/*
 * Runs keyed animations on objects and writes the results into their property blocks.
 * FEUpdateObjects walks a package's top-level objects; for each, FEUpdateObject moves the current
 * script's time on, fires the events passed, chains or wraps, and lets FEApplyScript evaluate the
 * tracks one by one. A linear track's value is its base combined with a key or a blend of two
 * keys, while a step track's keys are written as they are. Relative tracks must be captured
 * whenever a script becomes current, which FESetCurrentScript does through FEInitScriptTracks.
 * Object flag bits carry what has changed from one update to the next.
 */
#include "feng/FEScript.h"

#include "base/bAngle.h"
#include "gfxlib/animation/PoseBlend.h"
#include "feng/FEObject.h"
#include "feng/FEngineCore.h"
#include "feng/FEListObjects.h"
#include "feng/FENodePool.h"

#include <cmath>
#include <cstring>
#include <new>

uint32_t gFEFlagKeepMask = 0;

namespace
{

// Clears object bits only while the engine lets updates clear them.
void ClearBits(FEObject *object, uint32_t bits)
{
    object->Flags &= ~(bits & ~gFEFlagKeepMask);
}

// Only raises the bit; FEUpdateObject lowers it at its start once no changed bits are left.
void MarkRebuild(FEObject *object)
{
    if (object->Flags & FE_OBJ_CHANGED_BITS)
        object->Flags |= FE_OBJ_REBUILD;
}

// Counts words, not bytes. The four-word buffers below rely on ValueSize being at most 16.
int TrackWords(const FETrack &track)
{
    return track.ValueSize / 4;
}

void CopyWords(uint32_t *out, const uint32_t *in, int words)
{
    for (int i = 0; i < words; i++)
        out[i] = in[i];
}

// Key and property words hold either integers or the bits of a float; memcpy reinterprets them
// without breaking the aliasing rules as a pointer cast would.
float AsFloat(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

uint32_t AsWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Quaternions are left out although they hold floats: they are multiplied, not added, and callers
// branch on them first.
bool IsFloatType(int type)
{
    return type == FE_VALUE_FLOAT || type == FE_VALUE_VEC2 || type == FE_VALUE_VEC3;
}

// base combined with a key value.
void Combine(const FETrack &track, const uint32_t *key, uint32_t *out)
{
    const int words = TrackWords(track);
    // Rotations combine by multiplication. The order, key then base, must match
    // FEInitScriptTracks, which multiplies by the base's conjugate on the same side.
    if (track.ValueType == FE_VALUE_QUAT)
    {
        float k[4], b[4], r[4];
        for (int i = 0; i < 4; i++)
        {
            k[i] = AsFloat(key[i]);
            b[i] = AsFloat(track.Base.Value[i]);
        }
        ZJGL::QuatMultiply(k, b, r);
        for (int i = 0; i < 4; i++)
            out[i] = AsWord(r[i]);
        return;
    }
    for (int i = 0; i < words; i++)
    {
        if (IsFloatType(track.ValueType))
            out[i] = AsWord(AsFloat(key[i]) + AsFloat(track.Base.Value[i]));
        else
            out[i] = (uint32_t)((int32_t)key[i] + (int32_t)track.Base.Value[i]);
    }
}

void Slerp(const float *p, const float *kIn, float u, float *out)
{
    float k[4] = {kIn[0], kIn[1], kIn[2], kIn[3]};
    float d = p[0] * k[0] + p[1] * k[1] + p[2] * k[2] + p[3] * k[3];
    // A quaternion and its negation are the same rotation, so flipping one end when the dot
    // product is negative makes the blend take the shorter arc.
    if (d < 0.0f)
    {
        for (float &c : k)
            c = -c;
        d = -d;
    }
    if (d < 0.999f)
    {
        // The angle is an integer in bAngle units, so the weighted angles are cut to whole units
        // before their sines are taken.
        const int theta = bACos(d);
        const float s = bSin(theta);
        const float a = bSin((int)((1.0f - u) * (float)theta)) / s;
        const float b = bSin((int)(u * (float)theta)) / s;
        for (int i = 0; i < 4; i++)
            out[i] = p[i] * a + k[i] * b;
        return;
    }
    // For nearly equal rotations the sine divisor above would approach 0, so the words are blended
    // straight and scaled back to unit length.
    float len = 0.0f;
    for (int i = 0; i < 4; i++)
    {
        out[i] = p[i] + (k[i] - p[i]) * u;
        len += out[i] * out[i];
    }
    len = std::sqrt(len);
    if (len > 0.0f)
        for (int i = 0; i < 4; i++)
            out[i] /= len;
}

// base combined with the interpolation of p and k at u.
void Interpolate(const FETrack &track, const FEKey &p, const FEKey &k, float u, uint32_t *out)
{
    // At either end the key is used directly, which keeps its value exact, free of blend rounding.
    if (u == 0.0f)
        return Combine(track, p.Value, out);
    if (u == 1.0f)
        return Combine(track, k.Value, out);
    uint32_t mixed[4] = {0, 0, 0, 0};
    const int words = TrackWords(track);
    if (track.ValueType == FE_VALUE_QUAT)
    {
        float pf[4], kf[4], r[4];
        for (int i = 0; i < 4; i++)
        {
            pf[i] = AsFloat(p.Value[i]);
            kf[i] = AsFloat(k.Value[i]);
        }
        Slerp(pf, kf, u, r);
        for (int i = 0; i < 4; i++)
            mixed[i] = AsWord(r[i]);
    }
    else
    {
        for (int i = 0; i < words; i++)
        {
            if (IsFloatType(track.ValueType))
            {
                const float a = AsFloat(p.Value[i]), b = AsFloat(k.Value[i]);
                mixed[i] = AsWord(a + (b - a) * u);
            }
            else
            {
                const int32_t a = (int32_t)p.Value[i], b = (int32_t)k.Value[i];
                // Adding 0.5 before the cast rounds a rising difference to the nearest integer:
                // from 10 to 20 at 0.25 the step is 2.5, and the result 13.
                mixed[i] = (uint32_t)(a + (int32_t)((float)(b - a) * u + 0.5f));
            }
        }
    }
    Combine(track, mixed, out);
}

// Index of the first key whose time is at least t, or the last key.
uint32_t FindKey(const FETrack &track, int32_t t)
{
    // The scan stops at the first match, so it depends on the keys being in time order.
    for (uint32_t i = 0; i < track.KeyCount; i++)
        if (track.Keys[i].Time >= t)
            return i;
    // Needs at least one key; with KeyCount 0 the unsigned subtraction would wrap. Callers test
    // for an empty list first.
    return track.KeyCount - 1;
}

float Fraction(float t, float from, float to)
{
    const float span = to - from;
    // Two keys at the same time would divide by zero; 0 picks the earlier key instead.
    return span <= 0.00001f ? 0.0f : (t - from) / span;
}

// Linear evaluation; false when nothing is produced (the base alone is written then).
void EvaluateLinear(const FETrack &track, int32_t t, uint32_t *out)
{
    const int loop = track.Flags & FE_TRACK_LOOP_MASK;
    // Loop mode 2 plays the track backwards after its length: with Length 100, t 130 reads the
    // value at 70.
    if (loop == 2 && t > track.Length)
        t = 2 * track.Length - t;
    if (loop > 2)
    {
        CopyWords(out, track.Base.Value, TrackWords(track));
        return;
    }
    const uint32_t ki = FindKey(track, t);
    const FEKey &k = track.Keys[ki];
    if (loop == 1)
    {
        const FEKey &first = track.Keys[0];
        const FEKey &last = track.Keys[track.KeyCount - 1];
        // Past the last key a looping track blends towards the first key of the next lap. With
        // Length 100 and keys at 10 and 80, t 95 lies between 80 and 110, so the fraction is 0.5.
        if (k.Time < t)
        {
            FEKey next = first;
            next.Time = first.Time + track.Length;
            Interpolate(track, last, next, Fraction((float)t, (float)last.Time, (float)next.Time), out);
            return;
        }
        if (k.Time == t)
            return Interpolate(track, k, k, 0.0f, out);
        if (ki == 0)
        {
            // Before the first key it blends from the last key of the lap before. With the same
            // keys, 80 becomes -20, and t 4 gives 24 / 30 = 0.8. Times 0 and 100 both give 2/3, so
            // the loop has no jump.
            FEKey prev = track.Keys[FindKey(track, track.Length)];
            prev.Time -= track.Length;
            Interpolate(track, prev, k, Fraction((float)t, (float)prev.Time, (float)k.Time), out);
            return;
        }
        const FEKey &p = track.Keys[ki - 1];
        Interpolate(track, p, k, Fraction((float)t, (float)p.Time, (float)k.Time), out);
        return;
    }
    // Without looping, times before the first key or after the last hold that key; only times
    // between two keys are blended.
    if (ki > 0 && t < k.Time)
    {
        const FEKey &p = track.Keys[ki - 1];
        Interpolate(track, p, k, Fraction((float)t, (float)p.Time, (float)k.Time), out);
        return;
    }
    Interpolate(track, k, k, 1.0f, out);
}

} // namespace

// Scripts come from blocks of 32; a block is given back when its last script goes, so nothing
// stays allocated once every package is gone. The pool itself lives for the whole run.
static FENodePool &ScriptPool()
{
    static FENodePool *pool = [] {
        FENodePool *p = new FENodePool((int)sizeof(FEScript), FE_LARGE_POOL_NODES);
        p->FreeEmptyBlocks = 1;
        return p;
    }();
    return *pool;
}

int FEScriptPoolBlockCount()
{
    return ScriptPool().BlockCount();
}

FEScript *FENewScript()
{
    // The parentheses value-initialise the script, so a reused pool record comes out zeroed too.
    // If the pool gives no record the heap serves, and FEDeleteScript tells the two apart by what
    // Release returns.
    void *record = ScriptPool().Acquire();
    return record != nullptr ? new (record) FEScript() : new FEScript();
}

// Deletes the list only when the track owns it. The track is left empty, so a second call does
// nothing and evaluation falls back to the base.
void FEFreeTrackKeys(FETrack *track)
{
    if (!track->SharedKeys)
        delete[] track->Keys;
    track->Keys = nullptr;
    track->KeyCount = 0;
    track->SharedKeys = 0;
}

// Does not unlink the script: the caller must first take it out of its object's list and out of
// other scripts' Chain. A script whose keys are shared must outlive the copies that use them.
void FEDeleteScript(FEScript *script)
{
    if (script == nullptr)
        return;
    for (uint32_t i = 0; i < script->TrackCount; i++)
        FEFreeTrackKeys(&script->Tracks[i]);
    delete[] script->Tracks;
    delete[] script->Events;
    delete[] script->Name;
    script->~FEScript();
    if (!ScriptPool().Release(script))
        ::operator delete(script); // taken from the heap when no block could be made
}

FEScript *FECopyScript(const FEScript *source, bool shareKeys)
{
    // The plain assignment copies every field, Chain included, so the copy still chains to the
    // source's chained script. The owned pointers are then replaced one by one with the copy's own
    // storage.
    FEScript *script = FENewScript();
    *script = *source;
    script->Next = nullptr;
    script->Name = nullptr;
    if (source->Name != nullptr)
    {
        const size_t n = std::strlen(source->Name) + 1;
        script->Name = new char[n];
        std::memcpy(script->Name, source->Name, n);
    }
    script->Tracks = source->TrackCount ? new FETrack[source->TrackCount] : nullptr;
    for (uint32_t i = 0; i < source->TrackCount; i++)
    {
        FETrack &t = script->Tracks[i];
        t = source->Tracks[i];
        if (shareKeys || t.KeyCount == 0)
        {
            // Marks borrowed keys so that FEFreeTrackKeys leaves them to their owner; a track
            // without keys borrows nothing.
            t.SharedKeys = t.KeyCount ? 1 : 0;
            continue;
        }
        t.SharedKeys = 0;
        t.Keys = new FEKey[t.KeyCount];
        std::memcpy(t.Keys, source->Tracks[i].Keys, sizeof(FEKey) * t.KeyCount);
    }
    script->Events = source->EventCount ? new FEEvent[source->EventCount] : nullptr;
    if (source->EventCount)
        std::memcpy(script->Events, source->Events, sizeof(FEEvent) * source->EventCount);
    return script;
}

FEScript *FEFindScript(const FEObject *object, uint32_t hash)
{
    for (FEScript *s = object->FirstScript; s != nullptr; s = s->Next)
        if (s->NameHash == hash)
            return s;
    return nullptr;
}

void FEInitScriptTracks(FEObject *object)
{
    FEScript *script = object->CurrentScript;
    if (script == nullptr)
        return;
    for (uint32_t i = 0; i < script->TrackCount; i++)
    {
        FETrack &track = script->Tracks[i];
        // Lets tracks without keys write their base once more for this run of the script.
        track.Flags &= ~FE_TRACK_FINISHED;
        if ((track.Interp != FE_INTERP_LINEAR_RELATIVE && track.Interp != FE_INTERP_NONE_RELATIVE) || track.KeyCount == 0)
            continue;
        const int words = TrackWords(track);
        const uint32_t *current = (const uint32_t *)object->PropInts(track.WordOffset, words);
        if (current == nullptr)
            continue;
        // The first key becomes the current property less the base, so the track starts where the
        // object is now: property 30 and base 10 give key 20, and evaluation adds the base back to
        // 30.
        uint32_t *key = track.Keys[0].Value;
        if (track.ValueType == FE_VALUE_QUAT)
        {
            float c[4], conj[4], r[4];
            for (int k = 0; k < 4; k++)
                c[k] = AsFloat(current[k]);
            // The conjugate of a unit quaternion is its inverse, so multiplying by it takes the
            // base out of the current rotation; Combine later puts it back.
            conj[0] = -AsFloat(track.Base.Value[0]);
            conj[1] = -AsFloat(track.Base.Value[1]);
            conj[2] = -AsFloat(track.Base.Value[2]);
            conj[3] = AsFloat(track.Base.Value[3]);
            ZJGL::QuatMultiply(c, conj, r);
            for (int k = 0; k < 4; k++)
                key[k] = AsWord(r[k]);
            continue;
        }
        for (int k = 0; k < words; k++)
        {
            if (IsFloatType(track.ValueType))
                key[k] = AsWord(AsFloat(current[k]) - AsFloat(track.Base.Value[k]));
            else
                key[k] = (uint32_t)((int32_t)current[k] - (int32_t)track.Base.Value[k]);
        }
    }
}

// The script must be made current first, because FEInitScriptTracks works on
// object->CurrentScript. A null script leaves the object with none.
void FESetCurrentScript(FEObject *object, FEScript *script)
{
    object->CurrentScript = script;
    FEInitScriptTracks(object);
}

void FEStartScriptHash(FEObject *object, uint32_t hash, bool force)
{
    FEScript *script = FEFindScript(object, hash);
    if (script == nullptr)
        return;
    if (script == object->CurrentScript && !force)
        return;
    script->Time = 0;
    FESetCurrentScript(object, script);
}

void FETrack::RebaseAt(int32_t time, const uint32_t value[4])
{
    uint32_t now[4] = {0, 0, 0, 0};
    // The other interpolations leave now at 0, so their base moves by the whole of value.
    if (Interp == FE_INTERP_STEP || Interp == FE_INTERP_LINEAR || Interp == FE_INTERP_LINEAR_RELATIVE)
    {
        if (KeyCount == 0)
            CopyWords(now, Base.Value, 4);
        else if (Interp == FE_INTERP_STEP)
            CopyWords(now, Keys[FindKey(*this, time)].Value, 4);
        else
            EvaluateLinear(*this, time, now);
    }
    // For an integer linear track with base 10 that gives 25 at this time, a value of 40 raises
    // the base to 25, and the track then gives 40 there.
    for (int i = 0; i < 4; i++)
        Base.Value[i] = (uint32_t)((int32_t)Base.Value[i] + ((int32_t)value[i] - (int32_t)now[i]));
    // A track without keys may already count as finished; it has to write its new base again.
    Flags &= ~FE_TRACK_FINISHED;
}

void FEEvaluateTrack(FEScript *script, int index, int32_t t, FEObject *object, bool running)
{
    FETrack &track = script->Tracks[index];
    if (running && (track.Flags & FE_TRACK_FINISHED))
        return;
    // These tracks produce no value, so the property keeps what it holds.
    if (track.Interp == FE_INTERP_NONE || track.Interp == FE_INTERP_NONE_RELATIVE)
        return;
    const int words = TrackWords(track);
    uint32_t *dest = (uint32_t *)object->PropInts(track.WordOffset, words);
    if (dest == nullptr || words == 0)
        return;
    uint32_t value[4] = {0, 0, 0, 0};
    if (track.KeyCount == 0)
        CopyWords(value, track.Base.Value, words);
    else if (track.Interp == FE_INTERP_STEP)
    {
        // Past its length a step track gives its base alone. This includes the resting time,
        // Length + 1, of a finished script as long as the track.
        if (t > track.Length)
            CopyWords(value, track.Base.Value, words);
        else
        {
            // FindKey looks ahead, so between two keys the earlier one is taken: with keys at 0,
            // 50 and 100, t 70 finds the key at 100 and uses the one at 50.
            const uint32_t ki = FindKey(track, t);
            const FEKey &k = track.Keys[ki];
            CopyWords(value, (ki > 0 && t < k.Time) ? track.Keys[ki - 1].Value : k.Value, words);
        }
    }
    else
        EvaluateLinear(track, t, value);
    CopyWords(dest, value, words);
    // Without keys the value cannot change, so one write while running is enough, until
    // FEInitScriptTracks or RebaseAt clears the bit.
    if (running && track.KeyCount == 0)
        track.Flags |= FE_TRACK_FINISHED;
}

void FEApplyScript(FEPackage *package, FEObject *object, FEScript *script)
{
    const int32_t t = script->Time;
    const bool running = package->Running != 0;
    const bool colourFirst = script->TrackCount > 0 && script->Tracks[0].WordOffset == FE_PROP_COLOR;
    if (running)
    {
        // The finished bit is read before the evaluation, so a colour track without keys counts as
        // changing on the update that writes it and stops counting on the next.
        if (colourFirst)
        {
            if (script->Tracks[0].Flags & FE_TRACK_FINISHED)
                ClearBits(object, FE_OBJ_COLOUR_CHANGING);
            else
                object->Flags |= FE_OBJ_COLOUR_CHANGING;
            FEEvaluateTrack(script, 0, t, object, true);
        }
        else
            ClearBits(object, FE_OBJ_COLOUR_CHANGING);
    }
    else if (colourFirst)
        FEEvaluateTrack(script, 0, t, object, false);

    // Read after the colour track has run, so an object whose alpha has just left 0 gets its other
    // tracks in the same update. At alpha 0 they are skipped.
    const int32_t *colour = object->PropInts(FE_PROP_COLOR, 4);
    const bool visible = colour != nullptr && colour[3] != 0;
    if (visible && script->TrackCount > 0)
    {
        bool allFinished = true;
        for (uint32_t i = 0; i < script->TrackCount; i++)
        {
            FEEvaluateTrack(script, (int)i, t, object, running);
            const FETrack &track = script->Tracks[i];
            // Only tracks that start in the first 16 property words keep the transform bit raised.
            if (track.WordOffset < 16 && !(track.Flags & FE_TRACK_FINISHED))
                allFinished = false;
        }
        if (running)
        {
            if (allFinished)
                ClearBits(object, FE_OBJ_TRANSFORM_CHANGING);
            else
                object->Flags |= FE_OBJ_TRANSFORM_CHANGING;
        }
    }
    else if (running)
        ClearBits(object, FE_OBJ_TRANSFORM_CHANGING);
    MarkRebuild(object);
}

void FEFireEvents(FEPackage *package, FEObject *object, FEScript *script, int32_t from, int32_t to)
{
    if (to < from)
        return;
    // The range leaves out its end, so an event on the border of two updates fires once: after 0
    // to 16 and 16 to 32, one at 16 has fired in the second. At the script's length the end moves
    // on by one, or events placed there would be missed.
    uint32_t end = (uint32_t)to;
    if ((uint32_t)to == script->Length)
        end = (uint32_t)to + 1;
    FEngine *engine = package->Engine;
    for (uint32_t i = 0; i < script->EventCount; i++)
    {
        const FEEvent &e = script->Events[i];
        if (e.Time < (uint32_t)from)
            continue;
        // Stopping here relies on the events being in time order.
        if (e.Time >= end)
            break;
        if (engine != nullptr)
            engine->FireEvent(package, object, e.Message, e.Target);
    }
}

void FEUpdateObject(FEPackage *package, FEObject *object, int32_t dt)
{
    // The rebuild bit stays as long as any changed bit does, then drops at the start of the next
    // update, unless gFEFlagKeepMask holds it.
    if (object->Flags & FE_OBJ_CHANGED_BITS)
        object->Flags |= FE_OBJ_REBUILD;
    else
        ClearBits(object, FE_OBJ_REBUILD);
    const bool running = package->Running != 0;
    FEScript *script = object->CurrentScript;
    int32_t old = 0;
    bool applied = false;
    if (script != nullptr)
    {
        const int32_t length = (int32_t)script->Length;
        old = script->Time;
        int32_t time = old + dt;
        if (time < 0)
            time = 0;
        script->Time = time;
        // A chain comes before the mode. Mode 3 has no branch below, so without a chain its time
        // just runs on and fires no events.
        const int mode = script->Flags & 3;
        // While the package is not running the time still moves, but nothing fires, chains or
        // wraps.
        if (time >= length && running)
        {
            if (script->Chain != nullptr)
            {
                // The ending script is applied before the switch, so the properties hold its final
                // values when the next script captures its relative tracks from them.
                FEApplyScript(package, object, script);
                const int32_t carry = time - length;
                script->Time = 0;
                FEFireEvents(package, object, script, old, length);
                FEScript *next = script->Chain;
                FESetCurrentScript(object, next);
                // The time left over goes to the next script: length 100, old time 90 and a step
                // of 25 give a carry of 15. Set after the switch, which leaves the time alone.
                next->Time = carry;
                FEFireEvents(package, object, next, 0, carry);
                script = next;
            }
            else if (mode == FE_SCRIPT_ONCE)
            {
                FEFireEvents(package, object, script, old, length);
                // One past the length marks a script that has ended. On the next update the range
                // from length + 1 back to length is empty, so the end events do not fire again.
                script->Time = length + 1;
            }
            else if (mode == FE_SCRIPT_LOOP)
            {
                if (length < 1)
                    script->Time = 0;
                else
                {
                    FEFireEvents(package, object, script, old, length);
                    // With length 100, 90 plus 25 fires the events from 90 to 100, wraps to 15 and
                    // fires those from 0 up to 15. Whole laps skipped by a long step fire nothing.
                    script->Time = time % length;
                    FEFireEvents(package, object, script, 0, script->Time);
                    FEInitScriptTracks(object);
                }
            }
            else if (mode == FE_SCRIPT_PING_PONG)
                script->Time = length < 1 ? 0 : time % (2 * length);
        }
        else if (time < length && running && script->EventCount > 0)
        {
            if (mode == FE_SCRIPT_ONCE)
                FEFireEvents(package, object, script, old, time);
            else if (mode == FE_SCRIPT_LOOP)
            {
                if (time < old)
                {
                    FEFireEvents(package, object, script, old, length);
                    FEFireEvents(package, object, script, 0, time);
                }
                else
                    FEFireEvents(package, object, script, old, time);
            }
            else if (mode == FE_SCRIPT_PING_PONG)
            {
                if (old < length)
                    FEFireEvents(package, object, script, old, time);
                else
                    FEFireEvents(package, object, script, 0, time);
            }
        }
        // Whichever script is current after the events and the chaining is the one applied.
        script = object->CurrentScript;
        // A finished script that did not move has its values in place already; only the dirty bit
        // makes it write them again.
        const bool restingOnce = running && old == script->Time && old == (int32_t)script->Length + 1;
        if (!restingOnce || (object->Flags & FE_OBJ_DIRTY))
        {
            FEApplyScript(package, object, script);
            applied = true;
        }
    }
    switch (object->Type)
    {
    case FE_OBJECT_LIST:
        if (object->List != nullptr)
            FEListUpdate(object, dt);
        break;
    case FE_OBJECT_GROUP:
        for (FEObject *child = object->FirstChild; child != nullptr; child = child->Next)
        {
            FEUpdateObject(package, child, dt);
            // Passed on after the child's own update, which would otherwise clear some of its bits
            // at its end; the child acts on them at its next update.
            child->Flags |= object->Flags & FE_OBJ_RESTART_BITS;
        }
        break;
    case FE_OBJECT_CODE_LIST:
        if (object->CodeList != nullptr)
            FECodeListUpdate(object, dt);
        break;
    case FE_OBJECT_MOVIE:
        if (running)
            object->MovieTime += (uint32_t)dt;
        break;
    default:
        break;
    }
    // FEApplyScript is skipped while a finished script rests, so the changing bits it would lower
    // are lowered here.
    if (script != nullptr && running && (script->Flags & 3) == FE_SCRIPT_ONCE && script->Time == old &&
        script->Time == (int32_t)script->Length + 1 && !(object->Flags & FE_OBJ_DIRTY))
        ClearBits(object, FE_OBJ_COLOUR_CHANGING | FE_OBJ_TRANSFORM_CHANGING);
    (void)applied;
    ClearBits(object, FE_OBJ_DIRTY);
    MarkRebuild(object);
}

// The engine is stored in the package before the walk because FEFireEvents takes it from there.
void FEUpdateObjects(FEPackage *package, FEngine *engine, int32_t dt)
{
    package->Engine = engine;
    package->TimeStep = (uint32_t)dt;
    for (FEObject *object = package->FirstObject; object != nullptr; object = object->Next)
        FEUpdateObject(package, object, dt);
}
