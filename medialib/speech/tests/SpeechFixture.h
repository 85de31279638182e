// The speech library's test fixture: a counting allocator, a clock the test
// sets, a play function that records, and helpers that write and register
// banks and event tables.
#pragma once

#include "medialib/speech/Speech.h"

#include "base/core/Allocator.h"
#include "medialib/sound/Csis.h"
#include "tools/SpeechDataWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <vector>

class SpeechTest : public testing::Test
{
protected:
    struct CountingAllocator : Allocator
    {
        void *Alloc(int size, const AllocatorParam *) override
        {
            Live++;
            return std::malloc((size_t)size);
        }
        void Free(void *memory, int) override
        {
            Live--;
            std::free(memory);
        }
        int Live = 0;
    };

    static uint32_t Now() { return sNow; }
    static int32_t Play(const SpchPlayRecord *record)
    {
        sPlayed.push_back(*record);
        return 1;
    }

    void SetUp() override
    {
        CsisSetAllocator(&Memory);
        CsisInitLock();
        sNow = 1000;
        sPlayed.clear();
        SPCH_setallocator(&Memory);
        ASSERT_EQ(SPCH_init(Play, 0, 4410), 1);
        SPCH_interface()->Time = Now;
        SPCH_setbankmemory(16, BankEntries);
    }

    void TearDown() override
    {
        SPCH_shutdown();
        SPCH_setallocator(nullptr);
        CsisSetAllocator(nullptr);
        EXPECT_EQ(Memory.Live, 0) << "request copies left";
    }

    // A bank of one feature whose variant k has the feature value k and spans
    // unit k (256 bytes each).
    static SpeechBankDesc Plain(uint16_t id, int variants)
    {
        SpeechBankDesc desc;
        desc.Id = id;
        desc.FeatureCount = 1;
        for (int k = 0; k < variants; k++)
        {
            desc.Starts.push_back((uint16_t)k);
            desc.Features.push_back({(uint8_t)k});
        }
        desc.End = (uint16_t)variants;
        return desc;
    }

    int32_t AddBank(const SpeechBankDesc &desc)
    {
        Blocks.push_back(WriteSpeechBank(desc).Bytes());
        return SPCH_registerbank(Blocks.back().data(), Blocks.back().size());
    }

    // An alternative of one slot on a bank, any variant.
    static SpeechAlternativeDesc OneSlot(uint16_t bank, uint8_t weight = 1)
    {
        SpeechAlternativeDesc alternative;
        alternative.Weight = weight;
        SpeechSlotDesc slot;
        slot.Bank = bank;
        slot.Entries.push_back(SpeechEntryDesc{});
        alternative.Slots.push_back(slot);
        return alternative;
    }

    static SpeechEventDesc Event(std::vector<SpeechAlternativeDesc> alternatives, uint16_t priority = 0)
    {
        SpeechEventDesc event;
        event.Priority = priority;
        event.Alternatives = std::move(alternatives);
        return event;
    }

    int AddTable(const SpeechTableDesc &desc, int32_t kind = 0)
    {
        Blocks.push_back(WriteSpeechTable(desc).Bytes());
        return SPCH_registertable(Blocks.back().data(), Blocks.back().size(), kind);
    }

    static SpeechTableDesc Table(std::vector<SpeechEventDesc> events, uint8_t byte8 = 1, uint8_t byte9 = 2)
    {
        SpeechTableDesc desc;
        desc.Byte8 = byte8;
        desc.Byte9 = byte9;
        desc.Events = std::move(events);
        return desc;
    }

    static int Post(uint16_t event, std::vector<int32_t> arguments = {}, uint8_t byte8 = 1, uint8_t byte9 = 2)
    {
        return SPCH_request(SpchEventWord(byte8, byte9, event), (int32_t)arguments.size(), arguments.data());
    }

    // The variant a play record plays, in a bank of plain 256-byte units.
    static int Variant(const SpchPlayRecord &record) { return (int)(record.Offset / 256); }

    CountingAllocator Memory;
    SpchBankEntry BankEntries[16];
    std::deque<std::vector<uint8_t>> Blocks;
    static inline uint32_t sNow;
    static inline std::vector<SpchPlayRecord> sPlayed;
};
