#pragma once
// The races the current stage offers: up to 64 events picked at random per race category up to
// the stage's targets, the automatic events up to the stage's limit and the ZEZ races whose
// requirements hold; and the active tasks. CareerSaveData::RefreshOffers rebuilds both lists.
struct CareerEventRecord;

// Race categories.
enum
{
    CAREER_CATEGORY_CIRCUIT = 0,
    CAREER_CATEGORY_DRAG = 1,
    CAREER_CATEGORY_DRIFT = 2,
    CAREER_CATEGORY_SPRINT = 3,
    CAREER_CATEGORY_STREET = 4,
    CAREER_CATEGORY_SUV = 5,
    CAREER_CATEGORY_SPONSOR_CIRCUIT = 6,
    CAREER_CATEGORY_SPONSOR_DRAG = 7,
    CAREER_CATEGORY_SPONSOR_DRIFT = 8,
    CAREER_CATEGORY_SPONSOR_SPRINT = 9,
    CAREER_CATEGORY_SPONSOR_STREET = 10,
    CAREER_RACE_CATEGORIES = 11,
    // The most candidates one pick draws from; later ones in table order are left out.
    CAREER_PICK_CANDIDATES = 32,
};

bool IsEventOfCategory(const CareerEventRecord *event, int category);
int CountOfferedOfCategory(int category);
// How many events of a category the current stage offers; -1: no limit.
int GetCategoryTarget(int category);
// A random event of the category the current stage could offer now; null when none.
const CareerEventRecord *PickRandomEventOfCategory(int category);

int CountOfferedEvents();
int CountActiveTasks();
int CountOfferedAutomaticEvents();
// One of the offered automatic events at random; null when none.
const CareerEventRecord *PickRandomOfferedAutomaticEvent();
