#pragma once
// The engine's sound classes under their class records: the speed sources,
// the shift and launch controllers, the engine refinement and layer blend,
// the engine objects and the shift and spark-chatter sounds.

struct SndBase;
struct SndClassRecord;

// Whether a class record is one of the engine's classes.
bool IsEngineSoundClass(const SndClassRecord *record);
// The engine class of a record in the audio pool; null when the record is
// not an engine class or the pool refuses it.
SndBase *CreateEngineSoundClass(const SndClassRecord *record);
