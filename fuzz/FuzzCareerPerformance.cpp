// Fuzz target: the career database, every table (sponsor keys of the stages, string offsets of
// the records, the performance packages 0x34A15 and tuning-range records 0x34A1A). The input is
// the database container's payload. Two containers of it go to the loader (the run's first is
// passed over, a later one replaces the tables), the first is unloaded, and every lookup is asked
// with the keys and offsets the records hold (the events' listed opponents too); then every part
// is installed with its prerequisites, parts are chosen for a target, and a small car is computed
// with every tuning slider, range and display conversion the records allow; each category's
// packages are installed level by level and the tuning settings they open counted. Damaged records
// must be left out, never read past.
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerShopTables.h"
#include "fe/career/PerformancePackageTable.h"
#include "performance/PerformancePackage.h"
#include "performance/CarPerformance.h"
#include "performance/CarPhysicsData.h"
#include "performance/PerformanceLinks.h"

#include <cstdlib>
#include <cstring>

// A small rear-wheel-drive car with every upgrade target set.
static CarPhysicsData MakeCar()
{
    CarPhysicsData p;
    // Clears the whole record first, so every field not assigned below is zero instead of stack
    // garbage. It has to stay ahead of the assignments.
    std::memset(&p, 0, sizeof(p));
    TuningRecord &b = p.Base;
    b.CentreOfMass[2] = 0.5f;
    // Wheels 0 and 1 sit at +1.3 on the first axis, 2 and 3 at -1.3, and the odd ones take the
    // negative side of the second. Wheel 3 therefore stands at (-1.3, -0.75, 0.3).
    for (int w = 0; w < 4; w++)
    {
        b.Wheels[w].Position[0] = w < 2 ? 1.3f : -1.3f;
        b.Wheels[w].Position[1] = w % 2 ? -0.75f : 0.75f;
        b.Wheels[w].Position[2] = 0.3f;
        b.Wheels[w].Radius = 0.32f;
        b.Wheels[w].Index = w;
    }
    for (int a = 0; a < 2; a++)
    {
        b.Tyres[a].GripA = 1.0f;
        b.Tyres[a].GripB = 0.9f;
        b.Suspension[a].SpringRate = 40.0f;
        b.Suspension[a].BumpDamping = 3.0f;
        b.Suspension[a].ReboundDamping = 3.5f;
        b.Suspension[a].AntiRoll = 12.0f;
        // Each target differs from its base value, for example GripA 1.0 against 1.3, so that an
        // upgrade moving towards it has a distance to cover.
        p.TyreTargets[a].GripA = 1.3f;
        p.TyreTargets[a].GripB = 1.1f;
        p.SuspensionTargets[a].SpringRate = 55.0f;
        p.SuspensionTargets[a].BumpDamping = 4.0f;
        p.SuspensionTargets[a].ReboundDamping = 4.5f;
        p.SuspensionTargets[a].AntiRoll = 16.0f;
    }
    b.Body.Mass = 1.3f;
    b.Body.Dimensions[0] = 4.4f;
    b.Body.Dimensions[1] = 1.8f;
    b.Body.Dimensions[2] = 1.3f;
    b.Body.YawInertiaScale = 1.0f;
    DrivetrainTuning &d = b.Drivetrain;
    // One negative ratio, one zero and six positive ones; GearCount below counts just the six
    // positive. The copy takes the size of this array, so d.Ratios must have room for eight
    // floats.
    static const float ratios[8] = {-3.2f, 0.0f, 3.3f, 2.1f, 1.55f, 1.2f, 1.0f, 0.85f};
    std::memcpy(d.Ratios, ratios, sizeof(ratios));
    d.GearCount = 6;
    d.FinalDrive[0] = d.FinalDrive[1] = 3.7f;
    d.RearDriveShare = 1.0f;
    d.UpshiftFraction = 0.85f;
    for (int k = 0; k < 3; k++)
    {
        // The initialiser is positional, so its values must follow the member order of the option
        // record. The ratios differ a little from the base ones, such as 3.2 against 3.3 for the
        // first positive ratio.
        p.DrivetrainOptions[k] = {
            0.9f, 1.0f, {3.8f, 3.8f}, 1.0f, {0, 0, 0}, {-3.2f, 0, 3.2f, 2.0f, 1.5f, 1.2f, 1.0f, 0.8f}};
        p.EcuRpmAdd1[k] = p.EcuRpmAdd2[k] = p.EcuRpmAdd3[k] = 100.0f;
    }
    EngineTuning &e = b.Engine;
    e.IdleRpm = 900.0f;
    e.RedlineRpm = 7000.0f;
    e.MaxRpm = 7500.0f;
    // The engine curves have nine points. Torque and turbo are flat here, and the target and the
    // two additions are nonzero at every point, so no point is left without an upgrade.
    for (int i = 0; i < 9; i++)
    {
        e.Torque[i] = 0.3f;
        e.Turbo[i] = 0.02f;
        p.TurboTarget[i] = 0.08f;
        p.EngineTorqueAdd[i] = 0.04f;
        p.EcuTorqueAdd[i] = 0.02f;
    }
    b.Aero.DragCoefficient = 0.00045f;
    b.Aero.Downforce[0] = 0.1f;
    b.Aero.Downforce[1] = 0.15f;
    b.Brakes.Base = 1.0f;
    b.Brakes.Torque = 3.0f;
    b.Brakes.Balance = 0.4f;
    b.TopSpeedLimit = 155.0f;
    p.WeightMassFactor = 0.9f;
    p.NitrousDurationTarget = 8.0f;
    p.NitrousTorque = 0.3f;
    p.MountHeightChange[0] = p.MountHeightChange[1] = -0.04f;
    p.BrakeBaseTarget = 1.3f;
    return p;
}

// Built once during static initialisation and never changed. LinkCarTypeData hands out its
// address, so it must outlive every car that is computed from it.
static const CarPhysicsData sCar = MakeCar();

static bool LinkCarTypeData(int carType, CarTypePerformanceData *out)
{
    // Car type 0 is the one type with data, which is why the target calls SetCarType(0)
    // throughout. For another type the function returns false and leaves the output untouched.
    if (carType != 0)
        return false;
    out->Physics = &sCar;
    out->FixedClass = 0;
    out->TopSpeedBonus = 0;
    return true;
}

template <typename T> static const T *Records(uint32_t id, int *count)
{
    // The cast is unchecked: T must be the record type stored under id. The callers bound their
    // loops with the count written here.
    return (const T *)CareerDatabase::GetTable(id, count);
}

static uint32_t StringHash(uint32_t offset)
{
    const char *s = GetCareerString(offset);
    uint32_t h = 0;
    // Reads up to the terminator, so every byte of the string is touched. A null string gives 0,
    // and "AB" gives 65 * 33 + 66 = 2211. The cast to uint8_t keeps bytes above 127 positive where
    // char is signed, and overflow simply wraps.
    for (; s != nullptr && *s != 0; s++)
        h = h * 33 + (uint8_t)*s;
    return h;
}

// Every lookup with the keys and offsets the tables hold; a sum of what they answer.
static uint32_t AskEveryLookup()
{
    uint32_t sum = 0;
    int count = 0;
    const CareerEventRecord *events = Records<CareerEventRecord>(BCHUNK_CAREER_EVENTS, &count);
    for (int i = 0; i < count; i++)
    {
        sum += FindCareerRecord(events[i].Key) != nullptr;
        sum += FindCareerEventAtZone(events[i].StartZoneKey) != nullptr;
        sum += StringHash(events[i].NameOffset) + StringHash(events[i].SceneOffset) + StringHash(events[i].TitleOffset);
        for (const CareerRaceEntry &race : events[i].Races)
        {
            // Passing null starts the walk, and each answer is handed back to get the next event
            // on the same track. The loop ends just when the lookup returns null, so every step
            // has to advance.
            for (const CareerEventRecord *e = FindNextCareerEventOnTrack(nullptr, race.TrackNumber); e != nullptr;
                 e = FindNextCareerEventOnTrack(e, race.TrackNumber))
                sum += e->Key;
        }
        sum += FindShopByKey(events[i].ObjectiveKey) != nullptr;
        // The listed opponents: never more than the record holds, names from the pool.
        const int opponents = GetCareerEventOpponentCount(events[i]);
        // This check must come before the loop, which uses the count to index Opponents. A record
        // with an ExtraEntrantCount of 2 that reports 3 opponents aborts here.
        if (opponents < 0 || opponents > CAREER_EVENT_MAX_OPPONENTS || opponents > events[i].ExtraEntrantCount)
            std::abort();
        for (int j = 0; j < opponents; j++)
        {
            sum += StringHash(events[i].Opponents[j].NameOffset);
            // Cross-checks two functions: the Ride of each opponent that was counted must also be
            // accepted for the same event, otherwise the run aborts.
            if (!IsCareerEventOpponentRide(events[i], events[i].Opponents[j].Ride))
                std::abort();
        }
    }
    // Asks for the index one past the last event. It must stay ahead of the next Records call,
    // which overwrites count with the number of shops.
    sum += GetCareerEvent(count) != nullptr;
    const CareerShopRecord *shops = Records<CareerShopRecord>(BCHUNK_CAREER_SHOPS, &count);
    for (int i = 0; i < count; i++)
        sum += (FindShopByKey(shops[i].Key) != nullptr) + (FindShopByZone(shops[i].ZoneKey) != nullptr);
    sum += GetUniquesShop() != nullptr;
    const CareerNameRecord *names = Records<CareerNameRecord>(BCHUNK_CAREER_NAMES, &count);
    for (int i = 0; i < count; i++)
    {
        const char *label = FindNameLabel(names[i].Key);
        sum += label != nullptr ? (uint32_t)strlen(label) : 0;
    }
    const CareerShowcaseItem *items = Records<CareerShowcaseItem>(BCHUNK_CAREER_SHOWCASE_ITEMS, &count);
    for (int i = 0; i < count; i++)
        sum += (FindShowcaseItem(items[i].Key) != nullptr) + (FindShowcaseItemAtZone(items[i].ZoneKey) != nullptr);
    const CareerSMSRecord *messages = Records<CareerSMSRecord>(BCHUNK_CAREER_SMS, &count);
    for (int i = 0; i < count; i++)
        sum += FindSMSRecordByName(StringHash(messages[i].NameOffset)) != nullptr;
    const CareerStageRecord *stages = Records<CareerStageRecord>(BCHUNK_CAREER_STAGES, &count);
    for (int i = 0; i < count; i++)
    {
        sum += FindStageRecord(stages[i].Stage) != nullptr;
        // Both ends are deliberately outside the list: with a SponsorCount of 3 the slots run from
        // -1 to 3. A null answer adds 0.
        for (int slot = -1; slot <= stages[i].SponsorCount; slot++)
        {
            const SponsorRecord *sponsor = stages[i].GetSponsor(slot);
            sum += sponsor != nullptr ? sponsor->GetTextKey() : 0;
        }
    }
    for (int i = 0; i < GetSponsorCount(); i++)
        sum += GetSponsor(i)->GetTextKey() + (FindSponsorByName(StringHash(GetSponsor(i)->NameOffset)) != nullptr);
    const CareerTaskRecord *tasks = Records<CareerTaskRecord>(BCHUNK_CAREER_TASKS, &count);
    for (int i = 0; i < count; i++)
    {
        sum += FindTaskByZoneName(StringHash(tasks[i].ZoneNameOffset)) != nullptr;
        sum += (FindSMSRecordByName(tasks[i].SMSKey) != nullptr) + (FindShowcaseItem(tasks[i].ShowcaseKey) != nullptr);
    }
    const CarUnlockRecord *unlocks = Records<CarUnlockRecord>(BCHUNK_CAREER_CAR_UNLOCKS, &count);
    for (int i = 0; i < count; i++)
        sum += (FindCarUnlock(unlocks[i].CarTypeKey) != nullptr) + (FindCareerRecord(unlocks[i].EventKeys[1]) != nullptr);
    // The inclusive bound asks for one pickup past the end as well, and a null answer adds
    // nothing. The category, extra car and part loops below also step outside their range at both
    // ends.
    for (int i = 0; i <= GetCashPickupCount(); i++)
        sum += GetCashPickup(i) != nullptr ? GetCashPickup(i)->Cash : 0;
    for (int c = -1; c <= NUM_UNLOCK_CATEGORIES + 1; c++)
        sum += GetPartUnlockCategory(c) != nullptr ? (uint32_t)GetPartUnlockCategory(c)->Levels[2].Price : 0;
    for (int i = -1; i <= 6; i++)
        sum += GetExtraCarTableEntry(i) != nullptr ? GetExtraCarTableEntry(i)->CarKey : 0;
    for (int i = 0; i < GetPerformancePackageCount(); i++)
        sum += (uint32_t)GetPerformancePackageBrandChoices(GetPerformancePackage(i));
    for (int id = -1; id <= NUM_PERFORMANCE_PARTS; id++)
        sum += (GetPerformancePartById(id) != nullptr) + (FindPerformancePackageByPartId(id) != nullptr);
    int magazines = 0;
    const MagazinePageRecord *defaultMagazine = nullptr;
    sum += GetCareerMagazines(&magazines, &defaultMagazine) != nullptr ? (uint32_t)magazines : 0;
    // The result is added and not tested, so a database that fails the consistency check does not
    // end the run.
    sum += (uint32_t)CareerDatabase::CheckConsistency();
    return sum;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A static local runs this setup once per process, on the first input. GetCarTypeData is
    // assigned after the career links are installed, so car data comes from LinkCarTypeData
    // whatever the installation put there.
    static const bool installed = [] {
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        InstallCareerPerformanceLinks();
        gPerformanceLinks.GetCarTypeData = LinkCarTypeData;
        return true;
    }();
    (void)installed;
    // Inputs above 1 MiB (1048576 bytes) are skipped before anything is allocated, which also
    // keeps the size well within the 32-bit chunk size.
    if (size > (1u << 20))
        return 0;
    uint8_t *buffers[2];
    // Iterates by reference so that the allocated pointer lands in the array. Each container gets
    // its own copy of the payload, so the first can be unloaded and freed while the second stays
    // intact.
    for (uint8_t *&buffer : buffers)
    {
        buffer = (uint8_t *)std::malloc(BCHUNK_HEADER_SIZE + size);
        bChunk *container = (bChunk *)buffer;
        container->SetID(BCHUNK_CAREER_DATABASE);
        container->SetSize((uint32_t)size);
        std::memcpy(buffer + BCHUNK_HEADER_SIZE, data, size);
        CareerDatabase::Load(container);
    }
    // Unloading comes before freeing, and both come before the lookups. A pointer still kept into
    // the first container would then be a use after free, which a memory sanitizer reports.
    CareerDatabase::Unload((bChunk *)buffers[0]);
    std::free(buffers[0]);
    bChunk *chunk = (bChunk *)buffers[1];
    const uint32_t answers = AskEveryLookup();

    CarPerformance car;
    car.SetCarType(0);
    // A reference to the car's own upgrades, so the installs below act on the car that Update
    // computes.
    PerformanceUpgrades &u = car.GetUpgrades();
    for (int id = -1; id <= NUM_PERFORMANCE_PARTS; id++)
        u.InstallPartById(id, true, true);
    u.IsConsistent(0);
    u.ChoosePartsForTarget(0.5f, nullptr, 0);
    u.InstallPackage(3, -1);
    // Recomputes the car with the installed parts before its tuning ranges are asked for.
    car.Update(false, true, false);
    CarTuningSettings &s = car.GetTuningSettings();
    float sum = 0.0f;
    for (int setting = 0; setting < TUNING_SETTING_COUNT; setting++)
    {
        for (int point = 0; point < 9; point++)
        {
            // Starting from zero keeps the sum defined even if a range call leaves its outputs
            // unwritten.
            float low = 0.0f, high = 0.0f, min = 0.0f, max = 0.0f;
            s.GetAdjustRange(setting, &low, &high, point, true);
            s.GetDisplayRange(setting, &min, &max, point, true);
            sum += low + high + min + max + s.ToDisplay(setting, low, true) + s.GetValue(setting, point, true);
            // Sets the middle of the range, so a range of 2 to 4 gives 3. The display conversion
            // and the current value were read before this change.
            s.SetValue((low + high) * 0.5f, setting, point, true);
            // Settings below TUNING_SETTING_TORQUE_CURVE are visited at point 0 alone; the torque
            // curve and the settings after it go through all nine points.
            if (setting < TUNING_SETTING_TORQUE_CURVE)
                break;
        }
    }
    // Pushes one curve point and one gear slider to opposite fractions, +1 and -1, then updates
    // again so the car is also computed away from the midpoints set above.
    s.GetSliders().SetFraction(1.0f, TUNING_SETTING_TORQUE_CURVE, 4);
    s.GetSliders().SetFraction(-1.0f, TUNING_SETTING_GEAR_1 + 2, 0);
    car.Update(false, true, false);
    // Each category's packages level by level on a stock car: every setting they open to tuning is
    // read as the tuning menus read it and moved to both ends of its range.
    for (int category = -1; category <= NUM_PERFORMANCE_CATEGORIES; category++)
    {
        for (int level = 0; level <= 3; level++)
        {
            // A fresh car for each category and level, so packages and slider positions from the
            // previous pass cannot add to this one.
            CarPerformance stock;
            stock.SetCarType(0);
            stock.GetUpgrades().InstallPackage(level, category);
            stock.Update(false, true, false);
            CarTuningSettings &tuning = stock.GetTuningSettings();
            for (int setting = 0; setting < TUNING_SETTING_COUNT; setting++)
            {
                if (!tuning.IsSettingAvailable(setting))
                    continue;
                // Both ends are read before the setting is moved. The high end is applied first
                // and the low end last, so each setting is left at its minimum while the following
                // ones are read.
                const float low = tuning.GetRangeMin(setting, 0, true), high = tuning.GetRangeMax(setting, 0, true);
                sum += tuning.GetDisplayMin(setting, 0, true) + tuning.GetDisplayMax(setting, 0, true);
                tuning.SetValue(high, setting, 0, true);
                sum += tuning.GetValue(setting, 0, true);
                tuning.SetValue(low, setting, 0, true);
                sum += tuning.GetValue(setting, 0, true);
            }
            sum += (float)tuning.CountAvailable();
        }
    }
    if (sum == 12345.678f || answers == 0x5EEDu)
        std::abort(); // keeps the reads

    // The second container is unloaded while its buffer is still valid, and the buffer is freed
    // afterwards. Both containers are then gone before the next input loads its own.
    CareerDatabase::Unload(chunk);
    std::free(buffers[1]);
    return 0;
}
