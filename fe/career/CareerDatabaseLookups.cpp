// The career database's lookups: linear scans in table order, first match wins.
#include "fe/career/CareerDatabase.h"

#include "base/StringHash.h"
#include "fe/career/PerformancePackageTable.h"
#include "performance/PerformancePackage.h"

#include <cstring>

// The cast is unchecked, so the id and T must belong together. The scans below read the count as a
// number of records, while the string pool reads it as a number of bytes.
template <typename T> static const T *Table(uint32_t id, int *count)
{
    return (const T *)CareerDatabase::GetTable(id, count);
}

// The first record for which the test holds; null when none.
template <typename T, typename Test> static const T *FindFirst(uint32_t id, Test test)
{
    // Starting at zero keeps the loop from running should the lookup leave the count unset.
    int count = 0;
    const T *records = Table<T>(id, &count);
    for (int i = 0; i < count; i++)
    {
        // The result points into the table itself, not at a copy, so it is good only while the
        // table stays where it is.
        if (test(records[i]))
            return &records[i];
    }
    return nullptr;
}

template <typename T> static const T *RecordAt(uint32_t id, int index)
{
    int count = 0;
    const T *records = Table<T>(id, &count);
    // With three records, indexes 0 to 2 give a record and -1 or 3 gives null. An empty table
    // refuses every index, so its pointer is never used.
    return index >= 0 && index < count ? &records[index] : nullptr;
}

// The hash of a pooled name; a name outside the pool matches nothing (0 is no valid key here).
static bool NameHashIs(uint32_t offset, uint32_t hash)
{
    const char *name = GetCareerString(offset);
    return name != nullptr && bStringHash(name) == hash;
}

const char *GetCareerString(uint32_t offset)
{
    int size = 0;
    const char *pool = Table<char>(BCHUNK_CAREER_STRINGS, &size);
    // An offset equal to the size is refused too, which leaves at least one byte for the
    // terminator search below.
    if (pool == nullptr || offset >= (uint32_t)size)
        return nullptr;
    // The name must end inside the pool, or a caller that hashes or prints it would run past the
    // end. In a pool of 10 bytes, offset 7 searches the last 3. Nothing checks that the offset is
    // the start of a name.
    if (memchr(pool + offset, 0, (size_t)size - offset) == nullptr)
        return nullptr;
    return pool + offset;
}

const CareerEventRecord *FindCareerRecord(uint32_t key)
{
    return FindFirst<CareerEventRecord>(BCHUNK_CAREER_EVENTS, [key](const CareerEventRecord &r) { return r.Key == key; });
}

const CareerEventRecord *FindCareerEventAtZone(uint32_t zoneKey)
{
    return FindFirst<CareerEventRecord>(BCHUNK_CAREER_EVENTS,
                                        [zoneKey](const CareerEventRecord &r) { return r.StartZoneKey == zoneKey; });
}

int GetCareerEventCount()
{
    int count = 0;
    Table<CareerEventRecord>(BCHUNK_CAREER_EVENTS, &count);
    return count;
}

const CareerEventRecord *GetCareerEvent(int index)
{
    return RecordAt<CareerEventRecord>(BCHUNK_CAREER_EVENTS, index);
}

// Walks a track's events one at a time: pass null for the first, then each result to get the next,
// until null comes back. An event with several races on the track is returned once.
const CareerEventRecord *FindNextCareerEventOnTrack(const CareerEventRecord *after, int trackNumber)
{
    int count = 0;
    const CareerEventRecord *events = Table<CareerEventRecord>(BCHUNK_CAREER_EVENTS, &count);
    int first = 0;
    if (after != nullptr)
    {
        // The previous event must be a record of this very table. A copy of a record, or one from
        // elsewhere, ends the walk.
        if (events == nullptr || after < events || after >= events + count)
            return nullptr;
        // The pointer difference counts records, not bytes: after the record at index 4 the scan
        // goes on at 5.
        first = (int)(after - events) + 1;
    }
    for (int i = first; i < count; i++)
    {
        // The stored count is held to the array's size, so a count of 6 still reads only four
        // races.
        const int races = events[i].RaceCount < CAREER_EVENT_MAX_RACES ? events[i].RaceCount : CAREER_EVENT_MAX_RACES;
        for (int r = 0; r < races; r++)
        {
            if (events[i].Races[r].TrackNumber == trackNumber)
                return &events[i];
        }
    }
    return nullptr;
}

// The stored count may exceed the four listed opponents, so 7 gives 4. Loops over Opponents need
// this limit rather than the raw field.
int GetCareerEventOpponentCount(const CareerEventRecord &event)
{
    return event.ExtraEntrantCount < CAREER_EVENT_MAX_OPPONENTS ? event.ExtraEntrantCount : CAREER_EVENT_MAX_OPPONENTS;
}

bool IsCareerEventOpponentRide(const CareerEventRecord &event, uint32_t rideKey)
{
    // Slots past the opponent count are not looked at, even if they hold the same ride key.
    for (int i = 0; i < GetCareerEventOpponentCount(event); i++)
        if (event.Opponents[i].Ride == rideKey)
            return true;
    return false;
}

const CareerShopRecord *FindShopByKey(uint32_t key)
{
    return FindFirst<CareerShopRecord>(BCHUNK_CAREER_SHOPS, [key](const CareerShopRecord &r) { return r.Key == key; });
}

const CareerShopRecord *FindShopByZone(uint32_t zoneKey)
{
    return FindFirst<CareerShopRecord>(BCHUNK_CAREER_SHOPS,
                                       [zoneKey](const CareerShopRecord &r) { return r.ZoneKey == zoneKey; });
}

const CareerNameRecord *FindNameRecord(uint32_t key)
{
    return FindFirst<CareerNameRecord>(BCHUNK_CAREER_NAMES, [key](const CareerNameRecord &r) { return r.Key == key; });
}

const char *FindNameLabel(uint32_t key)
{
    const CareerNameRecord *record = FindNameRecord(key);
    // Null means either an unknown key or a label that fills all 32 bytes without a terminator, so
    // a usable label has at most 31 characters.
    if (record == nullptr || memchr(record->Label, 0, sizeof(record->Label)) == nullptr)
        return nullptr;
    return record->Label;
}

const CareerShowcaseItem *FindShowcaseItem(uint32_t key)
{
    return FindFirst<CareerShowcaseItem>(BCHUNK_CAREER_SHOWCASE_ITEMS,
                                         [key](const CareerShowcaseItem &r) { return r.Key == key; });
}

int GetShowcaseRatingIndex(const CareerShowcaseItem &item)
{
    const float rating = item.Rating;
    // Written as a negated test so that a NaN rating ends here as well, because every comparison
    // with NaN is false.
    if (!(rating > 0.0f))
        return 0;
    // The upper bound is tested before the conversion, since a float too large for an int has no
    // defined result. The fraction is dropped: 7.9 gives 7.
    return rating >= 255.0f ? 255 : (int)rating;
}

const CareerShowcaseItem *FindShowcaseItemAtZone(uint32_t zoneKey)
{
    return FindFirst<CareerShowcaseItem>(BCHUNK_CAREER_SHOWCASE_ITEMS,
                                         [zoneKey](const CareerShowcaseItem &r) { return r.ZoneKey == zoneKey; });
}

// Performance packages come from PerformancePackageTable, not from a chunk of the career database.
const PerformancePackage *FindPerformancePackage(int category, int level)
{
    return PerformancePackageTable::Find(category, level);
}

// Gives the package that holds the part. GetPerformancePartById is the one that gives the part
// itself.
const PerformancePackage *FindPerformancePackageByPartId(int id)
{
    for (int i = 0; i < PerformancePackageTable::GetCount(); i++)
    {
        const PerformancePackage *package = PerformancePackageTable::GetPackage(i);
        for (uint32_t p = 0; p < package->PartCount; p++)
        {
            if (package->Parts[p].Id == id)
                return package;
        }
    }
    return nullptr;
}

int GetPerformancePackageCount()
{
    return PerformancePackageTable::GetCount();
}

const PerformancePackage *GetPerformancePackage(int index)
{
    return PerformancePackageTable::GetPackage(index);
}

const PerformancePart *GetPerformancePartById(int id)
{
    return PerformancePackageTable::GetPart(id);
}

int GetPerformancePackageBrandChoices(const PerformancePackage *package)
{
    if (package == nullptr)
        return 0;
    int choices = 0;
    // Adds up the parts' choices, so parts with 3, 1 and 2 give 6. The second test stops the sum
    // at the array's size when the stored count is larger.
    for (uint32_t p = 0; p < package->PartCount && p < PERFORMANCE_PACKAGE_MAX_PARTS; p++)
        choices += package->Parts[p].BrandChoiceCount;
    return choices;
}

const CareerSMSRecord *FindSMSRecordByName(uint32_t hash)
{
    // Turned away before the scan, so 0 finds no message whatever the names hash to.
    if (hash == 0)
        return nullptr;
    return FindFirst<CareerSMSRecord>(BCHUNK_CAREER_SMS,
                                      [hash](const CareerSMSRecord &r) { return NameHashIs(r.NameOffset, hash); });
}

const CareerStageRecord *FindStageRecord(int stage)
{
    // The stage is matched by the record's own field, not by its position, so the table's order
    // need not follow the stages.
    return FindFirst<CareerStageRecord>(BCHUNK_CAREER_STAGES,
                                        [stage](const CareerStageRecord &r) { return r.Stage == stage; });
}

const SponsorRecord *FindSponsorByName(uint32_t hash)
{
    // Records store only a name offset, so each call hashes names from the pool until one matches.
    // Keep the result rather than look it up repeatedly.
    return FindFirst<SponsorRecord>(BCHUNK_CAREER_SPONSORS,
                                    [hash](const SponsorRecord &r) { return NameHashIs(r.NameOffset, hash); });
}

int GetSponsorCount()
{
    int count = 0;
    Table<SponsorRecord>(BCHUNK_CAREER_SPONSORS, &count);
    return count;
}

const SponsorRecord *GetSponsor(int index)
{
    return RecordAt<SponsorRecord>(BCHUNK_CAREER_SPONSORS, index);
}

uint32_t SponsorRecord::GetTextKey() const
{
    const char *name = GetCareerString(NameOffset);
    // Carries the prefix's hash on over the name, which needs no buffer for the joined text: the
    // name "ABC" gives the hash of "SPONSOR_ABC".
    return name != nullptr ? bStringHashAppend(name, bStringHash("SPONSOR_")) : 0;
}

const CareerTaskRecord *FindTaskByZoneName(uint32_t hash)
{
    // Compares the name of the task's zone, not the task's own name, which has a separate offset.
    return FindFirst<CareerTaskRecord>(BCHUNK_CAREER_TASKS,
                                       [hash](const CareerTaskRecord &r) { return NameHashIs(r.ZoneNameOffset, hash); });
}

const CarUnlockRecord *FindCarUnlock(uint32_t carTypeKey)
{
    return FindFirst<CarUnlockRecord>(BCHUNK_CAREER_CAR_UNLOCKS,
                                      [carTypeKey](const CarUnlockRecord &r) { return r.CarTypeKey == carTypeKey; });
}

int GetCashPickupCount()
{
    int count = 0;
    Table<CashPickupRecord>(BCHUNK_CAREER_CASH_PICKUPS, &count);
    return count;
}

const CashPickupRecord *GetCashPickup(int index)
{
    return RecordAt<CashPickupRecord>(BCHUNK_CAREER_CASH_PICKUPS, index);
}

const PartUnlockCategory *GetPartUnlockCategory(int category)
{
    // Categories count from 1 and records from 0: category 1 is record 0 and 86 is record 85,
    // while 0 and 87 give null. The record is taken by position and its Number field is not
    // consulted.
    return category >= 1 && category <= NUM_UNLOCK_CATEGORIES
               ? RecordAt<PartUnlockCategory>(BCHUNK_CAREER_UNLOCK_CATEGORIES, category - 1)
               : nullptr;
}

const ExtraCarTableEntry *GetExtraCarTableEntry(int index)
{
    // Entries past the sixth are out of reach even in a longer table. RecordAt turns away negative
    // indexes.
    return index < 6 ? RecordAt<ExtraCarTableEntry>(BCHUNK_CAREER_EXTRA_CARS, index) : nullptr;
}
