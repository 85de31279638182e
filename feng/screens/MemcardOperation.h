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
    MEMCARD_KIND_CAPTURE_SAVE = 0xB0, // a photo or cover capture stored under its own name
    MEMCARD_KIND_CAPTURE_LOAD = 0xC0, // a stored cover read back into a capture
    MEMCARD_RESULT_IDLE = 0x461A18EEu,
    MEMCARD_NOTIFY_CODE = 0x100,        // the completion code goes to the target package
    MEMCARD_NOTIFY_RESULT = 0x400,      // the success or the failure message goes to it
    MEMCARD_COMPLETED = 0x461A18EEu,    // completion codes: the operation completed,
    MEMCARD_BACKED_OUT = 0x8867412Du,   // the user backed out
    // To the target package when an operation that stays ends: the memory-card screens are
    // gone and the screen it returns to takes the pad again (its menu undims).
    MEMCARD_RETURNED = 0x251BF83Eu,
};

// The save file's load and save on the front end's database; a load that took the file hands
// its jukebox playlist to the music.
ProfileSaveResult SaveProfile();
bool LoadProfile();

typedef void (*MemcardCallback)(void *argument);

// The data an operation carries besides the profile: a data kind (2 a screen capture), the name
// it is stored under, its bytes and their count.
struct MemcardData
{
    int32_t Kind = 0;
    char Name[16] = {};
    const void *Bytes = nullptr;
    uint32_t Size = 0;
};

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
    uint32_t Value;   // the success message
    uint32_t Value2;  // the failure message
    MemcardData Data = {};

    // Tells the target package how the operation ended (MEMCARD_COMPLETED or
    // MEMCARD_BACKED_OUT): with MEMCARD_NOTIFY_CODE the code itself, then with
    // MEMCARD_NOTIFY_RESULT the success message for a completion, else the failure message.
    // A target package that is not loaded receives nothing; the request is not changed.
    void NotifyTarget(uint32_t code) const;
};
extern MemcardRequest gMemcardRequest;
// Gives the next operation its data (the name is copied, cut to 15 characters); the operation
// clears it when it ends.
void MemcardManagerSetRequest(int kind, const char *name, const void *bytes, uint32_t size);
// The code of the last operation started; it outlives the request, which is cleared when the
// operation ends (tests read which operation a screen asked for).
extern uint32_t gMemcardLastOperation;
// The data of the last operation started, kept in the same way.
extern MemcardData gMemcardLastData;

// Runs the file operation of the code's kind (load: the save file into the profile; save: the
// profile into the save file; a capture's save or load fails, there being no store for pictures
// on this machine; every other kind succeeds without one), queues value to the
// from-package when the operation succeeded or value2 when it failed (each only when non-zero),
// calls the callback, clears the request and returns: with finish 2 the result of switching the
// from-package to the target package, otherwise the finish value itself.
uint8_t StartMemcardOperation(const char *fromPackage, const char *targetPackage, uint32_t operation,
                              MemcardCallback callback, void *argument, uint32_t value, uint32_t value2);
