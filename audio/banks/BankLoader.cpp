/*
 * Reads sound banks and interface tables through queued file reads and registers them with the
 * sound library as the reads complete. A bank record is added to the list, queued by QueueBank and
 * registered in OnBankRead, which marks it settled whether or not it loaded. Poll must be called
 * repeatedly afterwards: it waits for all records to settle, frees the file buffers that were
 * copied, looks the names up again and runs the single pending completion. The record list, the
 * in-flight count and the static variables below link these steps.
 */
#include "audio/banks/BankLoader.h"

#include "audio/AudioMemory.h"
#include "audio/frontend/CsisNames.h"
#include "audio/AudioManager.h"
#include "base/MemoryPool.h"
#include "base/bPrintf.h"
#include "base/core/BigFile.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysFileSystem.h"
#include "base/bString.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "medialib/sound/Csis.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/modules/AudioModules.h"

#include <cstring>

AudioBankRecord TheAudioBankList[AUDIO_BANK_RECORDS];
int32_t AudioBankCount;
// Counts the records that hold both a file buffer and a separate bank buffer; Poll holds the
// completion back until it is 0.
int32_t AudioBanksInFlight;
BankLoader *TheBankLoader;

const char *const kAudioCsiFiles[AUDIO_CSI_FILES] = {
    "HV2_MAIN_AEMS.csi", "HV2_FE_AEMS.csi", "HV2_ENGINES_AEMS2.csi",
    "HV2_TURBO.csi",     "HV2_ENVIRO_AEMS.csi", "HV2_STITCH_AEMS.csi",
};
const char kAudioGlobalFolder[] = "sound\\Global\\";

// What the loader shares with the read completions and the library's memory
// request while one bank is registered.
static bool sReresolve;
// There is one completion for the whole list, so a later one replaces an earlier one that has not
// run yet.
static AudioBankCallback sPendingCallback;
static int32_t sPendingArgument;
// The library's memory request carries no record, so OnBankRead leaves it here around the load; it
// is null at other times.
static AudioBankRecord *sRegistering;
static int sLastCsi = -1;

void SetAudioBankCompletion(AudioBankCallback callback, int32_t argument)
{
    sPendingCallback = callback;
    sPendingArgument = argument;
}

bool HasAudioBankCompletion() { return sPendingCallback != nullptr; }

void ClearAudioBankList()
{
    std::memset(TheAudioBankList, 0, sizeof(TheAudioBankList));
    // The cleared value 0 would pass for a module in UnloadList, which tests for -1.
    for (AudioBankRecord &r : TheAudioBankList)
        r.Handle = -1;
    AudioBankCount = 0;
}

void AudioBankListAddUnique()
{
    if (AudioBankCount <= 0) return;
    AudioBankRecord &added = TheAudioBankList[AudioBankCount - 1];
    // Only the last record is compared with those before it, so this has to run after each append.
    // Group and kind are not compared: the same file in the same folder is a duplicate even under
    // another group.
    for (int i = 0; i < AudioBankCount - 1; i++)
    {
        const AudioBankRecord &r = TheAudioBankList[i];
        if (bStrICmp(r.FileName, added.FileName) == 0 && bStrICmp(r.Folder, added.Folder) == 0)
        {
            std::memset(&added, 0, sizeof(added));
            added.Handle = -1;
            AudioBankCount--;
            return;
        }
    }
}

bool AddAudioBank(int group, int kind, const char *fileName, const char *folder)
{
    if (AudioBankCount >= AUDIO_BANK_RECORDS || fileName == nullptr || folder == nullptr) return false;
    AudioBankRecord &r = TheAudioBankList[AudioBankCount++];
    std::memset(&r, 0, sizeof(r));
    r.Group = group;
    r.Kind = kind;
    // The record keeps the pointers and not the text, so both strings must outlive it.
    r.FileName = fileName;
    r.Folder = folder;
    r.Handle = -1;
    const int before = AudioBankCount;
    AudioBankListAddUnique();
    // A duplicate shows as a count that went back: with 3 banks the append makes 4, the removal
    // makes 3 again and the result is false.
    return AudioBankCount == before;
}

BankLoader::~BankLoader()
{
    for (int i = 0; i < AUDIO_CSI_FILES; i++)
    {
        if (CsiBuffers[i] == nullptr) continue;
        // Unregistered while the buffer it was registered from still exists, and freed after that.
        CsisUnregisterTable(CsiBuffers[i]);
        AudioPoolFree(CsiBuffers[i]);
        CsiBuffers[i] = nullptr;
    }
}

static bool BuildPath(char *out, const char *folder, const char *file)
{
    const size_t a = std::strlen(folder), b = std::strlen(file);
    // The 1 is for the terminator: the global folder (13 characters) and "HV2_TURBO.csi" (13) need
    // 27 bytes. A path that does not fit is refused before anything is written.
    if (a + b + 1 > AUDIO_BANK_PATH_BYTES) return false;
    std::memcpy(out, folder, a);
    std::memcpy(out + a, file, b + 1);
    return true;
}

void ResolveDataPath(char *path, int size)
{
    // A path that can already be found is kept; the source folder is tried only for one that
    // cannot.
    if (path == nullptr || size <= 0 || bFileSizeByName(path) >= 0) return;
    const SysFileSettings *settings = SysGetFileSettings();
    const char *folder = settings != nullptr ? settings->SourcePath : nullptr;
    if (folder == nullptr || folder[0] == '\0') return;
    char combined[AUDIO_BANK_PATH_BYTES * 2];
    const size_t a = std::strlen(folder), b = std::strlen(path);
    // The joined path has to fit both the local buffer and the caller's, as it may be copied back.
    if (a + b + 1 > sizeof(combined) || a + b + 1 > (size_t)size) return;
    std::memcpy(combined, folder, a);
    std::memcpy(combined + a, path, b + 1);
    // The caller's path changes only when the joined one is found, so a failed search leaves the
    // original name for messages.
    if (bFileSizeByName(combined) >= 0) std::memcpy(path, combined, a + b + 1);
}

// Where a file of the sound data was read from, for messages: its path, after the sound archive's
// name when the archive holds it.
static const char *SourceName(char (&out)[AUDIO_BANK_PATH_BYTES + 160], const char *folder, const char *file)
{
    char path[AUDIO_BANK_PATH_BYTES];
    if (!BuildPath(path, folder, file)) return file;
    const BigFileDevice *archives = TheAudioManager != nullptr ? TheAudioManager->FileDevice : nullptr;
    const char *archive = archives != nullptr ? archives->ArchiveHolding(path) : nullptr;
    if (archive != nullptr)
        bSNPrintf(out, (int)sizeof(out), "%s|%s", archive, path);
    else
        bSNPrintf(out, (int)sizeof(out), "%s", path);
    return out;
}

static void OnCsiRead(void *argument, int failed)
{
    // The argument is the table's index carried in a pointer, not an address.
    const int index = (int)(intptr_t)argument;
    sLastCsi = index;
    BankLoader *loader = TheBankLoader;
    if (loader == nullptr || failed != 0 || AudioEnabledSetting == 0 || loader->CsiBuffers[index] == nullptr) return;
    char source[AUDIO_BANK_PATH_BYTES + 160];
    CsisRegisterTable(loader->CsiBuffers[index], (size_t)loader->CsiSizes[index],
                      SourceName(source, kAudioGlobalFolder, kAudioCsiFiles[index]));
}

void BankLoader::QueueCsi(int index)
{
    // A slot with a buffer is already queued or loaded, so asking again does not start a second
    // read.
    if (index < 0 || index >= AUDIO_CSI_FILES || CsiBuffers[index] != nullptr) return;
    if (!BuildPath(Path, kAudioGlobalFolder, kAudioCsiFiles[index])) return;
    const int size = bFileSizeByName(Path);
    if (size <= 0) return;
    CsiBuffers[index] = AudioPoolAllocNamed(size, kAudioCsiFiles[index]);
    if (CsiBuffers[index] == nullptr) return;
    // Stored before the read is queued because OnCsiRead takes the size from here.
    CsiSizes[index] = size;
    CsiQueued++;
    AddQueuedFile(CsiBuffers[index], Path, 0, size, OnCsiRead, (void *)(intptr_t)index);
}

// The library asks for the memory of a module it registers: a file whose
// module takes the whole file is used in place; otherwise a bank buffer of the
// size asked for is made and the library copies the module there, after which
// the file buffer can go.
// The largest alignment the memory pools can give a block.
static const uint32_t kLargestBankAlignment = 4096;

static void *BankMemoryRequest(const uint8_t *, uint32_t totalSize, uint32_t alignment)
{
    AudioBankRecord *r = sRegistering;
    if (r == nullptr) return nullptr;
    // The module stays in the file buffer, so no bank buffer is set and nothing is counted as in
    // flight. That buffer must then live as long as the module.
    if (totalSize == (uint32_t)r->FileSize) return r->FileBuffer;
    // The alignment comes from the module's header: one the pools cannot give
    // refuses the bank (its load fails and nothing of it stays registered).
    if ((alignment & (alignment - 1)) != 0 || alignment > kLargestBankAlignment)
    {
        char source[AUDIO_BANK_PATH_BYTES + 160];
        SysPrintAlert("vexorun: sound bank \"%s\" refused: its module asks for an alignment of %u bytes (a power of "
                      "two up to %u can be given); the game goes on without it\n",
                      SourceName(source, r->Folder, r->FileName), (unsigned)alignment, (unsigned)kLargestBankAlignment);
        return nullptr;
    }
    // Alignments up to 16 are requested without a flag; 64, for example, is passed on as
    // ALLOC_ALIGN(64).
    const int flags = alignment > 16 ? (int)ALLOC_ALIGN(alignment) : 0;
    void *buffer = nullptr;
    // This kind is allocated without the audio pool's flag and without a room check. For the
    // others the largest free block must hold the size, the alignment and the slack; otherwise the
    // buffer stays null and the module is refused.
    if (r->Kind == AUDIO_BANK_KIND_MAIN_LOW_ALL)
        buffer = bMalloc((int)totalSize, flags);
    else if (bLargestMalloc(AUDIO_MEMORY_POOL) >= (int)totalSize + (int)alignment + AUDIO_MEMORY_SLACK)
        buffer = bMalloc((int)totalSize, AUDIO_MEMORY_POOL | flags);
    if (buffer == nullptr) return nullptr;
    r->BankBuffer = buffer;
    // The file buffer is still the source of the copy, so it is counted here and freed later by
    // Poll.
    AudioBanksInFlight++;
    sReresolve = true;
    return buffer;
}

static void ReleaseRecordBuffers(AudioBankRecord *r)
{
    // Takes back the count made by BankMemoryRequest when the load failed after its buffer was
    // made; otherwise Poll would wait for a copy that no longer exists.
    if (r->BankBuffer != nullptr && r->FileBuffer != nullptr && r->Handle < 0) AudioBanksInFlight--;
    AudioPoolFree(r->BankBuffer);
    AudioPoolFree(r->FileBuffer);
    r->BankBuffer = nullptr;
    r->FileBuffer = nullptr;
}

static void OnBankRead(void *argument, int failed)
{
    AudioBankRecord *r = (AudioBankRecord *)argument;
    // A record cleared since its read was queued (its list was left): nothing to register.
    if (r->FileName == nullptr || r->Settled != 0) return;
    sRegistering = r;
    if (failed == 0 && r->FileBuffer != nullptr)
    {
        char source[AUDIO_BANK_PATH_BYTES + 160];
        const int id = SndLoadModule(nullptr, (const uint8_t *)r->FileBuffer, (uint32_t)r->FileSize,
                                     SourceName(source, r->Folder, r->FileName), 0, BankMemoryRequest);
        // Only ids above 0 are modules; every other result becomes -1, the value the rest of the
        // code tests for.
        r->Handle = id > 0 ? id : -1;
    }
    // A failed read also ends here, since QueueBank set the handle to -1 and no load replaced it.
    if (r->Handle < 0) ReleaseRecordBuffers(r);
    sRegistering = nullptr;
    sReresolve = true;
    // Set on failure too, because Poll would otherwise never see the list as finished.
    r->Settled = 1;
}

void BankLoader::QueueBank(AudioBankRecord *record)
{
    if (record == nullptr) return;
    // Set before the file is looked for, so the completion still runs when this bank is missing or
    // gets no memory.
    if (record->Callback != nullptr) SetAudioBankCompletion(record->Callback, record->Argument);
    record->Handle = -1;
    // The size is assigned inside the condition and is only looked up when the path fitted. A
    // missing or empty file settles the record at once with size -1.
    if (!BuildPath(Path, record->Folder, record->FileName) || (record->FileSize = bFileSizeByName(Path)) <= 0)
    {
        record->FileSize = -1;
        record->Settled = 1;
        sReresolve = true;
        return;
    }
    if (record->Kind == AUDIO_BANK_KIND_AUDIO_POOL)
        record->FileBuffer = AudioPoolAllocNamed(record->FileSize, record->FileName);
    else
        record->FileBuffer = bMalloc(record->FileSize, ALLOC_LOW_END);
    if (record->FileBuffer == nullptr)
    {
        record->Settled = 1;
        sReresolve = true;
        return;
    }
    // The read keeps the record's address until it completes, so the record must not move
    // meanwhile.
    AddQueuedFile(record->FileBuffer, Path, 0, record->FileSize, OnBankRead, record);
}

// The list completes once every record has been registered or given up, however
// its memory was served: the copied file buffers are freed first (one poll),
// then the named handles are looked up again and the completion runs once.
void BankLoader::Poll()
{
    int settled = 0;
    for (int i = 0; i < AudioBankCount; i++)
        settled += TheAudioBankList[i].Settled != 0 ? 1 : 0;
    if (settled < AudioBankCount)
    {
        // While reads are outstanding the library is serviced only if a module copy is waiting, so
        // copies can progress before the last read arrives.
        if (AudioBanksInFlight > 0 && sReresolve) SndService();
        return;
    }
    if (AudioBanksInFlight > 0)
    {
        // The file buffers are the source of the copies and may not be freed until the library
        // reports that it is ready.
        if (SndIsReady() <= 0) return;
        for (AudioBankRecord &r : TheAudioBankList)
        {
            // A record without a bank buffer is used in place, so its file buffer is the module
            // itself and stays.
            if (r.BankBuffer == nullptr || r.FileBuffer == nullptr) continue;
            AudioPoolFree(r.FileBuffer);
            r.FileBuffer = nullptr;
            AudioBanksInFlight--;
        }
        return;
    }
    // With no new registration and no completion waiting, a finished list costs nothing more per
    // poll.
    if (!sReresolve && sPendingCallback == nullptr) return;
    CsisLookupAllNames();
    sReresolve = false;
    // Taken and cleared before the call, so the callback can set a completion for the next list
    // without losing it.
    AudioBankCallback callback = sPendingCallback;
    sPendingCallback = nullptr;
    if (callback != nullptr) callback(sPendingArgument);
}

void BankLoader::UnloadList()
{
    for (int i = 0; i < AudioBankCount; i++)
    {
        AudioBankRecord &r = TheAudioBankList[i];
        // The module is unloaded before its buffers are freed, as it lives in one of them.
        if (r.Handle != -1) SndUnloadModule(r.Handle);
        if (r.Settled == 0) continue;  // its read is still queued: the buffer stays its destination
        AudioPoolFree(r.BankBuffer);
        AudioPoolFree(r.FileBuffer);
        r.BankBuffer = r.FileBuffer = nullptr;
        r.Handle = -1;
    }
    AudioBanksInFlight = 0;
    // Dropped so that the completion of a list that was left does not run later.
    sPendingCallback = nullptr;
}
