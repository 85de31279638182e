#include "customization/shops/DebugCarCustomizer.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/shops/CustomizationContext.h"
#include "feng/screens/FEngFunctions.h"

#include <cstring>
#include <initializer_list>
#include <new>

int32_t gDebugCarLastSlot = -1;

// The objects of the customiser's package, in the order of DebugObject.
enum DebugObject
{
    DEBUG_OBJECT_CAR_LABEL,
    DEBUG_OBJECT_SLOT_LABEL,
    DEBUG_OBJECT_CAR_TYPE,
    DEBUG_OBJECT_SLOT,
    DEBUG_OBJECT_PART_CAR,
    DEBUG_OBJECT_PART_TYPE,
    DEBUG_OBJECT_PART_NAME,
    DEBUG_OBJECT_PART_KEY,
    DEBUG_OBJECT_PART_INFO,
};

const char *const DebugCarObjectNames[] = {
    "DEBUG_CARNAME_LABEL", "DEBUG_SLOT_LABEL", "DEBUG_CARTYPE", "DEBUG_SLOT", "DEBUG_PART_CARNAME",
    "DEBUG_PART_TYPE",     "DEBUG_PART_NAME",  "DEBUG_PART_KEY", "DEBUG_PART_INFO",
};

DebugCarOption *DebugCarList::Add(const char *name, int32_t value)
{
    void *memory = bMallocTagged(sizeof(DebugCarOption), "DebugCarOption", __LINE__, 0);
    if (memory == nullptr)
        return nullptr;
    DebugCarOption *option = new (memory) DebugCarOption;
    option->Next = option->Prev = option;
    strncpy(option->Name, name != nullptr ? name : "", DEBUG_CAR_OPTION_NAME - 1);
    option->Name[DEBUG_CAR_OPTION_NAME - 1] = 0;
    option->Value = value;
    Options.AddTail(option);
    return option;
}

DebugCarOption *DebugCarList::FindValue(int32_t value) const
{
    for (bNode *node = Options.GetHead(); node != Options.EndOfList(); node = node->GetNext())
    {
        if (((DebugCarOption *)node)->Value == value)
            return (DebugCarOption *)node;
    }
    return nullptr;
}

void DebugCarList::Clear()
{
    while (!Options.IsEmpty())
        bFree(Options.RemoveHead());
    Current = nullptr;
}

DebugCarScreen::DebugCarScreen() : PackageName("UI_DebugCarCustomize.fng"), CurrentPart(nullptr)
{
    for (DebugCarList &list : Lists)
        list.Current = nullptr;
}

DebugCarScreen::~DebugCarScreen()
{
    for (DebugCarList &list : Lists)
        list.Clear();
    Parts.Clear();
}

static uint32_t CurrentCarTypeKey()
{
    const CarTypeInfo *info = GetCarTypeInfoByIndex(TheShopSession.ownedRide.GetCarType());
    return info != nullptr ? info->Key : 0;
}

void FillDebugCarLists(DebugCarScreen *screen)
{
    DebugCarList &cars = screen->Lists[DEBUG_LIST_CAR_TYPES];
    cars.Clear();
    cars.Add("CARTYPENAME_ANY", 0);
    for (int i = 0; i < CAR_TYPE_COUNT; i++)
    {
        const CarTypeInfo *info = GetCarTypeInfoByIndex(i);
        if (info == nullptr)
            continue;
        char name[sizeof(info->Name) + 1];
        info->GetName(name, sizeof(name));
        cars.Add(name, (int32_t)info->Key);
    }
    const uint32_t key = CurrentCarTypeKey();
    cars.Current = key != 0 ? cars.FindValue((int32_t)key) : nullptr;

    DebugCarList &slots = screen->Lists[DEBUG_LIST_SLOTS];
    slots.Clear();
    for (int slot = 0; slot < CAR_SLOT_COUNT; slot++)
        slots.Add(GetSlotName(slot), slot);
    slots.Current = gDebugCarLastSlot >= 0 ? slots.FindValue(gDebugCarLastSlot) : nullptr;

    DebugCarList &parts = screen->Lists[DEBUG_LIST_PARTS];
    parts.Clear();
    parts.Current = parts.Add("CARPARTNAME_ANY", 0);
}

void FillDebugPartList(DebugCarScreen *screen)
{
    screen->Parts.Clear();
    screen->CurrentPart = nullptr;
    const DebugCarOption *slot = screen->Lists[DEBUG_LIST_SLOTS].Current;
    const int carType = TheShopSession.ownedRide.GetCarType();
    if (slot == nullptr || carType < 0)
        return;
    gDebugCarLastSlot = slot->Value;
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, slot->Value, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, carType, slot->Value, 0, -1))
        screen->Parts.AddTail((void *)part);
    if (!screen->Parts.IsEmpty())
        screen->CurrentPart = screen->Parts.GetHead();
}

static void Print(const DebugCarScreen *screen, DebugObject object, const char *format, const char *text)
{
    FEngPrintf(screen->PackageName, FEHashUpper(DebugCarObjectNames[object]), format, text != nullptr ? text : "");
}

void ShowDebugPartInfo(DebugCarScreen *screen)
{
    const char *package = screen->PackageName;
    const DebugCarOption *car = screen->Lists[DEBUG_LIST_CAR_TYPES].Current;
    const DebugCarOption *slot = screen->Lists[DEBUG_LIST_SLOTS].Current;
    Print(screen, DEBUG_OBJECT_CAR_LABEL, "%s", "CarName");
    Print(screen, DEBUG_OBJECT_SLOT_LABEL, "%s", "LookupSlotID");
    Print(screen, DEBUG_OBJECT_CAR_TYPE, "%s", car != nullptr ? car->Name : "");
    Print(screen, DEBUG_OBJECT_SLOT, "%s", slot != nullptr ? slot->Name : "");
    const uint32_t info = FEHashUpper(DebugCarObjectNames[DEBUG_OBJECT_PART_INFO]);
    if (screen->CurrentPart == nullptr)
    {
        for (DebugObject o : {DEBUG_OBJECT_PART_CAR, DEBUG_OBJECT_PART_TYPE, DEBUG_OBJECT_PART_NAME, DEBUG_OBJECT_PART_KEY})
            Print(screen, o, "%s", "----");
        FEngPrintf(package, info, "Part Info (NONE)");
        return;
    }
    const CarPart *part = (const CarPart *)screen->CurrentPart->GetObject();
    const CarTypeInfo *type = GetCarTypeInfo(part->GetCarTypeKey());
    char typeName[33] = "";
    if (type != nullptr)
        type->GetName(typeName, sizeof(typeName));
    Print(screen, DEBUG_OBJECT_PART_CAR, "%s", typeName);
    Print(screen, DEBUG_OBJECT_PART_TYPE, "%s", GetPartTypeName(part->GetPartType()));
    Print(screen, DEBUG_OBJECT_PART_NAME, "%s", part->GetName());
    FEngPrintf(package, FEHashUpper(DebugCarObjectNames[DEBUG_OBJECT_PART_KEY]), "0x%x", part->GetKey());
    int position = 0, count = 0;
    for (bPNode *node = screen->Parts.GetHead(); node != screen->Parts.EndOfList(); node = node->GetNext())
    {
        count++;
        if (node == screen->CurrentPart)
            position = count;
    }
    FEngPrintf(package, info, "Part Info (%d/%d)", position, count);
}
