#pragma once
// Saving and loading the player's profile through the save storage device: the profile blob of
// the front end's database is written as one save, and a load reads the blob back (profile 1 with
// its garage, the career block and the user record's saved fields). A damaged save, or a blob the
// profile refuses, leaves the profile as it was.
//
// STAND-IN: the memory-card screens' save and load operations (MemcardManagerSetRequest,
// StartMemcardOperation) replace this; they prompt the player where this answers "yes" itself.
#include "base/core/StorageDevice.h"

#include <cstdint>

struct ProfileDatabase;

enum
{
    PROFILE_STORAGE_IDLE = 0,
    PROFILE_STORAGE_SAVING = 1,
    PROFILE_STORAGE_LOADING = 2,
    PROFILE_STORAGE_DONE = 3,
    PROFILE_STORAGE_FAILED = 4,
};

class ProfileStorage : public StorageClient
{
  public:
    ProfileStorage();
    ~ProfileStorage() override;

    // Opens the storage device (its root is the user's data folder unless one was set).
    bool Open();
    void Close();
    // Starts writing the database's profile blob under the name (UTF-16); false when busy.
    bool Save(const uint16_t *name, ProfileDatabase *database);
    // Starts reading the named save into the database; false when busy.
    bool Load(const uint16_t *name, ProfileDatabase *database);
    // One step of the operation; returns the state (PROFILE_STORAGE_*).
    int Service();
    int GetState() const { return State; }
    int GetError() const { return Error; }

    int RequestLoadBuffers(int sizeA, int sizeB, void **blockA, void **blockB) override;
    void SaveDone() override;
    void LoadDone(const char *name) override;
    void OperationFailed(int status, int error) override;

  private:
    bool Begin(ProfileDatabase *database);
    void Finish(int state);

    StorageDevice *Device;
    ProfileDatabase *Database;
    uint8_t *Buffer;
    int State;
    int Error;
};
