#pragma once
// The unlock tests the shops and lists ask: whether a customisation part, a performance part or
// a performance package level is available. Each takes a race-mode mask: bit 0 quick race and
// the other offline modes, bit 1 free roam asking whether the career car owns the item, bit 2
// free roam asking the career table, bits 3-8 the online race kinds; the answers of the groups
// present are or-ed. The unlock-all switch answers most of them at once.
#include <cstdint>

struct CarPart;

enum
{
    RACE_MODE_OFFLINE = 0x1,
    RACE_MODE_CAREER = 0x6,
    RACE_MODE_CAREER_TABLE = 0x4,
    RACE_MODE_ONLINE = 0x1F8,
};

// The unlock-all switch; 1 at start, nothing in the game changes it.
extern uint8_t gUnlockAllSwitch;

bool IsPartUnlocked(int mask, int slot, const CarPart *part, int player);
bool IsPartUnlockedByCodeOrLevel(int mask, int slot, const CarPart *part);
bool IsPerformancePartUnlocked(int mask, int partId, int unused);
bool IsPerformancePartUnlockedByCodeOrLevel(int mask, int partId);
bool IsUnlockedByCareerOrCode(int mask, int packageCategory, int level);
bool IsUnlockedByCareer(int mask, int category, int level);

// Points the customisation model's unlock tests and the rating points of parts at these tests
// (start-up).
void InstallCareerUnlockLinks();
