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

// The record of a package (name compared without regard to case); null when none.
const FEScreenRecord *FEScreenFindRecordByName(const char *packageName);
// Creates the package's screen; null for packages without one.
MenuScreen *FEScreenCreate(const char *packageName, void *userData);
