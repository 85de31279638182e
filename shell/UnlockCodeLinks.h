#pragma once
#include <cstdint>

// What the manager needs of the front end and the career.
struct UnlockCodeLinks
{
    void (*PlayConfirmSound)();
    void (*SetRewardFlag)();
    bool (*IsCashForbidden)();         // the front end's state that forbids cash
    bool (*AddCash)(int amount);       // false when the cash record refuses
    int (*GetTerritory)();
};

extern UnlockCodeLinks gUnlockCodeLinks;
void ResetUnlockCodeLinks();
