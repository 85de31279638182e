#pragma once
// Solids and textures for the mesh queue's tests: textures in pool memory with
// a device texture each, solids read from their platform chunks, and a texture
// table that names them, as the solid packs bind them.
#include "render/tests/RenderDeviceFixture.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "render/packs/PlatformSolid.h"
#include "render/packs/PlatformTexture.h"
#include "render/packs/TextureInfo.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/SolidPlatformWriter.h"
#include "tools/TexturePackWriter.h"

#include <cstring>
#include <vector>

class MeshFixture : public RenderDeviceFixture
{
protected:
    std::vector<TextureInfo *> Textures;
    std::vector<void *> Blocks;
    std::vector<ePlatformSolid *> Solids;
    std::vector<uint32_t> RuntimeTextures; // registered by RegisterDemoRendererTextures

    // A copy in pool memory on a 128-byte boundary, as bundles load.
    void *PoolCopy(const void *data, size_t size)
    {
        void *p = bMalloc((int)size + 16, 0x2000);
        std::memcpy(p, data, size);
        Blocks.push_back(p);
        return p;
    }

    // A texture of width x height texels given row by row (0xAARRGGBB), with
    // its pixels and platform record in pool memory and its device texture made.
    TextureInfo *MakePatternTexture(const char *name, int width, int height, const uint32_t *texels, int group = 0,
                                    int layer = 0, int blend = 0)
    {
        uint8_t *pixels = (uint8_t *)bMalloc(width * height * 4, 0);
        Blocks.push_back(pixels);
        std::memcpy(pixels, texels, (size_t)width * height * 4);
        TextureInfo *t = (TextureInfo *)bMalloc((int)sizeof(TextureInfo), 0);
        Blocks.push_back(t);
        t->Init(name, pixels, width, height, TEXTURE_FORMAT_32BIT, nullptr, 0, 0, blend);
        t->DrawGroup = (uint8_t)group;
        t->DrawLayer = (uint8_t)layer;
        ePlatformTexture *record = (ePlatformTexture *)bMalloc((int)sizeof(ePlatformTexture), 0);
        Blocks.push_back(record);
        std::memset(record, 0, sizeof(*record));
        eSetPlatformRecord(t, record);
        eCreatePlatformTexture(t);
        Textures.push_back(t);
        return t;
    }

    // The demo renderer's textures (BuildDemoRendererTextures) that the pick takes, made and
    // registered by their hashes as the game's global pack has them; they are unregistered when
    // the fixture closes. The number registered.
    template <typename Pick> int RegisterDemoRendererTextures(Pick pick)
    {
        int registered = 0;
        for (const TextureDesc &d : BuildDemoRendererTextures())
        {
            if (!pick(d)) continue;
            TextureInfo *t = MakePatternTexture(d.Name, d.Width, d.Height, d.Texels.data(), 0, 0, d.BlendMode);
            t->AlphaTest = d.AlphaTest;
            t->NameHash = TextureDescHash(d);
            if (!eRegisterRuntimeTexture(t->NameHash, t)) continue;
            RuntimeTextures.push_back(t->NameHash);
            registered++;
        }
        return registered;
    }

    // A 4 x 4 texture filled with one colour (0xAARRGGBB).
    TextureInfo *MakeTexture(const char *name, int group = 0, int layer = 0, int blend = 0,
                             uint32_t colour = 0xFFFFFFFF)
    {
        uint32_t texels[16];
        for (uint32_t &t : texels) t = colour;
        return MakePatternTexture(name, 4, 4, texels, group, layer, blend);
    }

    // The texture table of a solid, in pool memory.
    const eSolidTextureEntry *Table(std::initializer_list<TextureInfo *> textures)
    {
        std::vector<eSolidTextureEntry> entries;
        for (TextureInfo *t : textures)
        {
            eSolidTextureEntry e;
            e.Hash = t->NameHash;
            e.Texture = t;
            entries.push_back(e);
        }
        return (const eSolidTextureEntry *)PoolCopy(entries.data(), entries.size() * sizeof(eSolidTextureEntry));
    }

    // A quad of two triangles per mesh, the mesh i on texture i, stride by the solid's effect.
    ePlatformSolid *MakeSolid(uint32_t flags, int meshes, float size = 1.0f, uint32_t stride = 24)
    {
        SolidPlatformDesc d;
        d.NameHash = bStringHash("TESTSOLID");
        d.SolidFlags = flags;
        d.VertexStride = stride;
        for (int m = 0; m < meshes; m++)
        {
            const float corners[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
            for (const auto &c : corners)
            {
                std::vector<uint8_t> v(stride, 0);
                const float p[3] = {c[0], c[1], (float)m};
                std::memcpy(v.data(), p, sizeof(p));
                d.Vertices.insert(d.Vertices.end(), v.begin(), v.end());
            }
            const uint16_t base = (uint16_t)(m * 4);
            for (uint16_t i : {0, 1, 2, 0, 2, 3}) d.Indices.push_back((uint16_t)(base + i));
            const float lo[3] = {0, 0, (float)m}, hi[3] = {size, size, (float)m};
            d.Meshes.push_back(MakeSolidMesh(lo, hi, m, MESH_DEFAULT_LIGHT_MATERIAL, (uint32_t)m * 6, 6, base, 4));
        }
        return LoadSolid(d);
    }

    // A solid read from the platform chunk of a description, released at the end.
    ePlatformSolid *LoadSolid(const SolidPlatformDesc &d)
    {
        ChunkWriter w;
        WriteSolidPlatformChunk(w, d);
        bChunk *chunk = (bChunk *)PoolCopy(w.Bytes().Data(), w.Bytes().Size());
        ePlatformSolid *s = eLoadSolidPlatformData(nullptr, chunk);
        if (s != nullptr) Solids.push_back(s);
        return s;
    }

    eModelDraw Draw(ePlatformSolid *solid, const eSolidTextureEntry *table, int count)
    {
        eModelDraw d = {};
        d.Platform = solid;
        d.Textures = table;
        d.NumTextures = count;
        return d;
    }

    void Close()
    {
        for (uint32_t hash : RuntimeTextures) eUnregisterRuntimeTexture(hash);
        RuntimeTextures.clear();
        eFlushBuckets();
        for (ePlatformSolid *s : Solids) eReleaseSolidPlatformData(s);
        eReleaseAllPlatformSolids(); // the vertex buffers queued for release
        for (TextureInfo *t : Textures) eReleasePlatformTexture(t);
        eReleaseAllPlatformTextures();
        for (void *p : Blocks) bFree(p);
        Solids.clear();
        Textures.clear();
        Blocks.clear();
        RenderDeviceFixture::Close();
    }

    void TearDown() override
    {
        Close();
        RenderDeviceFixture::TearDown();
    }
};
