// Members of streaming packs read on demand: shared requests, releases during
// a read, requests that find everything resident, the 64 request slots,
// compressed members and reads that fail.
#include "base/StringHash.h"
#include "base/core/tests/AlertCapture.h"
#include "render/packs/ModelPool.h"
#include "render/tests/packs/StreamingTestRig.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/ChunkWriter.h"
#include "tools/TexturePackWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Writes streaming packs to files, opens them, and requests and releases their members, checking
// reads, reference counts, callbacks and what is resident. A test opens a pack, calls Settle to
// let the reads finish, requests members by hash and settles again; a callback that comes before
// Settle means that the request had nothing to read. References are counted per request, so a
// member stays until it has been released as often as it was asked for. This counter is shared by
// the tests and set to 0 before each one.
int sCallbacks;
void Count(void *)
{
    // The argument is ignored, so the counter tells how many requests ended but not which.
    sCallbacks++;
}

struct StreamingPackTest : StreamingTestRig
{
    void SetUp() override
    {
        StreamingTestRig::SetUp();
        sCallbacks = 0;
    }
    // A texture pack of count one-texel textures "T0", "T1" ...; the first compressed when asked.
    void WriteTextures(const char *name, int count, bool compressFirst = false)
    {
        std::vector<StreamingMemberDesc> members;
        for (int i = 0; i < count; i++)
        {
            const std::string texture = "T" + std::to_string(i);
            // The index is in the texel, so the textures differ in content: T5 holds 0xFF000005.
            const uint32_t texel = 0xFF000000u | (uint32_t)i;
            members.push_back(BuildTextureMember(texture.c_str(), 1, 1, 32, &texel, nullptr));
        }
        if (compressFirst)
            members[0].Compressed = true;
        Write(name, BuildStreamingPack(STREAMING_PACK_TEXTURES, members));
    }
    // The name has to be spelled as in WriteTextures, "T" and the index, or a request would ask
    // for a member that the pack does not have.
    static uint32_t Hash(int i) { return bStringHash(("T" + std::to_string(i)).c_str()); }
};

TEST_F(StreamingPackTest, ADoubleRequestMakesOneReadAndIsReleasedTwice)
{
    WriteTextures("TEX.BIN", 2);
    ASSERT_TRUE(eLoadStreamingTexturePack("TEX.BIN", nullptr, nullptr, 0));
    Settle();
    // Taken once the pack is open, so the difference below counts the member's read without those
    // that opened the pack.
    const int reads = eCountStreamingReads();
    // The same hash twice in one request makes one read and one callback, but two references.
    const uint32_t hashes[2] = {Hash(0), Hash(0)};
    ASSERT_TRUE(eLoadStreamingTextures(hashes, 2, Count, nullptr, 0));
    Settle();
    EXPECT_EQ(eCountStreamingReads(), reads + 1);
    EXPECT_EQ(sCallbacks, 1);
    StreamingEntry *entry = Entry(true, "TEX.BIN", Hash(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->RefCount, 2);
    ASSERT_NE(eFindTextureInfo(Hash(0)), nullptr);
    eUnloadStreamingTexture(Hash(0));
    EXPECT_NE(eFindTextureInfo(Hash(0)), nullptr) << "one reference is left";
    // The second release takes the count from 1 to 0, and the texture is gone at once, without a
    // Settle.
    eUnloadStreamingTexture(Hash(0));
    EXPECT_EQ(eFindTextureInfo(Hash(0)), nullptr);
    EXPECT_EQ(eCountResidentStreamingMembers(), 0);
    eUnloadStreamingTexturePack("TEX.BIN");
    EXPECT_EQ(eCountStreamingPacks(), BasePacks);
}

TEST_F(StreamingPackTest, AReleaseDuringTheReadFreesTheMemberWhenTheReadEnds)
{
    WriteTextures("TEX.BIN", 2);
    ASSERT_TRUE(eLoadStreamingTexturePack("TEX.BIN", nullptr, nullptr, 0));
    Settle();
    const uint32_t first = Hash(0), second = Hash(1);
    ASSERT_TRUE(eLoadStreamingTextures(&first, 1, Count, nullptr, 0));
    // No Settle lies between request and release, so the read is still pending and the member
    // can't be freed on the spot.
    eUnloadStreamingTextures(&first, 1);
    ASSERT_TRUE(eLoadStreamingTextures(&second, 1, Count, nullptr, 0));
    eUnloadStreamingTextures(&second, 1);
    ASSERT_TRUE(eLoadStreamingTextures(&second, 1, Count, nullptr, 0)); // asked again: the release is off
    EXPECT_EQ(sCallbacks, 1) << "the third request reads nothing: it is called back at once";
    Settle();
    // One callback came at once, and the two requests that wait for reads add two. The request of
    // the first texture is called back as well, although its member was released.
    EXPECT_EQ(sCallbacks, 3);
    EXPECT_EQ(eFindTextureInfo(first), nullptr) << "released during its read: never bound";
    // Data 0 means that the entry holds no memory: the bytes that were read for it have been let
    // go.
    EXPECT_EQ(Entry(true, "TEX.BIN", first)->Data, 0u);
    ASSERT_NE(eFindTextureInfo(second), nullptr);
    // Request, release and request again add up to one reference, so the single release below is
    // enough.
    EXPECT_EQ(Entry(true, "TEX.BIN", second)->RefCount, 1);
    eUnloadStreamingTexture(second);
    eUnloadStreamingTexturePack("TEX.BIN");
}

TEST_F(StreamingPackTest, RequestsOfResidentMembersAndTheSixtyFifthRequest)
{
    // T0 to T63 fill the request slots, T64 is the one request too many, and T65 is made resident
    // beforehand.
    WriteTextures("MANY.BIN", 66);
    ASSERT_TRUE(eLoadStreamingTexturePack("MANY.BIN", nullptr, nullptr, 0));
    Settle();
    const uint32_t resident = Hash(65);
    // A request may come without a callback, which keeps the counter at 0 for the check that
    // follows.
    ASSERT_TRUE(eLoadStreamingTextures(&resident, 1, nullptr, nullptr, 0));
    Settle();
    // All resident: the callback runs before the call returns.
    ASSERT_TRUE(eLoadStreamingTextures(&resident, 1, Count, nullptr, 0));
    EXPECT_EQ(sCallbacks, 1);

    // 64 requests waiting for their reads hold every slot: a 65th is refused without a callback.
    sCallbacks = 0;
    // Nothing settles inside the loop, so no read ends and no slot is given back.
    for (int i = 0; i < 64; i++)
    {
        const uint32_t h = Hash(i);
        ASSERT_TRUE(eLoadStreamingTextures(&h, 1, Count, nullptr, 0)) << i;
    }
    const uint32_t extra = Hash(64);
    // A refused request returns false and is not called back later either, so its caller must not
    // wait for an answer.
    EXPECT_FALSE(eLoadStreamingTextures(&extra, 1, Count, nullptr, 0));
    EXPECT_EQ(sCallbacks, 0);
    Settle();
    EXPECT_EQ(sCallbacks, 64);
    // The refused request left nothing behind that would read the texture later.
    EXPECT_EQ(eFindTextureInfo(extra), nullptr);
    // The slots are free again.
    ASSERT_TRUE(eLoadStreamingTextures(&extra, 1, Count, nullptr, 0));
    Settle();
    // T65 was requested twice and holds two references; this one call lets it go together with the
    // others.
    eUnloadAllStreamingTextures("MANY.BIN");
    EXPECT_EQ(eCountResidentStreamingMembers(), 0);
    eUnloadStreamingTexturePack("MANY.BIN");
}

TEST_F(StreamingPackTest, CompressedMembersArriveUnpacked)
{
    std::vector<uint32_t> texels(16 * 16);
    // The colours rise in even steps of 7, a regular pattern that packs below its 1024 bytes (16 x
    // 16 texels of 4 bytes).
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = 0xFF000000u | (uint32_t)(i * 7);
    StreamingMemberDesc packed = BuildTextureMember("PACKED", 16, 16, 32, texels.data(), nullptr);
    packed.Compressed = true;
    StreamingMemberDesc solid = BuildSolidStreamingMember("PACKED_SOLID", 600);
    solid.Compressed = true;
    // Textures and solids go into separate files, since a pack is built for one kind of member and
    // opened by the loader of that kind.
    Write("PACKED.BIN", BuildStreamingPack(STREAMING_PACK_TEXTURES, {packed}));
    Write("SOLIDS.BIN", BuildStreamingPack(STREAMING_PACK_SOLIDS, {solid}));
    ASSERT_TRUE(eLoadStreamingTexturePack("PACKED.BIN", nullptr, nullptr, 0));
    ASSERT_TRUE(eLoadStreamingSolidPack("SOLIDS.BIN", nullptr, nullptr, 0));
    Settle();
    const StreamingEntry *entry = Entry(true, "PACKED.BIN", packed.Hash);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Flags & STREAMING_ENTRY_COMPRESSED, STREAMING_ENTRY_COMPRESSED);
    // The stored size has to be strictly smaller. If it were equal, the checks below would not
    // show that anything was unpacked.
    EXPECT_LT(entry->StoredSize, entry->UnpackedSize);
    // The shortfall of a pool too small for the unpacked copy counts the unpacked size.
    ASSERT_TRUE(eLoadStreamingTextures(&packed.Hash, 1, nullptr, nullptr, 0));
    ASSERT_TRUE(eLoadStreamingSolids(&solid.Hash, 1, nullptr, nullptr, 0));
    Settle();
    TextureInfo *t = eFindTextureInfo(packed.Hash);
    ASSERT_NE(t, nullptr);
    // All 1024 bytes are compared, so a member that was only partly unpacked would show.
    EXPECT_EQ(std::memcmp(t->ImageData.Get(), texels.data(), texels.size() * 4), 0);
    eSolid *s = eFindSolid(solid.Hash);
    ASSERT_NE(s, nullptr);
    // The hash is read from the solid itself and not from the pack's entry, so it is right only if
    // the record was unpacked properly.
    EXPECT_EQ(s->NameHash, solid.Hash);
    eUnloadStreamingTextures(&packed.Hash, 1);
    eUnloadStreamingSolids(&solid.Hash, 1);
    EXPECT_EQ(eFindSolid(solid.Hash), nullptr);
    eUnloadStreamingTexturePack("PACKED.BIN");
    eUnloadStreamingSolidPack("SOLIDS.BIN");
}

TEST_F(StreamingPackTest, AFailedReadIsReportedAndReadAgainLater)
{
    WriteTextures("FAIL.BIN", 2);
    const std::string path = Folder.Root + "/FAIL.BIN";
    std::vector<uint8_t> whole;
    {
        FILE *f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 0, SEEK_END);
        // The complete file is kept in memory, to be cut short below and written back at the end.
        whole.resize((size_t)std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        ASSERT_EQ(std::fread(whole.data(), 1, whole.size(), f), whole.size());
        std::fclose(f);
    }
    ASSERT_TRUE(eLoadStreamingTexturePack("FAIL.BIN", nullptr, nullptr, 0));
    Settle();
    const uint32_t last = Hash(1);
    // The entry gives the place at which the file is cut, so no byte of this member is left. The
    // pointer is used again after the failure and after the second read, so the pack has to stay
    // open.
    const StreamingEntry *entry = Entry(true, "FAIL.BIN", last);
    ASSERT_NE(entry, nullptr);
    // The file loses its members after the header was read: the read runs past its end.
    Write("FAIL.BIN", std::vector<uint8_t>(whole.begin(), whole.begin() + entry->FileOffset));
    {
        // The capture ends with this block and covers the failing read alone.
        AlertCapture alerts;
        ASSERT_TRUE(eLoadStreamingTextures(&last, 1, Count, nullptr, 0));
        Settle();
        EXPECT_NE(alerts.Get().find("\"FAIL.BIN\": member"), std::string::npos) << alerts.Get();
        EXPECT_NE(alerts.Get().find("could not be read"), std::string::npos) << alerts.Get();
    }
    // The callback comes after a failed read too, so a caller has to look the member up and can't
    // take the call as proof that it is there.
    EXPECT_EQ(sCallbacks, 1) << "the request still ends";
    EXPECT_EQ(entry->Data, 0u) << "the entry stays empty";
    // The failed request keeps no reference, so there is nothing to release, and the next request
    // starts again from 0.
    EXPECT_EQ(entry->RefCount, 0);
    EXPECT_EQ(eFindTextureInfo(last), nullptr);
    EXPECT_EQ(eCountResidentStreamingMembers(), 0);
    // Whole again, the member is read at the next request.
    Write("FAIL.BIN", whole);
    // The pack is not opened again: the entry read before the failure still gives the right place,
    // since the file has its old content back.
    ASSERT_TRUE(eLoadStreamingTextures(&last, 1, Count, nullptr, 0));
    Settle();
    ASSERT_NE(eFindTextureInfo(last), nullptr);
    EXPECT_EQ(entry->RefCount, 1);
    eUnloadStreamingTexture(last);
    eUnloadStreamingTexturePack("FAIL.BIN");
}

TEST_F(StreamingPackTest, StreamedSolidsBindTheModelsOfTheirName)
{
    Write("PARTS.BIN", BuildStreamingPack(STREAMING_PACK_SOLIDS, {BuildSolidStreamingMember("HOOD", 0),
                                                                   BuildSolidStreamingMember("SPOILER", 0)}));
    // The model is bound before the pack is even open, so it has to be waiting when the solid
    // arrives.
    ModelInstance *model = ModelPool::Take();
    model->Bind(bStringHash("SPOILER"));
    ASSERT_TRUE(eLoadStreamingSolidPack("PARTS.BIN", nullptr, nullptr, 0));
    Settle();
    // Opening the pack makes its members known but reads none of them, so the model still has no
    // geometry.
    EXPECT_FALSE(model->HasGeometry());
    const uint32_t hash = bStringHash("SPOILER");
    ASSERT_TRUE(eLoadStreamingSolids(&hash, 1, nullptr, nullptr, 0));
    Settle();
    EXPECT_TRUE(model->HasGeometry());
    EXPECT_NE(eFindStreamingSolid(hash), nullptr);
    eUnloadStreamingSolids(&hash, 1);
    // The release takes the solid from the model at once, without a Settle.
    EXPECT_FALSE(model->HasGeometry());
    ModelPool::Release(model);
    eUnloadStreamingSolidPack("PARTS.BIN");
    EXPECT_EQ(eCountStreamingPacks(), BasePacks);
}

TEST_F(StreamingPackTest, ASolidListsHeaderBundleLoadsWithTheHeader)
{
    // The header bundle is a texture pack inside a solid pack's file, so its chunks need the
    // loader table to reach the texture loader.
    InstallChunkLoaderTable();
    std::vector<uint8_t> file = BuildStreamingPack(STREAMING_PACK_SOLIDS, {BuildSolidStreamingMember("WHEEL", 0)});
    // The header bundle: a texture pack after the pack's chunks, on a 128-byte boundary.
    file.resize((file.size() + 127) & ~(size_t)127, 0);
    ChunkWriter bundle;
    WriteTexturePackChunk(bundle, "HEADER", {SolidColourTexture("WHEEL_TEXTURE", 4, 0xFF00FF00)}, 9);
    // The offset is taken after the padding and before the bundle is appended, so it is the
    // bundle's first byte. A file of 300 bytes would be padded to (300 + 127) & ~127 = 384, and
    // the bundle would start there.
    const uint32_t offset = (uint32_t)file.size(), size = (uint32_t)bundle.Bytes().Size();
    file.insert(file.end(), bundle.Bytes().Data(), bundle.Bytes().Data() + size);
    // The list header is found by its id in steps of 4 bytes; the bound keeps an 8-byte chunk
    // header inside the file.
    for (size_t at = 0; at + 8 <= file.size(); at += 4)
    {
        uint32_t id;
        std::memcpy(&id, &file[at], 4);
        if (id != BCHUNK_SOLID_LIST_HEADER)
            continue;
        // Offset and size go 104 and 108 bytes into the chunk's data, which starts after the 8
        // bytes of id and size. They tell the loader that a bundle exists and where it is.
        std::memcpy(&file[at + 8 + 104], &offset, 4);
        std::memcpy(&file[at + 8 + 108], &size, 4);
        break;
    }
    // The header bundle's allocation is named after its pack: a name too long
    // for the allocation record keeps its end and the bundle's tag.
    const struct
    {
        const char *FileName;
        // The long names have 52 characters, of which the last 35 are kept; with the 12 of ":
        // StrmHdrRes" that makes 47. The two differ only in the digits near their end, so cutting
        // the end instead would give both the same name.
        const char *AllocationName;
    } kCases[] = {
        {"HEADERBUN.BIN", "HEADERBUN.BIN: StrmHdrRes"},
        {"CARPARTS_WITH_A_HEADER_BUNDLE_AND_A_LONG_NAME_07.BIN", "EADER_BUNDLE_AND_A_LONG_NAME_07.BIN: StrmHdrRes"},
        {"CARPARTS_WITH_A_HEADER_BUNDLE_AND_A_LONG_NAME_08.BIN", "EADER_BUNDLE_AND_A_LONG_NAME_08.BIN: StrmHdrRes"},
    };
    for (const auto &c : kCases)
    {
        SCOPED_TRACE(c.FileName);
        // SetUp clears the counter once for the whole test, but three cases run in it.
        sCallbacks = 0;
        Write(c.FileName, file);
        ASSERT_TRUE(eLoadStreamingSolidPack(c.FileName, Count, nullptr, 0));
        // The bundle still has to be read, so the callback can't have come yet.
        EXPECT_EQ(sCallbacks, 0);
        Settle();
        EXPECT_EQ(sCallbacks, 1) << "the pack is open once its header bundle is in";
        ASSERT_NE(eFindTextureInfo(bStringHash("WHEEL_TEXTURE")), nullptr);
        eStreamingPack *pack = eFindStreamingPack(eGetSolidStreamingLoader(), c.FileName);
        ASSERT_NE(pack->HeaderResource, nullptr);
        EXPECT_STREQ(pack->HeaderResource->AllocationName, c.AllocationName);
        const uint8_t *data = (const uint8_t *)pack->HeaderResource->Data;
        // The window starts 1 MiB before the address and is 2 MiB long, so it reaches 1 MiB past
        // it. Asked around the bundle or around the header buffer, the answer has to be the same.
        EXPECT_TRUE(eIsStreamingPackInMemoryRange(c.FileName, data - (1 << 20), 2 << 20) ==
                    eIsStreamingPackInMemoryRange(c.FileName, pack->HeaderBuffer - (1 << 20), 2 << 20));
        // Sixteen bytes that begin after the bundle's first byte do not count as holding the pack.
        EXPECT_FALSE(eIsStreamingPackInMemoryRange(c.FileName, data + 1, 16));
        eUnloadStreamingSolidPack(c.FileName);
        // The unload is settled before the checks, and before the next case opens a pack with the
        // same texture in its bundle.
        Settle();
        EXPECT_EQ(eFindTextureInfo(bStringHash("WHEEL_TEXTURE")), nullptr) << "the header bundle went with the pack";
        EXPECT_EQ(eCountStreamingPacks(), BasePacks);
    }
}

} // namespace
