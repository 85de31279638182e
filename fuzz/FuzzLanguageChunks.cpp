// Fuzz target: language-strings chunks (0x39000). The input is the chunk's payload. A payload the
// loader takes must answer every look-up and convert every text through its map inside its own
// bytes; the input is also read as UTF-8 text. Nothing may fault or read outside the chunk.
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "feng/text/LanguageChunk.h"
#include "feng/text/LocalisedText.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static bool quiet = (SysSetPrintChannel(PRINT_CH_ALERT, false), true);
    (void)quiet;
    std::vector<uint8_t> chunk(8 + size);
    bChunk *header = (bChunk *)chunk.data();
    header->SetID(BCHUNK_LANGUAGE);
    header->SetSize((uint32_t)size);
    if (size != 0)
        std::memcpy(chunk.data() + 8, data, size);
    LanguageChunk::Load(header);
    const LanguageTable &table = GetLanguageTable();
    static wchar16 wide[2048];
    for (uint32_t i = 0; i < table.Count && i < 4096; i++)
    {
        uint32_t label;
        std::memcpy(&label, table.Labels + i * 8, 4);
        ConvertLanguageTextToFE(wide, 2048, label);
        ConvertLanguageTextToFE(wide, 2048, label + 1);
        char narrow[256];
        CopyLanguageString(narrow, (int)sizeof(narrow), label ^ 0x80000000u);
        ConvertFEToChars(narrow, (int)sizeof(narrow), wide);
    }
    GetOrdinalSuffix((int)size);
    LanguageChunk::Unload(header);

    std::vector<char> text(data, data + size);
    text.push_back(0);
    ConvertUTF8ToFEChars(wide, 2048, text.data());
    ConvertTextToFE(wide, 2048, text.data());
    return 0;
}
