/*
 * Builds the list of what a career task offers in its shop: parts from the car part database for a
 * visual task, performance type numbers for a performance task. BuildTaskPartList clears the list
 * and then handles the task's category bytes in order, each one appending behind the last through
 * the shared Count. Visual categories reach the list through ForEachPart and AddPart, with rims
 * folded to one per name on the way.
 */
#include "fe/career/TaskPartList.h"

#include "base/bString.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerUnlocks.h"
#include "fe/career/PerformancePackageTable.h"
#include "feng/FEDatabase.h"
#include "performance/PerformancePackage.h"

static const int TASK_CATEGORY_NONE = 255;
static const int TASK_CATEGORY_UNIQUE_VINYLS = 62;
static const int TASK_CATEGORY_RIMS = 13;
static const int UNIQUE_VINYL_GROUP = 24;
static const int UNIQUE_VINYL_LEVEL = 4;
static const int PERFORMANCE_CATEGORIES = 10;

int MapCategoryToPerformanceType(int category)
{
    // Searches the type-to-category mapping backwards, so there is no second table to keep in step
    // with it. The lowest matching type wins.
    for (int type = 0; type < PERFORMANCE_CATEGORIES; type++)
    {
        if (UnlockTypeToCategory(type) == category)
            return type;
    }
    return -1;
}

static void AddPart(TaskPartList *list, const CarPart *part)
{
    // Parts beyond the capacity are dropped without a sign to the caller.
    if (list->Count < TASK_PART_LIST_SIZE)
        list->Parts[list->Count++] = part;
}

template <typename Visit> static void ForEachPart(int carType, int slot, Visit visit)
{
    // The visitor has no way to stop the walk: a return inside it only ends the handling of that
    // one part.
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, carType, slot, 0, -1))
        visit(part);
}

// One rim per name in first-seen order; a later rim of a name takes the place of the kept one
// when it fits the car type's wheel class, its class is not below the kept one's and its size is
// larger, within the car type's largest rim.
static void AddRims(TaskPartList *list, int carType)
{
    const CarTypeInfo *info = GetCarTypeInfoByIndex(carType);
    if (info == nullptr)
        return;
    // Only entries added by this call are compared, so parts listed for an earlier category are
    // left alone.
    const int first = list->Count;
    ForEachPart(carType, CARSLOT_FRONT_WHEEL, [&](const CarPart *rim) {
        const char *name = rim->GetName();
        for (int i = first; i < list->Count; i++)
        {
            const CarPart *kept = list->Parts[i];
            const char *keptName = kept->GetName();
            // A rim without a name matches nothing, so it gets an entry of its own.
            if (name == nullptr || keptName == nullptr || bStrICmp(name, keptName) != 0)
                continue;
            // With a MaxRimSize of 20, a kept rim of size 18 gives way to one of 19 or 20 in the
            // right class, but not to one of 21. The first rim of a name is listed without this
            // test.
            if (rim->GetWheelClass() == (uint32_t)info->WheelClass && rim->GetWheelClass() >= kept->GetWheelClass() &&
                rim->GetRimSize() > kept->GetRimSize() && (int)rim->GetRimSize() <= info->MaxRimSize)
                list->Parts[i] = rim;
            // The name is already listed, so the rim is finished whether or not it replaced the
            // kept one; going on would add the name twice.
            return;
        }
        AddPart(list, rim);
    });
}

static void AddVisualCategory(TaskPartList *list, int carType, int category)
{
    if (category == TASK_CATEGORY_UNIQUE_VINYLS)
    {
        ForEachPart(carType, CARSLOT_VINYL_LAYER0, [&](const CarPart *vinyl) {
            if (vinyl->GetKitNumber() == UNIQUE_VINYL_GROUP && vinyl->GetUpgradeLevel() == UNIQUE_VINYL_LEVEL)
                AddPart(list, vinyl);
        });
        list->Slot = CARSLOT_VINYL_LAYER0;
        return;
    }
    if (category == TASK_CATEGORY_RIMS)
    {
        AddRims(list, carType);
        list->Slot = CARSLOT_FRONT_WHEEL;
        return;
    }
    const int slot = UnlockCategoryToSlot(category);
    // A negative slot means the category has none: nothing is added, yet Slot still takes the
    // negative value.
    if (slot >= 0)
        ForEachPart(carType, slot, [&](const CarPart *part) { AddPart(list, part); });
    list->Slot = slot;
}

// Whether the career car has bought a part of any package of the performance type.
static bool HasPerformanceType(const GarageCarRecord *car, int type)
{
    // A null car ends the loop at once and so counts as owning nothing.
    for (int i = 0; car != nullptr && i < PerformancePackageTable::GetCount(); i++)
    {
        const PerformancePackage *package = PerformancePackageTable::GetPackage(i);
        if (package == nullptr || (int)package->Category != type)
            continue;
        for (uint32_t p = 0; p < package->PartCount && p < PERFORMANCE_PACKAGE_MAX_PARTS; p++)
        {
            if (car->Purchases.IsPerformancePartBought(package->Parts[p].Id))
                return true;
        }
    }
    return false;
}

void BuildTaskPartList(const EngageContext &engage, TaskPartList *list)
{
    if (list == nullptr)
        return;
    *list = TaskPartList{};
    // The list is already cleared here, so without a task the caller gets an empty list and not
    // the previous one.
    const CareerTaskRecord *task = engage.Task;
    if (task == nullptr)
        return;
    const GarageCarRecord *car = TheCareerSaveData.GetCurrentCareerCar();
    const int carType = car != nullptr ? car->GetCarTypeIndex() : -1;
    for (uint8_t category : task->Categories)
    {
        if (category == 0 || category == TASK_CATEGORY_NONE)
            continue;
        if (task->MessageKind == TASK_MESSAGE_VISUAL)
            AddVisualCategory(list, carType, category);
        else if (task->MessageKind == TASK_MESSAGE_PERFORMANCE)
        {
            const int type = MapCategoryToPerformanceType(category);
            if (type >= 0 && !HasPerformanceType(car, type) && list->Count < TASK_PART_LIST_SIZE)
                list->PerformanceTypes[list->Count++] = type;
            // Set even when the type was skipped, so an empty result still reads as a performance
            // list.
            list->Slot = -1;
            list->Performance = 1;
        }
    }
}
