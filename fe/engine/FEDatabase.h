#pragma once
// The front end's database: profiles, garage and game settings.

#include <cstdint>

struct FEDatabase
{
    int32_t GameMode;

    // The database defaults at start-up.
    void Init();
};

extern FEDatabase TheFEDatabase;
