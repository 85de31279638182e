#pragma once
// The save file that holds the player's profile: "DemoSave" in the "QRV Halvenmoor 2 Demo"
// folder of the user's data folder, a 4-byte header 0x00010001 followed by the profile block of
// the front end's database (54742 bytes in all). A file of any other length or header is not a
// save and is left alone. Saving writes a temporary file beside it, pushes it to the medium and
// renames it over the old one, so an interrupted save never loses the save that was there.
#include <cstdint>

struct ProfileDatabase;

enum
{
    PROFILE_SAVE_HEADER = 0x00010001u,
    PROFILE_SAVE_HEADER_SIZE = 4,
};
#define PROFILE_SAVE_FOLDER "QRV Halvenmoor 2 Demo"
#define PROFILE_SAVE_NAME "DemoSave"

// Header plus profile block.
int GetProfileSaveFileSize();

// The save file's folder and full name under the user's data folder; false when the data
// folder is unknown or the path does not fit.
bool GetProfileSaveFolder(char *out, int size);
bool GetProfileSavePath(char *out, int size);

// Where a save failed (for the report to the caller and the alert channel).
enum ProfileSaveResult
{
    PROFILE_SAVE_OK = 0,
    PROFILE_SAVE_NO_FOLDER,       // the data folder is unknown or could not be created
    PROFILE_SAVE_NO_MEMORY,
    PROFILE_SAVE_CANNOT_CREATE,   // the temporary file could not be created
    PROFILE_SAVE_WRITE_FAILED,    // short write or the medium refused to keep it
    PROFILE_SAVE_RENAME_FAILED,
};
// Writes the database's profile block as the save file. On any failure the old save file stays
// as it was, the temporary file is removed and the failure is printed on the alert channel.
ProfileSaveResult SaveProfileTo(ProfileDatabase *database);
// Reads the save file into the database. A missing file, a file of the wrong length or header,
// or a block the profile refuses leaves the database as it was; true when it was loaded. A file
// that is there but cannot be read is said on the alert channel (which file and why) and moved
// aside as "DemoSave.damaged" (then "DemoSave.damaged-2" .. "-8"), where no save ever writes.
bool LoadProfileFrom(ProfileDatabase *database);
enum
{
    PROFILE_SAVE_DAMAGED_KEPT = 8,
};
// The name of the n-th kept damaged save (1..PROFILE_SAVE_DAMAGED_KEPT).
bool GetProfileDamagedPath(int n, char *out, int size);

// For tests: a save stops after the temporary file is written and closed, before the rename,
// as a crash or power loss there would (the save then reports PROFILE_SAVE_RENAME_FAILED).
extern uint8_t gProfileSaveStopBeforeRename;
