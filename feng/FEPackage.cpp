/*
 * Builds front-end packages from the chunk trees of package files, and clones, searches, alters
 * and deletes the objects in them. FEBuildPackage runs a Loader, which reads libraries, resources,
 * objects, responses and target lists in that order because each later part refers to earlier ones
 * by index, GUID or hash. A refused tree leaves no package behind: whatever was built so far goes
 * through FEDeletePackage. The property setters write a value twice, into the object's property
 * block and into the base of the script tracks that animate it, and the dirty flag marks the
 * objects whose look has changed.
 */
#include "feng/FEPackage.h"

#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "base/files/ResourceFile.h"
#include "feng/FEFileFormat.h"
#include "feng/FEListObjects.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEScript.h"
#include "feng/FEngineCore.h"
#include "gfxlib/animation/PoseBlend.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// While set, FEStringSetWideText marks a string dirty even when its text has not changed.
bool gFERedrawAll = false;

namespace
{

// FECreateObject draws a number from here for each object it makes; the loader then overwrites it
// with the GUID the file gives, so serial and file GUIDs share one number space.
uint32_t sSerialGUID = 1;

// Property index to word offset, value type and size.
struct PropertyInfo
{
    int WordOffset;
    uint8_t ValueType;
    uint8_t Size;
};
// The position in this table is the property index that FE_TAG_TRACK_INDEX and the setters use.
// The word offsets follow from the sizes before them: the colour takes 16 bytes, four words, so
// the pivot starts at word 4, and its three words put the position at 7.
const PropertyInfo kProperties[FE_PROP_COUNT] = {
    {FE_PROP_COLOR, FE_VALUE_COLOR, 16},     {FE_PROP_PIVOT, FE_VALUE_VEC3, 12},
    {FE_PROP_POSITION, FE_VALUE_VEC3, 12},   {FE_PROP_ROTATION, FE_VALUE_QUAT, 16},
    {FE_PROP_SIZE, FE_VALUE_VEC3, 12},       {FE_PROP_UPPER_LEFT, FE_VALUE_VEC2, 8},
    {FE_PROP_LOWER_RIGHT, FE_VALUE_VEC2, 8}, {FE_PROP_TOP_LEFT, FE_VALUE_COLOR, 16},
    {FE_PROP_TOP_RIGHT, FE_VALUE_COLOR, 16}, {FE_PROP_BOTTOM_RIGHT, FE_VALUE_COLOR, 16},
    {FE_PROP_BOTTOM_LEFT, FE_VALUE_COLOR, 16},
};

// The number of properties a type has.
int PropertyCount(uint32_t type)
{
    // The first five entries are common to the types. An Image adds the two corner vectors, a CBV
    // Image also the four corner colours, and an Anim Image has the Image's seven and one more,
    // which LookupProperty gives its own type.
    switch (type)
    {
    case FE_OBJECT_IMAGE:
        return 7;
    case FE_OBJECT_CBV_IMAGE:
        return 11;
    case FE_OBJECT_ANIM_IMAGE:
        return 8;
    default:
        return 5;
    }
}

// The property of a type by index; false when the type has no such property.
bool LookupProperty(uint32_t type, int index, PropertyInfo *out)
{
    if (index < 0 || index >= PropertyCount(type))
        return false;
    *out = kProperties[index];
    // Index 7 of an Anim Image lies at word 21, the place of a CBV Image's top left colour, but is
    // a single integer there. Without this change a track made for it would be 16 bytes wide
    // instead of 4.
    if (type == FE_OBJECT_ANIM_IMAGE && index == 7)
    {
        out->ValueType = FE_VALUE_INT;
        out->Size = 4;
    }
    return true;
}

char *CopyString(const char *text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char *copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

char *CopyBounded(const uint8_t *data, uint32_t length)
{
    // A negative length means that no terminator lies within the field; the whole field is then
    // the text. The copy is one byte longer for the terminator added below.
    const int n = FEBoundedStrLen(data, length);
    const uint32_t count = n < 0 ? length : (uint32_t)n;
    char *copy = new char[count + 1];
    std::memcpy(copy, data, count);
    copy[count] = 0;
    return copy;
}

void AppendObject(FEPackage *package, FEObject *object)
{
    // The old links are overwritten, so the object must not be in another chain. Appending keeps
    // the chain in file order, which is the order the searches and visitors go by.
    object->Next = nullptr;
    object->Prev = package->LastObject;
    if (package->LastObject != nullptr)
        package->LastObject->Next = object;
    else
        package->FirstObject = object;
    package->LastObject = object;
    package->ObjectCount++;
}

void AppendScript(FEObject *object, FEScript *script)
{
    FEScript **tail = &object->FirstScript;
    // Walking the links instead of the scripts lets an empty list and a filled one be handled by
    // the same store.
    while (*tail != nullptr)
        tail = &(*tail)->Next;
    script->Next = nullptr;
    *tail = script;
}

// Resolves each script's chain link (held as a name hash) to the object's script.
void ResolveChains(FEObject *object)
{
    // Runs once all scripts of the object are read, since a script may name one that follows it in
    // the file. A hash of 0 means no chain.
    for (FEScript *s = object->FirstScript; s != nullptr; s = s->Next)
        s->Chain = s->ChainHash != 0 ? FEFindScript(object, s->ChainHash) : nullptr;
}

struct FindContext
{
    uint32_t Key;
    bool ByGUID;
    FEObject *Found;
};

bool FindVisitor(FEObject *object, void *context)
{
    FindContext *c = (FindContext *)context;
    // Returning false ends the walk, so of several objects with the same key the first one visited
    // is the result.
    if ((c->ByGUID ? object->GUID : object->NameHash) == c->Key)
    {
        c->Found = object;
        return false;
    }
    return true;
}

} // namespace

void FEPackageSourceFile(const char *name, const void *tree, char *out, int size)
{
    // A package listed under the name is looked up by its chunk; otherwise, or when no file holds
    // that chunk, the tree's own address is tried. When neither is found, out becomes an empty
    // string, which SayRefused takes as no file known.
    const FEPackageData *d = name != nullptr ? FEPackageList::FindByName(name) : nullptr;
    const ResourceFile *file = FindResourceFileHolding(d != nullptr ? (const void *)d->Chunk : tree);
    if (file == nullptr && tree != nullptr)
        file = FindResourceFileHolding(tree);
    std::snprintf(out, (size_t)size, "%s", file != nullptr ? file->FileName : "");
}

namespace
{

// The refusal of a package: its name, the bundle file it came from when there is one, and why.
void SayRefused(const char *name, const void *tree, const char *why)
{
    char file[128];
    FEPackageSourceFile(name, tree, file, sizeof(file));
    if (file[0] != 0)
        SysPrintAlert("vexorun: the front-end package \"%s\" in \"%s\" is refused: %s\n", name, file, why);
    else
        SysPrintAlert("vexorun: the front-end package \"%s\" is refused: %s\n", name, why);
}

// Reads one tree into one package. The button slot, the object number and the last parent run on
// from object to object and are not reset, so a Loader serves for a single Load.
class Loader
{
public:
    Loader(FEngine *engine, bool library) : mEngine(engine), mLibrary(library)
    {
        // Without an engine names are dropped, and the objects keep just the hashes given in the
        // file.
        mKeepObjectNames = engine != nullptr && engine->KeepObjectNames;
        mKeepScriptNames = engine != nullptr && engine->KeepScriptNames;
    }

    // Null when the tree is refused; the refusal names the package (or its file's name when the
    // header itself is unreadable) and the part of it whose counts, offsets or sizes disagree with
    // its bytes.
    FEPackage *Load(const void *tree, uint32_t size)
    {
        if (!mTree.Open(tree, size))
        {
            SayRefused("(unnamed)", tree, "its header is not that of a package");
            return nullptr;
        }
        // The parentheses zero the members that have no initialiser of their own, FirstObject
        // among them. From here on FEDeletePackage can take the package apart at whatever step the
        // load stops.
        mPackage = new FEPackage();
        for (uint32_t &m : mPackage->InputMasks)
            m = 255;
        for (uint8_t &o : mPackage->Options)
            o = 1;
        mPackage->OwnedName = CopyString(mTree.PackageName());
        mPackage->Name = mPackage->OwnedName;
        mPackage->NameHash = FEHashUpper(mPackage->Name);
        mPackage->SourceName = CopyString(mTree.SourceName() != nullptr ? mTree.SourceName() : "");
        mPackage->Engine = mEngine;
        mPackage->Library = mLibrary ? 1 : 0;
        if (!Steps())
        {
            char why[64];
            // Compares the addresses, not the texts, which works because Steps stores this very
            // constant. The number is still 0 when the object chunk itself was not found, and the
            // plain reason is then given.
            if (mObjectNumber > 0 && mWhy == kObjectsWhy)
                std::snprintf(why, sizeof(why), "its object %d disagrees with its bytes", mObjectNumber);
            else
                std::snprintf(why, sizeof(why), "%s", mWhy);
            // Said before the deletion, because Name points at text the package owns.
            SayRefused(mPackage->Name, tree, why);
            FEDeletePackage(mPackage);
            return nullptr;
        }
        return mPackage;
    }

private:
    // Sets mWhy ahead of each part, so that a plain false return is enough for Load to name the
    // part that failed. The order matters: objects need the type sizes, the library references and
    // the request count, and target lists need the finished objects.
    bool Steps()
    {
        const uint8_t *p;
        uint32_t n;
        bool failed = false;
        // A child that runs past the package fails every search after it: said as such first.
        mWhy = "its chunks run past their container";
        FEChunkReader children(mTree.Payload(), mTree.Size());
        uint32_t id;
        while (children.Next(&id, &p, &n))
        {
        }
        if (children.Failed())
            return false;
        if (mTree.Find(FENG_TYPE_SIZES, &p, &n, &failed))
        {
            // Pairs of type and property block size, 8 bytes each, read in place: mTypes points
            // into the tree. They have to be known before the objects, whose blocks are allocated
            // by them.
            mTypes = p;
            mTypeCount = n / 8;
        }
        if (failed)
            return false;
        mWhy = "its libraries cannot be read or loaded";
        if (!ReadLibraries())
            return false;
        mWhy = "its resource list disagrees with its bytes";
        if (!ReadResources())
            return false;
        mWhy = kObjectsWhy;
        if (!ReadObjects())
            return false;
        mWhy = "its package responses disagree with their bytes";
        if (mTree.Find(FENG_PKG_RESPONSES, &p, &n, &failed) && !ReadResponses(p, n, true))
            return false;
        mWhy = "its target lists disagree with their bytes";
        if (mTree.Find(FENG_TARGETS, &p, &n, &failed) && !ReadTargets(p, n))
            return false;
        mWhy = "its chunks run past their container";
        if (failed)
            return false;
        mWhy = "its resources could not be given";
        // Without an engine or a host the load succeeds with no resources given out. Otherwise
        // this comes last, because the handles are copied into objects that must exist by then.
        return mEngine == nullptr || mEngine->Host == nullptr || FELoadPackageResources(mPackage, mEngine->Host);
    }

    // A type the table does not list gets size 0, so its objects are made without a property
    // block.
    uint32_t TypeSize(uint32_t type) const
    {
        for (uint32_t i = 0; i < mTypeCount; i++)
            if (FEReadU32(mTypes + i * 8) == type)
                return FEReadU32(mTypes + i * 8 + 4);
        return 0;
    }

    bool ReadLibraries()
    {
        const uint8_t *p;
        uint32_t n;
        bool failed = false;
        if (mTree.Find(FENG_LIB_NAMES, &p, &n, &failed))
        {
            if (n < 4)
                return false;
            const uint32_t count = FEReadU32(p);
            // Dividing the bytes left avoids the overflow that multiplying the count could bring.
            // A payload of 20 bytes has room for the count and at most four offsets.
            if (count > (n - 4) / 4)
                return false;
            FELibraryName **tail = &mPackage->Libraries;
            for (uint32_t i = 0; i < count; i++)
            {
                const uint32_t offset = FEReadU32(p + 4 + i * 4);
                // Offsets are measured from the start of the payload, count included. The name has
                // to end inside the payload because CopyString runs to its terminator.
                if (offset >= n || FEBoundedStrLen(p + offset, n - offset) < 0)
                    return false;
                FELibraryName *node = new FELibraryName{nullptr, CopyString((const char *)p + offset), 0};
                node->Hash = FEHashUpper(node->Name);
                *tail = node;
                tail = &node->Next;
            }
            for (FELibraryName *lib = mPackage->Libraries; lib != nullptr; lib = lib->Next)
                if (!ObtainLibrary(lib))
                    return false;
        }
        if (failed)
            return false;
        // References are records of 12 bytes, so 36 bytes give three. A package that names
        // libraries must have this chunk too; one that names none may go without it.
        if (mTree.Find(FENG_LIB_REFS, &p, &n, &failed))
        {
            if (n % 12 != 0)
                return false;
            mPackage->LibraryRefCount = n / 12;
            mPackage->LibraryRefs = new FELibraryRef[n / 12];
            std::memcpy(mPackage->LibraryRefs, p, n);
        }
        else if (failed || mPackage->Libraries != nullptr)
            return false;
        return true;
    }

    bool ObtainLibrary(const FELibraryName *lib)
    {
        // Libraries live in the engine's list and are shared by hash, with StackIndex as the count
        // of their users. One already there gains a user; a new one is built, set up by the host
        // and started at 1. Its own libraries are obtained the same way inside the nested build.
        if (mEngine == nullptr)
            return false;
        FEPackage *found = mEngine->FindLibraryPackage(lib->Hash);
        if (found != nullptr)
        {
            found->StackIndex++;
            return true;
        }
        if (mEngine->Host == nullptr)
            return false;
        const void *tree = mEngine->Host->GetPackageData(lib->Name);
        uint32_t size = 0;
        // The tree's size comes from the package list, so a library that is not listed there
        // cannot be read even when the host returned data for it.
        if (tree == nullptr || FEPackageList::FindByName(lib->Name) == nullptr)
            return false;
        FEPackageList::GetPackageFile(lib->Name, &size);
        FEPackage *built = FEBuildPackage(tree, size, mEngine, true);
        if (built == nullptr)
            return false;
        mEngine->Host->InitPackage(built);
        built->StackIndex = 1;
        FEPackage **tail = &mEngine->FirstLibrary;
        while (*tail != nullptr)
            tail = &(*tail)->Next;
        // Linked at the end of the list only now that the build has succeeded, so a refused
        // library does not show up in later searches.
        built->Next = nullptr;
        *tail = built;
        return true;
    }

    bool ReadResources()
    {
        const uint8_t *p;
        uint32_t n;
        bool failed = false;
        if (!mTree.Find(FENG_RESOURCES, &p, &n, &failed))
            return false;
        FEChunkReader r(p, n);
        uint32_t id, namesSize, requestsSize;
        const uint8_t *names, *requests;
        // The names come first and the requests second; other orders are refused.
        if (!r.Next(&id, &names, &namesSize) || id != FENG_RES_NAMES)
            return false;
        if (!r.Next(&id, &requests, &requestsSize) || id != FENG_RES_REQUESTS || requestsSize < 4)
            return false;
        const uint32_t count = FEReadU32(requests);
        if (count > (requestsSize - 4) / sizeof(FEResourceRequestFile))
            return false;
        // The requests point into this blob instead of owning their names, so both must live
        // equally long. The extra byte ends a last name that has no terminator.
        mPackage->NameBlob = new char[namesSize + 1];
        std::memcpy(mPackage->NameBlob, names, namesSize);
        mPackage->NameBlob[namesSize] = 0;
        mPackage->NameBlobSize = namesSize;
        mPackage->RequestCount = count;
        mPackage->Requests = count ? new FEResourceRequest[count] : nullptr;
        for (uint32_t i = 0; i < count; i++)
        {
            FEResourceRequestFile file;
            std::memcpy(&file, requests + 4 + i * sizeof(file), sizeof(file));
            // An empty name table still allows offset 0, which lands on the added terminator and
            // gives an empty name. With 40 bytes of names the highest offset accepted is 39.
            if (file.NameOffset >= namesSize + (namesSize == 0 ? 1 : 0))
                return false;
            FEResourceRequest &req = mPackage->Requests[i];
            req.Name = mPackage->NameBlob + file.NameOffset;
            req.Type = file.Type;
            req.Handle = file.Handle;
            req.Param = file.Param;
        }
        return true;
    }

    bool ReadObjects()
    {
        const uint8_t *p;
        uint32_t n;
        bool failed = false;
        if (!mTree.Find(FENG_OBJECTS, &p, &n, &failed))
            return false;
        FEChunkReader r(p, n);
        uint32_t id, size;
        const uint8_t *payload;
        bool objects = false;
        while (r.Next(&id, &payload, &size))
        {
            // The button count is recognised just ahead of the first object. After that each chunk
            // is read as an object, whatever its id.
            if (!objects && id == FENG_BUTTONS)
            {
                if (size < 4)
                    return false;
                const uint32_t count = FEReadU32(payload);
                if (count > 4096)
                    return false;
                delete[] mPackage->Buttons;
                // The slots start out null and are filled in file order by the objects that carry
                // FE_OBJ_BUTTON. Fewer such objects than slots leaves nulls at the end, which
                // SetCurrentButton skips.
                mPackage->Buttons = count ? new FEObject *[count]() : nullptr;
                mPackage->ButtonCount = count;
                continue;
            }
            objects = true;
            // Counted before reading, so that a refusal names the object that failed, the first
            // being 1.
            mObjectNumber++;
            if (!ReadObject(payload, size))
                return false;
        }
        return !r.Failed();
    }

    // The object stays outside the package until all its chunks are read, so a failure can destroy
    // it here without unlinking anything. Responses and scripts that precede the object's data are
    // passed over, as there is nothing yet to attach them to.
    bool ReadObject(const uint8_t *p, uint32_t n)
    {
        mObject = nullptr;
        mParent = nullptr;
        mLibraryCopy = false;
        FEChunkReader r(p, n);
        uint32_t id, size;
        const uint8_t *payload;
        bool ok = true;
        while (ok && r.Next(&id, &payload, &size))
        {
            if (id == FENG_OBJECT_DATA)
                ok = ReadObjectData(payload, size);
            else if (id == FENG_MSG_RESPONSES)
                ok = mObject == nullptr || ReadResponses(payload, size, false);
            else if (id == FENG_SCRIPT)
                ok = mObject == nullptr || ReadScript(payload, size);
        }
        if (!ok || r.Failed())
        {
            FEDestroyObject(mObject);
            mObject = nullptr;
            return false;
        }
        // An object of type none yields nothing, and that is not an error.
        if (mObject == nullptr)
            return true;
        FEObject *object = mObject;
        // Offsets and visible cells depend on the complete grid, so they wait until the last field
        // has been read.
        if (object->Type == FE_OBJECT_LIST && object->List != nullptr)
            FEListComputeOffsets(object);
        if (object->Type == FE_OBJECT_CODE_LIST && object->CodeList != nullptr)
            FECodeListFillVisibleCells(object);
        ResolveChains(object);
        FEScript *init = FEFindScript(object, FE_SCRIPT_INIT);
        // Overrides what FinishScript set: an object without an Init script starts with no current
        // script.
        object->CurrentScript = init;
        if (init != nullptr)
        {
            FEInitScriptTracks(object);
            init->Time = 0;
            // Objects of an ordinary package have their Init tracks evaluated at time 0. Those of
            // a library package are sources for copies and have just their tracks set up.
            if (!mLibrary)
                for (uint32_t i = 0; i < init->TrackCount; i++)
                    FEEvaluateTrack(init, (int)i, 0, object, false);
        }
        if (mParent != nullptr)
            FEAddChild(mParent, object);
        else
            AppendObject(mPackage, object);
        mObject = nullptr;
        return true;
    }

    bool ReadObjectData(const uint8_t *p, uint32_t n)
    {
        FEFieldReader r(p, n);
        uint16_t tag;
        const uint8_t *d;
        uint32_t len;
        while (r.Next(&tag, &d, &len))
        {
            if (tag == FE_TAG_OBJ_TYPE)
            {
                // The type creates the object and may come once. Fields before it are skipped, and
                // so are the fields after type none, since both leave mObject null.
                if (len < 4 || mObject != nullptr)
                    return false;
                const uint32_t type = FEReadU32(d);
                if (type == FE_OBJECT_NONE)
                    continue;
                // FECreateObject returns null for type none alone, which was turned away above, so
                // the result can be used without a test.
                mObject = FECreateObject(type, TypeSize(type));
                if (type == FE_OBJECT_CODE_LIST && mObject->CodeList != nullptr && mEngine != nullptr)
                    mObject->CodeList->Host = mEngine->Host;
                continue;
            }
            if (mObject == nullptr)
                continue;
            if (!ReadObjectField(tag, d, len))
                return false;
        }
        return !r.Failed();
    }

    bool ReadObjectField(uint16_t tag, const uint8_t *d, uint32_t len)
    {
        FEObject *o = mObject;
        switch (tag)
        {
        case FE_TAG_OBJ_PARAMS:
            if (len < 16)
                return false;
            o->GUID = FEReadU32(d);
            o->NameHash = FEReadU32(d + 4);
            o->Flags = FEReadU32(d + 8);
            o->ResourceIndex = (uint16_t)FEReadU32(d + 12);
            // This is why the resources are read before the objects. 0xFFFF passes, as it stands
            // for no resource.
            if (o->ResourceIndex != 0xFFFF && o->ResourceIndex >= mPackage->RequestCount)
                return false;
            if ((o->Flags & FE_OBJ_LIBRARY_REF) && !ResolveLibraryObject())
                return false;
            // Reads mObject, not o: resolving a library reference may have destroyed o and put its
            // copy in mObject. The flags of the library's object were merged in as well, so a
            // reference can become a button through its source.
            if (mObject->Flags & FE_OBJ_BUTTON)
            {
                if (mNextButton >= mPackage->ButtonCount)
                    return false;
                mPackage->Buttons[mNextButton++] = mObject;
            }
            return true;
        case FE_TAG_OBJ_HASH:
            if (len < 4)
                return false;
            o->NameHash = FEReadU32(d);
            return true;
        case FE_TAG_OBJ_NAME:
            // FESetObjectName also recomputes NameHash from the text, so a kept name replaces the
            // hash given by the parameters.
            if (mKeepObjectNames)
            {
                char *name = CopyBounded(d, len);
                FESetObjectName(o, name);
                delete[] name;
            }
            return true;
        case FE_TAG_PARENT:
        {
            if (len < 4)
                return false;
            const uint32_t guid = FEReadU32(d);
            // Neighbouring children of one group are served from mLastParent without a search. The
            // group has to stand earlier in the file, because just the objects already linked into
            // the package can be found; groups inside groups are found too.
            if (mLastParent == nullptr || mLastParent->GUID != guid)
            {
                FEObject *found = FEFindObjectByGUID(mPackage, guid);
                if (found == nullptr || found->Type != FE_OBJECT_GROUP)
                    return false;
                mLastParent = found;
            }
            mParent = mLastParent;
            return true;
        }
        case FE_TAG_START_VALUES:
        {
            // Copies whole words and stays inside the block. With a field of 30 bytes and a block
            // of 68, 28 bytes are copied and the rest keeps its zeros.
            const uint32_t bytes = (len / 4) * 4 < o->PropSize ? (len / 4) * 4 : o->PropSize;
            if (bytes)
                std::memcpy(o->Props, d, bytes);
            return true;
        }
        case FE_TAG_IMAGE_FLAGS:
            if (len >= 4 && (o->Type == FE_OBJECT_IMAGE || o->Type == FE_OBJECT_CBV_IMAGE || o->Type == FE_OBJECT_ANIM_IMAGE))
                o->ImageFlags = FEReadU32(d);
            return true;
        default:
            break;
        }
        // The remaining tags belong to the type and may mean something else in another type, so
        // each type reads its own. Tags that a type does not know are accepted and ignored.
        if (o->Type == FE_OBJECT_STRING)
            return ReadStringField(tag, d, len);
        if (o->Type == FE_OBJECT_LIST && o->List != nullptr)
            return FEListReadField(o, tag, d, len);
        if (o->Type == FE_OBJECT_CODE_LIST && o->CodeList != nullptr)
            return FECodeListReadField(o, tag, d, len);
        return true;
    }

    bool ReadStringField(uint16_t tag, const uint8_t *d, uint32_t len)
    {
        FEObject *o = mObject;
        switch (tag)
        {
        case FE_TAG_STR_LABEL_HASH:
            if (len >= 4)
                FEStringSetLabelHash(o, FEReadU32(d));
            return true;
        case FE_TAG_STR_LABEL:
            // The label text is kept under the same setting as object names, and its hash then
            // replaces the one read from the file.
            if (mKeepObjectNames)
            {
                delete[] o->LabelName;
                o->LabelName = CopyBounded(d, len);
                o->LabelHash = FEHashUpper(o->LabelName);
                o->Flags |= FE_OBJ_DIRTY;
            }
            return true;
        case FE_TAG_STR_CAPACITY:
            return len >= 4 && FEStringGrow(o, FEReadU32(d));
        case FE_TAG_STR_JUSTIFY:
            o->Justification = len >= 4 ? FEReadU32(d) : 0;
            return true;
        case FE_TAG_STR_LEADING:
            o->Leading = len >= 4 ? FEReadU32(d) : 0;
            return true;
        case FE_TAG_STR_WIDTH:
            o->MaxWidth = len >= 4 ? FEReadU32(d) : 0;
            return true;
        case FE_TAG_STR_TEXT:
        {
            const uint32_t chars = len / 2;
            uint32_t count = 0;
            // A character is two bytes and ends the text when both are zero. An odd last byte is
            // ignored: 7 bytes hold at most 3 characters.
            while (count < chars && (d[count * 2] | d[count * 2 + 1]) != 0)
                count++;
            // One character more than the text, for the terminator, since the field need not
            // contain one. An object that already has a larger capacity keeps it.
            if (!FEStringGrow(o, count + 1))
                return false;
            std::memcpy(o->WideText, d, count * 2);
            o->WideText[count] = 0;
            return true;
        }
        default:
            return true;
        }
    }

    // Replaces the object being read by a copy of the library's object. The reference is found by
    // this object's GUID and leads to a library by hash and to an object in it by GUID. The new
    // object takes the place of the old one in mObject, so a pointer held from before the call is
    // no longer valid.
    bool ResolveLibraryObject()
    {
        FEObject *o = mObject;
        const FELibraryRef *ref = nullptr;
        // The loop runs on after a match, so the last reference with the GUID counts.
        for (uint32_t i = 0; i < mPackage->LibraryRefCount; i++)
            if (mPackage->LibraryRefs[i].ReferenceId == o->GUID)
                ref = &mPackage->LibraryRefs[i];
        FEPackage *library = ref != nullptr && mEngine != nullptr ? mEngine->FindLibraryPackage(ref->Identity) : nullptr;
        FEObject *source = library != nullptr ? FEFindObjectByGUID(library, ref->GUID) : nullptr;
        if (source == nullptr)
            return false; // the caller deletes the object and fails the load
        mLibraryCopy = true;
        o->Flags |= source->Flags;
        // A reference with a resource of its own keeps it; otherwise the source's is taken over.
        // The index stays 0xFFFF in that case, and for that reason GiveResource later leaves the
        // copied handle as it is.
        if (o->ResourceIndex == 0xFFFF)
        {
            o->ResourceHandle = source->ResourceHandle;
            o->ResourceParam = source->ResourceParam;
            o->MovieName = source->MovieName;
        }
        FEObject *copy;
        // A group is copied as an empty shell, without the source's children, responses or
        // scripts. Its children are added by the objects of this package that name it as their
        // parent.
        if (source->Type == FE_OBJECT_GROUP)
            copy = FECreateObject(FE_OBJECT_GROUP, source->PropSize);
        else
            copy = FECloneObject(source, true);
        // The clone has a fresh GUID and a name hash taken from the source. Both must be the
        // reference's, or parent fields, target lists and name searches would miss the object.
        copy->GUID = o->GUID;
        copy->NameHash = o->NameHash;
        copy->Flags = o->Flags;
        copy->ResourceIndex = o->ResourceIndex;
        copy->ResourceHandle = o->ResourceHandle;
        copy->ResourceParam = o->ResourceParam;
        copy->MovieName = o->MovieName;
        FEDestroyObject(o);
        mObject = copy;
        // The clone's chains are already resolved, but ReadObject ends with ResolveChains, which
        // goes by ChainHash alone. Without the hashes filled in here it would clear the links.
        for (FEScript *s = copy->FirstScript; s != nullptr; s = s->Next)
            s->ChainHash = s->Chain != nullptr ? s->Chain->NameHash : 0;
        return true;
    }

    // Fields act on the current script and track, which earlier fields of the same chunk have set.
    // created tells who owns the script: while true it belongs to this function, to be attached by
    // FinishScript or deleted on failure; a script picked by FE_TAG_SCRIPT_SELECT belongs to the
    // object already and is changed in place.
    bool ReadScript(const uint8_t *p, uint32_t n)
    {
        FEFieldReader r(p, n);
        uint16_t tag;
        const uint8_t *d;
        uint32_t len;
        FEScript *script = nullptr;
        bool created = false;
        FETrack *track = nullptr;
        uint32_t nextTrack = 0;
        uint32_t runningWords = 0;
        bool ok = true;
        while (ok && r.Next(&tag, &d, &len))
        {
            switch (tag)
            {
            case FE_TAG_SCRIPT_NAME:
                // A name opens a new script, so the one before it is complete. Where the file has
                // no name field, the header opens the first script instead.
                if (created)
                    FinishScript(script);
                script = FENewScript();
                created = true;
                if (mKeepScriptNames)
                    script->Name = CopyBounded(d, len);
                nextTrack = 0;
                runningWords = 0;
                track = nullptr;
                break;
            case FE_TAG_SCRIPT_HEADER:
            {
                if (len < 16)
                {
                    ok = false;
                    break;
                }
                if (script == nullptr)
                {
                    script = FENewScript();
                    created = true;
                }
                nextTrack = 0;
                runningWords = 0;
                track = nullptr;
                script->NameHash = FEReadU32(d);
                script->Length = FEReadU32(d + 4);
                script->Flags = FEReadU32(d + 8);
                const uint32_t count = FEReadU32(d + 12);
                if (count > 64)
                {
                    ok = false;
                    break;
                }
                // The header may meet a script that has tracks, so their keys are freed before the
                // array that points to them.
                for (uint32_t i = 0; i < script->TrackCount; i++)
                    FEFreeTrackKeys(&script->Tracks[i]);
                delete[] script->Tracks;
                script->TrackCount = count;
                script->Tracks = count ? new FETrack[count]() : nullptr;
                break;
            }
            case FE_TAG_SCRIPT_SELECT:
                if (len < 4)
                {
                    ok = false;
                    break;
                }
                // Finished before the search, so that the script just read is itself among those
                // that can be selected, unless the object is a library copy.
                if (created)
                    FinishScript(script);
                created = false;
                script = FEFindScript(mObject, FEReadU32(d));
                track = nullptr;
                break;
            case FE_TAG_SCRIPT_LENGTH:
                if (script != nullptr && len >= 4)
                    script->Length = FEReadU32(d);
                break;
            case FE_TAG_SCRIPT_CHAIN:
                if (script != nullptr && len >= 4)
                    script->ChainHash = FEReadU32(d);
                break;
            case FE_TAG_SCRIPT_FLAGS:
                if (script != nullptr && len >= 4)
                    script->Flags = FEReadU32(d);
                break;
            case FE_TAG_EVENTS:
                if (script != nullptr)
                {
                    delete[] script->Events;
                    // An event is three words of 4 bytes each: message, target and time. A field
                    // of 30 bytes gives two events, and the odd bytes are dropped.
                    script->EventCount = len / 12;
                    script->Events = script->EventCount ? new FEEvent[script->EventCount] : nullptr;
                    for (uint32_t i = 0; i < script->EventCount; i++)
                    {
                        script->Events[i].Message = FEReadU32(d + i * 12);
                        script->Events[i].Target = (int32_t)FEReadU32(d + i * 12 + 4);
                        script->Events[i].Time = FEReadU32(d + i * 12 + 8);
                    }
                }
                break;
            case FE_TAG_TRACK_INFO:
            {
                // The value size is used as the copy length into the base and the keys, so it may
                // not exceed their storage. More track records than the header announced fail the
                // load.
                if (script == nullptr || len < 8 || nextTrack >= script->TrackCount || d[1] > FE_VALUE_MAX_SIZE)
                {
                    ok = false;
                    break;
                }
                track = &script->Tracks[nextTrack++];
                track->ValueType = d[0];
                track->ValueSize = d[1];
                track->Interp = d[2];
                track->Flags = d[3];
                // The length is a signed number of 24 bits: bit 23 set means negative. 0xFFFFFF
                // becomes -1 and 0x800000 becomes -8388608.
                int32_t length = (int32_t)(FEReadU32(d + 4) & 0xFFFFFF);
                if (length & 0x800000)
                    length -= 0x1000000;
                track->Length = length;
                // Tracks are taken to follow each other as the properties do in the block. After a
                // colour of 16 bytes and a vector of 12 the third track is at word 7, the
                // position. FE_TAG_TRACK_OFFSET can set another offset afterwards.
                track->WordOffset = (int8_t)runningWords;
                runningWords += track->ValueSize / 4;
                break;
            }
            case FE_TAG_TRACK_INDEX:
                if (script == nullptr || len < 2)
                {
                    ok = false;
                    break;
                }
                // The two bytes are a property index, low byte first, not a position in the track
                // array. For an index that the type lacks the result is null, and the track fields
                // that follow have no effect.
                track = SelectTrack(script, d[0] | (d[1] << 8));
                break;
            case FE_TAG_TRACK_FLAGS:
                if (track != nullptr && len >= 1)
                    track->Flags = d[0];
                break;
            case FE_TAG_TRACK_INTERP:
                if (track != nullptr && len >= 1)
                    track->Interp = d[0];
                break;
            case FE_TAG_TRACK_OFFSET:
                if (track != nullptr && len >= 1)
                    track->WordOffset = (int8_t)d[0];
                break;
            case FE_TAG_TRACK_BASE:
                if (track != nullptr)
                {
                    // A time of 4 bytes precedes the value, so a three-component vector needs 16
                    // bytes in all.
                    if (len < 4u + track->ValueSize)
                    {
                        ok = false;
                        break;
                    }
                    track->Base.Time = (int32_t)FEReadU32(d);
                    std::memcpy(track->Base.Value, d + 4, track->ValueSize);
                }
                break;
            case FE_TAG_KEYS:
                if (track != nullptr)
                    ReadKeys(track, d, len);
                break;
            default:
                break;
            }
        }
        if (!ok || r.Failed())
        {
            if (created)
                FEDeleteScript(script);
            return false;
        }
        if (created)
            FinishScript(script);
        return true;
    }

    // Takes over the script. A library copy already has the scripts of its source, so a newly
    // defined one is dropped, and such an object changes its scripts through FE_TAG_SCRIPT_SELECT
    // alone.
    void FinishScript(FEScript *script)
    {
        if (mLibraryCopy)
        {
            FEDeleteScript(script);
            return;
        }
        AppendScript(mObject, script);
        if (script->NameHash == FE_SCRIPT_INIT)
            mObject->CurrentScript = script;
    }

    void ReadKeys(FETrack *track, const uint8_t *d, uint32_t len)
    {
        const uint32_t record = 4u + track->ValueSize;
        // A record is a time and a value. The first becomes the base and the others the keys: 48
        // bytes for a track of 12-byte values make records of 16, so three records, one base and
        // two keys.
        const uint32_t n = len / record;
        FEFreeTrackKeys(track);
        if (n == 0)
            return;
        track->Base.Time = (int32_t)FEReadU32(d);
        // Clears the words beyond the value's size, which an earlier, wider value might have left
        // filled.
        std::memset(track->Base.Value, 0, sizeof(track->Base.Value));
        std::memcpy(track->Base.Value, d + 4, track->ValueSize);
        track->KeyCount = n - 1;
        track->Keys = n > 1 ? new FEKey[n - 1]() : nullptr;
        for (uint32_t i = 1; i < n; i++)
        {
            track->Keys[i - 1].Time = (int32_t)FEReadU32(d + i * record);
            std::memcpy(track->Keys[i - 1].Value, d + i * record + 4, track->ValueSize);
        }
    }

    // Finds the track of a property by its word offset, or adds one to the script. The array is
    // kept in order of offset: with tracks at 0, 7 and 14, a new one for 10 goes in at index 2.
    // The result points into the current array, so adding another track makes it invalid.
    FETrack *SelectTrack(FEScript *script, int index)
    {
        PropertyInfo info;
        if (!LookupProperty(mObject->Type, index, &info))
            return nullptr;
        for (uint32_t i = 0; i < script->TrackCount; i++)
            if (script->Tracks[i].WordOffset == info.WordOffset)
                return &script->Tracks[i];
        FETrack *tracks = new FETrack[script->TrackCount + 1]();
        uint32_t at = script->TrackCount;
        for (uint32_t i = 0; i < script->TrackCount; i++)
            if (script->Tracks[i].WordOffset >= info.WordOffset)
            {
                at = i;
                break;
            }
        for (uint32_t i = 0, j = 0; i <= script->TrackCount; i++)
        {
            if (i == at)
                continue;
            // The tracks are copied with their key pointers, so the new array takes the keys over
            // and the old one is deleted without freeing them.
            tracks[i] = script->Tracks[j++];
        }
        FETrack &t = tracks[at];
        t.ValueType = info.ValueType;
        t.ValueSize = info.Size;
        t.Interp = FE_INTERP_LINEAR;
        t.Flags = 0;
        // A track made here starts with the full length of its script and linear interpolation,
        // until the fields after it say otherwise.
        t.Length = (int32_t)script->Length;
        t.WordOffset = (int8_t)info.WordOffset;
        delete[] script->Tracks;
        script->Tracks = tracks;
        script->TrackCount++;
        return &script->Tracks[at];
    }

    bool ReadResponses(const uint8_t *p, uint32_t n, bool packageLevel)
    {
        FEFieldReader r(p, n);
        uint16_t tag;
        const uint8_t *d;
        uint32_t len;
        FEResponse *response = nullptr;
        int command = -1;
        FEResponse **list = packageLevel ? &mPackage->FirstResponse : &mObject->FirstResponse;
        while (r.Next(&tag, &d, &len))
        {
            if (tag == FE_TAG_MSG)
            {
                if (len < 4)
                    return false;
                const uint32_t message = FEReadU32(d);
                response = nullptr;
                // A library copy comes with the responses of its source. One for the same message
                // is emptied and filled again, so the commands given here replace the old ones
                // instead of standing beside them.
                if (!packageLevel && mLibraryCopy)
                    for (FEResponse *e = *list; e != nullptr; e = e->Next)
                        if (e->Message == message)
                        {
                            response = e;
                            response->SetCommandCount(0);
                            break;
                        }
                if (response == nullptr)
                {
                    response = new FEResponse();
                    response->Message = message;
                    FEResponse **tail = list;
                    while (*tail != nullptr)
                        tail = &(*tail)->Next;
                    *tail = response;
                }
                // Each FE_TAG_CMD adds one before the index is used, so -1 makes the first command
                // land in slot 0. Argument fields that arrive before a command are ignored.
                command = -1;
                continue;
            }
            if (response == nullptr)
                continue;
            switch (tag)
            {
            case FE_TAG_CMD_COUNT:
                if (len < 4 || FEReadU32(d) > 1024)
                    return false;
                response->SetCommandCount(FEReadU32(d));
                break;
            case FE_TAG_CMD:
                // A command past the count is dropped.
                command++;
                if (len >= 4 && (uint32_t)command < response->CommandCount)
                    response->Commands[command].Code = FEReadU32(d);
                break;
            case FE_TAG_CMD_U32:
                if (len >= 4 && command >= 0 && (uint32_t)command < response->CommandCount)
                {
                    FEResponseCommand &c = response->Commands[command];
                    // Argument holds either a number or an owned string, as the command's code
                    // decides, so the code has to come before it. The old string is freed first,
                    // and a number given to a command that owns a string leaves it with none.
                    if (FECommandOwnsString(c.Code))
                        delete[] (char *)c.Argument;
                    c.Argument = FECommandOwnsString(c.Code) ? 0 : FEReadU32(d);
                }
                break;
            case FE_TAG_CMD_STRING:
                if (command >= 0 && (uint32_t)command < response->CommandCount)
                {
                    FEResponseCommand &c = response->Commands[command];
                    // Only commands that own a string keep one.
                    if (FECommandOwnsString(c.Code))
                    {
                        delete[] (char *)c.Argument;
                        c.Argument = (uintptr_t)CopyBounded(d, len);
                    }
                }
                break;
            case FE_TAG_CMD_TARGET:
                if (len >= 4 && command >= 0 && (uint32_t)command < response->CommandCount)
                    response->Commands[command].Target = (int32_t)FEReadU32(d);
                break;
            default:
                break;
            }
        }
        return !r.Failed();
    }

    // Turns lists of GUIDs into lists of object pointers, so the objects must be complete by now.
    // The pointers are borrowed; FEDeletePackage frees the arrays but not the objects through
    // them.
    bool ReadTargets(const uint8_t *p, uint32_t n)
    {
        FEFieldReader r(p, n);
        uint16_t tag;
        const uint8_t *d;
        uint32_t len;
        uint32_t next = 0;
        while (r.Next(&tag, &d, &len))
        {
            if (tag == FE_TAG_TARGET_COUNT)
            {
                // A second count is refused once an array exists, because a new one would replace
                // lists already filled.
                if (len < 4 || FEReadU32(d) > 4096 || mPackage->Targets != nullptr)
                    return false;
                mPackage->TargetCount = FEReadU32(d);
                mPackage->Targets = mPackage->TargetCount ? new FETargetList[mPackage->TargetCount]() : nullptr;
            }
            else if (tag == FE_TAG_TARGET_LIST)
            {
                // A list past the count is dropped.
                if (len < 4 || next >= mPackage->TargetCount)
                    continue;
                FETargetList &list = mPackage->Targets[next++];
                list.Message = FEReadU32(d);
                // The first word is the message and the others are GUIDs, so 20 bytes give a
                // capacity of four.
                list.Capacity = len / 4 - 1;
                list.Objects = list.Capacity ? new FEObject *[list.Capacity] : nullptr;
                for (uint32_t i = 0; i < list.Capacity; i++)
                {
                    FEObject *o = FEFindObjectByGUID(mPackage, FEReadU32(d + 4 + i * 4));
                    // GUIDs without an object are left out and the rest move together at the
                    // front. Count can therefore be below Capacity, and the slots from Count on
                    // are not set.
                    if (o != nullptr)
                        list.Objects[list.Count++] = o;
                }
            }
        }
        return !r.Failed();
    }

    FEFileTree mTree;
    FEngine *mEngine;
    bool mLibrary;
    bool mKeepObjectNames = false;
    bool mKeepScriptNames = false;
    FEPackage *mPackage = nullptr;
    // Points into the tree's bytes, so it holds just as long as the tree does.
    const uint8_t *mTypes = nullptr;
    uint32_t mTypeCount = 0;
    FEObject *mObject = nullptr;
    // The group named by the object being read; null sends the object to the package's own chain.
    FEObject *mParent = nullptr;
    FEObject *mLastParent = nullptr;
    // True once the object being read has been replaced by a library copy; it changes how scripts
    // and responses are taken in.
    bool mLibraryCopy = false;
    uint32_t mNextButton = 0;
    static constexpr const char *kObjectsWhy = "its object list disagrees with its bytes";
    const char *mWhy = "";
    int mObjectNumber = 0; // the object being read, from 1
};

} // namespace

uint32_t FENextGUID()
{
    return sSerialGUID++;
}

float *FEObject::PropFloats(int wordOffset, int words) const
{
    // Both numbers count words, while PropSize counts bytes. The rotation, four words from word
    // 10, needs 56 bytes; in a block of 52 the result is null.
    if (Props == nullptr || wordOffset < 0 || (uint32_t)(wordOffset + words) * 4 > PropSize)
        return nullptr;
    return (float *)(Props + wordOffset * 4);
}

int32_t *FEObject::PropInts(int wordOffset, int words) const
{
    return (int32_t *)PropFloats(wordOffset, words);
}

FEObject *FECreateObject(uint32_t type, uint32_t propSize)
{
    if (type == FE_OBJECT_NONE)
        return nullptr;
    FEObject *o = new FEObject();
    o->Type = type;
    o->GUID = FENextGUID();
    // Stands for no label, the same value that FECloneObject gives a string without a label name.
    if (type == FE_OBJECT_STRING)
        o->LabelHash = 0xFFFFFFFFu;
    if (type == FE_OBJECT_LIST)
        o->List = FEListCreate();
    if (type == FE_OBJECT_CODE_LIST)
        o->CodeList = FECodeListCreate();
    // A size of 0 or above 4096 still gives an object, but one without a block, on which the
    // property setters do nothing.
    if (propSize != 0 && propSize <= 4096)
    {
        o->Props = new uint8_t[propSize]();
        o->PropSize = propSize;
    }
    return o;
}

// Frees the object with its scripts, responses, lists and, through recursion, its children. It
// does not unlink the object, so the caller takes it out of its chain first. MovieName is left
// alone because the package's requests own it.
void FEDestroyObject(FEObject *o)
{
    if (o == nullptr)
        return;
    delete[] o->Props;
    delete[] o->Name;
    while (o->FirstScript != nullptr)
    {
        FEScript *s = o->FirstScript;
        o->FirstScript = s->Next;
        FEDeleteScript(s);
    }
    FEDeleteResponses(o->FirstResponse);
    delete[] o->WideText;
    delete[] o->LabelName;
    while (o->FirstChild != nullptr)
    {
        FEObject *c = o->FirstChild;
        o->FirstChild = c->Next;
        FEDestroyObject(c);
    }
    FEListDestroy(o->List);
    FECodeListDestroy(o->CodeList);
    delete o;
}

void FESetObjectName(FEObject *o, const char *name)
{
    // The old name is freed before the new one is copied, so name must not be the object's own
    // Name. A null name is allowed and gives the hash 0xFFFFFFFF.
    delete[] o->Name;
    o->Name = CopyString(name);
    o->NameHash = name != nullptr ? FEHashUpper(name) : 0xFFFFFFFFu;
}

void FEAddChild(FEObject *group, FEObject *child)
{
    // The group owns the child from now on and destroys it with itself. The child must be in no
    // other chain, as its links are overwritten.
    child->Next = nullptr;
    child->Prev = group->LastChild;
    if (group->LastChild != nullptr)
        group->LastChild->Next = child;
    else
        group->FirstChild = child;
    group->LastChild = child;
    group->ChildCount++;
}

void CopyObjectData(FEObject *target, const FEObject *source)
{
    if (target == nullptr || source == nullptr || target->Props == nullptr || source->Props == nullptr)
        return;
    // The shorter block sets the length, so objects of different types can be copied onto each
    // other. The script tracks keep their own base values.
    std::memcpy(target->Props, source->Props, target->PropSize < source->PropSize ? target->PropSize : source->PropSize);
    target->Flags |= FE_OBJ_DIRTY;
}

void FEAddObjectToPackage(FEPackage *package, FEObject *object)
{
    if (package != nullptr && object != nullptr)
        AppendObject(package, object);
}

bool FERemoveObjectFromPackage(FEPackage *package, FEObject *object)
{
    if (package == nullptr || object == nullptr)
        return false;
    // The walk makes sure that the object is in this very chain before the links are changed,
    // since the package's end pointers and count depend on it. Children of groups are not in the
    // chain and are refused. The object is not destroyed and passes to the caller.
    FEObject *o = package->FirstObject;
    while (o != nullptr && o != object)
        o = o->Next;
    if (o == nullptr)
        return false;
    (object->Prev != nullptr ? object->Prev->Next : package->FirstObject) = object->Next;
    (object->Next != nullptr ? object->Next->Prev : package->LastObject) = object->Prev;
    object->Next = object->Prev = nullptr;
    package->ObjectCount--;
    return true;
}

// Makes an independent object with a GUID of its own, linked into no chain. shareKeys is passed
// down to each script copy, those of the children included.
FEObject *FECloneObject(const FEObject *src, bool shareKeys)
{
    FEObject *o = FECreateObject(src->Type, src->PropSize);
    if (o == nullptr)
        return nullptr;
    if (src->Type == FE_OBJECT_LIST)
    {
        // A List copies as a List: its grid and cells come along.
        FEListDestroy(o->List);
        o->List = FEListCopy(src->List);
    }
    o->Flags = src->Flags;
    o->TransformIndex = src->TransformIndex;
    o->ResourceIndex = src->ResourceIndex;
    o->ResourceHandle = src->ResourceHandle;
    o->MovieName = src->MovieName;
    o->Name = CopyString(src->Name);
    // The hash comes from the name text, so a source whose name was not kept gives a clone with
    // 0xFFFFFFFF. ResolveLibraryObject sets the wanted hash afterwards.
    o->NameHash = src->Name != nullptr ? FEHashUpper(src->Name) : 0xFFFFFFFFu;
    o->FirstResponse = FECopyResponses(src->FirstResponse);
    for (FEScript *s = src->FirstScript; s != nullptr; s = s->Next)
        AppendScript(o, FECopyScript(s, shareKeys));
    // Chains have to lead to the clone's scripts and not to the source's. The scripts were
    // appended in the same order, so both lists can be walked in step and each link looked up
    // again by hash.
    for (FEScript *s = o->FirstScript, *t = src->FirstScript; s != nullptr; s = s->Next, t = t->Next)
        s->Chain = t->Chain != nullptr ? FEFindScript(o, t->Chain->NameHash) : nullptr;
    if (src->CurrentScript != nullptr)
        FESetCurrentScript(o, FEFindScript(o, src->CurrentScript->NameHash));
    o->ImageFlags = src->ImageFlags;
    if (src->Type == FE_OBJECT_STRING)
    {
        // The whole capacity is copied, not just the text, so the clone must have at least that
        // much room first.
        FEStringGrow(o, src->TextCapacity);
        if (src->WideText != nullptr)
            std::memcpy(o->WideText, src->WideText, src->TextCapacity * 2);
        o->Justification = src->Justification;
        o->Leading = src->Leading;
        o->MaxWidth = src->MaxWidth;
        o->LabelName = CopyString(src->LabelName);
        o->LabelHash = src->LabelName != nullptr ? FEHashUpper(src->LabelName) : 0xFFFFFFFFu;
        o->Flags |= FE_OBJ_DIRTY;
    }
    // Children are cloned with their own subtrees, so groups inside groups come along.
    if (src->Type == FE_OBJECT_GROUP)
        for (FEObject *c = src->FirstChild; c != nullptr; c = c->Next)
            FEAddChild(o, FECloneObject(c, shareKeys));
    if (src->Type == FE_OBJECT_CODE_LIST)
        FECodeListCopyGrid(o, src);
    return o;
}

// Visits a group before its children and the children before the group's next neighbour. A visitor
// that returns false ends the whole walk, and the false is handed up through the levels. Next is
// read after the visit, so a visitor must not destroy or unlink its object.
bool FEForEachObjectIn(FEObject *first, FEObjectVisitor visitor, void *context)
{
    for (FEObject *o = first; o != nullptr; o = o->Next)
    {
        if (!visitor(o, context))
            return false;
        if (o->Type == FE_OBJECT_GROUP && !FEForEachObjectIn(o->FirstChild, visitor, context))
            return false;
    }
    return true;
}

bool FEForEachObject(const FEPackage *package, FEObjectVisitor visitor, void *context)
{
    return package == nullptr || FEForEachObjectIn(package->FirstObject, visitor, context);
}

FEObject *FEFindObject(const FEPackage *package, uint32_t nameHash)
{
    // Searches inside groups as well, unlike FEngFindObjectAfter, which stays on the package's own
    // chain.
    FindContext c{nameHash, false, nullptr};
    FEForEachObject(package, FindVisitor, &c);
    return c.Found;
}

FEObject *FEFindObjectByGUID(const FEPackage *package, uint32_t guid)
{
    FindContext c{guid, true, nullptr};
    FEForEachObject(package, FindVisitor, &c);
    return c.Found;
}

namespace
{

// Moves the base of the first track of every script that animates the word offset.
void MoveTrackBases(FEObject *o, int wordOffset, const uint32_t *value, int words, int valueType, bool add)
{
    // The base goes along with the property block so that a script animating the property works
    // from the new value and not from the old one.
    for (FEScript *s = o->FirstScript; s != nullptr; s = s->Next)
    {
        for (uint32_t i = 0; i < s->TrackCount; i++)
        {
            FETrack &t = s->Tracks[i];
            if (t.WordOffset != wordOffset)
                continue;
            for (int k = 0; k < words; k++)
            {
                // The value arrives as raw words. Setting copies the bits whatever the type;
                // adding has to know it, because colours and integers add as integers while the
                // others are read as floats: a base of 10.0 and a value of 2.5 give 12.5.
                if (!add)
                    t.Base.Value[k] = value[k];
                else if (valueType == FE_VALUE_COLOR || valueType == FE_VALUE_INT)
                    t.Base.Value[k] = (uint32_t)((int32_t)t.Base.Value[k] + (int32_t)value[k]);
                else
                {
                    float a, b;
                    std::memcpy(&a, &t.Base.Value[k], 4);
                    std::memcpy(&b, &value[k], 4);
                    a += b;
                    std::memcpy(&t.Base.Value[k], &a, 4);
                }
            }
            // A track whose base has changed no longer counts as finished.
            t.Flags &= ~FE_TRACK_FINISHED;
            break;
        }
    }
}

bool InsideBlock(const FEObject *o, int property)
{
    // The index is tested before it is used on the table. Whether the property exists is judged by
    // the size of the block, not by the object's type.
    return property >= 0 && property < FE_PROP_COUNT &&
           o->PropInts(kProperties[property].WordOffset, kProperties[property].Size / 4) != nullptr;
}

} // namespace

// The number of floats read comes from the table: three for position and size, two for the corner
// vectors. It does not mark the object dirty; SetCompared does that for its callers.
void FESetPropertyVec3(FEObject *o, int property, const float *value, bool add)
{
    if (o == nullptr || !InsideBlock(o, property))
        return;
    const int words = kProperties[property].Size / 4;
    MoveTrackBases(o, kProperties[property].WordOffset, (const uint32_t *)value, words, FE_VALUE_VEC3, add);
    float *dst = o->PropFloats(kProperties[property].WordOffset, words);
    for (int k = 0; k < words; k++)
        dst[k] = add ? dst[k] + value[k] : value[k];
}

void FESetPropertyColor(FEObject *o, int property, const int32_t *colour, bool add)
{
    if (o == nullptr || !InsideBlock(o, property))
        return;
    MoveTrackBases(o, kProperties[property].WordOffset, (const uint32_t *)colour, 4, FE_VALUE_COLOR, add);
    int32_t *dst = o->PropInts(kProperties[property].WordOffset, 4);
    // The channels are plain 32-bit integers and are not limited here: adding 100 to 200 stores
    // 300.
    for (int k = 0; k < 4; k++)
        dst[k] = add ? dst[k] + colour[k] : colour[k];
}

static void SetCompared(FEObject *o, int property, const float *value, bool add)
{
    if (o == nullptr || o->Type > 255 || !InsideBlock(o, property))
        return;
    const float *current = o->PropFloats(kProperties[property].WordOffset, 3);
    for (int k = 0; k < 3; k++)
    {
        // When adding, the value is itself the change and is compared with zero; when setting, it
        // is compared with the current value. So a change too small to see leaves the flag alone,
        // although the value is stored in both cases.
        const float target = add ? 0.0f : current[k];
        if (std::fabs(value[k] - target) > 1e-6f)
            o->Flags |= FE_OBJ_DIRTY;
    }
    FESetPropertyVec3(o, property, value, add);
}

void FESetPosition(FEObject *o, const float *value, bool add)
{
    // 2 is the index of the position in kProperties, not a word offset.
    SetCompared(o, 2, value, add);
}

void FESetSize(FEObject *o, const float *value, bool add)
{
    SetCompared(o, 4, value, add);
}

void FESetColor(FEObject *o, const int32_t *colour, bool add)
{
    if (o == nullptr || o->Type > 255 || !InsideBlock(o, 0))
        return;
    const int32_t *current = o->PropInts(FE_PROP_COLOR, 4);
    for (int k = 0; k < 4; k++)
    {
        const int32_t target = add ? 0 : current[k];
        // A difference of 1 in a channel is stored without marking the object: from 128, a new
        // value of 129 leaves the flag as it was, and 130 sets it.
        const int32_t diff = colour[k] - target;
        if (diff > 1 || diff < -1)
            o->Flags |= FE_OBJ_DIRTY;
    }
    FESetPropertyColor(o, 0, colour, add);
}

// Rotations combine by quaternion multiplication, which depends on the order, so they cannot use
// the adding in MoveTrackBases. The current rotation is the left factor, both for the track bases
// and for the block. The object is marked dirty without a comparison.
void FESetRotation(FEObject *o, const float *q, bool multiply)
{
    if (o == nullptr || o->Type > 255 || !InsideBlock(o, 3))
        return;
    o->Flags |= FE_OBJ_DIRTY;
    for (FEScript *s = o->FirstScript; s != nullptr; s = s->Next)
    {
        for (uint32_t i = 0; i < s->TrackCount; i++)
        {
            FETrack &t = s->Tracks[i];
            if (t.WordOffset != FE_PROP_ROTATION)
                continue;
            float base[4], out[4];
            std::memcpy(base, t.Base.Value, 16);
            if (multiply)
                ZJGL::QuatMultiply(base, q, out);
            else
                std::memcpy(out, q, 16);
            std::memcpy(t.Base.Value, out, 16);
            t.Flags &= ~FE_TRACK_FINISHED;
            break;
        }
    }
    float *rot = o->PropFloats(FE_PROP_ROTATION, 4);
    float out[4];
    if (multiply)
        ZJGL::QuatMultiply(rot, q, out);
    else
        std::memcpy(out, q, 16);
    // The product is formed in a separate array, so that no component is overwritten while it is
    // still needed.
    std::memcpy(rot, out, 16);
}

bool FEStringGrow(FEObject *o, uint32_t capacity)
{
    // The buffer does not shrink, and a request it already meets changes nothing. Growing replaces
    // the buffer, so pointers into the old text become invalid; the added characters are zero.
    if (capacity <= o->TextCapacity)
        return true;
    if (capacity > 0x100000)
        return false;
    uint16_t *text = new uint16_t[capacity]();
    if (o->WideText != nullptr)
        std::memcpy(text, o->WideText, o->TextCapacity * 2);
    delete[] o->WideText;
    o->WideText = text;
    o->TextCapacity = capacity;
    return true;
}

void FEStringSetWideText(FEObject *o, const uint16_t *text)
{
    if (o == nullptr || text == nullptr)
        return;
    // The checksum covers the full capacity, taken here before the text is overwritten. After a
    // longer text the old tail stays behind the terminator, but setting "HI" twice still leaves
    // the same buffer the second time, and so the same checksum.
    const uint32_t before = o->WideText != nullptr ? bCrc32(o->WideText, (int)o->TextCapacity * 2, 0xFFFFFFFFu) : 0;
    uint32_t n = 0;
    while (text[n] != 0)
        n++;
    if (!FEStringGrow(o, n + 1))
        return;
    std::memcpy(o->WideText, text, n * 2);
    o->WideText[n] = 0;
    if (!gFERedrawAll)
    {
        const uint32_t after = bCrc32(o->WideText, (int)o->TextCapacity * 2, 0xFFFFFFFFu);
        // Equal text skips the redraw only for an object with FE_OBJ_OWN_TEXT; without that flag
        // it is marked dirty even so.
        if (after == before && (o->Flags & FE_OBJ_OWN_TEXT))
            return;
    }
    o->Flags |= FE_OBJ_DIRTY;
}

void FEStringSetCharText(FEObject *o, const char *text)
{
    if (o == nullptr || text == nullptr)
        return;
    // 8-bit text is cut at 1023 characters, the size of the conversion buffer.
    uint16_t wide[1024];
    int n = 0;
    while (n < 1023 && text[n] != 0)
    {
        // The cast keeps characters above 127 positive: byte 0xE9 becomes 0x00E9, where a signed
        // char would give 0xFFE9.
        wide[n] = (uint8_t)text[n];
        n++;
    }
    wide[n] = 0;
    FEStringSetWideText(o, wide);
}

void FEStringSetLabelHash(FEObject *o, uint32_t hash)
{
    if (o == nullptr)
        return;
    if (o->LabelHash != hash)
        o->Flags |= FE_OBJ_DIRTY;
    o->LabelHash = hash;
}

// A visitor for the object walk; it returns true so that each object is reached.
bool FEngInitPackageObjects(FEObject *o, void *)
{
    FEScript *init = FEFindScript(o, FE_SCRIPT_INIT);
    if (init != nullptr)
    {
        init->Time = 0;
        FESetCurrentScript(o, init);
    }
    // Four bits in one: dirty, colour changing, transform changing and rebuild. Objects without an
    // Init script get them too.
    o->Flags |= FE_OBJ_RESTART_BITS;
    return true;
}

namespace
{

struct ResourceContext
{
    FEPackage *Package;
};

bool GiveResource(FEObject *o, void *context)
{
    FEPackage *p = ((ResourceContext *)context)->Package;
    // Cells carry resource indices of their own, so a List is given the whole request table
    // instead of one entry.
    if (o->Type == FE_OBJECT_LIST)
    {
        if (o->List != nullptr)
            FEListAssignCellResources(o, p->Requests, p->RequestCount);
        return true;
    }
    if (o->Type == FE_OBJECT_GROUP || o->Type == FE_OBJECT_CODE_LIST || o->ResourceIndex == 0xFFFF ||
        o->ResourceIndex >= p->RequestCount)
        return true;
    const FEResourceRequest &r = p->Requests[o->ResourceIndex];
    o->ResourceHandle = (uint32_t)r.Handle;
    o->ResourceParam = r.Param;
    // For a movie the handle is the address of its name, which the 32-bit ResourceHandle cannot
    // hold on a 64-bit platform, so it is kept here as a pointer.
    o->MovieName = r.Type == FE_RESOURCE_MOVIE ? (const char *)r.Handle : nullptr;
    return true;
}

} // namespace

bool FELoadPackageResources(FEPackage *package, FEngHost *host)
{
    // Called before the walk, which copies handles and parameters out of the requests. When the
    // host refuses, no object is touched.
    if (!host->LoadResources(package, package->RequestCount, package->Requests))
        return false;
    ResourceContext c{package};
    FEForEachObject(package, GiveResource, &c);
    return true;
}

FEPackage *FEBuildPackage(const void *tree, uint32_t size, FEngine *engine, bool library)
{
    Loader loader(engine, library);
    return loader.Load(tree, size);
}

// Also takes a package whose load stopped halfway, since parts not yet read are null or zero. It
// does not take the package out of an engine list.
void FEDeletePackage(FEPackage *p)
{
    if (p == nullptr)
        return;
    delete[] p->SourceName;
    delete[] p->Requests;
    // The target arrays and the button array point at objects they do not own; the objects
    // themselves are destroyed once, through the chain below.
    for (uint32_t i = 0; i < p->TargetCount; i++)
        delete[] p->Targets[i].Objects;
    delete[] p->Targets;
    delete[] p->NameBlob;
    delete[] p->LibraryRefs;
    delete[] p->Buttons;
    while (p->Libraries != nullptr)
    {
        FELibraryName *l = p->Libraries;
        p->Libraries = l->Next;
        delete[] l->Name;
        delete l;
    }
    FEDeleteResponses(p->FirstResponse);
    while (p->FirstObject != nullptr)
    {
        FEObject *o = p->FirstObject;
        p->FirstObject = o->Next;
        FEDestroyObject(o);
    }
    delete[] p->OwnedName;
    delete p;
}

void FEMoviePath(const char *name, int language, char *out, int size)
{
    const char *suffix = ".vp6";
    if (name != nullptr && std::strcmp(name, "zjlogo") == 0)
    {
        // Just this one name has a file for each language: language 1 gives MOVIES\zjlogo_fr.vp6,
        // while 3 and numbers outside 0 to 4 give MOVIES\zjlogo without an extension. Other names
        // get .vp6 whatever the language.
        static const char *const kSuffixes[] = {"_en.vp6", "_fr.vp6", "_gr.vp6", "", "_sp.vp6"};
        suffix = language >= 0 && language <= 4 ? kSuffixes[language] : "";
    }
    std::snprintf(out, (size_t)size, "MOVIES\\%s%s", name != nullptr ? name : "", suffix);
}
