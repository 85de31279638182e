#pragma once
// The screen factory: the table that binds package names to the creators of
// their screens. The screens' libraries register their records at start-up
// (the program calls each library's registration), so the factory knows no
// screen itself.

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

enum
{
    FE_SCREEN_MAX_REGISTRATIONS = 32,
};

// Registers rows of records; the caller keeps them for the whole run. Tables
// are searched in registration order, so the first registration of a name
// holds. False when the registrations are full or there are no rows.
bool FERegisterScreenRows(const FEScreenRecord *rows, int count);
// Forgets every registration (for tests and shutdown).
void FEScreenClearRegistrations();

// Creates the package's screen; null for packages without one.
MenuScreen *FEScreenCreate(const char *packageName, void *userData);
