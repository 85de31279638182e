#pragma once
// The one operation through which screens load or save the profile. It carries a memory-card
// request (for machines with a memory-card device); here it reduces to the save file's own
// load or save, picked by the operation code's kind, followed by the finish the code asks for.
#include <cstdint>

#include "feng/screens/ProfileSaveFile.h"

enum
{
    MEMCARD_FINISH_MASK = 0x0F,    // bits 0-3: 1 stay, 2 switch the from-package to the target
    MEMCARD_FINISH_STAY = 1,
    MEMCARD_FINISH_SWITCH = 2,
    MEMCARD_KIND_MASK = 0xF0,      // bits 4-7
    MEMCARD_KIND_LOAD = 0x10,
    MEMCARD_KIND_DELETE = 0x30,    // the profile manager's delete
    MEMCARD_KIND_SAVE_A = 0x40,
    MEMCARD_KIND_SAVE_B = 0x50,
    MEMCARD_KIND_SAVE_C = 0x60,
    MEMCARD_RESULT_IDLE = 0x461A18EEu,
};

// The save file's load and save on the front end's database; a load that took the file hands
// its jukebox playlist to the music.
ProfileSaveResult SaveProfile();
bool LoadProfile();

typedef void (*MemcardCallback)(void *argument);

// The request as the memory-card screens see it while an operation runs.
struct MemcardRequest
{
    uint32_t Operation;
    const char *FromPackage;
    const char *TargetPackage;
    const char *MemcardPackage;
    MemcardCallback Callback;
    void *CallbackArgument;
    uint32_t ResultMessage;
    uint32_t Value;
    uint32_t Value2;
};
extern MemcardRequest gMemcardRequest;
// The code of the last operation started; it outlives the request, which is cleared when the
// operation ends (tests read which operation a screen asked for).
extern uint32_t gMemcardLastOperation;

// Runs the file operation of the code's kind (load: the save file into the profile; save: the
// profile into the save file; every other kind succeeds without one), queues value to the
// from-package when the operation succeeded or value2 when it failed (each only when non-zero),
// calls the callback, clears the request and returns: with finish 2 the result of switching the
// from-package to the target package, otherwise the finish value itself.
uint8_t StartMemcardOperation(const char *fromPackage, const char *targetPackage, uint32_t operation,
                              MemcardCallback callback, void *argument, uint32_t value, uint32_t value2);
