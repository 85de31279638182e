#include "feng/screens/MemcardOperation.h"

#include "audio/AudioNotification.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/widgets/OptionRows.h"

MemcardRequest gMemcardRequest = {0, nullptr, nullptr, nullptr, nullptr, nullptr, MEMCARD_RESULT_IDLE, 0, 0};
uint32_t gMemcardLastOperation = 0;
MemcardData gMemcardLastData = {};

void MemcardManagerSetRequest(int kind, const char *name, const void *bytes, uint32_t size)
{
    MemcardData &d = gMemcardRequest.Data;
    d = MemcardData{};
    d.Kind = kind;
    if (name != nullptr)
        for (size_t i = 0; i + 1 < sizeof(d.Name) && name[i] != 0; i++) d.Name[i] = name[i];
    d.Bytes = bytes;
    d.Size = size;
}

void MemcardRequest::NotifyTarget(uint32_t code) const
{
    if (TargetPackage == nullptr)
        return;
    if (Operation & MEMCARD_NOTIFY_CODE)
        FEngSendMessageToPackage(code, TargetPackage);
    if (Operation & MEMCARD_NOTIFY_RESULT)
        FEngSendMessageToPackage(code == MEMCARD_COMPLETED ? Value : Value2, TargetPackage);
}

ProfileSaveResult SaveProfile()
{
    return SaveProfileTo(&TheFEDatabase);
}

bool LoadProfile()
{
    if (!LoadProfileFrom(&TheFEDatabase))
        return false;
    UpdateJukeboxPlaylist(); // the music takes the loaded profile's playlist
    ApplyUnitsOption();      // and the race its units
    ApplyAudioOptionsRecord(); // and the audio its levels and mode
    return true;
}

// The file operation of an operation code; true when it succeeded or the kind has none to do.
static bool RunFileOperation(uint32_t operation)
{
    switch (operation & MEMCARD_KIND_MASK)
    {
    case MEMCARD_KIND_LOAD:
        return LoadProfile();
    case MEMCARD_KIND_SAVE_A:
    case MEMCARD_KIND_SAVE_B:
    case MEMCARD_KIND_SAVE_C:
        return SaveProfile() == PROFILE_SAVE_OK;
    case MEMCARD_KIND_CAPTURE_SAVE:
    case MEMCARD_KIND_CAPTURE_LOAD:
        // Pictures have no store here: the photo is not kept and no cover comes back, and the
        // screens hear so rather than a success that wrote or read nothing.
        return false;
    default:
        return true;
    }
}

uint8_t StartMemcardOperation(const char *fromPackage, const char *targetPackage, uint32_t operation,
                              MemcardCallback callback, void *argument, uint32_t value, uint32_t value2)
{
    const MemcardData data = gMemcardRequest.Data;
    gMemcardRequest = {operation, fromPackage, targetPackage, "MC_Main.fng", callback, argument,
                       gMemcardRequest.ResultMessage, value, value2, data};
    gMemcardLastOperation = operation;
    gMemcardLastData = data;
    const bool succeeded = RunFileOperation(operation);
    const uint32_t result = succeeded ? value : value2;
    if (result != 0 && fromPackage != nullptr)
        FEngQueuePackageMessage(result, fromPackage, 0);
    // An operation that stays returns to its target as the memory-card screens would when they
    // close: a screen that left by its exit animation to run it comes back (the crib's save).
    const uint32_t finish = operation & MEMCARD_FINISH_MASK;
    if (finish == MEMCARD_FINISH_STAY && targetPackage != nullptr)
        FEngQueuePackageMessage(MEMCARD_RETURNED, targetPackage, 0);
    if (callback != nullptr)
        callback(argument);
    gMemcardRequest = {0, nullptr, nullptr, nullptr, nullptr, nullptr, MEMCARD_RESULT_IDLE, 0, 0};
    if (finish == MEMCARD_FINISH_SWITCH)
        return FEngSwitchPackage(fromPackage, targetPackage, nullptr) ? 1 : 0;
    return (uint8_t)finish;
}
