// A profile saved through the save storage device into the user's data folder reads its garage
// back; a damaged save is refused and the profile stays as it was.
#include "fe/shell/ProfileStorage.h"

#include "audio/AudioNotification.h"
#include "base/core/tests/CoreTestFolder.h"
#include "cars/garage/ProfileDatabase.h"
#include "cars/garage/SaveBytes.h"

#include <gtest/gtest.h>

#include <memory>

// The save name is a zero-terminated string of 16-bit characters; it supplies the "Player" parts
// of SavePath.
static const uint16_t kName[] = {'P', 'l', 'a', 'y', 'e', 'r', 0};

// SetUp fills one database with recognisable values and opens the storage on a temporary data
// folder. The tests start a save or load on Storage, let Run carry it to its end, then compare the
// loaded database or the untouched target.
class ProfileStorageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The folder has to exist before the root is asked for, as the default root lies inside
        // the home it sets up; the root in turn is set before the storage opens.
        ASSERT_TRUE(Folder.Create());
        char root[STORAGE_MAX_ROOT + 1];
        ASSERT_TRUE(StorageDefaultRoot(root, sizeof(root))); // the data folder of this test's XDG home
        ASSERT_TRUE(StorageSetRoot(root));
        ASSERT_TRUE(Storage.Open());
        Saved.reset(new ProfileDatabase);
        // The values sit at slots other than 0 (career car 1, tuned car 4, part 9), so that a
        // garage read back at a wrong offset does not match by accident.
        PlayerGarage &garage = Saved->Profiles[0].Garage;
        garage.NumCareerCars = 2;
        garage.CareerCars[1].Key = 0xC0FFEE;
        garage.CareerCars[1].Purchases.MoneySpent = 5000;
        garage.TunedCars[4].Key = 0xBEEF;
        garage.TunedCars[4].Ride.PartKeys[9] = 0x1234;
        Saved->Profiles[0].Loaded = 1;
        Saved->SetPlayerName("DRIVER");
    }
    void TearDown() override
    {
        // The storage is closed before the folder beneath it is removed.
        Storage.Close();
        Folder.Destroy();
    }
    // Save and Load only start an operation; this services it until it is neither saving nor
    // loading. After 40 calls it gives up and returns the state as it is, so a stuck operation
    // fails the test instead of hanging it.
    int Run()
    {
        for (int i = 0; i < 40; i++)
        {
            const int state = Storage.Service();
            if (state != PROFILE_STORAGE_SAVING && state != PROFILE_STORAGE_LOADING)
                return state;
        }
        return Storage.GetState();
    }
    std::string SavePath() const { return "data/vexorun/Player/Player"; }

    CoreTestFolder Folder;
    ProfileStorage Storage;
    std::unique_ptr<ProfileDatabase> Saved;
};

TEST_F(ProfileStorageTest, SavedProfileReadsItsGarageBack)
{
    ASSERT_TRUE(Storage.Save(kName, Saved.get()));
    ASSERT_EQ(Run(), PROFILE_STORAGE_DONE);
    ASSERT_TRUE(Folder.Exists(SavePath())) << "the save lies in the user's data folder";

    std::unique_ptr<ProfileDatabase> loaded(new ProfileDatabase);
    // The count runs on across tests, so it is compared with its value just before the load.
    const int rebuilds = GetJukeboxRebuildCount();
    ASSERT_TRUE(Storage.Load(kName, loaded.get()));
    ASSERT_EQ(Run(), PROFILE_STORAGE_DONE);
    EXPECT_EQ(GetJukeboxRebuildCount(), rebuilds + 1) << "the music takes the loaded profile's playlist";
    const PlayerGarage &garage = loaded->Profiles[0].Garage;
    EXPECT_EQ(garage.NumCareerCars, 2);
    // The pointer must lie in the loaded garage, so this checks the lookup as well as the key's
    // slot.
    EXPECT_EQ(garage.FindCar(0xC0FFEE), &garage.CareerCars[1]);
    EXPECT_EQ(garage.CareerCars[1].Purchases.MoneySpent, 5000);
    EXPECT_EQ(garage.TunedCars[4].Ride.PartKeys[9], 0x1234u);
    EXPECT_EQ(loaded->Profiles[0].Loaded, 1);
    EXPECT_STREQ(loaded->User.Names[0], ""); // name field 2 is not in the blob
}

TEST_F(ProfileStorageTest, DamagedSavesAreRefusedAndTheGarageStays)
{
    ASSERT_TRUE(Storage.Save(kName, Saved.get()));
    ASSERT_EQ(Run(), PROFILE_STORAGE_DONE);
    const std::vector<uint8_t> good = Folder.Read(SavePath());
    // The offsets used below count from the end of the header, so the test stops unless the file
    // is exactly header plus blob.
    ASSERT_EQ(good.size(), (size_t)STORAGE_HEADER_SIZE + ProfileDatabase::GetProfileBlobSize());

    std::unique_ptr<ProfileDatabase> target(new ProfileDatabase);
    // This mark is looked for after each of the three refused loads into the same target; a load
    // that wrote part of the garage before refusing could overwrite it.
    target->Profiles[0].Garage.TunedCars[0].Key = 0x7777;

    // A flipped byte fails the block checksum.
    std::vector<uint8_t> flipped = good;
    // The byte lies in the blob, past the header, so the header stays well formed and its stored
    // checksum no longer fits the data.
    flipped[STORAGE_HEADER_SIZE + 500] ^= 0x40;
    ASSERT_TRUE(Folder.Write(SavePath(), flipped.data(), flipped.size()));
    const int rebuilds = GetJukeboxRebuildCount();
    ASSERT_TRUE(Storage.Load(kName, target.get()));
    EXPECT_EQ(Run(), PROFILE_STORAGE_FAILED);
    EXPECT_EQ(Storage.GetError(), STORAGE_ERROR_DAMAGED);
    EXPECT_EQ(GetJukeboxRebuildCount(), rebuilds) << "a refused save leaves the playlist as it was";
    EXPECT_EQ(target->Profiles[0].Garage.TunedCars[0].Key, 0x7777u);

    // A well-formed save whose garage counts six career cars is refused by the profile.
    std::vector<uint8_t> blob(good.begin() + STORAGE_HEADER_SIZE, good.end());
    // This overwrites the count that SetUp left at 2.
    SaveWriter(&blob[32766]).Word(6);
    std::unique_ptr<ProfileDatabase> holder(new ProfileDatabase);
    ASSERT_TRUE(Storage.Save(kName, holder.get())); // replaced below by the damaged blob
    ASSERT_EQ(Run(), PROFILE_STORAGE_DONE);
    std::vector<uint8_t> file = Folder.Read(SavePath());
    memcpy(file.data() + STORAGE_HEADER_SIZE, blob.data(), blob.size());
    StorageHeader header;
    memcpy(&header, file.data(), sizeof(header));
    // The checksum is worked out again for the changed blob. Otherwise the load would fail on the
    // checksum, as in the case before, and never reach the profile's own check.
    header.ChecksumA = StorageChecksum(blob.data(), (int)blob.size());
    memcpy(file.data(), &header, sizeof(header));
    ASSERT_TRUE(Folder.Write(SavePath(), file.data(), file.size()));
    ASSERT_TRUE(Storage.Load(kName, target.get()));
    EXPECT_EQ(Run(), PROFILE_STORAGE_FAILED);
    EXPECT_EQ(target->Profiles[0].Garage.TunedCars[0].Key, 0x7777u);

    // A save of another size is not a profile.
    const uint8_t small[16] = {};
    // The save goes straight to the storage functions, because ProfileStorage writes whole
    // profiles and could not make a 16-byte one.
    ASSERT_TRUE(StorageSave(kName, small, nullptr, sizeof(small), 0, 0));
    // The device is serviced here directly, for at most 40 calls, and a message it shows is
    // answered with yes so that the save can go on.
    for (int i = 0; i < 40 && StorageGetDevice()->Operation != STORAGE_OP_NONE; i++)
    {
        StorageGetDevice()->Service();
        if (StorageGetDevice()->OwnMessages.Showing)
            StorageAnswer(STORAGE_ANSWER_YES);
    }
    ASSERT_TRUE(Storage.Load(kName, target.get()));
    EXPECT_EQ(Run(), PROFILE_STORAGE_FAILED);
    EXPECT_EQ(target->Profiles[0].Garage.TunedCars[0].Key, 0x7777u);
}
