// The career's persistent block written and read back, as a profile save and load do: a career
// well into its stages (300 event entries, a full stage table, 100 messages in the mailbox that
// the read finds again by name).
#include "fe/career/CareerLookups.h"
#include "fe/career/CareerSaveData.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Fills a career save and times its block being written and read back. These hashes take the place
// of message records: the mailbox holds their addresses cast to record pointers, and the two
// lookups set in MakeCareer cast them back. No record field may be read through such a pointer, as
// only four bytes lie behind it.
uint32_t sMessages[100];

// Searches from the front and returns null for an unknown hash, and for 0 without comparing.
const CareerSMSRecord *FindMessage(uint32_t hash)
{
    for (const uint32_t &message : sMessages)
    {
        if (hash != 0 && message == hash)
            return (const CareerSMSRecord *)&message;
    }
    return nullptr;
}

std::unique_ptr<CareerSaveData> MakeCareer()
{
    // The values run from 0x51000 to 0x51063, distinct and never 0, so each hash leads back to its
    // own message.
    for (int i = 0; i < 100; i++) sMessages[i] = 0x51000u + i;
    // The lookups are global and stay set after this function, so each benchmark resets them when
    // it ends.
    gCareerLookups.FindSMSRecordByName = FindMessage;
    gCareerLookups.GetSMSNameHash = [](const CareerSMSRecord *m) { return *(const uint32_t *)m; };
    std::unique_ptr<CareerSaveData> save(new CareerSaveData());
    save->Reset(false);
    // The returned entry is used without a null check, so the table must have room for all 300
    // keys.
    for (uint32_t k = 0; k < 300; k++) save->FindOrAddEventEntry(0x9000u + k)->ProgressState = (uint8_t)(k % 6);
    for (CareerStageProgress &stage : save->Stages)
        for (uint32_t k = 0; k < CAREER_STAGE_REGULAR_RACES; k++) stage.RegularRaces[k] = 0x700u + k;
    for (int i = 0; i < 100; i++) save->Mailbox.Entries[i].Message = (const CareerSMSRecord *)&sMessages[i];
    // The entries were written directly, so the count has to be set by hand.
    save->Mailbox.Count = 100;
    return save;
}

void BM_CareerBlockWrite(benchmark::State &state)
{
    std::unique_ptr<CareerSaveData> save = MakeCareer();
    std::vector<uint8_t> block(CAREER_SAVE_BLOCK_SIZE);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(save->WriteBlock(block.data()));
        benchmark::ClobberMemory();
    }
    ResetCareerLookups();
}
BENCHMARK(BM_CareerBlockWrite);

void BM_CareerBlockRead(benchmark::State &state)
{
    std::unique_ptr<CareerSaveData> save = MakeCareer();
    std::vector<uint8_t> block(CAREER_SAVE_BLOCK_SIZE);
    // One block, written before timing, serves every pass of the read.
    save->WriteBlock(block.data());
    for (auto _ : state)
    {
        if (save->ReadBlock(block.data(), (int)block.size()) == nullptr || save->Mailbox.Count != 100)
        {
            state.SkipWithError("the block did not read back");
            break;
        }
        benchmark::ClobberMemory();
    }
    ResetCareerLookups();
}
BENCHMARK(BM_CareerBlockRead);
} // namespace
