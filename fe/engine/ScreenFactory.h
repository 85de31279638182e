#pragma once
// The screen factory: the table that binds package names to the creators of
// their screens.

class MenuScreen;

struct FEScreenCreateData
{
    const char *PackageName;
    void *UserData;
};

typedef MenuScreen *(*FEScreenCreator)(const FEScreenCreateData *data);

struct FEScreenRecord
{
    const char *PackageName;
    FEScreenCreator Create;  // null for packages without a screen
};

// Creates the package's screen; null for packages without one.
MenuScreen *FEScreenCreate(const char *packageName, void *userData);
