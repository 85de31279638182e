#pragma once
// Audio code modules. An ".abk" image carries the data of a module (class
// records, templates of their instances, voice nodes, the names it binds in
// the registry of named audio interfaces) and up to two sample banks; its
// first ten bytes name the code module that runs it. Code modules are
// host-native: they register by name at start-up with one tick function per
// class, and nothing in an image is ever made executable. An image whose
// call fix-up list is not empty is refused.
//
// The game creates objects of a module's classes through the registry; each
// gets an instance (a copy of the class's template) whose blocks follow the
// object's release, its posts, the functions it is attached to and the
// variables it watches. On every control tick the class's tick function runs
// with the instance and steers voices through the runtime operations.
//
// Image layout: little-endian, as the tools' module writer makes it. Words
// that an address fix-up names hold offsets within the module part; the code
// reads them through SndModuleAddress.

#include "medialib/sound/Csis.h"
#include "medialib/sound/SoundLibrary.h"

#include <cstdint>

enum
{
    SND_MODULE_HEADER = 88,
    SND_MODULE_NAME_BYTES = 10,
    SND_CLASS_RECORD = 60,
    SND_VOICE_NODE_HEADER = 28,
    SND_VOICE_NODE_PARAMETER = 12,
    SND_RUNTIME_OPERATIONS = 40,
    SND_INSTANCE_BLOCKS = 24,     // an instance's blocks start here
    SND_RELEASE_BLOCK = 20,
    SND_VARIABLE_BLOCK = 28,
    SND_MESSAGE_BLOCK = 20,       // + 4 a word
    SND_FUNCTION_BLOCK = 28,      // + 4 a word
};

struct SndModule;
struct SndModuleClass;
struct SndModuleInstance;

typedef void (*SndClassTick)(SndModuleInstance *instance);

// A code module: its name (as the images' first ten bytes hold it, zero
// padded) and its class table, indexed by the class records' tick-code word.
struct SndModuleCode
{
    const char *Name;
    int ClassCount;
    const SndClassTick *Ticks;
};

// Registers (or, with the same name, replaces) a code module; -9 when the
// table of code modules is full.
int SndRegisterModuleCode(const SndModuleCode *code);
void SndUnregisterModuleCode(const char *name);

typedef void *(*SndModuleMemoryCallback)(const uint8_t *image, uint32_t totalSize, uint32_t alignment);

// Loads and links a module from an image of imageBytes bytes: its id, or -10
// before start-up, -1 for an image that fails its checks (nothing
// registered), -6 when the memory callback gives nothing, or a bank's code.
int SndLoadModule(void *context, const uint8_t *image, uint32_t imageBytes, const char *name, int32_t value,
                  SndModuleMemoryCallback memory);
int SndUnloadModule(int id);
void SndUnloadAllModules();

// The instance's data (the copy of its class's template) and its size.
uint8_t *SndInstanceData(SndModuleInstance *instance);
uint32_t SndInstanceSize(SndModuleInstance *instance);
// The address of an offset within the instance's module part, or null.
uint8_t *SndModuleAddress(SndModuleInstance *instance, uint32_t offset, uint32_t bytes);
// The registry handle bound at an offset of the module part by the link list.
CsisHandle *SndModuleHandle(SndModuleInstance *instance, uint32_t offset);

// The runtime operations 0 to 39 that code modules call: each takes a record
// of the instance's data (records below) and answers a 32-bit value.
typedef int32_t (*SndRuntimeOperation)(SndModuleInstance *instance, void *record);
extern const SndRuntimeOperation gSndModuleRuntime[SND_RUNTIME_OPERATIONS];

// Records of the operations (in the instance's data; offsets are from the
// instance's start). Records of n inputs start with their 8-bit count.
struct SndOpBlock { uint32_t Offset; };                  // 0, 1, 2, 3, 27, 37, 38
struct SndOpInputs { uint8_t Count; uint8_t Pad[3]; int32_t Words[8]; };  // 12, 13, 19, 20, 22
struct SndOpClampCall { uint32_t FunctionLink; int32_t Enabled; uint8_t Count; uint8_t Pad[3]; int32_t Triples[24]; }; // 5
struct SndOpStepper { int32_t Input, Low, High, Enabled, Step, Current; };          // 6
struct SndOpRandom { int32_t Enabled, Minimum, Span, Last; };                       // 7
struct SndOpShuffle { uint8_t Width, Count; uint16_t Pad; int32_t Base; uint32_t Drawn; uint32_t TableOffset; }; // 8
struct SndOpWeighted { uint8_t Count; uint8_t Pad[3]; int32_t Base; uint8_t Percent[32]; };      // 9
struct SndOpTrigger { int32_t Input, A, B, C, D, Armed; };                           // 10
struct SndOpTimer { int32_t Elapsed, Limit, Reset, Done; };                          // 11
struct SndOpEnvelope { int32_t Mode, Index, Elapsed, LoopTo, Count; int32_t Points[16]; }; // 14: {duration ms, level}
struct SndOpTable { int32_t Input, First, Last; uint8_t Width, Count; uint16_t Pad; uint32_t TableOffset; }; // 15
struct SndOpDelay { int32_t Input, TimeMs, Position, Length; int32_t Ring[16]; };    // 16
struct SndOpLatch { int32_t Store, Value, Current; };                               // 18
struct SndOpProduct { float Scale; uint8_t Count; uint8_t Pad[3]; int32_t Words[8]; }; // 21
struct SndOpTwo { int32_t A, B; };                                                   // 23-26, 33, 34, 36
struct SndOpThree { int32_t A, B, C; };                                              // 31, 32, 35
struct SndOpOscillator { int32_t Shape, CycleMs, Amplitude; float Phase; };          // 28
struct SndOpGlide { int32_t Target, TimeMs, Current, LastTarget, Step; };            // 29
struct SndOpLimitedSum { int32_t Limit; uint8_t Count; uint8_t Pad[3]; int32_t Words[8]; }; // 30
struct SndOpVariable { uint32_t VariableLink; int32_t Input, Last, Low, High; };     // 39
// 17 (pick): the inputs' first word is the 1-based choice, the rest the inputs.

// Counters of the dispatcher (tests and development displays).
int SndModuleCount();
int SndModuleLiveInstances();
bool SndModuleDispatcherLinked();
// Runs the tick list once (the dispatcher's work), the lock held.
void SndRunModuleTicks();
