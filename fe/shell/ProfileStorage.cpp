// STAND-IN: see the header.
#include "fe/shell/ProfileStorage.h"

#include "audio/AudioNotification.h"
#include "base/MemoryPool.h"
#include "cars/garage/ProfileDatabase.h"

ProfileStorage::ProfileStorage()
    : Device(nullptr), Database(nullptr), Buffer(nullptr), State(PROFILE_STORAGE_IDLE), Error(0)
{
}

ProfileStorage::~ProfileStorage()
{
    Close();
}

// A repeated call keeps the device that is already open and reports success.
bool ProfileStorage::Open()
{
    if (Device != nullptr)
        return true;
    Device = StorageDevice::Open(this, nullptr, nullptr);
    return Device != nullptr;
}

// The device is closed before Finish frees the buffer it was given to work with. Finish runs even
// when no device is open, so the state is idle afterwards in either case.
void ProfileStorage::Close()
{
    if (Device != nullptr)
        StorageDevice::Close(Device);
    Device = nullptr;
    Finish(PROFILE_STORAGE_IDLE);
}

// A new operation may follow an idle, done or failed state, but not a running one. A refusal
// leaves State and Error as they were; State changes only once the device has taken the request.
bool ProfileStorage::Begin(ProfileDatabase *database)
{
    if (Device == nullptr || database == nullptr || State == PROFILE_STORAGE_SAVING ||
        State == PROFILE_STORAGE_LOADING)
        return false;
    Buffer = (uint8_t *)bMalloc(ProfileDatabase::GetProfileBlobSize(), ALLOC_LOW_END);
    if (Buffer == nullptr)
        return false;
    Database = database;
    Error = 0;
    return true;
}

// Each way out of an operation ends here. The pointers are cleared after the free, so a second
// call frees nothing.
void ProfileStorage::Finish(int state)
{
    if (Buffer != nullptr)
        bFree(Buffer);
    Buffer = nullptr;
    Database = nullptr;
    State = state;
}

bool ProfileStorage::Save(const uint16_t *name, ProfileDatabase *database)
{
    if (!Begin(database))
        return false;
    const int size = ProfileDatabase::GetProfileBlobSize();
    // The blob is copied in full before the request starts, so later changes to the database are
    // not part of this save.
    database->WriteProfileBlob(Buffer, size);
    if (!StorageSave(name, Buffer, nullptr, size, 0, 0))
    {
        Finish(PROFILE_STORAGE_FAILED);
        return false;
    }
    State = PROFILE_STORAGE_SAVING;
    return true;
}

bool ProfileStorage::Load(const uint16_t *name, ProfileDatabase *database)
{
    if (!Begin(database))
        return false;
    if (!StorageLoad(name, Buffer, ProfileDatabase::GetProfileBlobSize(), nullptr, 0, 0, 0))
    {
        Finish(PROFILE_STORAGE_FAILED);
        return false;
    }
    State = PROFILE_STORAGE_LOADING;
    return true;
}

// The state is read after the device's step, so an operation that ended within the step is
// reported by the same call.
int ProfileStorage::Service()
{
    if (Device != nullptr && (State == PROFILE_STORAGE_SAVING || State == PROFILE_STORAGE_LOADING))
    {
        Device->Service();
        if (Device->OwnMessages.Showing)
            StorageAnswer(STORAGE_ANSWER_YES);
    }
    return State;
}

int ProfileStorage::RequestLoadBuffers(int sizeA, int sizeB, void **blockA, void **blockB)
{
    // Buffer holds exactly one profile blob, so a save of another size, or one with a second
    // block, is turned down before it can be read in.
    if (Buffer == nullptr || sizeA != ProfileDatabase::GetProfileBlobSize() || sizeB != 0)
        return 0;
    *blockA = Buffer;
    *blockB = nullptr;
    return 1;
}

void ProfileStorage::SaveDone()
{
    Finish(PROFILE_STORAGE_DONE);
}

void ProfileStorage::LoadDone(const char *)
{
    const int size = ProfileDatabase::GetProfileBlobSize();
    // The sizes are checked before the blob is read, so data of the wrong length never reaches the
    // database.
    const bool taken = Database != nullptr && Device->Header.SizeA == (uint32_t)size && Device->Header.SizeB == 0 &&
                       Database->ReadProfileBlob(Buffer, size);
    if (!taken)
        Error = STORAGE_ERROR_DAMAGED;
    else
        UpdateJukeboxPlaylist(); // the music takes the loaded profile's playlist
    // Finish has to come last, because it frees Buffer and clears Database, which the read above
    // uses.
    Finish(taken ? PROFILE_STORAGE_DONE : PROFILE_STORAGE_FAILED);
}

// The status is ignored. The error code outlives Finish and stays readable until the next Begin
// clears it.
void ProfileStorage::OperationFailed(int, int error)
{
    Error = error;
    Finish(PROFILE_STORAGE_FAILED);
}
