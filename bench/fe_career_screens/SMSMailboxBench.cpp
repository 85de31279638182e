// The phone's mailbox list built over a full mailbox of 256 messages (the demo package): the
// category's rows newest first, the ten shown rows, their icons and the arrows.
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/SMSPhone.h"
#include "feng/FEngine.h"
#include "feng/tests/FEngTestData.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoFrontEndData.h"

#include <benchmark/benchmark.h>

namespace
{

// Pushes the package, fills the mailbox and times BuildList on a single viewer that lives through
// the whole loop. The mailbox must be full before the first build. The inner block destroys the
// viewer before the save data is replaced and the front end shut down.
void MailboxListOf256(benchmark::State &state)
{
    InitFrontEndEngine();
    FEngTestFiles files;
    ChunkWriter w;
    AddDemoFrontEndPackage(w, kSMSMailboxPackage);
    files.Register(w);
    if (!FEngPushPackage(kSMSMailboxPackage, nullptr, 1, nullptr)) state.SkipWithError("no package");
    // Static, because the mailbox is handed the address of each record and they must remain valid
    // until it is replaced at the end.
    static CareerSMSRecord records[SMS_MAILBOX_ENTRIES];
    TheCareerSaveData = CareerSaveData{};
    for (int i = 0; i < SMS_MAILBOX_ENTRIES; i++)
    {
        records[i] = CareerSMSRecord{};
        // Categories run from 1 to 5; with 256 messages, category 1 gets 52 and the others 51
        // each.
        records[i].Category = (uint8_t)(1 + i % 5);
        records[i].ColourKind = (uint8_t)(i % 8);
        TheCareerSaveData.Mailbox.Add(&records[i]);
    }
    ThePhone = PhoneState{PHONE_MAILBOX, kSMSMailboxPackage, 1, nullptr};
    {
        const FEScreenCreateData data{kSMSMailboxPackage, nullptr, 0, 0, nullptr};
        SMSMailboxViewer viewer(&data);
        for (auto _ : state)
        {
            viewer.BuildList();
            benchmark::DoNotOptimize(viewer.RowCount);
        }
        // The list was built many times on the same viewer, so this also fails if a rebuild adds
        // to the old rows instead of starting over.
        if (viewer.RowCount != SMS_MAILBOX_ENTRIES) state.SkipWithError("not every message listed");
    }
    TheCareerSaveData = CareerSaveData{};
    ShutdownFrontEndEngine();
}
BENCHMARK(MailboxListOf256);

} // namespace
