#pragma once
// Front-end objects as the rest of the game places, sizes, colours and labels them: a String
// object's language label, its rectangle in screen-centred coordinates of the 640 x 480 screen,
// its colour, its visibility and the scripts started on it; packages hold their objects in a
// chain, and the engine keeps the current button.

#include <cstdarg>
#include <cstdint>

enum
{
    FE_OBJECT_TEXT_SIZE = 128,
    FE_PACKAGE_INPUT_MASKS = 4,
};

// Object types as package files give them.
enum FEObjectType
{
    FE_OBJECT_NONE = 0,
    FE_OBJECT_IMAGE = 1,
    FE_OBJECT_STRING = 2,
    FE_OBJECT_MODEL = 3,
    FE_OBJECT_LIST = 4,
    FE_OBJECT_GROUP = 5,
    FE_OBJECT_CODE_LIST = 6,
    FE_OBJECT_MOVIE = 7,
    FE_OBJECT_EFFECT = 8,
    FE_OBJECT_CBV_IMAGE = 9,
    FE_OBJECT_ANIM_IMAGE = 10,
    FE_OBJECT_SIMPLE_IMAGE = 11,
};

// Object flags.
enum : uint32_t
{
    FE_OBJ_HIDDEN = 0x1,
    FE_OBJ_OWN_TEXT = 0x2,
    FE_OBJ_NOT_DRAWN = 0x4,
    FE_OBJ_HIDE_AT_INIT = 0x40,
    FE_OBJ_LIBRARY_REF = 0x100000,
    FE_OBJ_DIRTY = 0x400000,
    FE_OBJ_COLOUR_CHANGING = 0x800000,
    FE_OBJ_TRANSFORM_CHANGING = 0x1000000,
    FE_OBJ_REBUILD = 0x2000000,
    FE_OBJ_BUTTON_DISABLED = 0x4000000,
    FE_OBJ_CHANGED_BITS = 0x1C00000,
    FE_OBJ_RESTART_BITS = 0x3C00000,
    FE_OBJ_BUTTON = 0x10000000,
    FE_OBJ_GROUP_RUNNING_ONLY = 0x80000000u,
};

// Word offsets of the properties in an object's property block.
enum
{
    FE_PROP_COLOR = 0,
    FE_PROP_PIVOT = 4,
    FE_PROP_POSITION = 7,
    FE_PROP_ROTATION = 10,
    FE_PROP_SIZE = 14,
    FE_PROP_UPPER_LEFT = 17,
    FE_PROP_LOWER_RIGHT = 19,
    FE_PROP_TOP_LEFT = 21,
    FE_PROP_TOP_RIGHT = 25,
    FE_PROP_BOTTOM_RIGHT = 29,
    FE_PROP_BOTTOM_LEFT = 33,
    FE_PROP_COUNT = 11,
};

// Script hash of "Init", the script every object starts with.
const uint32_t FE_SCRIPT_INIT = 0x001744B3u;

struct FEScript;
struct FEResponse;
struct FEListData;
struct FECodeListData;
struct FERenderObject;
struct FEPackageData;
struct FEResourceRequest;
struct FETargetList;
struct FELibraryRef;
struct FELibraryName;
class FEngine;

// A front-end object, made by the package loader or by FECreateObject; the object functions
// place, colour and script it through its property block and its scripts.
struct FEObject
{
    uint32_t NameHash;
    uint32_t LabelHash;        // String objects: the language label shown
    FEObject *Next;            // the next object of its package
    uint32_t Type;             // FEObjectType

    // The object as package files and the engine know it.
    FEObject *Prev;
    uint32_t GUID;
    char *Name;                // owned; only when the loader keeps names
    uint32_t Flags;
    uint16_t TransformIndex;
    uint16_t ResourceIndex;    // 0xFFFF: none
    uint32_t ResourceHandle;   // texture hash, font hash, or a movie name (see MovieName)
    uint32_t ResourceParam;
    const char *MovieName;     // movies: the resolved name (owned by the package's requests)
    uint8_t *Props;            // property block (null when its size is 0)
    uint32_t PropSize;
    FEResponse *FirstResponse; // responses in file order
    FEScript *FirstScript;     // scripts in file order
    FEScript *CurrentScript;
    FERenderObject *Render;    // the renderer's cached record
    uint32_t ImageFlags;       // Image, CBV Image, Anim Image
    uint32_t MovieTime;        // Movie: elapsed time units
    // String.
    uint16_t *WideText;        // NUL-terminated, capacity TextCapacity characters
    uint32_t TextCapacity;
    char *LabelName;
    uint32_t Justification;
    uint32_t Leading;
    uint32_t MaxWidth;
    // Group.
    FEObject *FirstChild;
    FEObject *LastChild;
    uint32_t ChildCount;
    // List and Code List.
    FEListData *List;
    FECodeListData *CodeList;
    // The slot index the renderer gave the object for the frame being drawn.
    uint16_t SlotIndex;

    // Property access by word offset (null when the block does not reach it).
    float *PropFloats(int wordOffset, int words) const;
    int32_t *PropInts(int wordOffset, int words) const;
};

// A package: its objects, scripts, responses, resources and stack fields.
struct FEPackage
{
    const char *Name;
    FEObject *FirstObject;
    // Control masks: controlling, saved, input, restore.
    uint32_t InputMasks[FE_PACKAGE_INPUT_MASKS];

    FEPackage *Next = {};           // the engine's active, kept or library list
    FEPackage *Prev = {};
    char *OwnedName = {};           // the name when the package owns it (Name points at it)
    uint32_t NameHash = {};
    uint8_t Running = {};
    uint8_t KeepResources = {};
    uint8_t Library = {};
    uint8_t InputOption = {};
    int32_t StackIndex = {};        // library packages: the reference count
    FEngine *Engine = {};
    uint32_t TimeStep = {};
    char *SourceName = {};
    FEPackage *Parent = {};
    FEPackageData *Data = {};
    FEObject *LastObject = {};
    uint32_t ObjectCount = {};
    FEResponse *FirstResponse = {};
    uint32_t RequestCount = {};
    FEResourceRequest *Requests = {};
    uint32_t TargetCount = {};
    FETargetList *Targets = {};
    FELibraryName *Libraries = {};
    uint32_t LibraryRefCount = {};
    FELibraryRef *LibraryRefs = {};
    FEObject *CurrentButton = {};
    FEObject **Buttons = {};
    uint32_t ButtonCount = {};
    char *NameBlob = {};
    uint32_t NameBlobSize = {};
    uint8_t Options[4] = {};

    // All four control masks.
    void SetControlMasks(uint32_t mask);
    // Option 0: a primary click on no button sends PAD_ACCEPT to the package.
    void SetOption0(bool on);
};

// Sets the text label of a String object.
void FEngSetLanguageHash(FEObject *object, uint32_t label);
void FEngGetObjectTopLeft(const FEObject *object, float *x, float *y);
void FEngGetObjectBottomRight(const FEObject *object, float *x, float *y);
// Moves the object so that its top left lies at (x, y); its size stays.
void FEngSetObjectTopLeft(FEObject *object, float x, float y);
void FEngShowObject(FEObject *object);
void FEngHideObject(FEObject *object);
// Moves the bottom right to (x, y); the top left stays.
void FEngSetObjectBottomRight(FEObject *object, float x, float y);
void FEngSetObjectRotation(FEObject *object, float degrees);
// Sets the texture an Image object shows.
void FEngSetTextureHash(FEObject *object, uint32_t texture);
// Prints into a String object (the base library's printf, cut to the object's text size).
void FEngPrintfObject(FEObject *object, const char *format, ...);
void FEngVPrintfObject(FEObject *object, const char *format, va_list args);

void FEngGetObjectSize(const FEObject *object, float *width, float *height);
// The width a String's lines fill: its maximum width when it has one, else its measured width
// (0 for a null object).
float FEngGetStringBoxWidth(const FEObject *string);
void FEngGetObjectCenter(const FEObject *object, float *x, float *y);
// Moves the object so that its centre lies at (x, y); its size stays.
void FEngSetObjectCenter(FEObject *object, float x, float y);
// Width and height change about the object's centre.
void FEngSetObjectWidth(FEObject *object, float width);
void FEngSetObjectHeight(FEObject *object, float height);
// Left, top, width and height.
void FEngGetObjectBounds(const FEObject *object, float *left, float *top, float *width, float *height);
void FEngSetObjectColor(FEObject *object, uint32_t argb);
uint32_t FEngGetObjectARGB(const FEObject *object);

// Starts a script (by name, hashed upper-case) on an object; without restart a script that is
// already running is left alone.
void FEngSetObjectScript(FEObject *object, const char *script, bool restart);
void FEngSetObjectScriptHash(FEObject *object, uint32_t script, bool restart);
bool FEngIsScriptRunning(const FEObject *object, const char *script);
bool FEngIsScriptRunningHash(const FEObject *object, uint32_t script);

// The package's first object after `after` (from the first with null) whose name hash is `hash`;
// null when none.
FEObject *FEngFindObjectAfter(const FEPackage *package, const FEObject *after, uint32_t hash);

// The engine owner as far as the current button and package switches go.
struct cFEng
{
    // Makes the last of the package's buttons with the hash the button that has the focus: the old
    // one is sent BUTTON_UNHIGHLIGHT, the new one BUTTON_HIGHLIGHT (each also to the screen).
    void SetCurrentButton(const char *package, uint32_t objectHash);
    // Replaces a package on the stack by another in its place, the argument becoming the new
    // entry's user data (FEngSwitchPackage); a package not on the stack is refused.
    void SwitchPackage(const char *from, const char *to, uint32_t argument);
    // Pops a package when it is on the stack.
    void PopPackage(const char *package);
};
extern cFEng TheFEng;

#include "feng/input/FEPadMessages.h"
