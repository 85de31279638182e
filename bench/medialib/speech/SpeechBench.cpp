// Sentence building: an event whose one alternative has 12 slots linked to
// the first (each must match the feature the first slot chose), over banks of
// 16 variants. Each iteration posts the request and serves the channel
// (building and playing the sentence); items are sentences.
// - Linked: every variant carries the feature the first slot writes, so the
//   first combination holds (candidates, passes, shuffles and the check).
// - Hopeless: the last slot's variants never match, so the builder steps
//   through its 10,000 combinations and gives the alternative up.
#include "medialib/speech/Speech.h"

#include "base/core/Allocator.h"
#include "tools/SpeechDataWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{

struct HeapAllocator : Allocator
{
    void *Alloc(int size, const AllocatorParam *) override { return std::malloc((size_t)size); }
    void Free(void *memory, int) override { std::free(memory); }
};

int32_t Play(const SpchPlayRecord *) { return 1; }

void SentenceTwelveSlots(benchmark::State &state, bool hopeless)
{
    HeapAllocator memory;
    SPCH_setallocator(&memory);
    SPCH_init(Play, 1, 4410);
    std::vector<SpchBankEntry> entries(16);
    SPCH_setbankmemory(16, entries.data());
    std::vector<std::vector<uint8_t>> blocks;
    for (uint16_t id = 1; id <= 12; id++)
    {
        SpeechBankDesc bank;
        bank.Id = id;
        bank.FeatureCount = 1;
        for (int k = 0; k < 16; k++)
        {
            bank.Starts.push_back((uint16_t)k);
            bank.Features.push_back({(uint8_t)(hopeless && id == 12 ? 1 : 0)});
        }
        bank.End = 16;
        blocks.push_back(WriteSpeechBank(bank).Bytes());
        SPCH_registerbank(blocks.back().data(), blocks.back().size());
    }
    SpeechAlternativeDesc alternative;
    alternative.LinkCount = 1;
    for (uint16_t id = 1; id <= 12; id++)
    {
        SpeechSlotDesc slot;
        slot.Bank = id;
        slot.Entries.push_back(SpeechEntryDesc{0xFFFFFFFFu, (uint8_t)(id == 1 ? 254 : 255), 255, 0x80});
        alternative.Slots.push_back(slot);
    }
    SpeechEventDesc event;
    event.Alternatives = {alternative};
    SpeechTableDesc table;
    table.Byte8 = 1;
    table.Byte9 = 2;
    table.Events = {event};
    blocks.push_back(WriteSpeechTable(table).Bytes());
    SPCH_registertable(blocks.back().data(), blocks.back().size(), 0);
    int phrases = 0;
    for (auto _ : state)
    {
        SPCH_request(SpchEventWord(1, 2, 0), 0, nullptr);
        phrases += SPCH_service(0);
    }
    if (phrases != (hopeless ? 0 : 12 * (int)state.iterations())) state.SkipWithError("sentences were not as the data says");
    state.SetItemsProcessed(state.iterations());
    SPCH_shutdown();
    SPCH_setallocator(nullptr);
}
void BM_SentenceTwelveLinkedSlots(benchmark::State &state) { SentenceTwelveSlots(state, false); }
void BM_SentenceTwelveSlotsHopeless(benchmark::State &state) { SentenceTwelveSlots(state, true); }
BENCHMARK(BM_SentenceTwelveLinkedSlots);
BENCHMARK(BM_SentenceTwelveSlotsHopeless);

} // namespace
