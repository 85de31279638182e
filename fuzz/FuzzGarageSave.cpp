// Fuzz target: the garage's save layout, the profile blob and the save file read from arbitrary
// save bytes. The first input byte chooses the reader: the garage alone (PlayerGarage::Read with
// the input as the buffer), the whole profile blob (ProfileDatabase::ReadProfileBlob, the input
// padded or cut to the blob's size so that the garage's counts and the bindings block are
// reached), or the save file (the input written as the file and read by LoadProfileFrom: wrong
// sizes, wrong headers and damaged blocks). A refused input must leave the garage as it was; an
// accepted one is written and read again to the same bytes (stock car-type indices outside the
// table having become -1). A loaded blob's race options and race records are then read and
// changed through their views: any race type, index or record bytes must give values inside
// their ranges and stay inside the profile's blocks; race results from the input are added to
// the statistics, and the online settings are written into a room of any size. A keyboard and a game pad are open while the
// blob is read, and the input's bits pick which entries of the blob's bindings block name them,
// so that the block's entries are applied: the devices must come out with axes inside the
// joystick state, signs of one and action codes inside the action range, and save again to the
// bytes they were loaded from.
// A third choice reads the input as the profile's career block: a short one is refused, any other
// must give counts, stage and cash in their ranges and write and read again to the same bytes;
// its bytes then drive the mailbox (see ExerciseMailbox) and its notifier bytes are read as the
// career notifier's saved part (see ExerciseNotifier). The phone then opens on that mailbox, the
// records of its messages filled from the input (any category, colour, name and sender), and is
// driven until it closes (see FuzzPhone.h).
// A garage read, alone or in the blob, becomes the front end's garage over the demo car data and
// is entered with `ShopSession::EnterShop` from a world shop and from the crib with its first
// career car, a car the input picks and a key from the input: the car entered must be one of the
// garage's (or a car-list car given a tuned record) and its car type one of the table's; every shop
// screen is then built over the visit of the input's pick (see FuzzShopScreens.h). A tuning visit of
// that car then starts: its five stored tuning sets pass through the tuning context and live
// settings (each loaded and saved back must equal the stored one), storing them into the car with
// a chosen set the input picks (inside or outside the five) leaves the stored sets as read.
#include "fuzz/FuzzPhone.h"
#include "fuzz/FuzzShopScreens.h"

#include "cars/garage/ProfileDatabase.h"
#include "customization/magazines/CareerNotifier.h"
#include "customization/magazines/CareerNotifierSave.h"
#include "customization/tuning/TuningContext.h"
#include "fe/career/CareerSaveBlock.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/RaceResultStatistics.h"
#include "feng/RaceOptions.h"
#include "feng/RaceRecords.h"
#include "feng/screens/ProfileSaveFile.h"
#include "input/InputDevices.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "race/rules/RacerInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

static char sRoot[256];

// Removes the save file and the folders made for it when the fuzzer exits.
static void RemoveSaveFolder()
{
    char path[PLATFORM_MAX_PATH];
    if (GetProfileSavePath(path, sizeof(path)))
    {
        PlatformFileDelete(path);
        char temporary[PLATFORM_MAX_PATH + 8];
        snprintf(temporary, sizeof(temporary), "%s.tmp", path);
        PlatformFileDelete(temporary);
    }
    if (GetProfileSaveFolder(path, sizeof(path)))
        PlatformRemoveFolder(path);
    snprintf(path, sizeof(path), "%s/vexorun", sRoot);
    PlatformRemoveFolder(path);
    PlatformRemoveFolder(sRoot);
}

// The save file's folder under a data folder of this process's own.
static bool MakeSaveFolder(char *path, int size)
{
    char *root = sRoot;
    if (root[0] == 0)
    {
        atexit(RemoveSaveFolder);
        snprintf(root, sizeof(sRoot), "/tmp/fuzz-garage-%d", (int)getpid());
        setenv("XDG_DATA_HOME", root, 1);
        PlatformMakeFolder(root);
        char data[300];
        snprintf(data, sizeof(data), "%s/vexorun", root);
        PlatformMakeFolder(data);
        char folder[400];
        snprintf(folder, sizeof(folder), "%s/%s", data, PROFILE_SAVE_FOLDER);
        PlatformMakeFolder(folder);
    }
    return GetProfileSavePath(path, size);
}

// The input as the save file (a file starting with the header and padded to the exact size
// reaches the block readers; others test the size and header checks).
static int ReadAsSaveFile(ProfileDatabase *database, const uint8_t *data, size_t size)
{
    char path[PLATFORM_MAX_PATH];
    if (!MakeSaveFolder(path, sizeof(path)))
        return 0;
    std::vector<uint8_t> file(data, data + size);
    if (size > 0 && (data[0] & 0x80) != 0)
    {
        // Framed: the header and the input as the start of the block, at the exact size.
        file.assign((size_t)GetProfileSaveFileSize(), 0);
        const uint8_t header[4] = {0x01, 0x00, 0x01, 0x00};
        memcpy(file.data(), header, 4);
        const size_t room = file.size() - 4;
        memcpy(file.data() + 4, data + 1, size - 1 < room ? size - 1 : room);
        if (size >= 13)
        {
            memcpy(&file[4 + 1152], data + 1, 4);
            memcpy(&file[4 + 32766], data + 5, 4);
            memcpy(&file[4 + 39226], data + 9, 4);
        }
    }
    FILE *f = fopen(path, "wb");
    if (f == nullptr)
        return 0;
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    PlayerGarage &garage = database->Profiles[0].Garage;
    garage.TunedCars[0].Key = 0x600D;
    const bool loaded = LoadProfileFrom(database);
    if (!loaded && garage.TunedCars[0].Key != 0x600D)
        std::abort();
    if (loaded && file.size() != (size_t)GetProfileSaveFileSize())
        std::abort();
    return 0;
}

// The loaded race options and records through every reader and a few writers.
static void UseRaceOptionsAndRecords(PlayerProfile *profile, const uint8_t *data, size_t size)
{
    RaceOptions options(profile->RaceOptions);
    const int type = options.GetRaceType();
    if (type < 0 || type >= RACE_OPTIONS_TYPE_COUNT)
        std::abort();
    const int points = options.GetPointsToWin(), minutes = options.GetTimeLimitMinutes();
    if (points < 10 || points > 255 || minutes < 0 || minutes > 10)
        std::abort();
    if (options.HasPointsWinner() && options.HasPointsTie())
        std::abort();
    for (int t = -1; t <= RACE_OPTIONS_TYPE_COUNT; t++)
    {
        RaceTypeSettings s = options.GetTypeSettings(t);
        s.SetCatchUp(s.GetCatchUp() ^ 1);
        RaceTrackSettings track = s.GetTrackSettings();
        track.SetLaps(track.GetLaps() + track.GetTrackNumber() + track.GetReversed() + track.GetLapKnockout());
    }
    options.SetNumPlayers(options.GetNumPlayers() + options.GetNumOpponents() + options.GetAISkill() +
                          options.GetTrafficLevel());
    options.ResetPoints();

    RaceRecords records(profile->RaceStatistics);
    const int32_t counter = profile->GetRaceCount();
    for (size_t i = 0; i + 8 <= size && i < 64; i += 8)
    {
        const int track = data[i] | (data[i + 1] << 8);
        const int32_t value = (int32_t)(data[i + 4] | (data[i + 5] << 8) | (data[i + 6] << 16) | ((uint32_t)data[i + 7] << 24));
        const int before = records.Find(track, data[i + 3], data[i + 2]);
        const bool written = records.Submit(data[i + 2] & 3, track, data[i + 3], data[i + 2], value);
        const int after = records.Find(track, data[i + 3], data[i + 2]);
        if (written && (after < 0 || after >= RACE_RECORDS || records.GetValue(after) != value))
            std::abort();
        if (!written && before == RACE_RECORD_NONE && after != RACE_RECORD_NONE)
            std::abort();
        bool found = false;
        records.GetBestTime(track, data[i + 3], &found);
        records.GetBestScore(track, data[i + 3]);
    }
    if (profile->GetRaceCount() != counter)
        std::abort();

    // Race results into the statistics: the totals stay after the race counter and the result's
    // verdict is a yes or no.
    for (size_t i = 0; i + 16 <= size && i < 128; i += 16)
    {
        RacerInfo result = {};
        memcpy(&result.Place, data + i, 4);
        memcpy(&result.Status, data + i + 4, 4);
        memcpy(&result.FinishTime, data + i + 8, 4);
        memcpy(&result.CarValue, data + i + 12, 4);
        const int kind = (int8_t)data[i + 1];
        RecordRaceResult(profile->RaceStatistics, kind, data[i] | (data[i + 2] << 8), data[i + 3] & 1, data[i + 3] >> 1,
                         (data[i + 5] & 1) != 0, &result);
        if (result.Reserved204[0] > 1)
            std::abort();
    }
    if (profile->GetRaceCount() != counter)
        std::abort();

    // The online settings in any room: never past its end.
    uint8_t settings[USER_RECORD_SAVE_SIZE + 4];
    const int room = size > 0 ? data[size - 1] % (int)sizeof(settings) : 0;
    if (WriteOnlineSettings(UserRecord(), settings, settings + room) > settings + room)
        std::abort();
}

// A keyboard and an eight-button pad on the scripted input, opened once.
static void OpenInputDevices()
{
    static bool open = false;
    if (open)
        return;
    open = true;
    InputScriptReset();
    InputSetEvdevEnabled(false);
    InputDeviceInfo keyboard = {};
    keyboard.Type = INPUT_DEVTYPE_KEYBOARD;
    snprintf(keyboard.Name, sizeof(keyboard.Name), "Fuzz keyboard");
    InputScriptAddDevice(keyboard);
    InputDeviceInfo pad = {};
    pad.Type = INPUT_DEVTYPE_GAMEPAD;
    pad.Vendor = 0x2222;
    pad.ProductId = 0x0002;
    pad.NumButtons = 8;
    pad.NumHats = 1;
    pad.NumAxes = 2;
    pad.HasAxis[0] = pad.HasAxis[1] = 1;
    snprintf(pad.Name, sizeof(pad.Name), "Fuzz pad");
    InputScriptAddDevice(pad);
    StartInputDevices();
    ScanDevices();
}

// Names the open devices in the bindings block's entries that the picks' bits choose.
static void NameDevicesInBindings(uint8_t *block, uint8_t picks)
{
    for (int k = 0; k < INPUT_DEVICE_RECORD_COUNT; k++)
    {
        const InputDeviceRecord &r = gInputDeviceRecords[(k + (picks >> 6)) % INPUT_DEVICE_RECORD_COUNT];
        if ((picks >> k & 1) != 0 && r.Channel != -1)
            memcpy(block + k * INPUT_BINDINGS_ENTRY_SIZE, r.Instance.Bytes, 16);
    }
}

static void CheckDeviceBindings()
{
    for (const InputDeviceRecord &r : gInputDeviceRecords)
    {
        if (r.Channel == -1)
            continue;
        const int32_t axes[4] = {r.SteeringAxis, r.ThrottleAxis, r.BrakeAxis, r.CombinedAxis};
        const int32_t signs[4] = {r.SteeringSign, r.ThrottleSign, r.BrakeSign, r.CombinedSign};
        for (int i = 0; i < 4; i++)
            if (axes[i] < 0 || axes[i] >= INPUT_AXIS_COUNT * 4 || axes[i] % 4 != 0 || (signs[i] != 1 && signs[i] != -1))
                std::abort();
        for (int32_t code : r.Bindings[0])
            if (code < 0 || code >= ACTION_COUNT)
                std::abort();
    }
    std::vector<uint8_t> saved(INPUT_BINDINGS_BLOCK_SIZE), again(INPUT_BINDINGS_BLOCK_SIZE);
    SaveDeviceBindings(saved.data());
    if (LoadDeviceBindings(saved.data(), (int)saved.size()) < 0)
        std::abort();
    SaveDeviceBindings(again.data());
    if (saved != again)
        std::abort();
}

// The mailbox as the block left it, then filled from the input's bytes with messages of a local
// table and driven by them: adds, reads, deletes and look-ups by index. The counts must stay in
// range, the cached unread count must match the entries and a message is never in twice.
// The records the mailbox's fuzzed entries point at.
static CareerSMSRecord sMessages[SMS_MAILBOX_ENTRIES + 8];

static void ExerciseMailbox(SMSMailbox *mailbox, const uint8_t *data, size_t size)
{
    CareerSMSRecord *messages = sMessages;
    for (size_t i = 0; i < size; i++)
    {
        const uint8_t op = data[i];
        const int index = op >> 2;
        switch (op & 3)
        {
        case 0:
            mailbox->Add(&messages[(op * 7 + i) % (SMS_MAILBOX_ENTRIES + 8)]);
            break;
        case 1:
            mailbox->Delete(mailbox->GetEntry(index));
            break;
        case 2:
            if (SMSMailboxEntry *entry = mailbox->GetEntry(index))
            {
                if (entry->Read == 0 && entry->Deleted == 0 && mailbox->UnreadCount > 0)
                    mailbox->UnreadCount--;
                entry->Read = 1;
            }
            break;
        default:
            if (mailbox->GetEntry(index) != nullptr && index >= mailbox->Count)
                std::abort();
            break;
        }
        if (mailbox->Count < 0 || mailbox->Count > SMS_MAILBOX_ENTRIES ||
            mailbox->UnreadCount != mailbox->CountUnread(false))
            std::abort();
    }
    for (int i = 0; i < mailbox->Count; i++)
    {
        if (mailbox->Find(mailbox->Entries[i].Message) != i || mailbox->Add(mailbox->Entries[i].Message) != nullptr)
            std::abort();
    }
    const SMSMailboxEntry *first = mailbox->FirstUnread();
    if ((first == nullptr) != (mailbox->CountUnread(false) == 0))
        std::abort();
}

// The block's notifier bytes give a notifier inside its ranges, which writes bytes that read back
// to the same notifier bytes.
static void ExerciseNotifier(const uint8_t *saved)
{
    CareerNotifier notifier;
    ReadCareerNotifierSaved(&notifier, saved);
    if (notifier.AnnouncedCount > CAREER_NOTIFY_SUBJECTS || notifier.StageAnnouncement < 0 ||
        notifier.StageAnnouncement > 3 || notifier.LastAnnouncedStage < 0)
        std::abort();
    for (const CareerScheduleSlot &slot : notifier.Slots)
    {
        if (slot.Kind < 0 || slot.Kind > 15 || (slot.Kind == 0 && slot.Delay != 0))
            std::abort();
    }
    uint8_t first[CAREER_NOTIFIER_SAVED_BYTES], second[CAREER_NOTIFIER_SAVED_BYTES];
    WriteCareerNotifierSaved(notifier, first);
    CareerNotifier again;
    ReadCareerNotifierSaved(&again, first);
    WriteCareerNotifierSaved(again, second);
    if (memcmp(first, second, sizeof(first)) != 0)
        std::abort();
}

// A tuning visit of a garage car (see the top).
static void VisitTuning(GarageCar *car, uint8_t pick)
{
    StoredRide *stored = car != nullptr ? car->GetStoredRide() : nullptr;
    if (stored == nullptr)
        return;
    TuningSettingValues read[STORED_RIDE_TUNING_SETS];
    std::memcpy(read, stored->TuningSets, sizeof(read));
    TuningContext &context = TheTuningContext;
    context.Begin(0, car);
    context.LiveSettings = &context.WorkingRide.GetPerformance().GetTuningSettings();
    for (int set = 0; set < TUNING_SETS; set++)
    {
        context.LoadSetToLive(set);
        context.SaveLiveToSet(set);
        if (context.IsSetChanged(set))
            std::abort();
    }
    // The chosen set is stored from the live settings: they hold it.
    const int chosen = (pick >> 4) < 8 ? (int)(pick >> 4) - 2 : TUNING_NO_SET;
    context.LoadSetToLive(chosen);
    context.StoreSetsInCar(chosen);
    if (std::memcmp(read, stored->TuningSets, sizeof(read)) != 0)
        std::abort();
    context.End();
}

// The front end with the shop screens, started once.
static FuzzShopScreens *Shops()
{
    static FuzzShopScreens *shops = [] {
        FuzzShopScreens *s = new FuzzShopScreens;
        if (!s->Start())
            std::abort();
        return s;
    }();
    return shops;
}

// The phone opened on a read career's mailbox, its records' bytes from the input (see the top).
static void OpenThePhone(const SMSMailbox &mailbox, const uint8_t *data, size_t size)
{
    Shops();
    static FuzzPhone *phone = [] {
        FuzzPhone *p = new FuzzPhone;
        p->AddPackages(false);
        return p;
    }();
    (void)phone;
    uint8_t *records = (uint8_t *)sMessages;
    for (size_t i = 0; size > 0 && i < sizeof(sMessages); i++)
        records[i] = data[i % size];
    TheCareerSaveData.Mailbox = mailbox;
    FuzzPhone::Drive();
    TheCareerSaveData.Mailbox = SMSMailbox{};
}

// The garage read as the front end's, entered with the shop session (see the top).
static void EnterShops(const PlayerGarage &read, const uint8_t *data, size_t size)
{
    FuzzShopScreens *shops = Shops();
    static const PlayerGarage *demo = new PlayerGarage(FuzzShopScreens::Garage());
    PlayerGarage &garage = FuzzShopScreens::Garage();
    garage = read;
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    uint32_t any = 0;
    std::memcpy(&any, data, size < 4 ? size : 4);
    const uint32_t keys[] = {garage.CareerCars[0].Key, garage.CareerCars[pick % GARAGE_CAREER_CARS].Key,
                             garage.StockCars[pick % GARAGE_STOCK_CARS].Key, any};
    for (uint32_t key : keys)
        for (int kind : {CUSTOMIZE_ORIGIN_SHOP, CUSTOMIZE_ORIGIN_CAREER_HOME})
        {
            TheFEDatabase.GameMode = kind == CUSTOMIZE_ORIGIN_SHOP ? GAME_MODE_CAREER : 0;
            const uint32_t entered = ShopSession::EnterShop(kind, nullptr, 0, key);
            if (entered != 0 && garage.FindCar(entered) == nullptr && shops->Context->fromCarList != 1)
                std::abort();
            const int carType = shops->Context->ownedRide.GetCarType();
            if (carType != -1 && GetCarTypeInfoByIndex(carType) == nullptr)
                std::abort();
            shops->Context->ExitShop();
        }
    TheFEDatabase.GameMode = 0;
    shops->DriveEveryScreen((pick & 1) != 0 ? CUSTOMIZE_ORIGIN_SHOP : CUSTOMIZE_ORIGIN_CAREER_HOME, keys[pick % 4]);
    VisitTuning(garage.FindCar(keys[pick % 4]), pick);
    garage = *demo;
}

// The input as the career block (padded with zeros when the first byte asks for it).
static int ReadAsCareerBlock(const uint8_t *data, size_t size)
{
    static CareerSaveData *career = new CareerSaveData();
    std::vector<uint8_t> block(data, data + size);
    if (size > 0 && (data[0] & 0x80) != 0 && size < (size_t)CAREER_SAVE_BLOCK_SIZE)
        block.resize(CAREER_SAVE_BLOCK_SIZE, 0);
    career->Cash = 0x600D;
    const uint8_t *end = ReadCareerSaveBlock(career, block.data(), (int)block.size());
    if (end == nullptr)
    {
        if (block.size() >= (size_t)CAREER_SAVE_BLOCK_SIZE || career->Cash != 0x600D)
            std::abort();
        return 0;
    }
    if (end != block.data() + CAREER_SAVE_BLOCK_SIZE || career->NumEntries < 0 ||
        career->NumEntries > CAREER_EVENT_ENTRIES || career->CurrentStage < 0 || career->CurrentStage >= CAREER_STAGES ||
        career->Cash < 0 || career->Mailbox.Count < 0 || career->Mailbox.Count > CAREER_MAILBOX_ENTRIES ||
        career->Mailbox.UnreadCount > career->Mailbox.Count)
        std::abort();
    std::vector<uint8_t> first(CAREER_SAVE_BLOCK_SIZE), second(CAREER_SAVE_BLOCK_SIZE);
    if (WriteCareerSaveBlock(*career, first.data()) != first.data() + CAREER_SAVE_BLOCK_SIZE)
        std::abort();
    if (ReadCareerSaveBlock(career, first.data(), (int)first.size()) == nullptr)
        std::abort();
    WriteCareerSaveBlock(*career, second.data());
    if (first != second)
        std::abort();
    ExerciseMailbox(&career->Mailbox, data, size < 4096 ? size : 4096);
    ExerciseNotifier(career->NotifierSaved);
    OpenThePhone(career->Mailbox, data, size);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 17))
        return 0;
    static ProfileDatabase *database = new ProfileDatabase;
    const bool wholeBlob = (data[0] & 1) != 0;
    const bool saveFile = (data[0] & 2) != 0;
    const bool careerBlock = (data[0] & 4) != 0;
    data++;
    size--;
    if (careerBlock)
        return ReadAsCareerBlock(data, size);
    if (saveFile)
        return ReadAsSaveFile(database, data, size);
    PlayerGarage &garage = database->Profiles[0].Garage;
    garage.TunedCars[0].Key = 0x600D;
    if (!wholeBlob)
    {
        std::vector<uint8_t> bytes(data, data + size);
        const uint8_t *at = bytes.data();
        int left = (int)bytes.size();
        if (!garage.Read(&at, &left))
        {
            if (garage.TunedCars[0].Key != 0x600D || at != bytes.data())
                std::abort();
            return 0;
        }
        std::vector<uint8_t> first(GARAGE_SAVE_SIZE), second(GARAGE_SAVE_SIZE);
        uint8_t *out = first.data();
        int room = GARAGE_SAVE_SIZE;
        if (!garage.Write(&out, &room))
            std::abort();
        const uint8_t *in = first.data();
        left = GARAGE_SAVE_SIZE;
        out = second.data();
        room = GARAGE_SAVE_SIZE;
        if (!garage.Read(&in, &left) || !garage.Write(&out, &room) || first != second)
            std::abort();
        EnterShops(garage, data, size);
        return 0;
    }
    const int blobSize = ProfileDatabase::GetProfileBlobSize();
    std::vector<uint8_t> blob(blobSize, 0);
    memcpy(blob.data(), data, size < (size_t)blobSize ? size : (size_t)blobSize);
    // Small inputs reach the counts of the layout through the first bytes.
    if (size >= 12 && size < (size_t)GARAGE_SAVE_SIZE)
    {
        memcpy(&blob[1152], data, 4);
        memcpy(&blob[32766], data + 4, 4);
        memcpy(&blob[39226], data + 8, 4);
    }
    // The bindings block closes the blob.
    OpenInputDevices();
    NameDevicesInBindings(blob.data() + blobSize - INPUT_BINDINGS_BLOCK_SIZE, size > 0 ? data[size - 1] : (uint8_t)0);
    const bool loaded = database->ReadProfileBlob(blob.data(), blobSize);
    CheckDeviceBindings();
    if (!loaded && garage.TunedCars[0].Key != 0x600D)
        std::abort();
    if (loaded)
    {
        UseRaceOptionsAndRecords(&database->Profiles[0], data, size);
        EnterShops(garage, data, size);
    }
    database->ReadProfileBlob(blob.data(), (int)size); // any other size is refused
    return 0;
}
