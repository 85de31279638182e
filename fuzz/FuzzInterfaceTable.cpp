// Fuzz target: an interface table (".csi") read from arbitrary bytes through
// the registry. A table is either refused whole (nothing resolves) or
// registered; then every entry it declares resolves by its name and hash to
// an entry of that name, a function with nothing attached answers that, and
// after the table is unregistered (and its block freed) every handle answers
// stale.
#include "base/core/PrintChannels.h"
#include "medialib/sound/Csis.h"

#include <cstdlib>
#include <cstring>
#include <vector>

static uint16_t U16(const uint8_t *at) { return (uint16_t)(at[0] | at[1] << 8); }
static uint32_t U32(const uint8_t *at) { return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (SysSetPrintChannel(PRINT_CH_ALERT, false), CsisInitLock(), true);
    (void)ready;
    if (size > 65536) return 0;
    uint8_t *block = (uint8_t *)std::malloc(size > 0 ? size : 1);
    if (size > 0) std::memcpy(block, data, size);
    const int result = CsisRegisterTable(block, size);
    if (result != CSIS_OK)
    {
        if (result != CSIS_ERR_BAD_TABLE || CsisUnregisterTable(block) != CSIS_ERR_NOT_FOUND) std::abort();
        std::free(block);
        return 0;
    }
    const uint16_t counts[3] = {U16(data + CSIS_TABLE_FUNCTION_COUNT), U16(data + CSIS_TABLE_CLASS_COUNT),
                                U16(data + CSIS_TABLE_VARIABLE_COUNT)};
    const uint16_t tableId = U16(data + CSIS_TABLE_ID);
    std::vector<CsisHandle> handles;
    const size_t starts[3] = {CSIS_TABLE_HEADER_SIZE, CSIS_TABLE_HEADER_SIZE + (size_t)counts[0] * CSIS_FUNCTION_ENTRY_SIZE,
                              CSIS_TABLE_HEADER_SIZE + (size_t)counts[0] * CSIS_FUNCTION_ENTRY_SIZE +
                                  (size_t)counts[1] * CSIS_CLASS_ENTRY_SIZE};
    for (int kind = 0; kind < 3; kind++)
    {
        const bool variable = kind == 2;
        for (int i = 0; i < counts[kind] && i < 64; i++)
        {
            const uint8_t *at = data + starts[kind] + (size_t)i * (variable ? CSIS_VARIABLE_ENTRY_SIZE : CSIS_FUNCTION_ENTRY_SIZE);
            const char *name = (const char *)data + U32(at + (variable ? 8 : 4));
            const CsisNameKey key{name, tableId, U16(at + (variable ? 12 : 8))};
            CsisHandle handle;
            CsisInitHandle(&handle);
            const int found = kind == 0 ? CsisFindFunction(&handle, &key)
                              : kind == 1 ? CsisFindClass(&handle, &key) : CsisFindVariable(&handle, &key);
            if (found != CSIS_OK || std::strcmp(handle.Entry->Name, name) != 0) std::abort();
            if (kind == 0 && CsisCall(&handle, nullptr) != CSIS_ERR_NO_CALLBACK) std::abort();
            handles.push_back(handle);
        }
    }
    if (CsisUnregisterTable(block) != CSIS_OK) std::abort();
    std::free(block);
    for (CsisHandle &handle : handles)
        if (CsisCall(&handle, nullptr) != CSIS_ERR_STALE) std::abort();
    return 0;
}
