// Fuzz target: a speech bank and an event table from arbitrary bytes (a
// 16-bit bank size, the bank, then the table). Each block is refused whole or
// registered; then every event of the table is requested with arguments from
// the input and its channel served. Every phrase played names a registered
// bank and a range inside its copies of the data.
#include "base/core/Allocator.h"
#include "base/core/PrintChannels.h"
#include "medialib/sound/Csis.h"
#include "medialib/speech/Speech.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

struct HeapAllocator : Allocator
{
    void *Alloc(int size, const AllocatorParam *) override { return std::malloc((size_t)size); }
    void Free(void *memory, int) override { std::free(memory); }
};

HeapAllocator sMemory;
SpchBankEntry sEntries[4];
const std::vector<uint8_t> *sBank;
uint32_t sNow;

uint32_t Now() { return sNow; }

int32_t Play(const SpchPlayRecord *record)
{
    if (record->BankHandle != 0 || sBank == nullptr) std::abort();
    const uint8_t *bank = sBank->data();
    const uint64_t unit = ((uint64_t)bank[7] + 1) * 256;
    const uint64_t end = (uint64_t)(bank[8] | bank[9] << 8) * unit;
    const uint16_t limit = (uint16_t)(bank[10] | bank[11] << 8);
    const uint64_t copies = limit == 0xFFFF || limit == 0 ? 1 : limit;
    if ((uint64_t)record->Offset + record->Length > end * copies) std::abort();
    return 1;
}

int32_t Query(uint32_t, int32_t variable, int32_t, uint8_t) { return variable % 3 - 1; }
void Set(uint32_t, int32_t, int32_t, uint8_t) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (SysSetPrintChannel(PRINT_CH_ALERT, false), CsisSetAllocator(&sMemory), CsisInitLock(), true);
    (void)ready;
    if (size < 2 || size > 65536) return 0;
    const size_t bankSize = (size_t)(data[0] | data[1] << 8);
    if (bankSize > size - 2) return 0;
    std::vector<uint8_t> bank(data + 2, data + 2 + bankSize);
    std::vector<uint8_t> table(data + 2 + bankSize, data + size);
    SPCH_setallocator(&sMemory);
    SPCH_init(Play, (int32_t)size, 4410);
    SPCH_interface()->Time = Now;
    SPCH_setquery(Query, Set);
    SPCH_setbankmemory(4, sEntries);
    sBank = SPCH_registerbank(bank.data(), bank.size()) == 0 ? &bank : nullptr;
    if (SPCH_registertable(table.data(), table.size(), 0) == 1)
    {
        const int events = table[16] | table[17] << 8;
        const int32_t arguments[4] = {(int32_t)size, -1, 0, 0x7FFFFFFF};
        for (int e = 0; e < events && e < 16; e++)
        {
            sNow += 7;
            SPCH_request((uint32_t)table[8] << 24 | (uint32_t)table[9] << 16 | (uint32_t)e, 1 + e % 4, arguments);
            SPCH_service(0);
        }
        for (int i = 0; i < 4; i++) SPCH_service(0);
    }
    SPCH_shutdown();
    sBank = nullptr;
    return 0;
}
