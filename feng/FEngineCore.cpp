/*
 * Keeps the front end's packages on three lists (active, kept and library) and drives them by time
 * slices. Update runs input, object scripts, messages and package commands in that order. Messages
 * wait in one queue until DispatchMessages hands them to objects, package responses or the host,
 * and the responses they set off may queue more messages or commands. Pushes, pops and switches
 * wait in a second queue for ProcessPackageCommands, so that a response does not change the stack
 * while it runs. InputMasks say which joystick bits a package holds, and they change partly when a
 * command is queued and partly when it runs.
 */
#include "feng/FEngineCore.h"

#include "base/StringHash.h"
#include "base/bString.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysTrace.h"
#include "feng/FEListObjects.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEScript.h"
#include "feng/input/FEInput.h"
#include "platform/Input.h"

#include <cstdio>
#include <cstring>

// The destructor clears this pointer when it refers to the engine being destroyed.
FEngine *gFEngine = nullptr;

namespace
{

// The copy comes from new[], so its holder must release it with delete[]. Null stays null, which
// lets a command without a name go through the same path.
char *CopyName(const char *name)
{
    if (name == nullptr)
        return nullptr;
    const size_t n = std::strlen(name) + 1;
    char *c = new char[n];
    std::memcpy(c, name, n);
    return c;
}

// Returns a pointer into the given string, not a copy: "a/b\c" gives the "c" at its end. A name
// that ends in a separator gives an empty string. The name must not be null.
const char *StripPath(const char *name)
{
    const char *s = name;
    for (const char *c = name; *c; c++)
        if (*c == '/' || *c == '\\')
            s = c + 1;
    return s;
}

// Null matches nothing, not even another null, so a package without a name cannot be found by
// name.
bool SameName(const char *a, const char *b)
{
    return a != nullptr && b != nullptr && bStrICmp(StripPath(a), StripPath(b)) == 0;
}

struct OwnerContext
{
    const FEObject *Object;
};

// Answers false at the wanted object, which stops the walk. Callers therefore read a false result
// from FEForEachObject as "this package has the object".
bool OwnerVisitor(FEObject *o, void *context)
{
    return o != ((OwnerContext *)context)->Object;
}

} // namespace

// For these codes Argument is a pointer to a heap string rather than a number. SetCommandCount
// frees it, FECopyResponses duplicates it and RunResponse reads it as a package name, so the three
// must agree on this one list of codes.
bool FECommandOwnsString(uint32_t code)
{
    return code == 512 || code == 513 || code == 514 || code == 516;
}

// Resizes the command array and keeps the commands that still fit. Going from 5 to 3 moves
// commands 0 to 2 and frees the strings of 3 and 4; growing leaves the new ones zeroed. A count of
// 0 frees everything and leaves a null array.
void FEResponse::SetCommandCount(uint32_t count)
{
    FEResponseCommand *commands = count ? new FEResponseCommand[count]() : nullptr;
    const uint32_t keep = count < CommandCount ? count : CommandCount;
    for (uint32_t i = 0; i < keep; i++)
    {
        commands[i] = Commands[i];
        // The string now belongs to the new array. Clearing the old entry keeps the loop below
        // from freeing a string that is still in use.
        Commands[i].Argument = 0;
        Commands[i].Code = 0;
    }
    for (uint32_t i = 0; i < CommandCount; i++)
        if (FECommandOwnsString(Commands[i].Code))
            delete[] (char *)Commands[i].Argument;
    delete[] Commands;
    Commands = commands;
    CommandCount = count;
}

// Finds where a skipped block ends: 768 and 769 open a block, 1280 is its else and 1281 its end.
// With the codes 768, 0, 1280, 0, 1281, skipping from 0 returns 2 and skipping from 2 returns 4.
// The caller's loop then steps past the returned index. A block without an end returns
// CommandCount, which ends the response.
uint32_t FEResponse::SkipBlock(uint32_t index) const
{
    if (index + 1 >= CommandCount)
        return CommandCount;
    int depth = 1;
    uint32_t i = index + 1;
    for (; i < CommandCount; i++)
    {
        const uint32_t code = Commands[i].Code;
        // Nested blocks raise the depth, so an else or end that belongs to an inner block does not
        // stop the search.
        if (code == 768 || code == 769)
            depth++;
        else if (code == 1280 && depth == 1)
            depth = 0;
        else if (code == 1281)
            depth--;
        if (depth == 0)
            return i;
    }
    return i;
}

void FEDeleteResponses(FEResponse *first)
{
    while (first != nullptr)
    {
        FEResponse *r = first;
        first = r->Next;
        // Frees the strings that the commands own along with the array, before the response itself
        // goes.
        r->SetCommandCount(0);
        delete r;
    }
}

// Makes a deep copy in the same order. Strings are duplicated so that the source and the copy can
// be deleted independently.
FEResponse *FECopyResponses(const FEResponse *first)
{
    FEResponse *head = nullptr, **tail = &head;
    for (const FEResponse *s = first; s != nullptr; s = s->Next)
    {
        FEResponse *r = new FEResponse();
        r->Message = s->Message;
        r->SetCommandCount(s->CommandCount);
        for (uint32_t i = 0; i < s->CommandCount; i++)
        {
            // This also copies the string pointer, which is replaced just below; otherwise both
            // responses would free the same string.
            r->Commands[i] = s->Commands[i];
            if (FECommandOwnsString(s->Commands[i].Code))
                r->Commands[i].Argument = (uintptr_t)CopyName((const char *)s->Commands[i].Argument);
        }
        *tail = r;
        tail = &r->Next;
    }
    return head;
}

FEngine::FEngine() {}

// The packages go first, each giving its resources back to the host as an unload does; their
// screens may still queue an answer or a command as they go (a dialog answers its parent), so the
// queues are emptied after them.
FEngine::~FEngine()
{
    FEPackage **lists[3] = {&FirstActive, &FirstKept, &FirstLibrary};
    for (FEPackage **list : lists)
        while (*list != nullptr)
        {
            FEPackage *p = *list;
            *list = p->Next;
            // Deactivation and the host's release of resources both need the package, so they come
            // before its deletion.
            if (p->Data != nullptr)
                p->Data->Deactivate();
            if (Host != nullptr)
                Host->UnloadResources(p, p->RequestCount, p->Requests);
            FEDeletePackage(p);
        }
    while (mFirstMessage != nullptr)
    {
        FEQueuedMessage *m = mFirstMessage;
        mFirstMessage = m->Next;
        delete m;
    }
    while (mFirstCommand != nullptr)
    {
        FEPackageCommand *c = mFirstCommand;
        mFirstCommand = c->Next;
        delete[] c->Name;
        delete c;
    }
    mLastMessage = nullptr;
    mLastCommand = nullptr;
    // Another engine may have become the current one, and its pointer must stay.
    if (gFEngine == this)
        gFEngine = nullptr;
}

// The tree starts with an 8-byte header whose second 4 bytes hold the size of what follows, so a
// stored 100 means 108 bytes in all. The size is read with memcpy, which asks no alignment of the
// data.
FEPackage *FEngine::BuildPackage(const void *tree, bool library)
{
    uint32_t size = 0;
    const uint8_t *p = (const uint8_t *)tree;
    if (p == nullptr)
        return nullptr;
    std::memcpy(&size, p + 4, 4);
    return FEBuildPackage(tree, size + 8, this, library);
}

// Compares the hash of the source name without its first two characters. Names shorter than two
// characters are passed over, and a missing source name counts as empty.
FEPackage *FEngine::FindLibraryPackage(uint32_t identity) const
{
    for (FEPackage *p = FirstLibrary; p != nullptr; p = p->Next)
    {
        const char *source = p->SourceName != nullptr ? p->SourceName : "";
        if (std::strlen(source) >= 2 && FEHashUpper(source + 2) == identity)
            return p;
    }
    return nullptr;
}

// The library stays loaded when there is no host or the host refuses. Otherwise it leaves the
// list, and the answer of PackageDeactivated, asked before the resources go, decides whether it is
// also deleted here.
void FEngine::UnloadLibraryPackage(FEPackage *package)
{
    if (Host == nullptr || !Host->MayUnloadLibrary(package))
        return;
    for (FEPackage **link = &FirstLibrary; *link != nullptr; link = &(*link)->Next)
        if (*link == package)
        {
            *link = package->Next;
            break;
        }
    const bool deletable = Host->PackageDeactivated(package);
    Host->UnloadResources(package, package->RequestCount, package->Requests);
    if (deletable)
        FEDeletePackage(package);
}

// Returns the first match in stack order, comparing names without path or case.
FEPackage *FEngine::FindActive(const char *name) const
{
    for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
        if (SameName(p->Name, name))
            return p;
    return nullptr;
}

// Compares addresses and does not read the given package. Queued commands and messages can
// therefore ask about a package that may have been deleted since.
bool FEngine::IsActive(const FEPackage *package) const
{
    for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
        if (p == package)
            return true;
    return false;
}

int FEngine::ActiveCount() const
{
    int n = 0;
    for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
        n++;
    return n;
}

// The order of this list is the order in which packages are updated and receive messages sent to
// all.
void FEngine::InsertActive(FEPackage *package)
{
    // After the last package whose index is not larger: packages of equal index keep their order.
    FEPackage **link = &FirstActive;
    FEPackage **at = &FirstActive;
    // Walks to the end instead of stopping at the first larger index. With indices 0, 1, 1, 2, a
    // new 1 goes after the second 1 and before the 2.
    for (; *link != nullptr; link = &(*link)->Next)
        if ((*link)->StackIndex <= package->StackIndex)
            at = &(*link)->Next;
    package->Next = *at;
    *at = package;
}

// Clears Next, so that the package can be put on another list. A package that is not active is
// left as it is.
void FEngine::RemoveActive(FEPackage *package)
{
    for (FEPackage **link = &FirstActive; *link != nullptr; link = &(*link)->Next)
        if (*link == package)
        {
            *link = package->Next;
            package->Next = nullptr;
            return;
        }
}

// Tells the input script that a package has come up, under the name "fe:" plus the package name.
// The signal is cut to 95 characters.
void SignalActivePackage(const char *name)
{
    char signal[96];
    std::snprintf(signal, sizeof(signal), "fe:%s", name != nullptr ? name : "");
    SysTracePrint(SYS_TRACE_FE, "SIGNAL %s\n", signal);
    InputScriptSignal(signal);
}

// The first package whose file was there but could not be built, and its bundle file.
static char sFailedPackage[64];
static char sFailedPackageFile[128];

// The first failure is held until FEngClearFailedPackage, so later ones do not replace it.
static void NoteFailedPackage(const char *name)
{
    if (sFailedPackage[0] != 0)
        return;
    std::snprintf(sFailedPackage, sizeof(sFailedPackage), "%s", name);
    FEPackageSourceFile(name, nullptr, sFailedPackageFile, sizeof(sFailedPackageFile));
}

// Null means that no failure is noted. The pointer refers to the static buffer, whose text goes
// when the failure is cleared.
const char *FEngFailedPackage()
{
    return sFailedPackage[0] != 0 ? sFailedPackage : nullptr;
}

// Unlike FEngFailedPackage this does not return null; after a clear it gives an empty string.
const char *FEngFailedPackageFile()
{
    return sFailedPackageFile;
}

void FEngClearFailedPackage()
{
    sFailedPackage[0] = 0;
    sFailedPackageFile[0] = 0;
}

// Brings a package onto the active list, reusing a kept one of the same name before asking the
// host for its tree. Returns null, with the stack unchanged, when there is no host, no tree or the
// build fails. The mask goes into all the input words of the package.
FEPackage *FEngine::LoadPackage(const char *name, int32_t index, uint32_t mask)
{
    FEPackage *package = nullptr;
    // A kept package still has its objects and resources, so it only leaves the kept list and has
    // its objects initialised again. KeepResources stays set, so its next unload keeps it once
    // more.
    for (FEPackage **link = &FirstKept; *link != nullptr; link = &(*link)->Next)
        if (SameName((*link)->Name, name))
        {
            package = *link;
            *link = package->Next;
            package->Next = nullptr;
            package->KeepResources = 1;
            FEForEachObject(package, FEngInitPackageObjects, nullptr);
            break;
        }
    if (package == nullptr)
    {
        if (Host == nullptr)
            return nullptr;
        const void *tree = Host->GetPackageData(name);
        if (tree == nullptr)
        {
            // No tree for a name that is in the package-file list counts as a failure to report.
            // An unknown name just gives null.
            if (FEPackageList::FindByName(name) != nullptr)
            {
                NoteFailedPackage(name);
                SysPrintAlert("vexorun: the front-end package \"%s\" in \"%s\" is refused: its compressed tree "
                              "cannot be expanded\n",
                              name, sFailedPackageFile);
            }
            return nullptr;
        }
        package = BuildPackage(tree, false);
        if (package == nullptr)
        {
            NoteFailedPackage(name);
            return nullptr;
        }
    }
    for (uint32_t &m : package->InputMasks)
        m = mask;
    package->StackIndex = index;
    package->Running = Running;
    package->Engine = this;
    // The host sets the package up before it joins the active list, so IsActive is still false for
    // it during this call. The signal follows once the package is on the list.
    if (Host != nullptr)
        Host->InitPackage(package);
    InsertActive(package);
    SignalActivePackage(package->Name);
    return package;
}

// Takes the package off the stack and removes the queued commands and messages that refer to it,
// since it may be deleted at the end. False means it was not active and nothing was done.
bool FEngine::UnloadPackage(FEPackage *package)
{
    if (!IsActive(package))
        return false;
    // The host is told while the package is still on the active list. Without a host the package
    // may be deleted.
    const bool deletable = Host == nullptr || Host->PackageDeactivated(package);
    RemoveActive(package);
    for (FEPackageCommand **link = &mFirstCommand; *link != nullptr;)
    {
        FEPackageCommand *c = *link;
        if (c->Package == package)
        {
            *link = c->Next;
            delete[] c->Name;
            delete c;
        }
        else
            link = &c->Next;
    }
    // The last command may have been among those removed, so the tail is found again; Append
    // relies on it.
    mLastCommand = nullptr;
    for (FEPackageCommand *c = mFirstCommand; c != nullptr; c = c->Next)
        mLastCommand = c;
    for (FEQueuedMessage **link = &mFirstMessage; *link != nullptr;)
    {
        FEQueuedMessage *m = *link;
        OwnerContext ctx{m->TargetObject};
        // A message can name an object of this package without naming the package itself, so the
        // objects are searched as well.
        const bool forObject = m->TargetObject != nullptr && !FEForEachObject(package, OwnerVisitor, &ctx);
        if (m->Package == package || forObject)
        {
            *link = m->Next;
            delete m;
        }
        else
            link = &m->Next;
    }
    mLastMessage = nullptr;
    for (FEQueuedMessage *m = mFirstMessage; m != nullptr; m = m->Next)
        mLastMessage = m;
    // A package that keeps its resources goes to the kept list whole: its libraries and resources
    // are not released and it is not deleted, whatever the host answered. LoadPackage can take it
    // up again from there.
    if (package->KeepResources)
    {
        package->Next = FirstKept;
        FirstKept = package;
        return true;
    }
    ReleasePackage(package, deletable);
    return true;
}

// Compares the hash of the name after its last backslash. A hash of 0 drops nothing, and several
// kept packages with the same name all go.
void FEngine::DropKeptPackages(uint32_t nameHash)
{
    for (FEPackage **link = &FirstKept; *link != nullptr;)
    {
        FEPackage *package = *link;
        const char *name = package->Name != nullptr ? package->Name : "";
        const char *slash = std::strrchr(name, '\\');
        if (nameHash == 0 || FEHashUpper(slash != nullptr ? slash + 1 : name) != nameHash)
        {
            link = &package->Next;
            continue;
        }
        *link = package->Next;
        package->Next = nullptr;
        ReleasePackage(package, true);
    }
}

// Gives up the libraries the package uses, then its own resources. Libraries that are not found
// are passed over.
void FEngine::ReleasePackage(FEPackage *package, bool deletable)
{
    for (FELibraryName *lib = package->Libraries; lib != nullptr; lib = lib->Next)
    {
        FEPackage *library = FindLibraryPackage(lib->Hash);
        if (library == nullptr)
            continue;
        // For a library, StackIndex serves here as a use count. From 3, two releases bring it to 1
        // and the third unloads the library.
        if (library->StackIndex >= 2)
            library->StackIndex--;
        else
            UnloadLibraryPackage(library);
    }
    if (Host != nullptr)
        Host->UnloadResources(package, package->RequestCount, package->Requests);
    if (deletable)
        FEDeletePackage(package);
}

// Advances the engine by the given time in slices of at most 20 units, a sixtieth of a second at
// 1200 units a second. A time of 50 runs as 20, 20 and 10, or as one slice of 50 with singleStep.
// A time of 0 still makes one pass, so queued messages and commands are handled.
void FEngine::Update(int32_t time, bool singleStep)
{
    // While the engine is not running, objects still advance by the whole time, but input,
    // messages and commands wait.
    if (!Running)
    {
        for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
            FEUpdateObjects(p, this, time);
        return;
    }
    FEngUpdateInput(this, time);
    int32_t remaining = time;
    do
    {
        const int32_t step = singleStep ? remaining : (remaining < 20 ? remaining : 20);
        // The mask is 0 in the first slice after a render and all ones in the later slices of the
        // same call, because RenderDone is cleared at the end of each slice.
        gFEFlagKeepMask = RenderDone ? 0 : 0xFFFFFFFFu;
        for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
            FEUpdateObjects(p, this, step);
        // Messages go first, so that the pushes and pops they cause are carried out in this same
        // slice.
        DispatchMessages();
        const int before = QueuedMessages();
        ProcessPackageCommands();
        // Commands can queue messages, such as the notice of handed-over control, and these are
        // delivered before the next slice.
        if (QueuedMessages() > 0 || before > 0)
            DispatchMessages();
        RenderDone = 0;
        remaining -= step;
    } while (remaining > 0);
}

// Appends to the queue; nothing is delivered until DispatchMessages. When targetObject is set,
// Deliver goes by it and ignores target.
void FEngine::QueueMessage(uint32_t message, FEObject *object, FEPackage *package, FEObject *targetObject,
                           int32_t target, uint32_t parameter)
{
    FEQueuedMessage *m = new FEQueuedMessage{nullptr, object, targetObject, target, package, message, parameter};
    if (mLastMessage != nullptr)
        mLastMessage->Next = m;
    else
        mFirstMessage = m;
    mLastMessage = m;
}

int FEngine::QueuedMessages() const
{
    int n = 0;
    for (FEQueuedMessage *m = mFirstMessage; m != nullptr; m = m->Next)
        n++;
    return n;
}

// Drops the queued messages that have the object as sender or target, and clears it as the current
// button of active packages, so that the engine holds no pointer to it there. The remaining
// messages keep their order.
void FEngine::ForgetObject(const FEObject *object)
{
    FEQueuedMessage *kept = nullptr, *last = nullptr;
    for (FEQueuedMessage *m = mFirstMessage; m != nullptr;)
    {
        FEQueuedMessage *next = m->Next;
        if (m->Object == object || m->TargetObject == object)
            delete m;
        else
        {
            // Cuts the message from its old neighbour, so that the last one kept ends the list.
            m->Next = nullptr;
            (last != nullptr ? last->Next : kept) = m;
            last = m;
        }
        m = next;
    }
    mFirstMessage = kept;
    mLastMessage = last;
    for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
        if (p->CurrentButton == object)
            p->CurrentButton = nullptr;
}

// Runs until the queue is empty, including messages queued during delivery. Responses that keep
// answering each other would therefore keep this loop from ending.
void FEngine::DispatchMessages()
{
    while (mFirstMessage != nullptr)
    {
        FEQueuedMessage *m = mFirstMessage;
        // The message leaves the queue before delivery, because a handler may add messages or
        // remove queued ones, and this one must not be deleted twice.
        mFirstMessage = m->Next;
        if (mFirstMessage == nullptr)
            mLastMessage = nullptr;
        Deliver(m);
        delete m;
    }
}

static const FEResponse *FindResponse(const FEResponse *first, uint32_t message)
{
    for (const FEResponse *r = first; r != nullptr; r = r->Next)
        if (r->Message == message)
            return r;
    return nullptr;
}

// The package's own response runs first, with no object, so its script commands do nothing. With
// targets set, the objects listed for the message follow in list order.
void FEngine::DeliverToPackage(FEPackage *package, uint32_t message, FEObject *, uint32_t parameter, bool targets)
{
    const FEResponse *r = FindResponse(package->FirstResponse, message);
    if (r != nullptr)
        RunResponse(r, nullptr, package, parameter);
    if (!targets)
        return;
    for (uint32_t i = 0; i < package->TargetCount; i++)
    {
        const FETargetList &list = package->Targets[i];
        if (list.Message != message)
            continue;
        for (uint32_t k = 0; k < list.Count; k++)
            if (list.Objects[k] != nullptr)
                DeliverToObject(list.Objects[k], package, message, parameter);
        // The first target list for a message is the one used; a later list with the same message
        // is not reached.
        break;
    }
}

// A list object may handle the message itself, and then its response is not run.
void FEngine::DeliverToObject(FEObject *object, FEPackage *package, uint32_t message, uint32_t parameter)
{
    if ((object->Type == FE_OBJECT_LIST || object->Type == FE_OBJECT_CODE_LIST) && FEListHandleMessage(object, message))
        return;
    const FEResponse *r = FindResponse(object->FirstResponse, message);
    if (r != nullptr)
        RunResponse(r, object, package, parameter);
}

// Searches the objects of the active packages in stack order; null when none of them has the
// object.
FEPackage *FEngine::FindOwner(const FEObject *object) const
{
    for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
    {
        OwnerContext ctx{object};
        if (!FEForEachObject(p, OwnerVisitor, &ctx))
            return p;
    }
    return nullptr;
}

void FEngine::Deliver(FEQueuedMessage *m)
{
    // A message to one object skips the target switch. Its package is looked up when the sender
    // gave none.
    if (m->TargetObject != nullptr)
    {
        FEPackage *owner = m->Package != nullptr ? m->Package : FindOwner(m->TargetObject);
        DeliverToObject(m->TargetObject, owner, m->Message, m->Parameter);
        return;
    }
    switch (m->Target)
    {
    case FE_TARGET_ALL:
        for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
            DeliverToPackage(p, m->Message, m->Object, m->Parameter, true);
        break;
    case FE_TARGET_ENGINE:
        if (m->Message == FE_MSG_ENGINE_INPUT_ON)
            InputEnabled = 1;
        else if (m->Message == FE_MSG_ENGINE_INPUT_OFF)
            InputEnabled = 0;
        break;
    case FE_TARGET_SCREEN:
        if (Host != nullptr)
            Host->SoundMessage(m->Message, m->Object, m->Parameter, m->Package);
        break;
    case FE_TARGET_PACKAGE:
        // The package may have left the stack since the message was queued.
        if (m->Package != nullptr && IsActive(m->Package))
            DeliverToPackage(m->Package, m->Message, m->Object, m->Parameter, true);
        break;
    case FE_TARGET_PACKAGE_RESPONSE:
        if (m->Package != nullptr)
            DeliverToPackage(m->Package, m->Message, m->Object, m->Parameter, false);
        break;
    case FE_TARGET_ALL_RESPONSES:
        for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
            DeliverToPackage(p, m->Message, m->Object, m->Parameter, false);
        break;
    case FE_TARGET_HOST:
        if (Host != nullptr)
            Host->HostMessage(m->Message, m->Object, m->Parameter, m->Package);
        break;
    default:
        break;
    }
}

// The new button is set at once, while the highlight messages wait in the queue. The old button is
// told before the new one, and the host hears of both. Without notify the change is silent.
void FEngine::SetCurrentButton(FEPackage *package, FEObject *object, bool notify)
{
    if (notify)
    {
        if (package->CurrentButton != nullptr)
        {
            QueueMessage(FE_MSG_BUTTON_UNHIGHLIGHT, nullptr, package, package->CurrentButton, 0, 0);
            QueueMessage(FE_MSG_BUTTON_UNHIGHLIGHT, package->CurrentButton, package, nullptr, FE_TARGET_HOST, 0);
        }
        if (object != nullptr)
        {
            QueueMessage(FE_MSG_BUTTON_HIGHLIGHT, nullptr, package, object, 0, 0);
            QueueMessage(FE_MSG_BUTTON_HIGHLIGHT, object, package, nullptr, FE_TARGET_HOST, 0);
        }
    }
    package->CurrentButton = object;
}

// Turns an event into a queued message, except that the host is called at once. A target that is
// none of the listed constants is taken as the GUID of an object in the package.
void FEngine::FireEvent(FEPackage *package, FEObject *object, uint32_t message, int32_t target)
{
    switch (target)
    {
    case FE_TARGET_ALL:
        if (message == FE_MSG_SET_BUTTON)
            SetCurrentButton(package, FEFindObjectByGUID(package, 0), true);
        else
            QueueMessage(message, object, package, nullptr, FE_TARGET_ALL, 0);
        return;
    case FE_TARGET_ENGINE:
    case FE_TARGET_SCREEN:
    case FE_TARGET_PACKAGE:
        QueueMessage(message, object, package, nullptr, target, 0);
        return;
    case FE_TARGET_HOST:
        if (Host != nullptr)
            Host->HostMessage(message, object, 0, package);
        return;
    default:
    {
        FEObject *to = FEFindObjectByGUID(package, (uint32_t)target);
        // An unknown GUID clears the current button here, while other messages whose object is not
        // found go to all active packages.
        if (message == FE_MSG_SET_BUTTON)
            SetCurrentButton(package, to, true);
        else if (to != nullptr)
            QueueMessage(message, object, package, to, 0, 0);
        else
            QueueMessage(message, object, package, nullptr, FE_TARGET_ALL, 0);
        return;
    }
    }
}

// Runs the commands in order, with c moved ahead by the block codes. Most effects are queued,
// while scripts, the current button, the input switch and the remembered names and buttons change
// at once.
void FEngine::RunResponse(const FEResponse *response, FEObject *object, FEPackage *package, uint32_t parameter)
{
    for (uint32_t c = 0; c < response->CommandCount; c++)
    {
        const FEResponseCommand &cmd = response->Commands[c];
        const uint32_t arg = (uint32_t)cmd.Argument;
        // A string argument needs the whole pointer, so it is taken from Argument and not from the
        // 32-bit arg.
        const char *name = FECommandOwnsString(cmd.Code) ? (const char *)cmd.Argument : nullptr;
        switch (cmd.Code)
        {
        case 0:
            if (object != nullptr)
                FEStartScriptHash(object, arg, true);
            break;
        case 1:
            if (cmd.Target == FE_TARGET_PACKAGE || cmd.Target == FE_TARGET_HOST)
                QueueMessage(arg, object, package, nullptr, cmd.Target, parameter);
            else
            {
                // Other targets are object GUIDs; when the object is not found, the message goes
                // to all packages.
                FEObject *to = FEFindObjectByGUID(package, (uint32_t)cmd.Target);
                QueueMessage(arg, object, package, to, to != nullptr ? 0 : FE_TARGET_ALL, parameter);
            }
            break;
        case 2:
            QueueMessage(arg, object, package, nullptr, FE_TARGET_HOST, parameter);
            break;
        case 3:
            QueueMessage(arg, object, package, nullptr, FE_TARGET_SCREEN, parameter);
            break;
        case 256:
            // An argument of 0 clears the button without messages. A GUID that is not found leaves
            // the current button alone.
            if (arg == 0)
                SetCurrentButton(package, nullptr, false);
            else if (FEObject *to = FEFindObjectByGUID(package, arg))
                SetCurrentButton(package, to, true);
            break;
        case 257:
            InputEnabled = arg == 1 ? 1 : 0;
            break;
        case 258:
            RememberButton(package->NameHash, package->CurrentButton != nullptr ? package->CurrentButton->GUID : 0);
            break;
        case 259:
        {
            const uint32_t guid = FindRememberedButton(package->NameHash);
            FEObject *to = guid != 0 ? FEFindObjectByGUID(package, guid) : nullptr;
            // The remembered button comes first and the argument is the fallback. A remembered
            // GUID of 0 counts as none, and a fallback that is not found changes nothing.
            if (to != nullptr)
                SetCurrentButton(package, to, true);
            else if (arg == 0)
                SetCurrentButton(package, nullptr, false);
            else if (FEObject *fallback = FEFindObjectByGUID(package, arg))
                SetCurrentButton(package, fallback, true);
            break;
        }
        case 261:
        case 262:
        case 263:
        case 264:
        {
            // 261 and 263 pass the joystick bits in the parameter, 262 and 264 pass 255, and both
            // are limited to what the package holds. With code 261, parameter 2 and a held mask of
            // 3, bit 2 goes to the child.
            const uint32_t m = (cmd.Code == 261 || cmd.Code == 263 ? parameter : 255) & package->InputMasks[0];
            QueueControl(package, cmd.Code <= 262 ? FE_CMD_TO_CHILD : FE_CMD_TO_PARENT, m);
            break;
        }
        case 512:
            QueueSwitch(name, package);
            break;
        case 513:
        {
            // Read before the push is queued, because QueuePush takes these bits from the package.
            // The new package gets them all and this one is left with 0.
            const uint32_t mask = package->InputMasks[0];
            QueuePush(name, package, mask);
            for (uint32_t &w : package->InputMasks)
                w = mask & ~mask;
            break;
        }
        case 514:
            // Queues one push for each joystick bit in the parameter. With parameter 3 and a held
            // mask of 3, the first push gets 1 and leaves 2, then the second gets 2 and leaves 0.
            for (int bit = 0; bit < 8; bit++)
            {
                if (!(parameter & (1u << bit)))
                    continue;
                const uint32_t mask = package->InputMasks[0];
                QueuePush(name, package, 1u << bit);
                for (uint32_t &w : package->InputMasks)
                    w = mask & ~(1u << bit);
            }
            break;
        case 515:
            QueuePop(package);
            break;
        case 516:
        {
            const uint32_t mask = package->InputMasks[0];
            // The new package is pushed with mask 0, so it gets no input and this one keeps its
            // own.
            QueuePush(name, package, 0);
            for (uint32_t &w : package->InputMasks)
                w = mask;
            break;
        }
        case 704:
            PushName(package->Name);
            break;
        case 705:
        {
            char popped[256];
            // An empty name stack makes this command do nothing. QueueSwitch copies the name, so
            // the local buffer may go.
            if (PopName(popped, sizeof(popped)))
                QueueSwitch(popped, package);
            break;
        }
        case 706:
            ClearNames();
            break;
        case 768:
        case 769:
        {
            const bool isCurrent = object != nullptr && object->CurrentScript != nullptr &&
                                   object->CurrentScript->NameHash == arg;
            // 768 runs its block when the object's current script has the given hash, 769 when it
            // has not. Without an object or a script the answer is "not current".
            if ((cmd.Code == 768) != isCurrent)
                c = response->SkipBlock(c);
            break;
        }
        case 1280:
            // Reaching the else in normal order means the block before it has run, so the else
            // part is skipped.
            c = response->SkipBlock(c);
            break;
        default:
            break;
        }
    }
}

// The command owns its copy of the name. The hash covers the name as given, path included, and
// CancelPendingPush must be given the same form to find it.
static FEPackageCommand *NewCommand(const char *name, uint32_t bits, uint32_t mask, FEPackage *package)
{
    FEPackageCommand *c = new FEPackageCommand{nullptr, CopyName(name), 0, bits, mask, package};
    c->NameHash = name != nullptr ? FEHashUpper(name) : 0;
    return c;
}

static void Append(FEPackageCommand *&first, FEPackageCommand *&last, FEPackageCommand *c)
{
    if (last != nullptr)
        last->Next = c;
    else
        first = c;
    last = c;
}

// Takes the bits from the reference at once, so it stops receiving that input while the push
// waits. A reference holding 3 that pushes with 1 is left with 2 in all its words.
void FEngine::QueuePush(const char *name, FEPackage *reference, uint32_t mask)
{
    Append(mFirstCommand, mLastCommand, NewCommand(name, FE_CMD_PUSH, mask, reference));
    if (reference != nullptr)
    {
        const uint32_t m = reference->InputMasks[0] & ~mask;
        for (uint32_t &w : reference->InputMasks)
            w = m;
    }
}

// Takes the bits from all active packages, not just the reference. Words 1 and 3 stay untouched,
// and word 1 is what QueuePop and CancelPendingPush restore from.
void FEngine::QueuePushChild(const char *name, FEPackage *reference, uint32_t mask)
{
    Append(mFirstCommand, mLastCommand, NewCommand(name, FE_CMD_CHILD_PUSH, mask, reference));
    for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
    {
        p->InputMasks[0] &= ~mask;
        p->InputMasks[2] &= ~mask;
    }
}

// Records the package's bits in the command before clearing them, since ProcessPackageCommands
// gives them to the parent. The other active packages get words 0 and 3 back from word 1 now, and
// word 2 when the pop runs.
void FEngine::QueuePop(FEPackage *package)
{
    Append(mFirstCommand, mLastCommand, NewCommand(nullptr, FE_CMD_POP, package->InputMasks[0], package));
    for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
    {
        p->InputMasks[0] = p->InputMasks[1];
        p->InputMasks[3] = p->InputMasks[1];
    }
    for (uint32_t &w : package->InputMasks)
        w = 0;
}

// The old package's bits are stored in the command for its replacement before they are cleared
// here.
void FEngine::QueueSwitch(const char *name, FEPackage *old)
{
    Append(mFirstCommand, mLastCommand, NewCommand(name, FE_CMD_SWITCH, old->InputMasks[0], old));
    for (uint32_t &w : old->InputMasks)
        w = 0;
}

void FEngine::QueueControl(FEPackage *package, uint32_t bits, uint32_t mask)
{
    Append(mFirstCommand, mLastCommand, NewCommand(nullptr, bits, mask, package));
}

// Removes the push of that name queued last, since a later match replaces an earlier one in the
// search. Returns whether one was found.
bool FEngine::CancelPendingPush(const char *name)
{
    const uint32_t h = FEHashUpper(name);
    FEPackageCommand *found = nullptr, *foundPrev = nullptr, *prev = nullptr;
    for (FEPackageCommand *c = mFirstCommand; c != nullptr; prev = c, c = c->Next)
        if ((c->Bits & FE_CMD_PUSH) && c->NameHash == h)
        {
            found = c;
            foundPrev = prev;
        }
    if (found != nullptr)
    {
        if (foundPrev != nullptr)
            foundPrev->Next = found->Next;
        else
            mFirstCommand = found->Next;
        if (mLastCommand == found)
            mLastCommand = foundPrev;
        delete[] found->Name;
        delete found;
    }
    // Undoes what waiting pushes took from the masks. It runs even when no push was found.
    for (FEPackage *p = FirstActive; p != nullptr; p = p->Next)
        p->InputMasks[0] = p->InputMasks[2] = p->InputMasks[3] = p->InputMasks[1];
    return found != nullptr;
}

int FEngine::QueuedCommands() const
{
    int n = 0;
    for (FEPackageCommand *c = mFirstCommand; c != nullptr; c = c->Next)
        n++;
    return n;
}

// Moves only the bits that the giver holds: with 1 held and a mask of 3, just 1 moves. The
// receiver gets its notice through the queue, and the notice carries the whole mask asked for.
void FEngine::HandOver(FEPackage *from, FEPackage *to, uint32_t mask)
{
    const uint32_t held = from->InputMasks[0] & mask;
    for (uint32_t &w : from->InputMasks)
        w &= ~held;
    for (uint32_t &w : to->InputMasks)
        w |= held;
    QueueMessage(FE_MSG_CONTROL_GIVEN, nullptr, to, nullptr, FE_TARGET_PACKAGE, mask);
}

// Carries out the queued commands in order. One command can pop, push and pass control; with both
// pop and push it replaces a package. A switch at index 2 lowers n to 1 and loads at n + 1, so the
// new package takes index 2 again.
void FEngine::ProcessPackageCommands()
{
    while (mFirstCommand != nullptr)
    {
        FEPackageCommand *c = mFirstCommand;
        // Unlinked before it runs, because UnloadPackage deletes the queued commands of its
        // package and this one would be among them.
        mFirstCommand = c->Next;
        if (mFirstCommand == nullptr)
            mLastCommand = nullptr;
        // The package may have gone while the command waited. Then n is -1 and a push goes in at
        // index 0.
        FEPackage *P = c->Package != nullptr && (IsActive(c->Package)) ? c->Package : nullptr;
        int32_t n = P != nullptr ? P->StackIndex : -1;
        FEPackage *poppedParent = nullptr;
        FEPackage *popped = nullptr;
        if ((c->Bits & FE_CMD_POP) && P != nullptr)
        {
            // The parent may have been unloaded earlier, and its masks are written below.
            if (P->Parent != nullptr && !IsActive(P->Parent))
                P->Parent = nullptr;
            // On a replacement the children wait for the new package, which also takes over the
            // parent. On a plain pop they move up to the popped package's parent.
            if ((c->Bits & FE_CMD_PUSH) != 0)
            {
                popped = P;
                poppedParent = P->Parent;
            }
            else
                for (FEPackage *q = FirstActive; q != nullptr; q = q->Next)
                    if (q->Parent == P)
                        q->Parent = P->Parent;
            // Gives the parent the bits the popped package held when the command was queued: a
            // parent with 0 and a command mask of 1 ends with 1 in all its words.
            if (P->Parent != nullptr)
                for (uint32_t &w : P->Parent->InputMasks)
                    w = P->Parent->InputMasks[0] | c->Mask;
            if (!(c->Bits & FE_CMD_PUSH))
                for (FEPackage *q = FirstActive; q != nullptr; q = q->Next)
                    q->InputMasks[2] = q->InputMasks[3];
            UnloadPackage(P);
            // The package may be deleted by now, so the steps below must not use it.
            P = nullptr;
            n--;
        }
        if (c->Bits & FE_CMD_PUSH)
        {
            FEPackage *N = nullptr;
            // HasStackEntry, when set, can turn a name down, and then nothing is loaded.
            if (c->Name != nullptr && (HasStackEntry == nullptr || HasStackEntry(c->Name)))
                N = LoadPackage(c->Name, n + 1, c->Mask);
            if (N != nullptr)
            {
                if (!(c->Bits & FE_CMD_POP) && P != nullptr)
                {
                    N->Parent = P;
                    P->InputMasks[0] &= ~c->Mask;
                    P->InputMasks[2] &= ~c->Mask;
                }
                else if (c->Bits & FE_CMD_POP)
                {
                    N->Parent = poppedParent;
                    // The popped package may no longer exist; its address is only compared, not
                    // followed.
                    for (FEPackage *q = FirstActive; q != nullptr; q = q->Next)
                        if (q->Parent == popped)
                            q->Parent = N;
                }
            }
            // Applies even when the new package could not be loaded, in which case all active
            // packages are adjusted.
            if (c->Bits & FE_CMD_CHILD)
                for (FEPackage *q = FirstActive; q != nullptr; q = q->Next)
                    if (q != N)
                        q->InputMasks[2] = q->InputMasks[0] & ~c->Mask;
        }
        if ((c->Bits & FE_CMD_TO_PARENT) && !(c->Bits & FE_CMD_PUSH) && P != nullptr && P->Parent != nullptr)
            HandOver(P, P->Parent, c->Mask);
        // The first child in stack order receives the control; other children are not asked.
        if ((c->Bits & FE_CMD_TO_CHILD) && P != nullptr)
            for (FEPackage *q = FirstActive; q != nullptr; q = q->Next)
                if (q->Parent == P)
                {
                    HandOver(P, q, c->Mask);
                    break;
                }
        delete[] c->Name;
        delete c;
    }
}

// Holds up to 16 names of 255 characters; longer ones are cut. A full stack or a null name returns
// false and stores nothing.
bool FEngine::PushName(const char *name)
{
    if (mNameCount >= 16 || name == nullptr)
        return false;
    bStrNCpy(mNames[mNameCount], name, 256);
    mNames[mNameCount][255] = 0;
    mNameCount++;
    return true;
}

// Returns the name pushed last, cut to size - 1 characters, so size must be at least 1. When the
// stack is empty, out is left untouched.
bool FEngine::PopName(char *out, int size)
{
    if (mNameCount == 0)
        return false;
    mNameCount--;
    bStrNCpy(out, mNames[mNameCount], size);
    out[size - 1] = 0;
    mNames[mNameCount][0] = 0;
    return true;
}

void FEngine::ClearNames()
{
    std::memset(mNames, 0, sizeof(mNames));
    mNameCount = 0;
}

// Keeps the last button of a package in a ring of 32 entries, where a new entry overwrites the one
// at the current position.
void FEngine::RememberButton(uint32_t packageHash, uint32_t guid)
{
    // Older entries of the package are blanked, or the search could return an outdated button from
    // an earlier slot.
    for (Remembered &r : mFocus)
        if (r.Package == packageHash)
            r.Package = 0;
    mFocus[mFocusPos] = {packageHash, guid};
    mFocusPos = (mFocusPos + 1) % 32;
}

// Returns 0 both for an unknown package and for one remembered without a current button;
// RunResponse treats the two alike.
uint32_t FEngine::FindRememberedButton(uint32_t packageHash) const
{
    for (const Remembered &r : mFocus)
        if (r.Package == packageHash)
            return r.GUID;
    return 0;
}
