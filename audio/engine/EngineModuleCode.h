#pragma once
// The native code module of the engine sound classes ("engine"): the car
// engine loop ("CAR"), the clutch sounds ("CAR_SWTN"), the gear sound
// ("FX_SHIFTING_01"), spark chatter ("CAR_Sputter") and its output objects
// ("CAR_SputOutput"). Start-up registers it beside the other code modules so
// that the engine, gear and clutch banks naming it load.
//
// The "CAR" class plays one looping patch recorded at ENGINE_LOOP_SPEED:
// its pitch follows word 1 (the engine speed) and its level word 4 (an
// attenuation, the registry volume that carries the engine off load); the
// player's instance in a racing bank (word 12 set) adds the rev limiter's
// reference level (word 25), while its recorded layers, loud under load,
// come from the grain players.

#include <cstdint>

extern const char kAudioCodeEngine[];

enum EngineModuleClass
{
    ENGINE_CLASS_CAR = 0,
    ENGINE_CLASS_CLUTCH = 1,      // "CAR_SWTN": patch 0 disengage, 1 engage
    ENGINE_CLASS_SHIFT = 2,       // "FX_SHIFTING_01": patch 0 up, 1 down
    ENGINE_CLASS_SPUTTER = 3,     // "CAR_Sputter"
    ENGINE_CLASS_SPUT_OUTPUT = 4, // "CAR_SputOutput"
    ENGINE_CLASS_COUNT = 5,
};

// The message words of each class.
extern const int kEngineClassWords[ENGINE_CLASS_COUNT];

// An instance's own data: its voice node of three parameters (pitch, volume,
// pan: word 15 of "CAR", 4 of "CAR_SWTN" and "CAR_Sputter", 3 of
// "FX_SHIFTING_01"),
// then the bank's identity: the engine id it records (a gear bank: its shift
// profile) and whether it is a racing bank; then the instance's ended and
// released words (the release is read once, and the instance lives on silent
// until its module goes). Several engine, clutch and gear banks are loaded at
// once and every one of them hears each new instance of their classes; an
// instance whose engine id (word 0 of "CAR" and "CAR_Sputter", word 1 of
// "CAR_SWTN"), shift profile (word 4 of "FX_SHIFTING_01") or bank kind (word
// 12 of "CAR", word 9 of "CAR_Sputter") is not the bank's ends at once.
// The "CAR_Sputter" class has after them two words of its own
// (the output object is made; its 0 is sent) and an object block that
// makes a "CAR_SputOutput" object while a burst of spark chatter plays: made
// naming its owner (word 1 of the "CAR_Sputter" block) in its first word, it
// then carries the burst's spark value (its volume, at least 1), and 0 as the
// burst ends before it is let go.
enum
{
    ENGINE_MODULE_NODE_BYTES = 28 + 3 * 12,
    ENGINE_MODULE_OWN_BYTES = ENGINE_MODULE_NODE_BYTES + 16,
    ENGINE_SPUT_OUTPUT_AT = ENGINE_MODULE_OWN_BYTES + 8,
    ENGINE_SPUT_OUTPUT_BLOCK_BYTES = 16 + 12,
};
// The engine speed at which the "CAR" loop is recorded (pitch 4096).
const float ENGINE_LOOP_SPEED = 3000.0f;
// The loop's pitch at an engine speed (0 reads as 1000), clamped 1..65535.
int32_t EngineLoopPitch(int32_t speed);

// Registers the module (later calls replace it with itself).
void RegisterEngineModuleCode();
