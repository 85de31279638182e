#pragma once
// A career database built in code for the tests and benchmarks of the career's stages, offers and
// statistics: eight stage records and whatever sponsors, events, showcase items, tasks and shops a
// case adds, written as one database container.
#include "fe/career/CareerDatabaseRecords.h"
#include "tools/CareerDatabaseWriter.h"

#include <cstdint>
#include <vector>

class CareerProgressData
{
  public:
    // Eight stages numbered 0..7 with no targets, no sponsors and no limit on automatic events.
    CareerProgressData();

    // Each returns the new record, which stays valid until the next record of its table is added.
    // Keys are bStringHash of the name.
    CareerEventRecord &AddEvent(const char *name, int stage, int eventClass, int raceKind);
    SponsorRecord &AddSponsor(const char *name);
    CareerShowcaseItem &AddItem(const char *name, int stage, int kind);
    CareerTaskRecord &AddTask(const char *name, int stage, int condition, int threshold);
    CareerShopRecord &AddShop(const char *name, int openStage);
    // A text message of a trigger type with its two values.
    CareerSMSRecord &AddMessage(const char *name, int trigger, int32_t value0, int32_t value1);
    // Offers the sponsor named in slot `slot` of a stage once the stage has `threshold` regular
    // wins; the stage's sponsor count grows to cover the slot.
    void OfferSponsor(int stage, int slot, const char *name, int threshold);

    // The database container's bytes.
    std::vector<uint8_t> Write() const;

    std::vector<CareerStageRecord> Stages;
    std::vector<CareerEventRecord> Events;
    std::vector<SponsorRecord> Sponsors;
    std::vector<CareerShowcaseItem> Items;
    std::vector<CareerTaskRecord> Tasks;
    std::vector<CareerShopRecord> Shops;
    std::vector<CashPickupRecord> Pickups; // written only when there are some
    std::vector<CareerSMSRecord> Messages;
    CareerStringPool Pool;
};
