// Fuzz target: language-strings chunks (0x39000). The input is the chunk's payload. A payload the
// loader takes must answer every look-up and convert every text through its map inside its own
// bytes; the input is also read as UTF-8 text. Nothing may fault or read outside the chunk.
// While the chunk is loaded the career's phone shows messages whose texts are the chunk's: two
// messages with the table's labels (picked by the input) as subject, body and argument and
// records of the input's bytes (category, colour, sender label); the phone opens on the first
// alone (the message viewer, its body wrapped in the demo's fonts and scrolled, then the mailbox
// listing the subjects through the chunk's subject format) and on both (the mailbox), and is
// driven until it closes (FuzzPhone.h).
#include "audio/AudioManager.h"
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LanguageChunk.h"
#include "feng/text/LocalisedText.h"
#include "fuzz/FuzzPhone.h"

#include <cstdint>
#include <cstring>
#include <vector>

// The front end with the phone's packages, the dialogs and the demo's fonts, started once.
static void StartFrontEnd()
{
    static bool started = [] {
        bInitMainPool();
        static AudioManager audio{};
        TheAudioManager = &audio;
        InitFrontEndEngine();
        FEScreenClearValues();
        FEResetDialogs();
        static FEngTestFiles fonts;
        ChunkWriter w;
        AddDemoGlobalFontsAndHudTextures(w);
        fonts.Register(w);
        static FuzzPhone phone;
        phone.AddPackages(true);
        return true;
    }();
    (void)started;
}

// The phone over messages of the loaded table's texts (see the top).
static void ShowInThePhone(const LanguageTable &table, const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    StartFrontEnd();
    static CareerSMSRecord records[2];
    uint8_t *bytes = (uint8_t *)records;
    for (size_t i = 0; i < sizeof(records); i++)
        bytes[i] = data[(i * 7) % size];
    auto label = [&](size_t k) {
        uint32_t value = 0;
        if (table.Count != 0)
            std::memcpy(&value, table.Labels + (size_t)(data[k % size] % table.Count) * 8, 4);
        return (int32_t)value;
    };
    for (int both = 0; both < 2; both++)
    {
        SMSMailbox &mailbox = TheCareerSaveData.Mailbox;
        mailbox = SMSMailbox{};
        mailbox.AddWithTexts(&records[0], label(0), label(1), label(2));
        if (both != 0)
            mailbox.AddWithTexts(&records[1], label(3), label(4), 0);
        FuzzPhone::Drive();
    }
    TheCareerSaveData.Mailbox = SMSMailbox{};
}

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
    ShowInThePhone(table, data, size);
    GetOrdinalSuffix((int)size);
    LanguageChunk::Unload(header);

    std::vector<char> text(data, data + size);
    text.push_back(0);
    ConvertUTF8ToFEChars(wide, 2048, text.data());
    ConvertTextToFE(wide, 2048, text.data());
    return 0;
}
