/*
 * Fills career tables in memory and writes them as one database container. Each Add method appends
 * a zeroed record, sets its basic fields and hands it back so the caller can fill in the rest.
 * Some records refer to their name by an offset into the shared string pool, and keys are hashes
 * of the name. Write takes the tables as they stand, so it comes after the last change.
 */
#include "tools/CareerProgressData.h"

#include "base/StringHash.h"
#include "fe/career/CareerDatabase.h"
#include "tools/ChunkWriter.h"

#include <cstring>

template <typename T> static T &AddZeroed(std::vector<T> &records)
{
    records.emplace_back();
    // Clears the padding bytes too, since whole records are later written out raw; T must be a
    // plain record.
    memset(&records.back(), 0, sizeof(T));
    return records.back();
}

CareerProgressData::CareerProgressData()
{
    for (int s = 0; s < NUM_CAREER_STAGES; s++)
    {
        CareerStageRecord &r = AddZeroed(Stages);
        // The record's index equals its stage number, which OfferSponsor relies on.
        r.Stage = (uint8_t)s;
        r.MaxAutomaticEvents = -1;
    }
}

CareerEventRecord &CareerProgressData::AddEvent(const char *name, int stage, int eventClass, int raceKind)
{
    CareerEventRecord &r = AddZeroed(Events);
    r.NameOffset = Pool.Add(name);
    r.Key = bStringHash(name);
    r.Stage = (uint8_t)stage;
    r.EventClass = (uint8_t)eventClass;
    r.RaceKind = (uint8_t)raceKind;
    r.RaceCount = 1;
    return r;
}

SponsorRecord &CareerProgressData::AddSponsor(const char *name)
{
    SponsorRecord &r = AddZeroed(Sponsors);
    r.NameOffset = Pool.Add(name);
    return r;
}

CareerShowcaseItem &CareerProgressData::AddItem(const char *name, int stage, int kind)
{
    CareerShowcaseItem &r = AddZeroed(Items);
    r.Key = bStringHash(name);
    r.Stage = (uint8_t)stage;
    r.Kind = (uint8_t)kind;
    return r;
}

CareerTaskRecord &CareerProgressData::AddTask(const char *name, int stage, int condition, int threshold)
{
    CareerTaskRecord &r = AddZeroed(Tasks);
    r.NameOffset = Pool.Add(name);
    r.Stage = (int16_t)stage;
    r.Condition = (uint8_t)condition;
    r.Threshold = (uint8_t)threshold;
    return r;
}

CareerSMSRecord &CareerProgressData::AddMessage(const char *name, int trigger, int32_t value0, int32_t value1)
{
    CareerSMSRecord &r = AddZeroed(Messages);
    r.NameOffset = Pool.Add(name);
    r.TriggerType = (uint8_t)trigger;
    r.Values[0] = value0;
    r.Values[1] = value1;
    return r;
}

CareerShopRecord &CareerProgressData::AddShop(const char *name, int openStage)
{
    CareerShopRecord &r = AddZeroed(Shops);
    // The name lives in the record, not in the pool. The last byte stays zero as terminator, so a
    // longer name is cut, while the key still hashes all of it.
    strncpy(r.Name, name, sizeof(r.Name) - 1);
    r.Key = bStringHash(name);
    r.OpenStage = (uint8_t)openStage;
    return r;
}

void CareerProgressData::OfferSponsor(int stage, int slot, const char *name, int threshold)
{
    CareerStageRecord &r = Stages[stage];
    // Only the hash is stored here; the sponsor's own record comes from AddSponsor.
    r.SponsorKeys[slot] = bStringHash(name);
    r.SponsorRaces[slot] = (int16_t)threshold;
    // Offering slot 2 first gives a count of 3, and a later offer in slot 0 leaves it at 3.
    if (r.SponsorCount < slot + 1)
        r.SponsorCount = (int8_t)(slot + 1);
}

// The strings and sponsors go first: the stage table's sponsors are resolved as it is taken.
std::vector<uint8_t> CareerProgressData::Write() const
{
    ChunkWriter w;
    w.BeginChunk(BCHUNK_CAREER_DATABASE);
    AddCareerTable(w, BCHUNK_CAREER_STRINGS, Pool.Bytes());
    AddCareerTable(w, BCHUNK_CAREER_SPONSORS, Sponsors);
    AddCareerTable(w, BCHUNK_CAREER_STAGES, Stages);
    AddCareerTable(w, BCHUNK_CAREER_EVENTS, Events);
    AddCareerTable(w, BCHUNK_CAREER_SHOWCASE_ITEMS, Items);
    AddCareerTable(w, BCHUNK_CAREER_TASKS, Tasks);
    AddCareerTable(w, BCHUNK_CAREER_SHOPS, Shops);
    if (!Pickups.empty())
        AddCareerTable(w, BCHUNK_CAREER_CASH_PICKUPS, Pickups);
    AddCareerTable(w, BCHUNK_CAREER_SMS, Messages);
    w.EndChunk();
    return w.Bytes().Bytes();
}
