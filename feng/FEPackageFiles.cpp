/*
 * Keeps three linked lists over loaded chunks: packages, fonts and movie records. A load function
 * returns 0 for a chunk ID that is not its own and otherwise 1, even when it refuses the contents;
 * the matching unload function finds the entry again by the chunk's address. Entries point into
 * the chunk's bytes, so a chunk must outlive its entry. A compressed package is expanded when its
 * tree is first asked for, and the buffer stays until the entry is deactivated or removed.
 * Activate ties an entry to a built package and its screen, and Deactivate undoes that.
 */
#include "feng/FEPackageFiles.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bString.h"
#include "base/files/CompressedBlock.h"
#include "base/files/bChunk.h"
#include "feng/FEFileFormat.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"
#include "render/packs/TextureInfo.h"

#include <cstring>

namespace
{

// Loading appends here, but FindByName moves its hit to the front, so the order is load order only
// until the first lookup.
FEPackageData *sFirstData;
FEFont *sFirstFont;

struct MovieNode
{
    MovieNode *Next;
    bChunk *Chunk;
    const FEMovieRecord *Record;
};
// Kept in load order, because a movie's index is its position in this list.
MovieNode *sFirstMovie;

uint32_t ReadU32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A compressed chunk carries its name hash in its first 4 bytes, so it can be listed without being
// expanded. 0 means no hash could be had.
uint32_t EntryHash(const bChunk *chunk)
{
    if (chunk->GetID() == BCHUNK_FE_PACKAGE)
        return FEPackageTreeHash(chunk->GetData(), chunk->GetSize());
    return chunk->GetSize() >= 4 ? ReadU32(chunk->GetData()) : 0;
}

void FreeExpanded(FEPackageData *data)
{
    if (data->Expanded != nullptr)
        bFree(data->Expanded);
    data->Expanded = nullptr;
    // Only a compressed entry's Tree pointed at the freed buffer. A plain entry's Tree lies in the
    // chunk and must stay. With Tree null, GetPackageFile expands again on the next request.
    if (data->Chunk != nullptr && data->Chunk->GetID() == BCHUNK_FE_PACKAGE_COMPRESSED)
    {
        data->Tree = nullptr;
        data->TreeSize = 0;
    }
}

const char *const kLanguageNames[] = {"ENGLISH", "FRENCH", "GERMAN", "ITALIAN", "SPANISH", "DUTCH",
                                      "SWEDISH", "DANISH", "KOREAN", "CHINESE", "JAPANESE", "UNKNOWN"};

struct FontMetrics
{
    uint32_t Hash;
    float VerticalOffset;
    float LineSpacing;
};
// Keyed by the hash of the font's full name, language suffix included.
const FontMetrics kFontMetrics[] = {
    {0xDCA5485A, 18.0f, 2.0f},
    {0x833A8678, 21.5f, 2.0f},
    {0xF88A75F9, 18.0f, 1.0f},
    {0x71C777D7, 23.0f, 1.0f},
};

// Cuts "_<language>" off the end of the name field in place.
void CutLanguage(char *name)
{
    // Only the part after the last underscore is tried: "TITLE_FRENCH" becomes "TITLE", while
    // "TITLE_BIG" stays whole.
    char *underscore = std::strrchr(name, '_');
    if (underscore == nullptr)
        return;
    for (const char *language : kLanguageNames)
    {
        if (bStrICmp(underscore + 1, language) == 0)
        {
            *underscore = 0;
            return;
        }
    }
}

} // namespace

uint32_t FEPackageTreeHash(const void *tree, uint32_t size)
{
    FEFileTree file;
    if (!file.Open(tree, size))
        return 0;
    return FEHashUpper(file.PackageName());
}

FEPackageData *FEPackageList::First()
{
    return sFirstData;
}

// The list's name hash of a package name (a path before the last backslash is skipped).
static uint32_t EntryNameHash(const char *name)
{
    const char *slash = std::strrchr(name, '\\');
    return FEHashUpper(slash != nullptr ? slash + 1 : name);
}

// Moves the entry it finds to the front: with A, B, C listed, finding C leaves C, A, B. Don't call
// it while walking the list by Next. Of two entries with the same hash, the one loaded first keeps
// winning.
FEPackageData *FEPackageList::FindByName(const char *name)
{
    if (name == nullptr)
        return nullptr;
    const uint32_t h = EntryNameHash(name);
    FEPackageData *prev = nullptr;
    for (FEPackageData *d = sFirstData; d != nullptr; prev = d, d = d->Next)
    {
        // Hash 0 matches nothing, since it also marks entries whose name could not be read.
        if (d->NameHash != h || h == 0)
            continue;
        if (prev != nullptr)
        {
            prev->Next = d->Next;
            d->Next = sFirstData;
            sFirstData = d;
        }
        return d;
    }
    return nullptr;
}

// Leaves the order alone and takes the list's head from the caller.
FEPackageData *FEPackageList::FindInList(FEPackageData *first, const char *name)
{
    if (name == nullptr)
        return nullptr;
    const uint32_t h = EntryNameHash(name);
    for (FEPackageData *d = first; d != nullptr && h != 0; d = d->Next)
        if (d->NameHash == h)
            return d;
    return nullptr;
}

const uint8_t *FEPackageList::GetPackageFile(const char *name, uint32_t *size)
{
    return GetPackageFile(FindByName(name), size);
}

// The entry keeps ownership of the returned tree; Deactivate frees an expanded one, so the pointer
// must not be used after that. On failure the result is null and size is left unwritten.
const uint8_t *FEPackageList::GetPackageFile(FEPackageData *d, uint32_t *size)
{
    if (d == nullptr)
        return nullptr;
    if (d->Tree == nullptr && d->Chunk->GetID() == BCHUNK_FE_PACKAGE_COMPRESSED)
    {
        // A second build while the expanded tree is held reuses it.
        const uint8_t *payload = d->Chunk->GetData();
        // The block starts after the 4-byte name hash: a 100-byte chunk holds a 96-byte block, and
        // one of 4 bytes or fewer holds none.
        const int blockSize = (int)d->Chunk->GetSize() - 4;
        CompressedBlockHeader header;
        // The header's size is limited to 64 MB before it is used for the allocation and cast to
        // int.
        if (blockSize <= 0 || !ReadCompressedBlockHeader(payload + 4, blockSize, &header) ||
            !IsCompressedHeader(payload + 4, blockSize) || header.UncompressedSize == 0 ||
            header.UncompressedSize > 0x4000000u)
            return nullptr;
        uint8_t *buffer = (uint8_t *)bMalloc((int)header.UncompressedSize, 0);
        if (buffer == nullptr)
            return nullptr;
        const int got = Decompress(payload + 4, blockSize, buffer, (int)header.UncompressedSize);
        // The entry is changed only after both checks pass, so a failed expansion leaves Tree null
        // and a later call tries again.
        if (got != (int)header.UncompressedSize ||
            bCheckChunkTree(buffer, (int)header.UncompressedSize) != BCHUNK_TREE_OK)
        {
            bFree(buffer);
            return nullptr;
        }
        d->Expanded = buffer;
        d->Tree = buffer;
        d->TreeSize = header.UncompressedSize;
    }
    if (size != nullptr)
        *size = d->TreeSize;
    return d->Tree;
}

void FEPackageList::Clear()
{
    while (sFirstData != nullptr)
    {
        FEPackageData *d = sFirstData;
        sFirstData = d->Next;
        delete d->Screen;
        FreeExpanded(d);
        delete d;
    }
}

void FEPackageList::BroadcastToScreens(uint32_t message, uint32_t parameter)
{
    // The screens are gathered first because a handler may reorder the list, for example through
    // FindByName. At most 32 are reached.
    MenuScreen *screens[32];
    int count = 0;
    for (FEPackageData *d = sFirstData; d != nullptr && count < 32; d = d->Next)
        if (d->Package != nullptr && d->Screen != nullptr)
            screens[count++] = d->Screen;
    for (int i = 0; i < count; i++)
        screens[i]->HandleMessage(message, nullptr, parameter, screens[i]->Data.Package);
}

void FEPackageList::SendToPackageScreens(uint32_t message, uint32_t parameter, FEPackage *package, FEObject *object)
{
    for (FEPackageData *d = sFirstData; d != nullptr; d = d->Next)
        if (d->Package == package && d->Screen != nullptr)
            d->Screen->HandleMessage(message, object, parameter, package);
}

void FEPackageList::SoundToPackageScreens(uint32_t message, uint32_t parameter, FEPackage *package, FEObject *object)
{
    for (FEPackageData *d = sFirstData; d != nullptr; d = d->Next)
        if (d->Package == package && d->Screen != nullptr)
            d->Screen->PlaySoundForMessage(message, object, parameter, package);
}

void FEPackageData::Activate(FEPackage *package, void *screenData)
{
    Package = package;
    package->Data = this;
    const uint32_t hash = FEPackageTreeHash(Tree, TreeSize);
    // The name in the tree picks the screen; the package's own name serves when the tree gives no
    // hash.
    Screen = FEScreenCreate(hash != 0 ? hash : FEHashUpper(package->Name), package, screenData);
    ControlMask = package->InputMasks[0];
}

// Can be called repeatedly: a second call finds the pointers already null. UnloadFEPackageChunk
// relies on this.
void FEPackageData::Deactivate()
{
    delete Screen;
    Screen = nullptr;
    if (Package != nullptr)
        Package->Data = nullptr;
    Package = nullptr;
    FreeExpanded(this);
}

// A wrapping sum, so the order of the list, which lookups change, does not affect it. Only entries
// with a built package count.
uint32_t FEngPackageChecksum()
{
    uint32_t sum = 0;
    for (FEPackageData *d = sFirstData; d != nullptr; d = d->Next)
        if (d->Package != nullptr && d->Package->Name != nullptr)
            sum += bStringHash(d->Package->Name);
    return sum;
}

MenuScreen *FEngFindMenuScreen(const char *name)
{
    FEPackageData *d = FEPackageList::FindByName(name);
    return d != nullptr ? d->Screen : nullptr;
}

int LoadFEPackageChunk(bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    if (id != BCHUNK_FE_PACKAGE && id != BCHUNK_FE_PACKAGE_COMPRESSED)
        return 0;
    FEPackageData *d = new FEPackageData();
    d->Chunk = chunk;
    d->RenderEnable = 1;
    // A compressed entry keeps a null Tree here, which is what makes GetPackageFile expand it
    // later.
    if (id == BCHUNK_FE_PACKAGE)
    {
        d->Tree = chunk->GetData();
        d->TreeSize = chunk->GetSize();
    }
    d->NameHash = EntryHash(chunk);
    FEPackageData **tail = &sFirstData;
    while (*tail != nullptr)
        tail = &(*tail)->Next;
    *tail = d;
    return 1;
}

int UnloadFEPackageChunk(bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    if (id != BCHUNK_FE_PACKAGE && id != BCHUNK_FE_PACKAGE_COMPRESSED)
        return 0;
    for (FEPackageData **link = &sFirstData; *link != nullptr; link = &(*link)->Next)
    {
        FEPackageData *d = *link;
        if (d->Chunk != chunk)
            continue;
        if (d->Package != nullptr && gFEngine != nullptr && d->Package->Name != nullptr)
        {
            // The package's name goes with it: the stack entry is found through a copy.
            char name[256];
            bStrNCpy(name, d->Package->Name, sizeof(name) - 1);
            name[sizeof(name) - 1] = 0;
            FEngCloseUnloadedPackage(name);
        }
        if (d->Package != nullptr && gFEngine != nullptr)
        {
            // Held in a local because Deactivate clears d->Package, and the engine still needs the
            // pointer.
            FEPackage *package = d->Package;
            d->Deactivate();
            gFEngine->UnloadPackage(package);
        }
        // Covers an entry with no package or no engine; after the branch above it has nothing left
        // to do.
        d->Deactivate();
        // A package kept for a later push goes with its file: pushed again, it would show a
        // package whose file is no longer loaded.
        if (gFEngine != nullptr)
            gFEngine->DropKeptPackages(d->NameHash);
        *link = d->Next;
        delete d;
        break;
    }
    return 1;
}

int LoadFontChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FE_FONT)
        return 0;
    const uint32_t size = chunk->GetSize();
    if (size < (uint32_t)FE_FONT_GLYPH_OFFSET + sizeof(FEFontBlockHeader))
        return 1; // too short to hold a font: refused, nothing listed
    uint8_t *payload = chunk->GetData();
    FEFontBlockHeader header;
    std::memcpy(&header, payload + FE_FONT_GLYPH_OFFSET, sizeof(header));
    // Summed in 64 bits so that huge counts cannot wrap: 0x10000000 records of 16 bytes would come
    // to 0 in 32 bits and pass the check.
    const uint64_t need = sizeof(header) + (uint64_t)header.GlyphCount * sizeof(FEGlyphRecord) +
                          (uint64_t)header.KerningCount * sizeof(FEKerningRecord);
    if (need > size - FE_FONT_GLYPH_OFFSET)
        return 1;
    char *name = (char *)payload;
    // The payload opens with two 256-byte text fields, the font's name and its texture's name.
    // Ending both by force keeps the hashing inside them.
    name[255] = 0;
    payload[511] = 0;
    // Taken before CutLanguage shortens the name in place. The metrics go by the full name, but
    // the font is listed under the cut one, so "TITLE_FRENCH" is found by the hash of "TITLE".
    const uint32_t fullHash = FEHashUpper(name);
    CutLanguage(name);
    FEFont *font = new FEFont();
    font->Chunk = chunk;
    font->Hash = FEHashUpper(name);
    font->TextureHash = bStringHash((const char *)payload + 256);
    // May be null if the texture isn't loaded yet; RefreshFontTextures looks again later.
    font->Texture = eFindTextureInfo(font->TextureHash);
    font->Glyphs = payload + FE_FONT_GLYPH_OFFSET;
    font->GlyphSize = size - FE_FONT_GLYPH_OFFSET;
    font->LineHeight = header.LineHeight;
    font->LineSpacing = 1.0f;
    for (const FontMetrics &m : kFontMetrics)
    {
        if (m.Hash == fullHash)
        {
            font->VerticalOffset = m.VerticalOffset;
            font->LineSpacing = m.LineSpacing;
        }
    }
    // Added at the front, so the newest of several fonts with one hash is the one found.
    font->Next = sFirstFont;
    sFirstFont = font;
    return 1;
}

int UnloadFontChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FE_FONT)
        return 0;
    for (FEFont **link = &sFirstFont; *link != nullptr; link = &(*link)->Next)
    {
        if ((*link)->Chunk == chunk)
        {
            FEFont *font = *link;
            *link = font->Next;
            delete font;
            break;
        }
    }
    return 1;
}

FEFont *FEngFindFont(uint32_t hash)
{
    for (FEFont *f = sFirstFont; f != nullptr; f = f->Next)
        if (f->Hash == hash)
            return f;
    if (hash == 0x9583AA1Au)
        return FEngFindFont(0x5B9D88B9u);
    return nullptr;
}

void RefreshFontTextures(TexturePack *pack, bool loaded)
{
    for (FEFont *f = sFirstFont; f != nullptr; f = f->Next)
    {
        // After a load, only fonts still lacking a texture look again. Otherwise those whose
        // texture belongs to the pack do, which reads the old texture info, so it must still exist
        // at the call.
        const bool lookAgain =
            loaded ? f->Texture == nullptr : pack != nullptr && f->Texture != nullptr && f->Texture->Pack.Get() == pack;
        if (lookAgain)
            f->Texture = eFindTextureInfo(f->TextureHash);
    }
}

int LoadMovieRecordChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FE_MOVIE_RECORD)
        return 0;
    const uint8_t *start = chunk->GetData();
    const uint8_t *record = chunk->GetAlignedData16();
    // The record starts at the aligned address, so the padding before it counts against the
    // chunk's size too.
    if (record + sizeof(FEMovieRecord) > start + chunk->GetSize())
        return 1; // no room for a record: refused
    MovieNode *node = new MovieNode{nullptr, chunk, (const FEMovieRecord *)record};
    MovieNode **tail = &sFirstMovie;
    while (*tail != nullptr)
        tail = &(*tail)->Next;
    *tail = node;
    return 1;
}

// Removing a record moves later ones down by one, so an index must not be kept across an unload.
int UnloadMovieRecordChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FE_MOVIE_RECORD)
        return 0;
    for (MovieNode **link = &sFirstMovie; *link != nullptr; link = &(*link)->Next)
    {
        if ((*link)->Chunk == chunk)
        {
            MovieNode *node = *link;
            *link = node->Next;
            delete node;
            break;
        }
    }
    return 1;
}

int FindMovieRecord(const char *name)
{
    int index = 0;
    for (MovieNode *n = sFirstMovie; n != nullptr; n = n->Next, index++)
    {
        char recordName[32];
        // Copies 31 characters and ends them itself, so the record's name needs no terminator.
        std::memcpy(recordName, n->Record->Name, 31);
        recordName[31] = 0;
        if (name != nullptr && bStrICmp(recordName, name) == 0)
            return index;
    }
    return -1;
}

int GetMovieRecordVolume(int index)
{
    int i = 0;
    for (MovieNode *n = sFirstMovie; n != nullptr; n = n->Next, i++)
        if (i == index)
            return n->Record->Volume;
    // Any index outside the list ends here, including the -1 that FindMovieRecord returns for an
    // unknown name.
    return 255;
}
