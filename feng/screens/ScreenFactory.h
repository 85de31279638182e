#pragma once
// The screen factory: the table of screen packages. Each row keeps a package's name, the creator
// of its screen, the help label and help-bar buttons the navigation bar shows for it, a remembered
// value that outlives the screen object, and two further words. The screens' libraries register
// rows of package name and creator at start-up, so the factory knows no screen itself; rows of
// screens not built have no creator and their packages work without a screen.
#include <cstdint>
#include <vector>

class MenuScreen;
struct FEPackage;

struct FEScreenCreateData
{
    const char *PackageName;   // the row's
    FEPackage *Package;
    uint32_t HelpLabel;
    uint32_t HelpBarMask;
    void *UserData;            // the push's
};

typedef MenuScreen *(*FEScreenCreator)(const FEScreenCreateData *data);

struct FEScreenRecord
{
    const char *PackageName;
    FEScreenCreator Create = nullptr;   // null for packages without a screen
    uint32_t HelpLabel = 0;             // language label of the help text; 0: no help
    uint32_t HelpBarMask = 0;           // the navigation bar's buttons
    int32_t Value = 0;                  // remembered by the screen across its lives
    uint32_t Word5 = 0;
    uint32_t Word6 = 0;
};

// A registration row: a package, the creator of its screen and the navigation bar's buttons (for
// a table row that names none of its own, or the row a package the table lacks gets).
struct FEScreenRow
{
    const char *PackageName;
    FEScreenCreator Create;
    uint32_t HelpBarMask = 0;
};

enum
{
    FE_SCREEN_EXTRA_ROWS = 64,   // rows for registered packages the table does not name
};

// Gives every row of each registered name its creator (case-insensitive names; a row that has a
// creator keeps it, so the first registration of a name holds) and the registered buttons where the
// row has none; a name the table lacks gets a row of its own. False when there are no rows or no
// room for a new row (the rows before it stay).
bool FERegisterScreenRows(const FEScreenRow *rows, int count);
// Forgets every creator, the registered buttons and the rows added by registrations (tests and
// shutdown).
void FEScreenClearRegistrations();
// Clears every remembered value.
void FEScreenClearValues();

// The first row whose name's FEHashUpper is the hash; null when none.
FEScreenRecord *FEScreenFindRecord(uint32_t nameHash);
// The remembered value of the package's row (0 without a row); setting without a row does nothing.
int FEScreenGetValue(const char *packageName);
void FEScreenSetValue(const char *packageName, int value);
// Sets the creator of every row of that name (a name without a row gets one, as registered).
void FEScreenSetCreator(const char *packageName, FEScreenCreator creator);
// The packages whose screens have a creator, table rows first (each name once).
std::vector<const char *> FEScreenCreatedPackages();
// The screen of the first row with the hash and a creator; null when none.
MenuScreen *FEScreenCreate(uint32_t nameHash, FEPackage *package, void *userData);
