/*
 * Chooses the texts, icons, platform files and menu packages for career events, shops, tasks and
 * showcase items. Texts are found by 32-bit language keys, either fixed or hashed from a name that
 * HashOf or Numbered builds at run time. The selected task, showcase item and visited shop are
 * read from TheCareerSaveData, so they must be set before the functions that use them are called.
 * Numbered texts draw on bRandom, so asking twice can give two different texts.
 */
#include "fe/career/CareerEngageTexts.h"

#include "base/StringHash.h"
#include "base/Timer.h"
#include "base/bRandom.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "feng/FEStartPackage.h"
#include "feng/text/LocalisedText.h"

#include <cstdio>

// The format must hold exactly one "%s". Text beyond 127 characters is cut off before hashing,
// which would give the key of the shortened name.
static uint32_t HashOf(const char *format, const char *name)
{
    char text[128];
    snprintf(text, sizeof(text), format, name);
    return bStringHash(text);
}

static uint32_t Numbered(const char *format, int count)
{
    char text[64];
    // The added 1 makes the numbering start at 1: for a count of 9, draws of 0 to 8 give texts 1
    // to 9. The count must therefore match the number of texts that exist.
    snprintf(text, sizeof(text), format, (int)bRandom((unsigned)count) + 1);
    return bStringHash(text);
}

uint32_t GetEngageTextKey(const CareerEventRecord *event)
{
    if (event == nullptr)
        return 0;
    // Circuit and drift events have one fixed text each, whatever their stage, class or SUV flag,
    // so they are settled before those are looked at.
    if (event->RaceKind == CAREER_RACE_CIRCUIT)
        return 0x68445AD3u;
    if (event->RaceKind == CAREER_RACE_DRIFT)
        return 0x6E11E175u;
    const char *name = GetCareerString(event->NameOffset);
    // A stage-0 event, and a later event of a race kind without numbered texts, by its own name.
    const uint32_t own = HashOf("ENGAGE_%s", name != nullptr ? name : "");
    if (event->Stage == 0)
        return own;
    // Tested before the event class, so a later-stage SUV sprint of a sponsor gets an SUV text,
    // not a sponsor one.
    if (event->IsSUV != 0)
        return Numbered("ENGAGE_SUV_RANDOM_%d", 9);
    const int kind = event->RaceKind;
    // This branch always returns, so a sponsor event of another race kind falls back to its own
    // name and never reaches the regular texts.
    if (event->EventClass == CAREER_EVENT_SPONSOR)
    {
        if (kind == CAREER_RACE_SPRINT) return Numbered("ENGAGE_SPON_SPRINT_RANDOM_%d", 10);
        if (kind == CAREER_RACE_STREET) return Numbered("ENGAGE_SPON_STREET_RANDOM_%d", 10);
        if (kind == CAREER_RACE_DRAG) return Numbered("ENGAGE_SPON_DRAG_RANDOM_%d", 8);
        return own;
    }
    if (event->EventClass == CAREER_EVENT_ZEZ)
        return Numbered("ENGAGE_ZEZ_RANDOM_%d", 12);
    if (kind == CAREER_RACE_SPRINT) return Numbered("ENGAGE_SPRINT_RANDOM_%d", 15);
    if (kind == CAREER_RACE_STREET) return Numbered("ENGAGE_STREET_RANDOM_%d", 14);
    if (kind == CAREER_RACE_DRAG) return Numbered("ENGAGE_DRAG_RANDOM_%d", 12);
    return own;
}

void GetEventTitle(const CareerEventRecord *event, char *buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    // Emptied first, so a null event leaves an empty string rather than old contents.
    buffer[0] = '\0';
    if (event == nullptr)
        return;
    if (event->TitleTextKey != 0)
    {
        CopyLanguageString(buffer, size, event->TitleTextKey);
        return;
    }
    const char *name = GetCareerString(event->TitleOffset);
    // Printing through "%s" keeps any percent sign in the stored title literal. A long title is
    // cut to fit.
    snprintf(buffer, (size_t)size, "%s", name != nullptr ? name : "");
}

uint32_t GetShopBodyTextKey(const CareerShopRecord *shop)
{
    if (shop == nullptr)
        return 0;
    if (shop->Kind == CAREER_SHOP_GENERIC_PARTS)
        return 0x987EECDAu;
    const CareerEventEntry *entry = TheCareerSaveData.FindEventEntry(shop->Key);
    // Shops share the event entry list, looked up by the shop's key. A shop already visited gets
    // the general text instead of its own.
    if (entry != nullptr && entry->ProgressState == CAREER_PROGRESS_SHOP_VISITED)
        return 0x15D6B438u;
    // The stored name may fill all 56 bytes without a terminator. The extra zeroed byte ends the
    // copy in that case.
    char name[sizeof(shop->Name) + 1] = {};
    for (size_t i = 0; i < sizeof(shop->Name) && shop->Name[i] != '\0'; i++)
        name[i] = shop->Name[i];
    const uint32_t body = HashOf("%s_BODY", name);
    // A shop whose own text is missing from the language falls back to the text of a visited shop.
    return FindLanguageString(body) != nullptr ? body : 0x15D6B438u;
}

uint32_t GetShopIconKey(const CareerShopRecord *shop)
{
    static const uint32_t kKeys[6] = {0x7CE21662u, 0xA5F04BD7u, 0x0B9253E9u, 0xAF258EE8u, 0x4DC0A646u, 0xA4E5EE6Cu};
    if (shop == nullptr)
        return 0;
    // This one shop has its own icon, so its key is tested before the kind decides.
    if (shop->Key == bStringHash("CC_MEGALOW"))
        return 0x6AA654C5u;
    // The table covers kinds 0 to 5. CAREER_SHOP_UNIQUE_PARTS is 6 and gives 0.
    return shop->Kind < 6 ? kKeys[shop->Kind] : 0;
}

static const CareerTaskRecord *SelectedTask() { return TheCareerSaveData.PreviousSelection.Task; }

void GetEngagedTaskSubject(char *buffer, int size)
{
    static const uint32_t kKeys[4] = {0x48157D57u, 0xA517FD7Au, 0xBF178F39u, 0xE5B2C887u};
    const CareerTaskRecord *task = SelectedTask();
    // Here the buffer is left as it was, so a caller that may have no task must fill it
    // beforehand.
    if (buffer == nullptr || size <= 0 || task == nullptr || task->MessageKind < 1 || task->MessageKind > 4)
        return;
    CopyLanguageString(buffer, size, kKeys[task->MessageKind - 1]);
}

void GetEngagedTaskBody(char *buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    buffer[0] = '\0';
    const CareerTaskRecord *task = SelectedTask();
    if (task == nullptr)
        return;
    uint32_t key = 0;
    // Kind 3 has a subject but no body here, so its key stays 0 and the buffer stays empty.
    switch (task->MessageKind)
    {
    case 1: key = Numbered("ENGAGE_VISUAL_GENERIC_%d_BODY", 5); break;
    case 2: key = Numbered("ENGAGE_PERF_GENERIC_%d_BODY", 3); break;
    case 4: key = Numbered("ENGAGE_SHOWCASE_GENERIC_%d_BODY", 5); break;
    default: break;
    }
    const char *format = key != 0 ? GetLanguageString(key) : nullptr;
    if (format == nullptr)
        return;
    Timer limit;
    limit.SetTime((float)task->TimeLimit);
    char clock[16];
    limit.Print(clock, 0);
    // The text is the language's own: only one "%s" is filled, any other '%' prints as it stands.
    int out = 0;
    bool filled = false;
    // One place is kept for the terminator: a size of 16 takes at most 15 characters. The inner
    // loop keeps the same limit.
    for (const char *c = format; *c != '\0' && out < size - 1; c++)
    {
        if (!filled && c[0] == '%' && c[1] == 's')
        {
            for (const char *t = clock; *t != '\0' && out < size - 1; t++)
                buffer[out++] = *t;
            filled = true;
            // Steps onto the 's', and the loop's own step then passes it.
            c++;
            continue;
        }
        buffer[out++] = *c;
    }
    buffer[out] = '\0';
}

void GetShowcaseHelpText(char *buffer, int size)
{
    if (buffer != nullptr && size > 0)
        CopyLanguageString(buffer, size, 0xE514579Du);
}

static void ItemText(char *buffer, int size, const uint32_t keys[4])
{
    if (buffer == nullptr || size <= 0)
        return;
    buffer[0] = '\0';
    const CareerShowcaseItem *item = FindShowcaseItem(TheCareerSaveData.Showcase.ItemKey);
    // Kinds 1 to 4 map to keys 0 to 3. An unknown item or another kind leaves the buffer empty.
    if (item != nullptr && item->Kind >= 1 && item->Kind <= 4)
        CopyLanguageString(buffer, size, keys[item->Kind - 1]);
}

void GetShowcaseItemBody(char *buffer, int size)
{
    static const uint32_t kKeys[4] = {0x8FF3F225u, 0x1DEFB577u, 0x74B2A894u, 0xA747EA86u};
    ItemText(buffer, size, kKeys);
}

void GetShowcaseItemTitle(char *buffer, int size)
{
    static const uint32_t kKeys[4] = {0x1E4CBC67u, 0x99829679u, 0x16549076u, 0xE0F2E528u};
    ItemText(buffer, size, kKeys);
}

const CareerShopRecord *GetVisitedShop()
{
    // In this state the shop is found by its name's hash, and VisitedShop is ignored.
    if (TheCareerSaveData.Engage.State == ENGAGE_IN_UNIQUES)
        return FindShopByKey(bStringHash("THE_UNIQUES_SHOP"));
    return TheCareerSaveData.VisitedShop;
}

const char *GetShopPlatformFileName(const CareerShopRecord *shop)
{
    if (shop == nullptr)
        return nullptr;
    switch (shop->Kind)
    {
    case CAREER_SHOP_GENERIC_PARTS:
    case CAREER_SHOP_PARTS:
        return "PARTSSHOP01.BIN";
    case CAREER_SHOP_PAINT:
        return "PAINTSHOP01.BIN";
    case CAREER_SHOP_PERFORMANCE:
        return "MEGALOSHOP01.BIN";
    case CAREER_SHOP_CAR_DEALERSHIP:
        return "CARLOT01.BIN";
    case CAREER_SHOP_AUDIO:
        return "AUDIOSHOP01.BIN";
    // CAREER_SHOP_UNIQUE_PARTS ends here too, so callers must be ready for null even with a valid
    // shop.
    default:
        return nullptr;
    }
}

const char *GetShopPackage()
{
    const CareerShopRecord *shop = GetVisitedShop();
    if (shop == nullptr)
        return nullptr;
    // Only these three kinds ask GetShopEntryPackage. Performance shops, dealerships and the rest
    // use the car lot's package.
    const bool ownPackage =
        shop->Kind == CAREER_SHOP_PAINT || shop->Kind == CAREER_SHOP_PARTS || shop->Kind == CAREER_SHOP_AUDIO;
    const char *package = ownPackage ? GetShopEntryPackage(shop->Kind) : "UI_CareerCarLot.fng";
    // The call also changes the start package, so it is more than a query. With no shop visited,
    // the start package stays as it was.
    FEngSetStartPackage(package);
    return package;
}
