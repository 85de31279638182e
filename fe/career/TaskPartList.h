#pragma once
// The parts a career task offers when its shop visit begins: for each of the task's three
// category bytes, the parts of that category for the current career car (visual tasks) or the
// performance types the career car has none of yet (performance tasks).
#include <cstdint>

struct CarPart;
struct EngageContext;

enum
{
    TASK_PART_LIST_SIZE = 64,
    TASK_MESSAGE_VISUAL = 1,
    TASK_MESSAGE_PERFORMANCE = 2,
};

struct TaskPartList
{
    int32_t Count;
    int32_t Slot;         // the slot the parts are listed from; -1 for performance types
    uint8_t Performance;  // the entries are performance types, not parts
    const CarPart *Parts[TASK_PART_LIST_SIZE];
    int32_t PerformanceTypes[TASK_PART_LIST_SIZE];
};

// The performance package category an unlock category 1..10 stands for; -1 for any other.
int MapCategoryToPerformanceType(int category);

// Clears the list and fills it for the engaged task (nothing when no task is engaged); at most
// TASK_PART_LIST_SIZE entries. The engage context keeps its own list, built when the player enters
// the task's shop.
void BuildTaskPartList(const EngageContext &engage, TaskPartList *list);
