#pragma once
// Scripts of front-end objects: keyed animations of an object's properties over a length of time
// (1200 units a second), with events that fire as the time passes them. One script per object is
// current; the package update advances it, fires its events, chains or loops, and writes the
// animated values into the object's property block.
#include <cstdint>

struct FEObject;
struct FEPackage;
class FEngine;

// Track value types (the property value types).
enum
{
    FE_VALUE_INT = 1,
    FE_VALUE_FLOAT = 2,
    FE_VALUE_VEC2 = 3,
    FE_VALUE_VEC3 = 4,
    FE_VALUE_QUAT = 5,
    FE_VALUE_COLOR = 6,
    FE_VALUE_MAX_SIZE = 16,
};

// Track interpolations.
enum
{
    FE_INTERP_STEP = 0,
    FE_INTERP_LINEAR = 1,
    FE_INTERP_NONE = 2,
    FE_INTERP_LINEAR_RELATIVE = 3,
    FE_INTERP_NONE_RELATIVE = 4,
};

const uint8_t FE_TRACK_FINISHED = 0x80;
const uint8_t FE_TRACK_LOOP_MASK = 0x7F;

// Script loop modes (flags bits 0 and 1).
enum
{
    FE_SCRIPT_ONCE = 0,
    FE_SCRIPT_LOOP = 1,
    FE_SCRIPT_PING_PONG = 2,
    FE_SCRIPT_STOP = 3,
};

struct FEKey
{
    int32_t Time;
    uint32_t Value[4];
};

struct FETrack
{
    uint8_t ValueType;
    uint8_t ValueSize;     // bytes, at most 16
    uint8_t Interp;
    uint8_t Flags;         // loop mode in bits 0-6, FE_TRACK_FINISHED
    int32_t Length;
    int8_t WordOffset;
    FEKey Base;
    uint8_t SharedKeys;    // Keys belongs to another track
    uint32_t KeyCount;
    FEKey *Keys;           // in time order

    // Adds to each word of the base the difference between value and the track's value at time.
    void RebaseAt(int32_t time, const uint32_t value[4]);
};

struct FEEvent
{
    uint32_t Message;
    int32_t Target;
    uint32_t Time;
};

struct FEScript
{
    FEScript *Next;
    uint32_t Length;
    int32_t Time;
    uint32_t Flags;
    FEScript *Chain;
    uint32_t ChainHash;    // the chained script's hash while loading
    uint32_t TrackCount;
    FETrack *Tracks;
    uint32_t EventCount;
    FEEvent *Events;
    char *Name;
    uint32_t NameHash;
};

// A script taken from the scripts' pool (blocks of 32), all fields cleared.
FEScript *FENewScript();
// Blocks the scripts' pool holds now.
int FEScriptPoolBlockCount();
void FEDeleteScript(FEScript *script);
// A copy keeping every field; with shareKeys the copy's tracks use the source's key lists.
FEScript *FECopyScript(const FEScript *script, bool shareKeys);
void FEFreeTrackKeys(FETrack *track);

// The object's script with the hash; null when none.
FEScript *FEFindScript(const FEObject *object, uint32_t hash);
// Makes the script current and captures its relative tracks (time unchanged).
void FESetCurrentScript(FEObject *object, FEScript *script);
// Makes the script with the hash current at time 0; nothing when already current (unless force)
// or when the object has no such script.
void FEStartScriptHash(FEObject *object, uint32_t hash, bool force);
// Captures the relative tracks of the current script.
void FEInitScriptTracks(FEObject *object);

// Evaluates one track at a time into the object's property block.
void FEEvaluateTrack(FEScript *script, int track, int32_t time, FEObject *object, bool running);
// Writes the script's tracks at its time into the object.
void FEApplyScript(FEPackage *package, FEObject *object, FEScript *script);
// One update of an object (its current script, events, chains, type step).
void FEUpdateObject(FEPackage *package, FEObject *object, int32_t dt);
// One update of every top-level object of the package.
void FEUpdateObjects(FEPackage *package, FEngine *engine, int32_t dt);
// Fires the script's events whose times lie in [from, to] (to inclusive only at the length).
void FEFireEvents(FEPackage *package, FEObject *object, FEScript *script, int32_t from, int32_t to);

// The global mask that decides whether updates clear the objects' changed bits: 0 clears them,
// all ones keeps them.
extern uint32_t gFEFlagKeepMask;

