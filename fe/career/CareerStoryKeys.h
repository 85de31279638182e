#pragma once
// The keys of the career's two story events, "DDAY_EVENT_A" and "DDAY_EVENT_B" (their names'
// string hashes).
#include <cstdint>

uint32_t GetStoryEventAKey();
uint32_t GetStoryEventBKey();
