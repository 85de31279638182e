#pragma once
// The front-end engine core: the active packages in drawing order, the kept and library
// packages, the message queue that carries every front-end message, the package command queue
// through which pushes, pops and switches take effect between object ticks, message responses,
// the name stack and the focus memory.
#include <cstdint>

struct FEObject;
struct FEPackage;
struct FEResponse;
class FEngHost;

// Message targets (codes; any other target is an object).
enum
{
    FE_TARGET_ALL = 0,
    FE_TARGET_HOST = -1,
    FE_TARGET_ALL_RESPONSES = -2,
    FE_TARGET_PACKAGE_RESPONSE = -3,
    FE_TARGET_PACKAGE = -4,
    FE_TARGET_SCREEN = -5,
    FE_TARGET_ENGINE = -6,
};

// Package command bits.
enum
{
    FE_CMD_POP = 1,
    FE_CMD_PUSH = 2,
    FE_CMD_TO_PARENT = 4,
    FE_CMD_TO_CHILD = 8,
    FE_CMD_CHILD = 16,
    FE_CMD_SWITCH = 3,
    FE_CMD_CHILD_PUSH = 18,
};

const uint32_t FE_MSG_SET_BUTTON = 0x1B3909AAu;
const uint32_t FE_MSG_BUTTON_HIGHLIGHT = 0xABC08912u;
const uint32_t FE_MSG_BUTTON_UNHIGHLIGHT = 0x55D1E635u;
const uint32_t FE_MSG_ENGINE_INPUT_ON = 0x59BED120u;
const uint32_t FE_MSG_ENGINE_INPUT_OFF = 0x5D4CE32Du;
const uint32_t FE_MSG_CONTROL_GIVEN = 0x334C5493u;

struct FEResponseCommand
{
    uint32_t Code;
    uintptr_t Argument;   // a number, hash or GUID; an owned string for codes 512-514 and 516
    int32_t Target;
};

struct FEResponse
{
    FEResponse *Next;
    uint32_t Message;
    uint32_t CommandCount;
    FEResponseCommand *Commands;

    void SetCommandCount(uint32_t count);
    // The index after which a skipped block resumes.
    uint32_t SkipBlock(uint32_t index) const;
};

bool FECommandOwnsString(uint32_t code);
void FEDeleteResponses(FEResponse *first);
FEResponse *FECopyResponses(const FEResponse *first);

struct FETargetList
{
    uint32_t Message;
    uint32_t Capacity;
    uint32_t Count;
    FEObject **Objects;
};

struct FEQueuedMessage
{
    FEQueuedMessage *Next;
    FEObject *Object;       // the sender
    FEObject *TargetObject; // set when the target is an object
    int32_t Target;         // a target code when TargetObject is null
    FEPackage *Package;
    uint32_t Message;
    uint32_t Parameter;
};

struct FEPackageCommand
{
    FEPackageCommand *Next;
    char *Name;
    uint32_t NameHash;
    uint32_t Bits;
    uint32_t Mask;
    FEPackage *Package;
};

// The game-side operations the engine calls back into.
class FEngHost
{
public:
    virtual ~FEngHost() {}
    // The package tree of the named file; null when none.
    virtual const void *GetPackageData(const char *name) = 0;
    virtual bool LoadResources(FEPackage *package, uint32_t count, struct FEResourceRequest *requests) = 0;
    virtual void UnloadResources(FEPackage *package, uint32_t count, struct FEResourceRequest *requests) = 0;
    virtual void InitPackage(FEPackage *package) = 0;
    virtual bool PackageDeactivated(FEPackage *package) = 0;
    virtual bool MayUnloadLibrary(FEPackage *) { return false; }
    // Target -1 and -5.
    virtual void HostMessage(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package) = 0;
    virtual void SoundMessage(uint32_t, FEObject *, uint32_t, FEPackage *) {}
};

class FEngine
{
public:
    FEngine();
    ~FEngine();

    FEngHost *Host = nullptr;
    uint8_t Running = 1;
    uint8_t InputEnabled = 1;
    uint8_t KeepObjectNames = 0;
    uint8_t KeepScriptNames = 0;
    uint8_t RenderDone = 0;

    FEPackage *FirstActive = nullptr;
    FEPackage *FirstKept = nullptr;
    FEPackage *FirstLibrary = nullptr;

    // Packages.
    FEPackage *BuildPackage(const void *tree, bool library);
    FEPackage *LoadPackage(const char *name, int32_t index, uint32_t mask);
    bool UnloadPackage(FEPackage *package);
    // Deletes the kept packages whose file name (after its last backslash) hashes to `nameHash`:
    // their file is going, so a later push must not bring them back without it.
    void DropKeptPackages(uint32_t nameHash);
    FEPackage *FindLibraryPackage(uint32_t identity) const;
    void UnloadLibraryPackage(FEPackage *package);
    FEPackage *FindActive(const char *name) const;
    // An object of the active packages: with a name only in that package, else the first match
    // in list order.
    FEObject *FindObject(uint32_t hash, const char *packageName) const;
    bool IsActive(const FEPackage *package) const;
    int ActiveCount() const;

    // The per-frame update: input is not read here; objects step by at most 20 units.
    void Update(int32_t time, bool singleStep);

    // Messages.
    void QueueMessage(uint32_t message, FEObject *object, FEPackage *package, FEObject *targetObject, int32_t target,
                      uint32_t parameter);
    void DispatchMessages();
    int QueuedMessages() const;
    // Drops every queued message that names the object (as sender or target) and the package
    // buttons that point at it: the object is about to be deleted.
    void ForgetObject(const FEObject *object);
    const FEQueuedMessage *FirstQueued() const { return mFirstMessage; }
    // An event of a script (target as events give it).
    void FireEvent(FEPackage *package, FEObject *object, uint32_t message, int32_t target);
    void RunResponse(const FEResponse *response, FEObject *object, FEPackage *package, uint32_t parameter);
    void SetCurrentButton(FEPackage *package, FEObject *object, bool notify);

    // Package commands.
    void QueuePush(const char *name, FEPackage *reference, uint32_t mask);
    void QueuePushChild(const char *name, FEPackage *reference, uint32_t mask);
    void QueuePop(FEPackage *package);
    void QueueSwitch(const char *name, FEPackage *old);
    void QueueControl(FEPackage *package, uint32_t bits, uint32_t mask);
    bool CancelPendingPush(const char *name);
    void ProcessPackageCommands();
    int QueuedCommands() const;
    // Whether a command would still find a stack entry for the name (the host's stack).
    bool (*HasStackEntry)(const char *name) = nullptr;

    // Name stack and focus memory.
    bool PushName(const char *name);
    bool PopName(char *out, int size);
    void ClearNames();
    int NameCount() const { return mNameCount; }
    void RememberButton(uint32_t packageHash, uint32_t guid);
    uint32_t FindRememberedButton(uint32_t packageHash) const;

private:
    void Deliver(FEQueuedMessage *m);
    void DeliverToPackage(FEPackage *package, uint32_t message, FEObject *sender, uint32_t parameter, bool targets);
    void DeliverToObject(FEObject *object, FEPackage *package, uint32_t message, uint32_t parameter);
    void InsertActive(FEPackage *package);
    void RemoveActive(FEPackage *package);
    // Gives back a package that leaves the engine: its libraries' counts, its resources, and the
    // package itself when the host says it may be deleted.
    void ReleasePackage(FEPackage *package, bool deletable);
    void HandOver(FEPackage *from, FEPackage *to, uint32_t mask);
    FEPackage *FindOwner(const FEObject *object) const;

    FEQueuedMessage *mFirstMessage = nullptr;
    FEQueuedMessage *mLastMessage = nullptr;
    FEPackageCommand *mFirstCommand = nullptr;
    FEPackageCommand *mLastCommand = nullptr;
    char mNames[16][256] = {};
    int mNameCount = 0;
    struct Remembered
    {
        uint32_t Package;
        uint32_t GUID;
    } mFocus[32] = {};
    int mFocusPos = 0;
};

// The engine whose packages the per-frame tick updates; null until the front end is created.
extern FEngine *gFEngine;

// A package that becomes active (or a package's screen made without its file) signals
// "fe:<package>" to the input script, printed as "SIGNAL fe:<package>" under the front end's
// trace, so that a scripted run waits for a screen by its package and a traced run shows the
// screens in their order.
void SignalActivePackage(const char *name);

// The first package whose file is loaded but could not be built (its refusal said on the alert
// channel), or null: the screen it holds cannot be shown. Cleared by FEngClearFailedPackage.
const char *FEngFailedPackage();
// The bundle file that package came from (empty when none).
const char *FEngFailedPackageFile();
void FEngClearFailedPackage();
