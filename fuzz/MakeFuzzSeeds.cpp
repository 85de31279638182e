// Writes the seed corpora of the fuzz targets: small valid blocks of every
// coding and variant, small chunk trees, bundles, text scripts, resource
// images, animation banks, shapes, performance data, effect files, TGA
// images, garage saves and the demo track's data, each in a file of its own
// under <directory>/<target>/.
#include "audio/world/Reverb.h"
#include "anim/scenes/SceneChoice.h"
#include "base/StringHash.h"
#include "cars/garage/ProfileDatabase.h"
#include "cars/garage/SaveBytes.h"
#include "fe/career/CareerSaveData.h"
#include "gfxlib/device/RenderPackets.h"
#include "platform/RenderEffect.h"
#include "fuzz/FuzzCarParts.h"
#include "tools/DemoFrontEndScript.h"
#include "tools/AIDataWriter.h"
#include "tools/BundleWriter.h"
#include "tools/ByteWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoMusicData.h"
#include "tools/CollisionDataWriter.h"
#include "tools/CompEncoder.h"
#include "tools/DemoAITuning.h"
#include "tools/DemoAccessoryShopParts.h"
#include "tools/DemoAnimBank.h"
#include "tools/CarDataWriter.h"
#include "tools/DemoCareerData.h"
#include "tools/DemoData.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "tools/DemoDynoData.h"
#include "tools/DemoTextureData.h"
#include "tools/SolidPackWriter.h"
#include "tools/TexturePackWriter.h"
#include "base/Base64.h"
#include "base/BitWriter.h"
#include "race/online/OnlineResultsLayout.h"
#include "tools/DemoPerformanceData.h"
#include "tools/DemoReplayData.h"
#include "tools/DemoSceneData.h"
#include "tools/DemoShopData.h"
#include "tools/DemoReverbPresets.h"
#include "tools/DemoSkeleton.h"
#include "tools/DemoStyleData.h"
#include "tools/DemoTrack.h"
#include "tools/DemoPlatformScenes.h"
#include "tools/DemoTrackMap.h"
#include "tools/DemoWorldAnimations.h"
#include "tools/ElfImageWriter.h"
#include "tools/HuffEncoder.h"
#include "tools/AdpcmEncoder.h"
#include "tools/AudioModuleWriter.h"
#include "tools/DemoAudioData.h"
#include "tools/DemoMixMaps.h"
#include "tools/DemoEngineFiles.h"
#include "tools/GinWriter.h"
#include "tools/SoundBankWriter.h"
#include "tools/StreamChunkWriter.h"
#include "tools/InterfaceTableWriter.h"
#include "tools/MusicDataWriter.h"
#include "tools/SpeechDataWriter.h"
#include "tools/DemoSceneSpeech.h"
#include "tools/JdlzEncoder.h"
#include "tools/EffectDataWriter.h"
#include "anim/Cameras.h"
#include "tools/CameraChunkWriter.h"
#include "tools/LightDataWriter.h"
#include "tools/SolidPlatformWriter.h"
#include "tools/RawwEncoder.h"

#include "tools/DemoShellScreens.h"
#include "tools/LanguageWriter.h"
#include "tools/MadStreamWriter.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

static bool WriteSeed(const std::string &directory, const char *target, int index, const ByteWriter &bytes)
{
    return SaveBundleFile((directory + "/" + target + "/seed" + std::to_string(index)).c_str(), bytes);
}

// Short samples that reach every token kind: runs, near and far repeats, text, noise.
static std::vector<std::vector<uint8_t>> Samples()
{
    std::vector<std::vector<uint8_t>> samples;
    samples.push_back({});
    samples.push_back({'a', 'a', 'a', 'a'});
    std::vector<uint8_t> mixed;
    const char *text = "WHEEL_FRONT SPOILER HOOD WHEEL_FRONT SPOILER ROOF ";
    for (int i = 0; i < 6; i++)
        mixed.insert(mixed.end(), text, text + 50);
    mixed.insert(mixed.end(), 300, 0);
    uint32_t x = 12345;
    for (int i = 0; i < 200; i++)
    {
        x = x * 1103515245 + 12345;
        mixed.push_back((uint8_t)(x >> 16));
    }
    for (int i = 0; i < 100; i++)
        mixed.push_back((uint8_t)(i * i));
    // Copies from far back, for the long-distance matches (near ones until the data is long enough).
    for (int i = 0; i < 3000; i++)
    {
        const size_t back = mixed.size() > 2100 ? 2100 : 700;
        const uint8_t b = mixed[mixed.size() - back];
        mixed.push_back(b);
    }
    samples.push_back(mixed);
    return samples;
}

// Bundle seeds: one small chunk tree plain and in each compressed coding, and a
// header that claims more than a bundle may hold.
static bool WriteBundleSeeds(const std::string &dir)
{
    ChunkWriter tree;
    uint8_t payload[64];
    for (int i = 0; i < 64; i++)
        payload[i] = (uint8_t)(i * 7);
    tree.AddChunk(0x34B00, payload, 24);
    tree.BeginChunk(0x80034020);
    tree.AddChunk(0x39200, payload, 64);
    tree.AddChunk(0x39200, payload, 64);
    tree.EndChunk();
    AddDemoAudioDataChunk(tree);
    const ByteWriter &bytes = tree.Bytes();
    bool ok = true;
    const BundleCoding codings[] = {BUNDLE_PLAIN, BUNDLE_JDLZ, BUNDLE_HUFF, BUNDLE_RAWW, BUNDLE_COMP};
    int index = 0;
    for (BundleCoding coding : codings)
    {
        ByteWriter out;
        WriteBundle(bytes.Data(), bytes.Size(), coding, &out);
        ok &= WriteSeed(dir, "bundle", index++, out);
        if (coding == BUNDLE_JDLZ && out.Size() >= 16)
        {
            std::vector<uint8_t> huge(out.Data(), out.Data() + out.Size());
            huge[11] = 0x7F; // uncompressed size far beyond any bundle
            ByteWriter claim;
            claim.WriteBytes(huge.data(), huge.size());
            ok &= WriteSeed(dir, "bundle", 100, claim);
        }
    }
    // The track lists' map bundles (a texture pack each), drawn at a side of 32 texels; a plain
    // bundle is its chunk tree, a seed of the chunk loader too.
    int mapIndex = 200;
    for (bool course : {true, false})
    {
        const int number = course ? DEMO_LISTED_TRACK_NUMBER : DEMO_FREE_ROAM_TRACK_NUMBER;
        const std::vector<uint8_t> bundle =
            BuildTrackMapBundle(number, ShrinkDemoTrackMap(DrawDemoTrackMapTexels(course), 8), DEMO_MAP_TEXELS / 8);
        ByteWriter seed;
        seed.WriteBytes(bundle.data(), bundle.size());
        ok &= WriteSeed(dir, "bundle", mapIndex, seed);
        ok &= WriteSeed(dir, "chunks", mapIndex, seed);
        mapIndex++;
    }
    // The showroom's and the crib's platform scenes (a texture pack, the platform's solids and its
    // light material), plain bundles as the garage loads them, for both readers.
    int platformIndex = 400;
    for (const char *scene : {"SHOWROOM", "CRIB01"})
    {
        ChunkWriter platform;
        WriteDemoPlatformScene(platform, scene);
        ByteWriter seed;
        WriteBundle(platform.Bytes().Data(), platform.Bytes().Size(), BUNDLE_PLAIN, &seed);
        ok &= WriteSeed(dir, "bundle", platformIndex, seed);
        ok &= WriteSeed(dir, "chunks", platformIndex, seed);
        platformIndex++;
    }
    // The custom HUD's texture bundle, as the HUD shop loads it.
    ByteWriter hud;
    const std::vector<uint8_t> hudBundle = BuildDemoHudTextureBundle();
    hud.WriteBytes(hudBundle.data(), hudBundle.size());
    ok &= WriteSeed(dir, "bundle", 300, hud);
    return ok;
}

// Text-script seeds: commands, quoting, comments, separators, typed arguments,
// a nested include (the fuzz target reads its own input for every include) and
// a file that ends inside a token.
static bool WriteTextScriptSeeds(const std::string &dir)
{
    static const char *const scripts[] = {
        "START: 1 2 3\nMOVE: 0x10 -0x10 +5 -7 hello\nVEC: 1.5,-2=3e1\nEND:\n",
        "NAME: \"two words\" \"say \"\"hi\"\"\" // comment, with=separators\r\nNEXT: \"a // b\" path/to/file",
        "A: 1\nINCLUDESCRIPT: SELF.TXT\nB: 70000 -40000 x",
        "\"open quote: 1\n2",
        "//only a comment",
        "size:9 short: 99999 float: 1e40 nan",
    };
    bool ok = true;
    int index = 0;
    for (const char *text : scripts)
    {
        ByteWriter out;
        out.WriteBytes(text, std::strlen(text));
        ok &= WriteSeed(dir, "textscript", index++, out);
    }
    return ok;
}

// Images for the loader: the demo skeleton, and one reaching every symbol source
// and relocation kind; glyph data of both font forms and a shape chain.
static bool WriteGfxlibSeeds(const std::string &dir)
{
    bool ok = true;
    ByteWriter demo;
    const std::vector<uint8_t> skeleton = BuildDemoSkeletonImage();
    demo.WriteBytes(skeleton.data(), skeleton.size());
    ok &= WriteSeed(dir, "loader", 0, demo);

    ElfImageWriter w;
    const int data = w.AddDataSection(".data");
    w.Bytes(data).WriteFill(0, 64);
    const int root = w.AddTypedSymbol("Skeleton", "ROOT", data, 0);
    const int method = w.AddTypedSymbol("RenderMethod", "Shiny", data, 16);
    const int pooled = w.AddUndefinedSymbol("Pooled");
    const int runtime = w.AddSymbol("__Buffer:::RUNTIME_ALLOC::Scratch", 0, 0);
    const int absolute = w.AddAbsoluteSymbol("Value", 0x12348000);
    const int missing = w.AddUndefinedSymbol("Missing");
    w.AddPointer(data, 4, root, 32);
    w.AddPointer(data, 8, pooled);
    w.AddPointer(data, 12, runtime);
    w.AddPointer(data, 20, missing);
    w.AddRelocation(data, 24, (uint32_t)absolute, ELF_R_MIPS_HI16);
    w.AddRelocation(data, 28, (uint32_t)absolute, ELF_R_MIPS_LO16);
    w.AddRelocation(data, 32, (uint32_t)method, ELF_R_MIPS_26);
    w.AddRelocation(data, 36, (uint32_t)root, ELF_R_MIPS_GOT16);
    const uint8_t note[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    w.AddSection(".note", 7, note, sizeof(note));
    w.AddSection(".bss", 8, nullptr, 32);
    ByteWriter image;
    const std::vector<uint8_t> built = w.Build();
    image.WriteBytes(built.data(), built.size());
    ok &= WriteSeed(dir, "loader", 1, image);

    // Glyph data: header, three glyphs, kerning; wide and older forms.
    for (int wide = 0; wide < 2; wide++)
    {
        const int stride = wide ? 16 : 12;
        ByteWriter font;
        font.WriteFill(0, 28);
        font.PatchU16(10, 3);
        font.PatchU32(12, wide ? 0x40000 : 0);
        font.PatchU32(20, 28);
        const uint16_t codes[3] = {'A', 'T', 'V'};
        for (int g = 0; g < 3; g++)
        {
            const size_t at = font.Size();
            font.WriteFill(0, (size_t)stride);
            font.PatchU16(at, codes[g]);
            font.PatchU8(at + 11, 1);
            if (wide)
                font.PatchU16(at + 12, (uint16_t)g);
        }
        font.PatchU32(24, (uint32_t)font.Size());
        font.WriteU32(wide ? 0 : 3);
        for (int g = 0; g < 3; g++)
        {
            font.WriteU16(codes[(g + 1) % 3]);
            font.WriteU8((uint8_t)(0xFD - g));
            font.WriteU8((uint8_t)codes[g]);
        }
        ok &= WriteSeed(dir, "shape", wide, font);
    }
    ByteWriter chain;
    const uint32_t blocks[3][8] = {{42, 32, 32, 0, 0, 0, 4, 1}, {105, 16, 16, 0}, {5, 0, 32, 16, 0, 0, 2, 2}};
    for (const auto &b : blocks)
    {
        for (int k = 0; k < (b[0] == 105 ? 4 : 8); k++)
            chain.WriteU32(b[k]);
    }
    ok &= WriteSeed(dir, "shape", 2, chain);
    return ok;
}

// The payload of a container chunk written by write (its 8-byte header dropped).
template <typename Write> static ByteWriter ContainerPayload(Write write)
{
    ChunkWriter w;
    write(w);
    ByteWriter payload;
    payload.WriteBytes(w.Bytes().Data() + 8, w.Bytes().Size() - 8);
    return payload;
}

// Performance seeds: the demo's car data chunk and career performance tables, and each with
// its part sets or packages cut short; the demo's whole career database.
static bool WritePerformanceSeeds(const std::string &dir)
{
    const CarPerformanceDataDesc carData = BuildDemoCarPerformanceData();
    const ByteWriter cut = ContainerPayload([&](ChunkWriter &w) { WriteCarPerformanceDataChunk(w, carData); });
    bool ok = WriteSeed(dir, "cardata", 0, cut);
    ByteWriter shortData;
    shortData.WriteBytes(cut.Data(), 200);
    ok &= WriteSeed(dir, "cardata", 1, shortData);
    const std::vector<PerformancePackageDesc> packages = GetDemoPerformancePackages();
    const std::vector<TuningRangeDesc> ranges = GetDemoTuningRanges();
    ok &= WriteSeed(dir, "careerperf", 0,
                    ContainerPayload([&](ChunkWriter &w) { WriteCareerPerformanceChunk(w, packages, ranges); }));
    const std::vector<PerformancePackageDesc> few(packages.begin(), packages.begin() + 6);
    ok &= WriteSeed(dir, "careerperf", 1,
                    ContainerPayload([&](ChunkWriter &w) { WriteCareerPerformanceChunk(w, few, ranges); }));
    ok &= WriteSeed(dir, "careerperf", 2, ContainerPayload([&](ChunkWriter &w) { WriteDemoCareerDatabase(w); }));
    return ok;
}

// Effect-file seeds: declarations of every type, techniques with annotations,
// passes of constants, value names and parameter reads, and GLSL blocks.
static bool WriteEffectSeeds(const std::string &dir)
{
    static const char *const effects[] = {
        "shared float4x4 Wvp : WORLDVIEWPROJECTION;\nint Blend[5] : BLENDSTATE = {0, 0, 1, 5, 6};\n"
        "texture Map : DiffuseMap;\nfloat4 Tint = {1, 0.5, 0, 1};\n"
        "technique T < int shader = 1; float w = 0.5; >\n{\n  pass P\n  {\n    ZEnable = TRUE;\n"
        "    SrcBlend = Blend[3];\n    ColorWriteEnable = RED | GREEN;\n    Texture[0] = Map;\n"
        "    MinFilter[0] = LINEAR;\n    WorldTransform[0] = Wvp;\n    VertexShader = V;\n    PixelShader = F;\n"
        "  }\n}\nglsl vertex\nvec4 V() { return vec4(0.0); }\nendglsl\nglsl fragment\n"
        "vec4 F() { return vec4(1.0); }\nendglsl\n",
        "technique Fixed { pass P0 { Lighting = FALSE; ColorOp[0] = MODULATE; FogStart = 2.5; } pass P1 { } }",
        "bool b = true; float f = -1.5e3; # comment\n// comment\ntechnique T { pass P { AlphaRef = 0x5F; } }",
    };
    bool ok = true;
    int index = 0;
    for (const char *text : effects)
    {
        ByteWriter out;
        out.WriteBytes(text, std::strlen(text));
        ok &= WriteSeed(dir, "effectfile", index++, out);
    }
    return ok;
}

// The renderer's 23 effect files are seeds too: real techniques, passes and GLSL (and the two
// fragments they include, which are refused as effects of their own).
extern const RenderResourceEntry kRenderEffects[];
extern const uint32_t kRenderEffectsCount;

static bool WriteRenderEffectSeeds(const std::string &dir)
{
    bool ok = true;
    for (uint32_t i = 0; i < kRenderEffectsCount; i++)
    {
        ByteWriter out;
        out.WriteBytes(kRenderEffects[i].Data, kRenderEffects[i].Size);
        ok &= WriteSeed(dir, "effectfile", 100 + (int)i, out);
    }
    return ok;
}

// Lighting seeds: the chunk kind in the first byte, then a payload of each kind.
static bool WriteLightSeeds(const std::string &dir)
{
    std::vector<ByteWriter> seeds;
    auto add = [&](uint8_t kind, const ChunkWriter &w) {
        ByteWriter out;
        out.WriteU8(kind);
        // The payload of the chunk the writer wrote first.
        out.WriteBytes(w.Bytes().Data() + 8, w.Bytes().Size() - 8);
        seeds.push_back(out);
    };
    ChunkWriter rigs, material, pack, lighting;
    WriteLightRigChunk(rigs, {{0x1201, {{1, 149, 100, 1, 1, 1, 0.2f}, {0, 303, 36, 1, 0, 0, 0.5f}, {1, 76, 22, 0, 0, 1, 1}}}});
    eLightMaterial m = {};
    m.Shininess = 4.0f;
    m.DiffuseMaxScale = 1.0f;
    WriteLightMaterialChunk(material, "DEFAULT", m);
    std::vector<LightDesc> lights;
    for (int i = 0; i < 12; i++)
        lights.push_back({(uint8_t)(i % 3 == 0 ? 3 : 2), 1, 0x00FFC080, bVector3(270.0f + i, 250.0f, 8.0f), 30.0f, 6.0f,
                          bVector3(0, 0, -1), 1.0f});
    LightPackLeaf a{bVector3(275, 250, 0), bVector3(125, 50, 100), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    LightPackLeaf b{bVector3(525, 250, 0), bVector3(125, 50, 100), {11, 3}};
    WriteLightPackChunk(pack, 101, 4, lights, {a, b});
    WriteTrackLightingChunk(lighting, {{2, 0x1201, bVector3(-0.5f, -0.5f, 0.7f)}, {1, 7, bVector3(0, 0, 1)}});
    add(0, rigs);
    add(1, material);
    add(2, pack);
    add(3, lighting);
    bool ok = true;
    for (size_t i = 0; i < seeds.size(); i++) ok &= WriteSeed(dir, "lights", (int)i, seeds[i]);
    return ok;
}

// Camera-chunk seeds: the kind in the first byte (0 route, 1 scene, 2 generic), then a payload
// of group records: two records of one key, a track of three keys, an empty record.
static bool WriteCameraSeeds(const std::string &dir)
{
    CameraKey key = MakeDefaultCameraKey();
    key.CameraType = 18;
    std::vector<CameraKey> three(3, key);
    three[1].Parameter = 0.3f;
    three[2].Parameter = 0.7f;
    three[2].AudioTrigger = 1;
    const std::vector<CameraGroupDesc> groups = {{RouteGroupKey(0, 1), {{"Track 0", 3.0f, three}}},
                                                 {7, {{"Track 0", 1.0f, {key}}, {"Track 1", 2.0f, three}}},
                                                 {RouteGroupKey(0, 1), {{"Track 1", 0.0f, {key}}}},
                                                 {9, {}}};
    bool ok = true;
    for (uint8_t kind = 0; kind < 3; kind++)
    {
        const std::vector<uint8_t> chunk = BuildCameraChunk(BCHUNK_ROUTE_CAMERAS + kind, groups);
        ByteWriter out;
        out.WriteU8(kind);
        out.WriteBytes(chunk.data() + 8, chunk.size() - 8);
        ok &= WriteSeed(dir, "cameras", kind, out);
    }
    return ok;
}

// Flare-pack seeds: a pack of the demo circuit's kinds of flare, and one whose count passes its array.
static bool WriteFlareSeeds(const std::string &dir)
{
    bool ok = true;
    for (int variant = 0; variant < 2; variant++)
    {
        LightFlarePackDesc pack;
        pack.SectionId = 1;
        pack.BoxMin = bVector3(-50, -50, 0);
        pack.BoxMax = bVector3(50, 50, 10);
        for (int i = 0; i < 4; i++)
            pack.Flares.push_back({bVector3(10.0f * i, 5.0f, 8.0f), 999.0f, bVector3(0, 0, -1), (uint8_t)(i == 3 ? 13 : i),
                                   (uint8_t)(i % 2 == 0 ? 0x01 : 0x04)});
        if (variant == 1) pack.CountOverride = 40;
        ChunkWriter w;
        WriteLightFlarePackChunk(w, pack);
        ByteWriter out;
        out.WriteBytes(w.Bytes().Data() + 8, w.Bytes().Size() - 8);
        ok &= WriteSeed(dir, "flares", variant, out);
    }
    return ok;
}

// Particle seeds: smoke and burst definitions with emitters of each, and one naming an unknown key.
static bool WriteParticleSeeds(const std::string &dir)
{
    bool ok = true;
    for (int variant = 0; variant < 2; variant++)
    {
        AcidParticleDataDesc d;
        AcidEmitterDataDesc smoke;
        smoke.Name = "SMOKE";
        smoke.Rate = 30.0f;
        smoke.Life = 1.5f;
        smoke.Speed = 2.0f;
        smoke.Spread = 45.0f;
        smoke.OnTime = 0.5f;
        smoke.OffTime = 0.25f;
        smoke.Log2Columns = 1;
        smoke.FramesPerSecond = 10;
        AcidEmitterDataDesc sparks = smoke;
        sparks.Name = "SPARKS";
        sparks.DirectionMode = 1;
        sparks.Gravity = 9.8f;
        sparks.Inheritance = 0.5f;
        sparks.BlendList = 2;
        d.Definitions = {smoke, sparks};
        AcidEmitterDesc a, b;
        a.Name = "A";
        a.DataKey = bStringHash("SMOKE");
        b.Name = "B";
        b.DataKey = bStringHash(variant == 0 ? "SPARKS" : "NOTHING");
        b.State = 0;
        d.Emitters = {a, b};
        ChunkWriter w;
        WriteAcidParticleChunk(w, d);
        ByteWriter out;
        out.WriteBytes(w.Bytes().Data() + 8, w.Bytes().Size() - 8);
        ok &= WriteSeed(dir, "particles", variant, out);
    }
    return ok;
}

// Platform-chunk seeds: a solid of two meshes, and one whose second mesh names vertices it lacks.
static bool WriteSolidPlatformSeeds(const std::string &dir)
{
    bool ok = true;
    for (int variant = 0; variant < 2; variant++)
    {
        SolidPlatformDesc d;
        d.NameHash = 0x1234;
        d.SolidFlags = variant == 0 ? 0 : SOLID_PLATFORM_FLAG_REFLECTIVE;
        d.VertexStride = 24;
        d.Vertices.assign(24 * 8, 0);
        d.Indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, (uint16_t)(variant == 0 ? 7 : 70)};
        const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
        d.Meshes.push_back(MakeSolidMesh(lo, hi, 0, 255, 0, 6, 0, 4));
        d.Meshes.push_back(MakeSolidMesh(lo, hi, 1, 0, 6, 6, 4, 4));
        ChunkWriter w;
        WriteSolidPlatformChunk(w, d);
        ByteWriter out;
        out.WriteBytes(w.Bytes().Data() + 8, w.Bytes().Size() - 8);
        ok &= WriteSeed(dir, "solidplatform", variant, out);
    }
    return ok;
}

// TGA seeds: 24-bit rows from the bottom, 32-bit rows from the top with an
// image id, and a compressed image the reader refuses.
static bool WriteTgaSeeds(const std::string &dir)
{
    const struct
    {
        uint8_t IdLength, Type, Depth, Descriptor;
    } kImages[] = {{0, 2, 24, 0x00}, {3, 2, 32, 0x28}, {0, 10, 32, 0x28}};
    bool ok = true;
    int index = 0;
    for (const auto &image : kImages)
    {
        ByteWriter out;
        out.WriteU8(image.IdLength);
        out.WriteU8(0);
        out.WriteU8(image.Type);
        out.WriteFill(0, 5);
        out.WriteU16(0);
        out.WriteU16(0);
        out.WriteU16(3);
        out.WriteU16(2);
        out.WriteU8(image.Depth);
        out.WriteU8(image.Descriptor);
        out.WriteFill('i', image.IdLength);
        for (int i = 0; i < 3 * 2 * image.Depth / 8; i++) out.WriteU8((uint8_t)(i * 37));
        ok &= WriteSeed(dir, "tga", index++, out);
    }
    return ok;
}

// Animation-bank images: the demo bank.
static bool WriteAnimSeeds(const std::string &dir)
{
    ByteWriter bank;
    const std::vector<uint8_t> image = BuildDemoAnimBankImage();
    bank.WriteBytes(image.data(), image.size());
    return WriteSeed(dir, "anim", 0, bank);
}

// World animations: the demo circuit's entity, tree and instance chunks as pieces (kind byte,
// 16-bit length, payload), the demo intro's event track (kind 5), choice tables with an intro and
// an online start (kind 6), then the snapshot image of two controllers (after kind 7).
static void Piece(ByteWriter &b, int kind, const uint8_t *data, size_t size)
{
    b.WriteU8((uint8_t)kind);
    b.WriteU8((uint8_t)(size & 0xFF));
    b.WriteU8((uint8_t)(size >> 8));
    b.WriteBytes(data, size);
}

static bool WriteWorldAnimSeeds(const std::string &dir)
{
    ChunkWriter w;
    WriteDemoWorldAnimationChunks(w);
    const std::vector<uint8_t> &tree = w.Bytes().Bytes();
    ByteWriter b;
    for (size_t at = 0; at + 8 <= tree.size();)
    {
        uint32_t id, size;
        std::memcpy(&id, tree.data() + at, 4);
        std::memcpy(&size, tree.data() + at + 4, 4);
        const uint8_t *payload = tree.data() + at + 8;
        // The writer pads payloads to 16 bytes: the record starts at the first boundary.
        const size_t skip = (16 - (size_t)(at + 8) % 16) % 16;
        const uint32_t kinds[5] = {0x37080, 0x37090, 0x37110, 0x37140, 0x37150};
        for (int k = 0; k < 5; k++)
            if (id == kinds[k] && size >= skip) Piece(b, k, payload + skip, size - skip);
        at += 8 + size;
    }
    ByteWriter withTrack = b;
    const DemoFile track = BuildDemoSceneEventTrackFile();
    Piece(withTrack, 5, track.Data.data(), track.Data.size());
    std::vector<uint8_t> tables(SCENE_CHOICE_TABLES_SIZE, 0);
    const uint32_t counts[7] = {1, 0, 0, 1, 0, 0, 0};
    std::memcpy(tables.data(), counts, sizeof(counts));
    const SceneChoiceIntro intro{bStringHash("IntroNis08"), 1, 0x43, 1, 8, 1, {}};
    std::memcpy(tables.data() + 28, &intro, sizeof(intro));
    const SceneChoiceOnlineStart online{bStringHash("IntroNis12"), 0, 0xFF, 1, 8, 1, {}, {1, 2, 3, 4, 5, 6, 7, 8}};
    std::memcpy(tables.data() + 700, &online, sizeof(online));
    Piece(withTrack, 6, tables.data(), tables.size());
    withTrack.WriteU8(7);
    withTrack.WriteU8(0);
    withTrack.WriteU8(0);
    const float values[10] = {7.5f, 1, 2, 0.25f, 0.5f, 3, 0, 0, 0, 0};
    withTrack.WriteBytes((const uint8_t *)values, sizeof(values));
    return WriteSeed(dir, "worldanims", 0, b) && WriteSeed(dir, "worldanims", 1, withTrack);
}

// Scene data: the first byte splits the rest between the descriptions container (the demo intro's
// descriptor, then an actor record) and the tables container (the demo's scene file table).
static bool WriteSceneSeeds(const std::string &dir)
{
    bool ok = true;
    int index = 0;
    for (const DemoFile &f : BuildDemoSceneFiles())
    {
        // The descriptor bundle: a container, one descriptor leaf.
        if (f.Name.find("_B.") == std::string::npos)
            continue;
        ByteWriter b;
        const std::vector<uint8_t> &tree = f.Data;
        const uint32_t descriptorSize = tree.size() >= 20 ? *(const uint32_t *)(tree.data() + 12) : 0;
        const uint8_t actor[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
        std::vector<uint8_t> front(tree.begin() + 16, tree.begin() + 16 + descriptorSize);
        front.insert(front.end(), actor, actor + sizeof(actor));
        std::vector<uint8_t> table;
        std::vector<uint8_t> global;
        AppendDemoAnimationChunks(&global);
        for (size_t at = 0; at + 8 <= global.size();)
        {
            uint32_t id, size;
            std::memcpy(&id, global.data() + at, 4);
            std::memcpy(&size, global.data() + at + 4, 4);
            if (id == 0x80037050 && at + 24 <= global.size())
            {
                uint32_t leaf;
                std::memcpy(&leaf, global.data() + at + 12, 4);
                table.assign(global.begin() + (long)at + 16, global.begin() + (long)at + 16 + leaf);
            }
            at += 8 + size;
        }
        b.WriteU8((uint8_t)(255 * front.size() / (front.size() + table.size())));
        b.WriteBytes(front.data(), front.size());
        b.WriteBytes(table.data(), table.size());
        ok &= WriteSeed(dir, "scenes", index++, b);
    }
    return ok;
}

// Car-part records: the demo COUPE's, and one cut short.
static bool WriteCarPartSeeds(const std::string &dir)
{
    const std::vector<uint8_t> record = BuildDemoCarPartRecord(0x5E0A0B1B);
    std::vector<uint8_t> coupe = BuildDemoCarPartRecord(bStringHash("COUPE"));
    for (size_t i = 0; i < 16; i++)
        coupe[8 + i % 8] = (uint8_t)(0x40 | (i * 13)); // requests in the unused words
    ByteWriter whole, cut, other;
    whole.WriteBytes(coupe.data(), coupe.size());
    cut.WriteBytes(coupe.data(), 200);
    other.WriteBytes(record.data(), record.size());
    return WriteSeed(dir, "carparts", 0, whole) && WriteSeed(dir, "carparts", 1, cut) &&
           WriteSeed(dir, "carparts", 2, other);
}

// Car-type seeds: the demo's car-type table (its racing cars' camera tables among the traffic
// types' empty ones), the table cut inside its third record, and one whose first camera table
// counts more entries than it holds in its normal set and fewer than none in its split set.
static bool WriteCarTypeSeeds(const std::string &dir)
{
    const std::vector<uint8_t> tree = BuildDemoCarChunks();
    ByteWriter whole;
    for (size_t at = 0; at + 8 <= tree.size();)
    {
        uint32_t id = 0, size = 0;
        std::memcpy(&id, &tree[at], 4);
        std::memcpy(&size, &tree[at + 4], 4);
        if (id == CHUNK_CAR_TYPE_INFOS && at + 8 + size <= tree.size())
        {
            whole.WriteBytes(&tree[at + 8], size);
            break;
        }
        at += 8 + (size_t)size;
    }
    if (whole.Size() < 8 + 3 * sizeof(CarTypeInfo)) return false;
    ByteWriter cut;
    cut.WriteBytes(whole.Data(), 8 + 2 * sizeof(CarTypeInfo) + CAR_CAMERA_TABLE_OFFSET + 20);
    std::vector<uint8_t> counts(whole.Data(), whole.Data() + whole.Size());
    const int32_t tooMany = CAR_CAMERA_ENTRIES + 3, negative = -2;
    std::memcpy(&counts[8 + CAR_CAMERA_TABLE_OFFSET], &tooMany, 4);
    std::memcpy(&counts[8 + CAR_CAMERA_TABLE_OFFSET + 4], &negative, 4);
    ByteWriter badCounts;
    badCounts.WriteBytes(counts.data(), counts.size());
    // The table at its full length followed by the demo's part packs and slot search table: the
    // rims, spinners, HUD styles and HUD colours the shops read.
    std::vector<uint8_t> withParts(whole.Data(), whole.Data() + whole.Size());
    withParts.resize(std::max(withParts.size(), 8 + (size_t)CAR_TYPE_COUNT * sizeof(CarTypeInfo)), 0);
    for (size_t at = 0; at + 8 <= tree.size();)
    {
        uint32_t id = 0, size = 0;
        std::memcpy(&id, &tree[at], 4);
        std::memcpy(&size, &tree[at + 4], 4);
        if (at + 8 + size > tree.size()) break;
        if (id == CHUNK_CAR_PART_PACK || id == CHUNK_CAR_SLOT_SEARCH)
            withParts.insert(withParts.end(), tree.begin() + (long)at, tree.begin() + (long)(at + 8 + size));
        at += 8 + (size_t)size;
    }
    ByteWriter parts;
    parts.WriteBytes(withParts.data(), withParts.size());
    return WriteSeed(dir, "cartypes", 0, whole) && WriteSeed(dir, "cartypes", 1, cut) &&
           WriteSeed(dir, "cartypes", 2, badCounts) && WriteSeed(dir, "cartypes", 3, parts);
}

// Memory-card buffer seeds: a save as the device keeps it (version 269, its size, the profile
// block), the same framed by the target (selector 1), one of an older version and one cut short.
static bool WriteMemcardBufferSeeds(const std::string &dir)
{
    static ProfileDatabase database;
    std::vector<uint8_t> blob(ProfileDatabase::GetProfileBlobSize());
    database.WriteProfileBlob(blob.data(), (int)blob.size());
    const uint32_t size = 16 + (uint32_t)blob.size();
    bool ok = true;
    const uint32_t versions[3] = {269, 268, 269};
    for (int i = 0; i < 3; i++)
    {
        ByteWriter w;
        w.WriteU8(0);
        w.WriteU32(versions[i]);
        w.WriteU32(size);
        w.WriteU32(0);
        w.WriteU32(0);
        w.WriteBytes(blob.data(), i == 2 ? blob.size() / 2 : blob.size());
        ok &= WriteSeed(dir, "memcardbuffers", i, w);
    }
    ByteWriter framed;
    framed.WriteU8(1);
    framed.WriteBytes(blob.data(), blob.size());
    return ok && WriteSeed(dir, "memcardbuffers", 3, framed);
}

// Garage seeds: the first byte chooses the reader (0 the garage's layout, 1 the whole profile
// blob, 2 the save file); a garage with a tuned car and purchases, the blob of a profile holding
// it and save files made of that blob.
static bool WriteGarageSeeds(const std::string &dir)
{
    static ProfileDatabase database;
    PlayerGarage &garage = database.Profiles[0].Garage;
    garage.NumStockCars = 2;
    garage.StockCars[1].CarTypeIndex = 1;
    garage.NumCareerCars = 5;
    garage.CareerCars[0].Key = 0x1234;
    garage.CareerCars[0].Purchases.MarkPerformancePart(3, 3);
    garage.TunedCars[2].Key = 0x5678;
    garage.NumExtraCars = 6;
    std::vector<uint8_t> blob(ProfileDatabase::GetProfileBlobSize());
    database.WriteProfileBlob(blob.data(), (int)blob.size());
    ByteWriter layout, whole;
    layout.WriteU8(0);
    layout.WriteBytes(blob.data(), GARAGE_SAVE_SIZE);
    whole.WriteU8(1);
    whole.WriteBytes(blob.data(), blob.size());
    // The save file (selector 2): whole and framed by the reader (selector bit 0x80 of the
    // second byte), and one cut a byte short.
    ByteWriter file, framed, shortFile;
    const uint8_t header[4] = {0x01, 0x00, 0x01, 0x00};
    file.WriteU8(2);
    file.WriteBytes(header, 4);
    file.WriteBytes(blob.data(), blob.size());
    framed.WriteU8(2);
    framed.WriteU8(0x80);
    framed.WriteBytes(blob.data(), 4096);
    shortFile.WriteU8(2);
    shortFile.WriteBytes(header, 4);
    shortFile.WriteBytes(blob.data(), blob.size() - 1);
    // Whole blobs whose race options hold a race type and indexes outside their tables (the race
    // type word at 0, the points-to-win and time-limit indexes at 264 and 268) and whose race
    // records fill all 320 entries with times, the last ones unset.
    bool ok = true;
    const int32_t badValues[][3] = {{13, 7, 5}, {-1, -1, -1}, {0x7FFFFFFF, 6, 4}};
    for (int i = 0; i < 3; i++)
    {
        PlayerProfile &p = database.Profiles[0];
        SaveWriter(p.RaceOptions).Word((uint32_t)badValues[i][0]);
        SaveWriter(p.RaceOptions + 264).Word((uint32_t)badValues[i][1]);
        SaveWriter(p.RaceOptions + 268).Word((uint32_t)badValues[i][2]);
        for (int r = 0; r < 320; r++)
        {
            SaveWriter w(p.RaceStatistics + 8 * r);
            w.Word((uint32_t)(4000 + r) | ((uint32_t)(r % 13) << 16) | ((uint32_t)(r & 1) << 24));
            w.Word(r >= 318 ? 0x7FFFFFFFu : (uint32_t)(100000 + r));
        }
        database.WriteProfileBlob(blob.data(), (int)blob.size());
        ByteWriter options;
        options.WriteU8(1);
        options.WriteBytes(blob.data(), blob.size());
        ok &= WriteSeed(dir, "garage", 5 + i, options);
    }
    // The career block (selector 4): a career with entries, stage races and a moved position,
    // whole and as a short start padded by the reader (selector bit 0x80 of the second byte).
    static CareerSaveData career;
    career.Reset(false);
    for (uint32_t k = 0; k < 40; k++) career.FindOrAddEventEntry(0x9000u + k)->ProgressState = (uint8_t)(k % 6);
    career.Stages[1].RegularRaces[0] = 0x700u;
    career.CurrentStage = 1;
    career.Cash = 25000;
    std::vector<uint8_t> block(CAREER_SAVE_BLOCK_SIZE);
    career.WriteBlock(block.data());
    ByteWriter careerWhole, careerShort;
    careerWhole.WriteU8(4);
    careerWhole.WriteBytes(block.data(), block.size());
    careerShort.WriteU8(4);
    careerShort.WriteU8(0x80);
    careerShort.WriteBytes(block.data() + 1, 2100);
    // Car-list seeds: the garage above as player 1's and player 2's, and one whose cars are all
    // in use with every flag, listed at once and when asked for.
    ByteWriter second;
    second.WriteU8(1);
    second.WriteBytes(blob.data(), GARAGE_SAVE_SIZE);
    ok &= WriteSeed(dir, "carlist", 0, layout) && WriteSeed(dir, "carlist", 1, second);
    for (GarageCar *car : garage.Cars)
    {
        car->State = 1;
        car->Status = 0x1F;
    }
    std::vector<uint8_t> listed(GARAGE_SAVE_SIZE);
    uint8_t *out = listed.data();
    int room = (int)listed.size();
    ok &= garage.Write(&out, &room);
    for (uint8_t selector : {0, 2})
    {
        ByteWriter all;
        all.WriteU8(selector);
        all.WriteBytes(listed.data(), listed.size());
        ok &= WriteSeed(dir, "carlist", 2 + selector, all);
    }
    return ok && WriteSeed(dir, "garage", 0, layout) && WriteSeed(dir, "garage", 1, whole) &&
           WriteSeed(dir, "garage", 2, file) && WriteSeed(dir, "garage", 3, framed) &&
           WriteSeed(dir, "garage", 4, shortFile) && WriteSeed(dir, "garage", 8, careerWhole) &&
           WriteSeed(dir, "garage", 9, careerShort);
}

// World seeds: the demo track's region bundle (sections, streaming table and
// groups, roads), marker and path files, the region with the path (the road
// build on the route), its track record, and each of its streamed sections.
static bool WriteWorldSeeds(const std::string &dir)
{
    bool ok = true;
    int index = 0;
    ByteWriter roadsWithPath;
    for (const DemoFile &f : BuildDemoTrackFiles())
    {
        if (f.Name.find(".txt") != std::string::npos || f.Name.find("STREAM") != std::string::npos)
            continue;
        ByteWriter b;
        b.WriteBytes(f.Data.data(), f.Data.size());
        ok &= WriteSeed(dir, "world", index++, b);
        if (f.Name.find("Paths") != std::string::npos || f.Name == "TRACKS\\DEMO.BUN")
        {
            // Each tree keeps its 128-byte alignment behind a padding chunk.
            size_t pad = (128 - roadsWithPath.Size() % 128) % 128;
            if (pad != 0 && pad < 8)
                pad += 128;
            if (pad != 0)
            {
                roadsWithPath.WriteU32(0);
                roadsWithPath.WriteU32((uint32_t)(pad - 8));
                roadsWithPath.WriteFill(0x11, pad - 8);
            }
            roadsWithPath.WriteBytes(f.Data.data(), f.Data.size());
        }
    }
    ok &= WriteSeed(dir, "world", index++, roadsWithPath);
    std::vector<uint8_t> tracks;
    AppendDemoTrackInfoChunks(&tracks);
    ByteWriter t;
    t.WriteBytes(tracks.data(), tracks.size());
    ok &= WriteSeed(dir, "world", index++, t);
    // The map's attribute tables alone: rain, wind and the fogs among them.
    ChunkWriter attributes;
    WriteDemoAttributeTables(attributes);
    ok &= WriteSeed(dir, "world", index++, attributes.Bytes());
    for (const auto &section : BuildDemoSectionTrees())
    {
        ByteWriter b;
        b.WriteBytes(section.second.data(), section.second.size());
        ok &= WriteSeed(dir, "world", index++, b);
    }
    return ok;
}

// The payload of the first chunk of an id in a written tree (empty when none).
static std::vector<uint8_t> PayloadOf(const ByteWriter &tree, uint32_t id)
{
    const uint8_t *p = tree.Data();
    size_t at = 0;
    while (at + 8 <= tree.Size())
    {
        uint32_t chunkId, size;
        std::memcpy(&chunkId, p + at, 4);
        std::memcpy(&size, p + at + 4, 4);
        if (chunkId == id) return std::vector<uint8_t>(p + at + 8, p + at + 8 + size);
        at += 8 + size;
    }
    return {};
}

// Collision shapes (the container's payload) and prop chunks (two bytes of
// the types' length, the types, then one section's props).
static bool WriteCollisionSeeds(const std::string &dir)
{
    ChunkWriter shapes;
    WriteCollisionShapes(shapes, {MakeBoxPolyhedron(1, bVector3(-1, -1, 0), bVector3(1, 1, 2)),
                                  MakePrismPolyhedron(2, 12, 1.5f, -0.2f, 0.6f)});
    ByteWriter container;
    const std::vector<uint8_t> payload = PayloadOf(shapes.Bytes(), 0x80034020);
    container.WriteBytes(payload.data(), payload.size());
    bool ok = WriteSeed(dir, "collisionshapes", 0, container);

    PropTypeDesc drum;
    drum.Name = "DRUM";
    drum.Key = 10;
    drum.Strength = 1.0f;
    drum.ChildKeys = {11, 12};
    drum.CentreOfMass = bVector3(0, 0, 0.4f);
    PropTypeDesc lid = drum;
    lid.Name = "LID";
    lid.Key = 11;
    lid.ChildKeys = {};
    lid.Lifetime = 3.0f;
    PropSectionDesc section;
    section.Section = 101;
    section.FirstInstance = 3;
    section.Instances = {MakePropInstance(10, 0, 7, bVector3(5, 5, 0), 0.5f, bVector3(0.3f, 0.3f, 0.4f)),
                         MakePropInstance(11, 1, 8, bVector3(9, 5, 0), 0.0f, bVector3(0.3f, 0.3f, 0.1f)),
                         MakePropInstance(12, 2, 9, bVector3(7, 5, 0), 0.0f, bVector3(0.3f, 0.3f, 0.1f))};
    ChunkWriter props;
    WritePropTypes(props, {drum, lid});
    WritePropSection(props, section);
    const std::vector<uint8_t> types = PayloadOf(props.Bytes(), 0x34026);
    const std::vector<uint8_t> placed = PayloadOf(props.Bytes(), 0x34027);
    ByteWriter seed;
    seed.WriteU16((uint16_t)types.size());
    seed.WriteBytes(types.data(), types.size());
    seed.WriteBytes(placed.data(), placed.size());
    ok &= WriteSeed(dir, "props", 0, seed);
    return ok;
}

// AI seeds: route table files (the first byte of a tuning seed chooses the
// chunk: 0 the tuning table, 1 chunk 0x3A000).
static bool WriteAISeeds(const std::string &dir)
{
    bool ok = true;
    int index = 0;
    for (const std::vector<int32_t> &roads : {std::vector<int32_t>{}, {3}, {1, 7, 400}})
    {
        ByteWriter out;
        const std::vector<uint8_t> file = WriteRouteTableFile(roads);
        out.WriteBytes(file.data(), file.size());
        ok &= WriteSeed(dir, "routetable", index++, out);
    }
    ByteWriter tuning;
    tuning.WriteU8(0);
    const std::vector<uint8_t> table = WriteAITuningPayload(BuildDemoAITuning());
    tuning.WriteBytes(table.data(), table.size());
    ok &= WriteSeed(dir, "aituning", 0, tuning);
    ByteWriter extra;
    extra.WriteU8(1);
    extra.WriteI16(-2);
    extra.WriteI16(5);
    extra.WriteU32(0x12345678);
    ok &= WriteSeed(dir, "aituning", 1, extra);
    return ok;
}

// Subtitle seeds: the demo's subtitle tables as they are, and one whose end marker is missing.
static bool WriteSubtitleSeeds(const std::string &dir)
{
    std::vector<DemoFile> files;
    AppendDemoShopFiles(files);
    bool ok = true;
    int index = 0;
    for (const DemoFile &file : files)
    {
        ByteWriter whole, torn;
        whole.WriteBytes(file.Data.data(), file.Data.size());
        torn.WriteBytes(file.Data.data(), file.Data.size() > 11 ? file.Data.size() - 11 : 0);
        ok &= WriteSeed(dir, "subtitles", index++, whole) && WriteSeed(dir, "subtitles", index++, torn);
    }
    return ok;
}

// Solid-pack seeds: the payload of the demo's roller pack, whole and cut inside the solid's
// record, the demo circuit's scenery solids with their texture tables, and the fuzz car's solids.
static bool WriteSolidPackSeeds(const std::string &dir)
{
    std::vector<uint8_t> tree;
    AppendDemoDynoModelChunks(&tree);
    ByteWriter whole, cut, scenery;
    whole.WriteBytes(tree.data() + 8, tree.size() - 8);
    cut.WriteBytes(tree.data() + 8, tree.size() - 40);
    ChunkWriter track;
    WriteDemoTrackTextureChunks(track);
    // The solid pack is the last top-level chunk the writer wrote.
    const std::vector<uint8_t> &bytes = track.Bytes().Bytes();
    size_t at = 0, last = 0;
    while (at + 8 <= bytes.size())
    {
        uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        last = at;
        at += 8 + size;
    }
    scenery.WriteBytes(bytes.data() + last + 8, bytes.size() - last - 8);
    // The fuzz car's solids, whose markers feed its render data.
    const std::vector<uint8_t> car = BuildTestCarSolids(FuzzCarParts());
    ByteWriter carSolids;
    carSolids.WriteBytes(car.data() + 8, car.size() - 8);
    return WriteSeed(dir, "solidpack", 0, whole) && WriteSeed(dir, "solidpack", 1, cut) &&
           WriteSeed(dir, "solidpack", 2, scenery) && WriteSeed(dir, "solidpack", 3, carSolids);
}

// Texture-pack seeds: a kind byte (0 pack, 1 pixel container, 2 animated textures) and the
// chunk's payload: the demo's global pack and its animated group, and a pixel container alone.
static bool WriteTexturePackSeeds(const std::string &dir)
{
    std::vector<uint8_t> tree;
    AppendDemoGlobalTextureChunks(&tree);
    bool ok = true;
    int index = 0;
    size_t at = 0;
    while (at + 8 <= tree.size())
    {
        uint32_t id, size;
        std::memcpy(&id, &tree[at], 4);
        std::memcpy(&size, &tree[at + 4], 4);
        const int kind = id == 0xB3300000u ? 0 : (id == 0xB0300100u ? 2 : -1);
        if (kind >= 0)
        {
            ByteWriter seed;
            seed.WriteU8((uint8_t)kind);
            seed.WriteBytes(tree.data() + at + 8, size);
            ok &= WriteSeed(dir, "texturepack", index++, seed);
            if (kind == 0)
            {
                // The pack's pixel container (its second child) on its own.
                uint32_t first;
                std::memcpy(&first, &tree[at + 12], 4);
                const size_t pixels = at + 8 + 8 + first;
                uint32_t pixelSize;
                std::memcpy(&pixelSize, &tree[pixels + 4], 4);
                ByteWriter alone;
                alone.WriteU8(1);
                alone.WriteBytes(tree.data() + pixels + 8, pixelSize);
                ok &= WriteSeed(dir, "texturepack", index++, alone);
            }
        }
        at += 8 + size;
    }
    return ok;
}

// Streaming-pack seeds: a kind byte (even textures, odd solids) and a pack file: textures with a
// compressed and a palettised member, solids with a compressed member.
static bool WriteStreamingPackSeeds(const std::string &dir)
{
    uint32_t texels[16];
    for (uint32_t &t : texels)
        t = 0xFF204060;
    uint8_t indices[16] = {0, 1, 1, 0};
    uint32_t palette[256] = {0xFF000000, 0xFFFFFFFF};
    StreamingMemberDesc packed = BuildTextureMember("FUZZ_PACKED", 4, 4, 32, texels, nullptr);
    packed.Compressed = true;
    const std::vector<uint8_t> texturePack =
        BuildStreamingPack(1, {packed, BuildTextureMember("FUZZ_PAL", 4, 4, 8, indices, palette)});
    StreamingMemberDesc solid = BuildSolidStreamingMember("FUZZ_SOLID", 160);
    solid.Compressed = true;
    const std::vector<uint8_t> solidPack = BuildStreamingPack(2, {solid, BuildSolidStreamingMember("FUZZ_OTHER", 0)});
    ByteWriter first, second;
    first.WriteU8(0);
    first.WriteBytes(texturePack.data(), texturePack.size());
    second.WriteU8(1);
    second.WriteBytes(solidPack.data(), solidPack.size());
    return WriteSeed(dir, "streamingpack", 0, first) && WriteSeed(dir, "streamingpack", 1, second);
}

// Render-option seeds: the stored values one a line, as a level-4 machine stores them, and with
// values out of range.
static bool WriteRenderOptionSeeds(const std::string &dir)
{
    const char *const stored = "1\n120\n2\n1\n2\n1\n0\n0\n1\n3\n1\n1\n1\n1\n1\n1\n1\n2\n1\n1\n1\n1\n1\n1\n1\n1\n1\n4\n0\n";
    const char *const wild = "0x7fffffff\n-1\n99\n\n4294967295\nabc\n1\n1\n-7\n3\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n12\n9\n1";
    ByteWriter a, b;
    a.WriteBytes(stored, std::strlen(stored));
    b.WriteBytes(wild, std::strlen(wild));
    return WriteSeed(dir, "renderoptions", 0, a) && WriteSeed(dir, "renderoptions", 1, b);
}

static ByteWriter BytesOf(const std::vector<uint8_t> &bytes)
{
    ByteWriter w;
    w.WriteBytes(bytes.data(), bytes.size());
    return w;
}

// Sound seeds: ADPCM blocks from the encoder with an uncompressed block among
// them; speech streams, plain with a header and tagged with a patch; a tag
// list with every element form; time-stretch descriptors that shorten and
// lengthen.
static bool WriteSoundSeeds(const std::string &dir)
{
    bool ok = true;
    std::vector<int16_t> tone(28 * 6);
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = (int16_t)(8000.0 * std::sin(0.07 * (double)i) + 2000.0 * std::sin(0.9 * (double)i));
    AdpcmEncoderState state;
    std::vector<uint8_t> adpcm = {0xFF, 0x00, 0x11, 0x00};
    const std::vector<uint8_t> coded = EncodeAdpcm(tone.data(), 28 * 3, &state);
    adpcm.insert(adpcm.end(), coded.begin(), coded.end());
    AppendAdpcmRawBlock(adpcm, 100, -100, tone.data() + 84, &state);
    const std::vector<uint8_t> rest = EncodeAdpcm(tone.data() + 112, 56, &state);
    adpcm.insert(adpcm.end(), rest.begin(), rest.end());
    ok &= WriteSeed(dir, "adpcmblocks", 0, BytesOf(adpcm));

    uint32_t x = 2024;
    std::vector<uint8_t> speech = {1, 0x60, 0x06, 100};
    for (int i = 0; i < 900; i++)
    {
        x = x * 1103515245u + 12345u;
        speech.push_back((uint8_t)(x >> 24));
    }
    ok &= WriteSeed(dir, "speechstream", 0, BytesOf(speech));
    speech[0] = 3;
    speech[4] = 0xEE;
    ok &= WriteSeed(dir, "speechstream", 1, BytesOf(speech));

    const std::vector<uint8_t> tags = {0xFC, 130, 1, 2, 132, 2, 0xAC, 0x44, 160, 1, 10, 133, 3, 0, 0x10, 0,
                                       20, 2, 1, 2, 20, 0xFF, 0, 0, 0, 3, 7, 8, 9, 0xFD, 0xFE, 0xFF};
    ok &= WriteSeed(dir, "sampletags", 0, BytesOf(tags));

    std::vector<uint8_t> stretch = {0x00, 0x08, 3, 0, 50, 0, 0, 8, 0, 0, 0x20, 0x03};
    stretch.insert(stretch.end(), 40, 25);
    ok &= WriteSeed(dir, "timestretch", 0, BytesOf(stretch));
    stretch[1] = 0x20;
    stretch[5] = 80;
    ok &= WriteSeed(dir, "timestretch", 1, BytesOf(stretch));
    return ok;
}

// Layer III seeds: granule packet streams built bit by bit, with long and
// short blocks, spectral pairs of table 1 and quadruples of table B, scale
// factors, granule 1 reusing a group, and patches; one MPEG-1 mono stream and
// one MPEG-2 joint stereo stream with mid/side and intensity set.
struct SeedBits
{
    std::vector<uint8_t> Bytes;
    int Bit = 0;
    void Put(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; i--, Bit++)
        {
            if ((Bit & 7) == 0) Bytes.push_back(0);
            if ((v >> i) & 1) Bytes.back() |= (uint8_t)(0x80 >> (Bit & 7));
        }
    }
    void Append(const SeedBits &other)
    {
        for (int i = 0; i < other.Bit; i++)
            Put((other.Bytes[i >> 3] >> (7 - (i & 7))) & 1, 1);
    }
};

static void AppendLayer3SeedPacket(std::vector<uint8_t> &out, uint8_t header, int granule, bool shortBlocks,
                                   uint32_t *random)
{
    const bool mpeg1 = (header >> 6) == 3;
    const int channels = ((header >> 2) & 3) == 3 ? 1 : 2;
    auto next = [&](int bits) {
        *random = *random * 1664525u + 1013904223u;
        return (*random >> 8) & ((1u << bits) - 1);
    };
    static const uint8_t pairCodes[4] = {1, 1, 1, 0}, pairLengths[4] = {1, 3, 2, 3};
    SeedBits main[2];
    for (int ch = 0; ch < channels; ch++)
    {
        SeedBits &m = main[ch];
        if (mpeg1) // scalefac_compress 5: one bit per factor; granule 1 keeps the first group
            for (int i = granule ? 6 : 0; i < (shortBlocks ? 36 : 21); i++)
                m.Put(next(1), 1);
        for (int pair = 0; pair < 8; pair++)
        {
            const int v = (int)next(2);
            m.Put(pairCodes[v], pairLengths[v]);
            for (int k = 0; k < (v == 3 ? 2 : v ? 1 : 0); k++)
                m.Put(next(1), 1);
        }
        for (int quad = 0; quad < 4; quad++)
        {
            const int v = (int)next(4);
            m.Put(15 - v, 4);
            for (int k = 0; k < 4; k++)
                if ((v >> k) & 1) m.Put(next(1), 1);
        }
    }
    SeedBits p;
    p.Put(0x11, 8);
    p.Put(header, 8);
    p.Put(granule, 1);
    if (mpeg1 && granule)
        for (int ch = 0; ch < channels; ch++)
            p.Put(shortBlocks ? 0 : 8, 4);
    for (int ch = 0; ch < channels; ch++)
    {
        p.Put(main[ch].Bit, 12);
        p.Put(8, 9);
        p.Put(190 + next(5), 8);
        p.Put(mpeg1 ? 5 : 0, mpeg1 ? 4 : 9);
        p.Put(shortBlocks ? 1 : 0, 1);
        if (shortBlocks)
        {
            p.Put(2, 2);
            p.Put(0, 1);
            p.Put(1, 5);
            p.Put(1, 5);
            p.Put(next(9), 9);
        }
        else
        {
            p.Put(1, 5);
            p.Put(1, 5);
            p.Put(1, 5);
            p.Put(2, 4);
            p.Put(2, 3);
        }
        if (mpeg1) p.Put(next(1), 1);
        p.Put(next(1), 1);
        p.Put(1, 1); // count1 table B
    }
    for (int ch = 0; ch < channels; ch++)
        p.Append(main[ch]);
    out.insert(out.end(), p.Bytes.begin(), p.Bytes.end());
}

static bool WriteLayer3Seeds(const std::string &dir)
{
    uint32_t random = 77;
    bool ok = true;
    const uint8_t headers[2] = {0xCC, 0x87}; // MPEG-1 44.1 kHz mono; MPEG-2 22.05 kHz joint stereo, both extensions
    for (int seed = 0; seed < 2; seed++)
    {
        std::vector<uint8_t> stream = {0xFF, 0xFF, 200, 1};
        for (int i = 0; i < 6; i++)
            AppendLayer3SeedPacket(stream, headers[seed], i & 1, i == 3, &random);
        // A patch over the last granule's middle.
        const int channels = seed == 0 ? 1 : 2;
        stream.insert(stream.end(), {0xEE, 0x01, 0x00, 0x00, 0x10});
        for (int i = 0; i < 16 * channels; i++)
            stream.insert(stream.end(), {(uint8_t)(i * 9), (uint8_t)(i * 31)});
        AppendLayer3SeedPacket(stream, headers[seed], 0, false, &random);
        ok &= WriteSeed(dir, "layer3packets", seed, BytesOf(stream));
    }
    return ok;
}

// Stream seeds: interleaved blocks of two channels with an end block, for
// the reader (after its configuration byte); streams of a PCM and an ADPCM
// format for the stream channel (after its parameter byte).
static bool WriteStreamSeeds(const std::string &dir)
{
    bool ok = true;
    StreamChunkWriter blocks;
    for (int i = 0; i < 40; i++)
        blocks.Block(i % 3 == 0 ? 'A' : i % 3 == 1 ? 'B' : 'C', std::vector<uint8_t>((size_t)(24 + 37 * i), (uint8_t)i));
    blocks.Block(StreamTag("SCEl"), {});
    // 0x50 and 0x70 hand every block back twice.
    for (uint8_t config : {0x00, 0x31, 0x62, 0x50, 0x70})
    {
        std::vector<uint8_t> seed = {config};
        seed.insert(seed.end(), blocks.Bytes().begin(), blocks.Bytes().end());
        ok &= WriteSeed(dir, "streamreader", config, BytesOf(seed));
    }

    StreamChunkWriter pcm;
    pcm.Header(1, 22050, 8);
    for (int c = 0; c < 3; c++)
    {
        std::vector<uint8_t> data;
        for (int i = 0; i < 300; i++)
        {
            const int16_t v = (int16_t)(6000.0 * std::sin(0.05 * (double)(c * 300 + i)));
            data.push_back((uint8_t)v);
            data.push_back((uint8_t)(v >> 8));
        }
        pcm.Data(300, {data});
    }
    pcm.End();
    std::vector<uint8_t> seed = {0x80};
    seed.insert(seed.end(), pcm.Bytes().begin(), pcm.Bytes().end());
    ok &= WriteSeed(dir, "streamchunks", 0, BytesOf(seed));

    std::vector<int16_t> tone(28 * 8);
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = (int16_t)(7000.0 * std::sin(0.11 * (double)i));
    StreamChunkWriter adpcm;
    adpcm.Header(2, 44100, 10, true);
    AdpcmEncoderState states[2];
    std::vector<std::vector<uint8_t>> channels;
    for (int c = 0; c < 2; c++)
    {
        std::vector<uint8_t> data(4, 0);
        const std::vector<uint8_t> coded = EncodeAdpcm(tone.data(), (int)tone.size(), &states[c]);
        data.insert(data.end(), coded.begin(), coded.end());
        channels.push_back(data);
    }
    adpcm.Data((int32_t)tone.size(), channels, true);
    adpcm.End();
    seed = {0x41};
    seed.insert(seed.end(), adpcm.Bytes().begin(), adpcm.Bytes().end());
    ok &= WriteSeed(dir, "streamchunks", 1, BytesOf(seed));
    return ok;
}

// Sound data seeds: a bank of an ADPCM loop with an envelope, tables and
// three regions of PCM; an effect preset for mono and stereo with every unit
// kind and its connections; a module image of one class with release,
// message and function blocks and a voice node, carrying the bank.
static bool WriteSoundDataSeeds(const std::string &dir)
{
    std::vector<int16_t> tone(28 * 20);
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = (int16_t)(9000.0 * std::sin(0.12 * (double)i));
    AdpcmEncoderState state;
    SoundBankWriter bank;
    const int adpcm = bank.AddData(EncodeAdpcm(tone.data(), (int)tone.size(), &state));
    std::vector<uint8_t> pcm(400);
    for (size_t i = 0; i < pcm.size(); i++)
        pcm[i] = (uint8_t)(i * 13);
    const int raw = bank.AddData(pcm);
    std::vector<uint8_t> envelope;
    const int32_t points[3][2] = {{0, 90}, {5, 30}, {-1, 30}};
    for (const auto &point : points)
    {
        PutBe32(envelope, (uint32_t)point[0]);
        PutBe32(envelope, (uint32_t)point[1]);
    }
    const int envelopeBlock = bank.AddData(envelope);
    const int table = bank.AddData(std::vector<uint8_t>(128, 70));
    TagStreamWriter looped = SimpleRegion(adpcm, 10, 22050, (int)tone.size(), 28);
    looped.EndPatch();
    bank.AddPatch(looped);
    TagStreamWriter shaped;
    shaped.Value(3, 40, 1);
    shaped.Value(4, 90, 1);
    shaped.Value(9, 3, 1);
    shaped.TableOffset(25, envelopeBlock);
    shaped.TableOffset(23, table);
    shaped.Value(10, 2, 1);
    shaped.TableOffset(29, table);
    shaped.Value(30, 16, 1);
    shaped.Value(31, 40, 1);
    shaped.TableOffset(32, table);
    shaped.Value(33, 8, 1);
    shaped.Value(34, 300, 2);
    shaped.Value(35, 1, 1);
    shaped.Value(133, 200, 4);
    shaped.Value(160, 8, 1);
    shaped.BankOffset(136, raw);
    shaped.EndRegion();
    for (int r = 0; r < 2; r++)
    {
        shaped.Value(130, 2, 1);
        shaped.Value(133, 100, 4);
        shaped.Value(160, 9, 1);
        shaped.BankOffset(136, raw);
        shaped.BankOffset(137, raw);
        shaped.LongValue(14, 90);
        shaped.EndRegion();
    }
    shaped.EndPatch();
    bank.AddPatch(shaped);
    const std::vector<uint8_t> bankBytes = bank.Build();
    bool ok = WriteSeed(dir, "soundbanks", 0, BytesOf(bankBytes));
    // The demo music's ".mus" bank, which the music's stream layer reads whole and registers.
    ok &= WriteSeed(dir, "soundbanks", 1, BytesOf(BuildDemoMusicBank()));

    EffectPresetWriter preset;
    preset.AddUnit(1, 6, 1, 200);
    for (uint8_t kind = 0; kind < 10; kind++)
        preset.AddUnit(2, kind, kind == 9 ? 0x12 : (uint8_t)(1 + kind % 2), 3000, 1200, 300);
    for (uint32_t unit = 1; unit < 10; unit++)
        preset.Connect(2, unit, unit - 1, 1);
    preset.Connect(2, 8, 2, 2);
    ok &= WriteSeed(dir, "effectpresets", 0, BytesOf(preset.Build()));
    // The reverb presets the game applies to the effect bus.
    for (int i = 0; i < REVERB_PRESETS; i++)
        ok &= WriteSeed(dir, "effectpresets", 1 + i, BytesOf(BuildDemoReverbPreset(i)));

    AudioModuleWriter module("fuzzmod");
    const uint32_t patches = module.AddPatchList({0, 1});
    AudioModuleWriter::ClassSpec spec;
    spec.Name = "FuzzPlayer";
    spec.Release = true;
    spec.Variables = {"FuzzLevel"};
    spec.MessageWords = 3;
    spec.Functions = {{"FuzzTrigger", 2}};
    spec.Own = VoiceNodeBytes(patches, {{0, 4096}, {2, 30000}, {6, 8000}}, true);
    spec.VoiceNodes = {0};
    module.AddClass(spec);
    module.SetBank(0, bankBytes);
    ok &= WriteSeed(dir, "audiomodules", 0, BytesOf(module.Build()));
    // The demo's bank-list images.
    std::vector<DemoFile> audio;
    AppendDemoAudioFiles(audio);
    int index = 10;
    for (const DemoFile &f : audio)
        if (f.Name.size() > 4 && f.Name.compare(f.Name.size() - 4, 4, ".abk") == 0)
            ok &= WriteSeed(dir, "audiomodules", index++, BytesOf(f.Data));
    return ok;
}

// Speech seeds: a bank with groups, history and copies before an event table
// whose events reach conditions, argument masks and keys, links, table
// variables, follow-ups and named calls; and the same cut inside the table.
static bool WriteSpeechDataSeeds(const std::string &dir)
{
    SpeechBankDesc bank;
    bank.Id = 1;
    bank.FeatureCount = 2;
    for (int k = 0; k < 6; k++)
    {
        bank.Starts.push_back((uint16_t)(2 * k));
        bank.Features.push_back({(uint8_t)(k % 3), (uint8_t)(k % 2)});
    }
    bank.End = 12;
    bank.Groups = 2;
    bank.HistorySize = 3;
    bank.History = {1, 4};
    bank.ArgumentLimit = 2;
    const ByteWriter bankBytes = WriteSpeechBank(bank);

    SpeechAlternativeDesc linked;
    linked.LinkCount = 1;
    linked.Required = 1u << 31;
    linked.Care = 1u << 31;
    linked.ArgumentMasks = {0x3};
    linked.Slots.push_back(SpeechSlotDesc{1, 1, 2, {SpeechEntryDesc{0x7, 254, 0, 0x80}, SpeechEntryDesc{0x3, 2, 255, 0}}});
    linked.Slots.push_back(SpeechSlotDesc{1, 0, 0, {SpeechEntryDesc{0x7, 255, 255, 0x80}, SpeechEntryDesc{0x3, 254, 255, 0}}});
    SpeechAlternativeDesc plain;
    plain.Weight = 0x23;
    plain.Slots.push_back(SpeechSlotDesc{1, 0, 0, {SpeechEntryDesc{}}});
    SpeechEventDesc event;
    event.Priority = 3;
    event.Lifetime = 100;
    event.RepeatMax = 2;
    event.Conditions = {SpeechConditionDesc{4, 1, 0}};
    event.ArgumentMaskArguments = {1};
    event.Alternatives = {linked, plain};
    SpeechEventDesc keyed = event;
    keyed.Flags = 0x08 | 0x10 | 0x20;
    keyed.ArgumentCodes = 0x9;
    keyed.FollowUps = {0};
    SpeechTableDesc table;
    table.Byte8 = 3;
    table.Byte9 = 4;
    table.VariableCount = 2;
    table.Events = {event, keyed};
    table.InterfaceId = 9;
    table.Calls = {{"SpeechEvent0", 0}};
    const ByteWriter tableBytes = WriteSpeechTable(table);
    bool ok = true;
    for (size_t cut : {(size_t)0, tableBytes.Size() / 2})
    {
        ByteWriter seed;
        seed.WriteU16((uint16_t)bankBytes.Size());
        seed.WriteBytes(bankBytes.Data(), bankBytes.Size());
        seed.WriteBytes(tableBytes.Data(), tableBytes.Size() - cut);
        ok &= WriteSeed(dir, "speechdata", cut == 0 ? 0 : 1, seed);
    }
    return ok;
}

// Music seeds: a block of two parts with every node kind, remap lists, and
// events of every action code; and the same block cut in its offset table.
static bool WriteMusicDataSeeds(const std::string &dir)
{
    MusicDataDesc desc;
    desc.Id = 1;
    for (int s = 0; s < 4; s++) desc.Segments.push_back(MusicSegmentDesc{(uint32_t)(4096 * s), 2000});
    desc.Tempo = {{0, 4, 2000, 4}, {0, 3}};
    desc.Remaps = {{2u << 16 | 3}};
    desc.Fades = {0x64};
    MusicNodeDesc node;
    auto add = [&](int16_t kind, uint8_t part, std::vector<MusicBranchDesc> branches) {
        node = MusicNodeDesc{};
        node.Kind = kind;
        node.Part = part;
        node.Bars = 2;
        node.BeatsPerBar = 4;
        node.Loop = kind == 2;
        node.Branches = std::move(branches);
        desc.Nodes.push_back(node);
    };
    add(1, 0, {{0, 31, 1}, {32, 127, 2}});
    add(-1, 0, {{0, 0, 3}, {1, 15, 4}});
    add(0, 0, {{0, 127, 5}});
    add(2, 0, {{0, 127, 0}});
    add(-2, 0, {{0, 63, 0}, {64, 127, 6}});
    add(-3, 0, {{0, 127, 3}});
    add(3, 1, {{0, 127, 6}});
    desc.Nodes[1].Count = 3;
    desc.Nodes[2].Remap = 1;
    desc.Nodes[2].Random = true;
    for (int code = 1; code <= 17; code++)
    {
        MusicEventDesc event;
        event.TimeOut = code == 2 ? 3000 : 0;
        MusicActionDesc action;
        action.Mask = 0x12000003;
        action.Code = (uint8_t)code;
        action.ConditionKind = (uint8_t)(code % 6);
        action.Block = (uint8_t)(code % 4);
        action.Comparison = (uint8_t)(code % 7);
        action.Limit = code == 1 ? 500 : 0;
        action.Parameter = code == 4 ? 0xFF0006u : code == 3 ? 0x10 : code == 12 ? 2 : (uint32_t)(code * 0x01010101u);
        event.Actions = {action, action};
        desc.Events.push_back(event);
    }
    const ByteWriter block = WriteMusicData(desc);
    ByteWriter cut;
    cut.WriteBytes(block.Data(), block.Size() - 40);
    // The demo's "MusicSFX.mpf": 55 nodes, one event a node.
    ByteWriter demo;
    const std::vector<uint8_t> music = BuildDemoMusicData();
    demo.WriteBytes(music.data(), music.size());
    return WriteSeed(dir, "musicdata", 0, block) && WriteSeed(dir, "musicdata", 1, cut) &&
           WriteSeed(dir, "musicdata", 2, demo);
}

// Interface-table seeds: a table of every kind of entry with names the game resolves, and one
// whose last name runs off the end of its block.
static bool WriteInterfaceTableSeeds(const std::string &dir)
{
    InterfaceTableWriter writer(21317);
    writer.AddFunction("NIS_Select_Start");
    writer.AddFunction("SoundFX_Select");
    writer.AddClass("FX_NITROUS");
    writer.AddClass("FX_SKID");
    writer.AddClass("FX_Weather");
    writer.AddVariable("MasterVolume", 32767);
    const ByteWriter table = writer.Build();
    ByteWriter cut;
    cut.WriteBytes(table.Data(), table.Size() - 6);
    return WriteSeed(dir, "interfacetable", 0, table) && WriteSeed(dir, "interfacetable", 1, cut);
}

// Style seeds: the demo's moment table as a payload (records from its first byte), and one cut short.
// Peer-message seeds: a digest, a style report of one moment and a car state, each after its kind byte.
static bool WriteStyleAndPeerSeeds(const std::string &dir)
{
    ChunkWriter w;
    WriteStyleMomentChunk(w, GetDemoStyleMoments(), 39);
    const size_t records = 39 * 48;
    ByteWriter table, cut;
    table.WriteBytes(w.Bytes().Data() + w.Bytes().Size() - records, records);
    cut.WriteBytes(w.Bytes().Data() + w.Bytes().Size() - records, records - 1);
    bool ok = WriteSeed(dir, "stylemoments", 0, table) && WriteSeed(dir, "stylemoments", 1, cut);

    const uint8_t digest[] = {3, 1, 0x12, 0x34, 0x56, 0x78};
    const uint8_t report[] = {5, 1, 0, 0, 0, 1, 0, 0, 0, 100, 1, 21, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0x80, 0x3F};
    uint8_t state[48] = {0x81, 1, 0xF0};
    for (size_t i = 3; i < sizeof(state); i++)
        state[i] = (uint8_t)(i * 37);
    const struct
    {
        const uint8_t *Bytes;
        size_t Size;
    } peers[] = {{digest, sizeof(digest)}, {report, sizeof(report)}, {state, sizeof(state)}};
    int index = 0;
    for (const auto &p : peers)
    {
        ByteWriter b;
        b.WriteBytes(p.Bytes, p.Size);
        ok &= WriteSeed(dir, "peermessages", index++, b);
    }
    // A run of in-race packets: a car description in three fragments from key 0 to the host,
    // a car state and a score from key 1, then a welcome and a host state to the client.
    ByteWriter run;
    run.WriteU8(0x40);
    const auto packet = [&run](uint8_t flags, const std::vector<uint8_t> &bytes) {
        run.WriteU8((uint8_t)bytes.size());
        run.WriteU8(flags);
        run.WriteBytes(bytes.data(), bytes.size());
    };
    const int lengths[3] = {760, 760, 14 * 8};
    for (int i = 0; i < 3; i++)
    {
        std::vector<uint8_t> f = {1, (uint8_t)(i + 1), 3, (uint8_t)(lengths[i] >> 8), (uint8_t)lengths[i]};
        for (int b = 0; b < lengths[i] / 8; b++)
            f.push_back(i == 0 && b < 4 ? (b == 3 ? 1 : 0) : i == 0 && b == 4 ? 1 : (uint8_t)(b * 11));
        packet(0xC0, f);
    }
    packet(0x81, {2, 0x40, 0xF0, 0, 0, 0x28, 0x10, 0, 0, 0x20, 0xAB, 0xCD, 0xEF, 0x01});
    packet(0x81, {5, 2, 0, 0, 0, 1, 0, 0, 0, 100, 0});
    packet(0x40, {0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0});
    packet(0x40, {13, 0, 0, 0, 6, 0x41, 0x20, 0, 0});
    ok &= WriteSeed(dir, "peermessages", index++, run);
    return ok;
}

// Network seeds: tag-field records with every value encoding (a zero byte
// then a second record or name), address, date and UTF-8 texts, and ICMP
// datagrams with and without their IPv4 header.
// Transport feed steps (an operation byte, a length byte, the bytes): datagrams and stream
// pieces from the peer (0) or a stranger (1), the owner's sends (2) and the clock (3).
static void Step(std::vector<uint8_t> *out, uint8_t op, std::vector<uint8_t> bytes)
{
    out->push_back(op);
    out->push_back((uint8_t)bytes.size());
    out->insert(out->end(), bytes.begin(), bytes.end());
}

static std::vector<uint8_t> Words(uint32_t word0, uint32_t word1, const std::string &payload)
{
    std::vector<uint8_t> d;
    for (uint32_t w : {word0, word1})
        for (int i = 0; i < 4; i++) d.push_back((uint8_t)(w >> (8 * i)));
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

static bool WriteTransportSeeds(const std::string &dir)
{
    bool ok = true;
    const std::string two(1, (char)2);
    std::vector<std::vector<uint8_t>> udp(3), tcp(2), srp(2);
    Step(&udp[0], 0, Words(101, 100, "twenty bytes of data"));
    Step(&udp[0], 2, {'h', 'e', 'l', 'l', 'o'});
    Step(&udp[0], 0, Words(4, 101, ""));
    Step(&udp[0], 3, {50});
    Step(&udp[1], 0, Words(0x20000000u + 103, 100, "ccc" + std::string("bb") + two + "aa" + two));
    Step(&udp[1], 0, Words(0x10000000u + 106, 100, "bb" + std::string("aa") + two));
    Step(&udp[1], 0, Words(6, 100, "unreliable"));
    Step(&udp[2], 2, {'a', 'b'});
    Step(&udp[2], 6, {'u'});
    Step(&udp[2], 3, {200});
    Step(&udp[2], 1, Words(1, 12345, ""));
    Step(&udp[2], 0, Words(3, 0x01234567u, ""));
    Step(&tcp[0], 0, {5, 0, 'h', 'e', 'l', 'l', 'o'});
    Step(&tcp[0], 0, {2});
    Step(&tcp[0], 0, {0, 'h', 'i'});
    Step(&tcp[0], 2, {'a', 'b', 'c'});
    Step(&tcp[0], 3, {20});
    Step(&tcp[1], 0, {0, 0, 0, 0, 3, 0, 'a'});
    Step(&tcp[1], 0, {'b', 'c', 0xFF, 0x7F});
    Step(&srp[0], 0, {18});
    Step(&srp[0], 0, {128, 'a'});
    Step(&srp[0], 0, {128, 'a'});
    Step(&srp[0], 0, {130, 'c'});
    Step(&srp[0], 2, {'a', 'b', 'c'});
    Step(&srp[0], 0, {192});
    Step(&srp[1], 0, {18});
    Step(&srp[1], 1, {129, 'x'});
    Step(&srp[1], 0, {64, 'u'});
    Step(&srp[1], 6, {'v'});
    Step(&srp[1], 3, {100});
    Step(&srp[1], 0, {20});
    // Serial line frames: 'G' 'S' L ~L, the words, the payload, the checksum, CR LF.
    std::vector<std::vector<uint8_t>> serial(2);
    auto frame = [](uint32_t word0, uint32_t word1, const std::string &payload) {
        std::vector<uint8_t> f = {'G', 'S', (uint8_t)payload.size(), (uint8_t)~(uint8_t)payload.size()};
        const std::vector<uint8_t> body = Words(word0, word1, payload);
        f.insert(f.end(), body.begin(), body.end());
        uint16_t c = 0;
        for (uint8_t b : body) c = (uint16_t)(c * 13 + b);
        f.insert(f.end(), {(uint8_t)c, (uint8_t)(c >> 8), 13, 10});
        return f;
    };
    Step(&serial[0], 0, frame(1, 0x99, ""));
    Step(&serial[0], 0, frame(101, 100, "first"));
    Step(&serial[0], 1, {'a', 'b', 'c'});
    Step(&serial[0], 0, frame(103, 101, "gap"));
    Step(&serial[0], 0, frame(4, 101, ""));
    Step(&serial[0], 2, {70});
    Step(&serial[0], 0, frame(3, 0x99, ""));
    std::vector<uint8_t> damaged = frame(101, 100, "bad");
    damaged[3] ^= 1;
    Step(&serial[1], 0, frame(1, 0x42, ""));
    Step(&serial[1], 3, {});
    Step(&serial[1], 1, {'x'});
    Step(&serial[1], 0, damaged);
    Step(&serial[1], 0, {'G', 'S'});
    const std::vector<uint8_t> second = frame(101, 101, "second");
    Step(&serial[1], 0, std::vector<uint8_t>(second.begin() + 2, second.end()));
    Step(&serial[1], 2, {255});
    Step(&serial[1], 2, {255});
    // Game link datagrams: data, a big-endian timing block when the type has 0x40, the type last.
    std::vector<std::vector<uint8_t>> link(2);
    const std::vector<uint8_t> block = {0, 0, 0, 100, 0, 1, 0, 0, 0, 40, 0, 0};
    std::vector<uint8_t> timed = {'r', 'a', 'c', 'e'};
    timed.insert(timed.end(), block.begin(), block.end());
    timed.push_back(5 | 0x40);
    Step(&link[0], 3, {200});
    Step(&link[0], 0, timed);
    Step(&link[0], 0, {'u', 'n', 6});
    Step(&link[0], 0, {2, 0, 'e', 1});
    Step(&link[0], 1, {});
    Step(&link[0], 0x52, {'s', 'e', 'n', 'd'});
    Step(&link[0], 1, {64});
    Step(&link[1], 0, block);
    Step(&link[1], 0, std::vector<uint8_t>(block.begin(), block.end() - 1));
    Step(&link[1], 3, {255});
    Step(&link[1], 0x62, {'u'});
    Step(&link[1], 0, {3});
    Step(&link[1], 0x0A, std::vector<uint8_t>(255, 'x'));
    const struct
    {
        const char *Target;
        const std::vector<std::vector<uint8_t>> *Seeds;
    } sets[] = {{"udpdatagram", &udp}, {"tcpstream", &tcp}, {"srp", &srp}, {"serialframe", &serial}, {"gamelink", &link}};
    for (const auto &set : sets)
    {
        int index = 0;
        for (const std::vector<uint8_t> &seed : *set.Seeds)
        {
            ByteWriter b;
            b.WriteBytes(seed.data(), seed.size());
            ok &= WriteSeed(dir, set.Target, index++, b);
        }
    }
    return ok;
}

static bool WriteNetSeeds(const std::string &dir)
{
    const std::string records[] = {
        std::string("NAME=racer1\nROOM=3\nS=\"a b%25\"\nB=$00ff10\nP=^\xC8\xD2\x81\nL=a,ff,-1\nD=2004.10.5 7:03:09\n", 77) +
            std::string("\0ROOM=4\n:\nX=1\n", 14),
        std::string("~NOTE=x\n=\nT=PING\nF=@a3\nAD=10.0.0.1\n\0NAME", 40),
        "L=0000000a,0000000b\nE=$4000\nI=\"%%%4\"",
    };
    const std::string texts[] = {"1.2.3.4:80:81", "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                                 "a\xC3\xA9\xE2\x82\xAC", "10.0.0.256", "$7f000001"};
    bool ok = true;
    int index = 0;
    for (const std::string &r : records)
    {
        ByteWriter b;
        b.WriteBytes(r.data(), r.size());
        ok &= WriteSeed(dir, "tagfield", index++, b);
    }
    index = 0;
    for (const std::string &t : texts)
    {
        ByteWriter b;
        b.WriteBytes(t.data(), t.size());
        ok &= WriteSeed(dir, "netaddr", index++, b);
    }
    // Lobby server commands: a choice byte (command, connection), a two-byte length, the body.
    const struct
    {
        uint8_t Choice;
        const char *Body;
    } commands[] = {
        {7, "NAME=Driver\nPASS=abcd1234\nMAIL=d@example.org\nBORN=19991231\nGEND=F\nSPAM=YN\n"},
        {6, "NAME=Driver\nPASS=abcd1234\n"},
        {10, "PERS=Second\n"},
        {9, "PERS=Second\nMID=$0011\n"},
        {14, "TEXT=\"C=0600Aabcdefghij R=fg==\"\n"},
        {13, "PERS=Fuzzy\n"},
        {12, "PERS=Second\n"},
        {11, "PERS=Second\n"},
        {32 + 9, "PERS=Fuzzy\n"},
        {64 + 0, "VERS=x\n"},
    };
    auto writeCommands = [&](const char *target, int index, const auto &list) {
        ByteWriter w;
        for (const auto &c : list)
        {
            const size_t length = std::strlen(c.Body);
            const uint8_t head[3] = {c.Choice, uint8_t(length >> 8), uint8_t(length)};
            w.WriteBytes(head, 3);
            w.WriteBytes(c.Body, length);
        }
        return WriteSeed(dir, target, index, w);
    };
    ok &= writeCommands("lobbyserver", 0, commands);
    ByteWriter lobbyFrames;
    const uint8_t frame[] = {'n', 'e', 'w', 's', 0, 0, 0, 0, 0, 0, 0, 19, 'N', 'A', 'M', 'E', '=', '7', 0,
                             'a', 'u', 't', 'h', 0, 0, 0, 0, 0, 0, 0, 11};
    lobbyFrames.WriteBytes(frame, sizeof(frame));
    ok &= WriteSeed(dir, "lobbyserver", 1, lobbyFrames);
    // Two players' games: the first persona makes and starts, the second (connection 3) searches,
    // joins and gets ready; a second game is joined, left and deleted.
    const struct
    {
        uint8_t Choice;
        const char *Body;
    } games[] = {
        {17, "NAME=001.Fuzz\nMAXSIZE=4\nMINSIZE=2\nCUSTFLAGS=67108880\nPARAMS=\"TRACK=1 DIR=0 LAPS=2\"\nPASS=pw\n"},
        {96 + 23, "CUSTMASK=0\nSYSMASK=0\nCOUNT=10\n"},
        {96 + 18, "NAME=001.Fuzz\nPASS=pw\n"},
        {96 + 21, "NAME=001.Fuzz\nUSERFLAGS=134217728\n"},
        {21, "NAME=001.Fuzz\nSYSFLAGS=4096\n"},
        {22, "NAME=001.Fuzz\nKICK=Nobody\n"},
        {17, "NAME=002.Again\nMAXSIZE=2\n"},
        {96 + 18, "NAME=002.Again\n"},
        {96 + 19, "NAME=002.Again\n"},
        {20, "NAME=002.Again\n"},
    };
    ok &= writeCommands("lobbyserver", 2, games);
    // The game room: a change of the own game, the start with its players, a search's game, the
    // race results in both forms.
    const struct
    {
        uint8_t Choice;
        const char *Body;
    } room[] = {
        {5, "N=Me\nA=81.2.3.4\nG=7\n"},
        {1, "IDENT=7\nNAME=012.Race\nHOST=Me\nCOUNT=3\nOPPO0=Me\nOPPO1=Ann\nOPFLAG1=134217728\nOPPO2=Bob\n"},
        {4 | 0x80, "IDENT=9\nNAME=013.Other\nCOUNT=1\nOPPO0=Cid\nADDR0=10.0.0.3\nPARAMS=\"TRACK=2 DIR=1 LAPS=3\"\n"},
        {0, "IDENT=7\nNAME=012.Race\nHOST=Me\nCOUNT=3\nAUTH=0123456789abcdef0123456789abcdef\nSEED=5\n"
            "OPPO0=Me\nADDR0=81.2.3.4\nLADDR0=192.168.1.2\nOPPO1=Ann\nADDR1=81.2.3.4\nLADDR1=192.168.1.3\n"
            "OPPO2=Bob\nADDR2=90.1.1.1\nLADDR2=10.0.0.9\n"},
        {2, "OPPO0=Me\nSTAT0=1\nOPPO1=Ann\nSTAT1=2\nTIME=4521\n"},
        {3, "OPPO0=Me\nDATA0=\"a,14,1,5,1ff\"\nOPPO1=Ann\nDATA1=1,2,0,7,3\n"},
        {6, "IDENT=8\nNAME=014.Joined\nHOST=Ann\nCUSTFLAGS=33554433\nSYSFLAGS=262144\nPARAMS=\"TRACK=5 ORP=2 ORT=3\"\n"},
    };
    ok &= writeCommands("lobbygame", 0, room);
    // The status object of an online screen: a login refused ("imst") with a body, a retry, the
    // login accepted, a tick, a persona refused, the car upload refused then a cancel of the wait
    // and its resume; then a connect failure for a status object that has gone.
    const struct
    {
        uint8_t Choice;
        const char *Body;
    } status[] = {
        {1, "imstREASON=bad"}, {6, ""}, {1, ""}, {5, ""}, {2, "pnfdNAME=Racer"}, {4, "xxxx"},
        {6 | 8, ""}, {6 | 16, ""}, {0x80, "none"}, {5, ""}, {3, "rankTEXT=\"a\""},
    };
    ok &= writeCommands("olstatus", 0, status);
    // The challenge screen: two invitations (a ranked breakaway one and one with hostile indexes
    // and a password), the screen for the first, a press of accept, a tick, the screen for the
    // second, its withdrawal and accept, decline-and-block confirmed, and a messenger accept.
    const struct
    {
        uint8_t Choice;
        const char *Body;
    } challenge[] = {
        {0, "0GAMEID=41 GAMENAME=05.Docks GAMEMODE=8 RANKED=1 OTRPTS=5 BRKTIME=4"},
        {1, "1GAMEID=42 GAMENAME=06.Loop GAMEMODE=0 OTRPTS=-7 BRKTIME=99 PASSWORD=abcdefghijklmnopqrstuvwxyz0123456789"},
        {3, "0"}, {4, ""}, {5 | 24, ""}, {3 | 8, "1"}, {2, "142"}, {4, ""}, {5 | 40, ""},
        {6, "0"}, {7, ""},
    };
    ok &= writeCommands("challenge", 0, challenge);
    // The game room's chat box: the line width, then operations (0 add a text, 1 a lobby chat
    // line, 2 scroll up, 3 scroll down, 4 redraw), each text after its length byte. A wide box with
    // both kinds of text scrolled; a narrow one with a long text, ending in a text repeated (the
    // length's top two bits set, the text the rest of the input); no width at all.
    {
        auto text = [](ByteWriter &b, uint8_t op, const char *t, uint8_t repeat = 0) {
            b.WriteU8(op);
            b.WriteU8((uint8_t)(repeat | std::strlen(t)));
            b.WriteBytes(t, std::strlen(t));
        };
        ByteWriter wide, narrow, none;
        wide.WriteU8(200);
        text(wide, 0, "Welcome to the room");
        text(wide, 1, "Ann: ready when you are");
        for (uint8_t op : {2, 3, 4}) wide.WriteU8(op);
        narrow.WriteU8(24);
        text(narrow, 0, "a line far longer than the box is wide");
        for (uint8_t op : {2, 2, 3}) narrow.WriteU8(op);
        text(narrow, 1, "wrap", 0xC0);
        none.WriteU8(0);
        text(none, 1, "Bob: hi");
        none.WriteU8(4);
        ok &= WriteSeed(dir, "chatbox", 0, wide) && WriteSeed(dir, "chatbox", 1, narrow) &&
              WriteSeed(dir, "chatbox", 2, none);
    }
    // The online screens: two friends and a message, the overlay opened and stepped through, the
    // message dialog with a long line added and scrolled, the mouse over it; then the overall
    // rankings answered (own statistics, the own place, a ladder of five) and stepped, the career
    // view of a ladder name answered.
    const struct
    {
        uint8_t Choice;
        const char *Body;
    } screens[] = {
        {0, "\x01" "amy"}, {0, "\x03" "ben"}, {1, "\x04" "amyhello there, race me at the docks tonight"}, {6, "x"},
        {8 | (1 << 4), "\x01"}, {8 | (1 << 4), "\x07"}, {6 | (2 << 3), "x"},
        {11, "a line long enough to wrap twice over in the conversation's box, with words of every length"},
        {8 | (5 << 4), "\x0c"}, {8 | (5 << 4), "\x02"}, {10, "\xF0\x40\x03\x01"}, {12, ""},
        {5, "CIRCUIT_TIER_POINTS=0,400,1000,2000,3500,5500,8000,11000,15000,20000\n"}, {6 | (6 << 3), "x"},
        {4, "PERS=Racer\nSTAT=0,1,2,3,4,5,6,7,1194\n"}, {4 | 0x80, "\x01" "Racer"},
        {4 | 0x80, "\x05" "Ann\x7f\x01\x02\x03\x04\x05" "Bob\x20\x02"}, {8 | (9 << 4), "\x07"}, {8 | (9 << 4), "\x01"},
        {6 | (8 << 3), "Ann"}, {4, "PERS=Ann\nSTAT=1,2,3\n"}, {12 | (3 << 4), ""},
    };
    ok &= writeCommands("olscreens", 0, screens);
    // Race reports: two players' agreeing results for the two-player game,
    // then a report cut short and one that is no base64.
    {
        OnlineResultsMessage m = {};
        m.Count = 2;
        m.Racers[0].Skin = 0;
        m.Racers[0].Place = 2;
        m.Racers[0].Problems[3] = 1;
        m.Racers[1].Skin = 1;
        m.Racers[1].Place = 1;
        uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
        BitWriter w(bytes, sizeof(bytes));
        WriteOnlineResults(&w, m);
        char text[1100];
        const int length = bBase64Encode(bytes, w.GetByteCount(), text, sizeof(text), 0);
        const struct
        {
            uint8_t Choice; // bits 0-1 the reporter, 2-3 the game
            std::string Results;
        } reports[] = {{4 | 0, std::string(text, (size_t)length)},
                       {4 | 1, std::string(text, (size_t)length)},
                       {8 | 2, std::string(text, (size_t)length / 2)},
                       {0, "%%%%"}};
        ByteWriter rank;
        for (const auto &r : reports)
        {
            const uint8_t head[3] = {r.Choice, uint8_t(r.Results.size() >> 8), uint8_t(r.Results.size())};
            rank.WriteBytes(head, 3);
            rank.WriteBytes(r.Results.data(), r.Results.size());
        }
        ok &= WriteSeed(dir, "rankreport", 0, rank);
    }
    // Chat: a room message, a private one, an invitation, its withdrawal and a decline.
    {
        const struct
        {
            uint8_t Choice; // bits 0-1 the sender, 2-7 seconds waited first
            const char *Body;
        } messages[] = {{0, "TEXT=hello\nATTR=G\n"},
                        {1, "TEXT=psst\nPRIV=ann\n"},
                        {0, "TEXT=\"GAMEID=7 GAMENAME=05.Run\"\nPRIV=Bob\nATTR=EPQ\n"},
                        {4 * 60 + 0, "TEXT=7\nPRIV=Bob\nATTR=EP0\n"},
                        {2, "TEXT=7\nPRIV=Ann\nATTR=EP2\n"}};
        ByteWriter chat;
        for (const auto &m : messages)
        {
            const size_t length = std::strlen(m.Body);
            const uint8_t head[3] = {m.Choice, uint8_t(length >> 8), uint8_t(length)};
            chat.WriteBytes(head, 3);
            chat.WriteBytes(m.Body, length);
        }
        ok &= WriteSeed(dir, "invites", 0, chat);
    }
    // The messenger: a server's answers and updates between the player's requests, and
    // three users' commands to the service (friend request and answer, presence, a
    // message, a search, a block).
    {
        struct Entry
        {
            uint8_t Choice;
            const char *Body;
        };
        const Entry fromServer[] = {{13, ""},
                                    {4, ""},
                                    {0, "USER=bob\nFLAG=4"},
                                    {1, "USER=bob\nSHOW=AWAY\nPROD=x"},
                                    {2, "USER=zoe\nBODY=hi"},
                                    {0x81, "carl"},
                                    {5, "ID=1"},
                                    {0x84, "bob"},
                                    {0x80 | 10, "zoe"},
                                    {0x86, "bo"},
                                    {8, "ID=3\nUSER0=bob"}};
        const Entry toService[] = {{0, "USER=Bob\nID=1\nLIST=B\nPRES=Y"},
                                   {1 | 4 << 2, "USER=Ann\nID=2\nANSW=Y"},
                                   {9 << 2, "SHOW=AWAY\nSTAT=EX=1"},
                                   {7 << 2, "TYPE=C\nUSER=Cid/x\nBODY=hi"},
                                   {2 | 10 << 2, "ID=3\nUSER=a\nMAXR=20"},
                                   {2, "USER=Ann\nID=3\nLIST=I"},
                                   {0x80 | 2, ""}};
        ok &= writeCommands("messenger", 0, fromServer);
        ok &= writeCommands("messengerserver", 0, toService);
    }
    uint8_t echo[16 + 8] = {0, 0, 0, 0, 0, 0, 0, 7, 's', 'P', 'S', 'g', 0x40, 0xE2, 0x01, 0, 'I', 'D', '=', '0', '\n', 0, 0, 0};
    uint8_t withHeader[20 + sizeof(echo)] = {0x45, 0, 0, 44, 0, 0, 0, 0, 64, 1, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
    std::memcpy(withHeader + 20, echo, sizeof(echo));
    uint8_t exceeded[20 + 8 + 20 + 8] = {0x45};
    exceeded[20] = 11;
    exceeded[28] = 0x45;
    exceeded[54] = 0;
    exceeded[55] = 9;
    const struct
    {
        const uint8_t *Bytes;
        size_t Size;
    } datagrams[] = {{echo, sizeof(echo)}, {withHeader, sizeof(withHeader)}, {exceeded, sizeof(exceeded)}};
    index = 0;
    for (const auto &d : datagrams)
    {
        ByteWriter b;
        b.WriteBytes(d.Bytes, d.Size);
        ok &= WriteSeed(dir, "icmp", index++, b);
    }
    // Lobby frames in feed pieces (a length byte, then the bytes): a whole "news" reply, a
    // header-only "~png" cut in two, and a header declaring 11 bytes.
    const uint8_t frames[][40] = {
        {12, 'n', 'e', 'w', 's', 'n', 'e', 'w', '7', 0, 0, 0, 19, 7, 'N', 'A', 'M', 'E', '=', '7', 0},
        {5, '~', 'p', 'n', 'g', 0, 7, 0, 0, 0, 0, 0, 0, 12},
        {12, 'a', 'u', 't', 'h', 0, 0, 0, 0, 0, 0, 0, 11},
    };
    const size_t frameSizes[] = {21, 14, 13};
    index = 0;
    for (size_t i = 0; i < 3; i++)
    {
        ByteWriter b;
        b.WriteBytes(frames[i], frameSizes[i]);
        ok &= WriteSeed(dir, "lobbyframe", index++, b);
    }
    // Lobby messages: state byte, snapshot byte, then (tag byte, code byte, body, 0) each.
    const auto message = [](int tag, int code, const char *body) {
        return std::string(1, (char)tag) + (char)code + body + '\0';
    };
    const std::string messages[] = {
        std::string("\x03\x00", 2) + message(12, 0, "I=3\nN=Docks\nP=0") + message(13, 0, "Z=3:12,5:0"),
        std::string("\x00\x00", 2) + message(0, 0, "ADDR=127.0.0.1\nPORT=20992"),
        std::string("\x03\x01", 2) + message(21, 0, "IDENT=9\nNAME=r\nCOUNT=2\nOPPO0=a\nOPPO1=b") + message(2, 250, ""),
    };
    index = 0;
    for (const std::string &m : messages)
    {
        ByteWriter b;
        b.WriteBytes(m.data(), m.size());
        ok &= WriteSeed(dir, "lobbymessages", index++, b);
    }
    return ok;
}

// Render-packet programs: the "Gouraud" method's, a skinned one moving
// vertices on the processor, an instance walker, and one with a broken tag.
static bool WriteRenderPacketSeeds(const std::string &dir)
{
    using ZJGL::PacketTag;
    const uint32_t none = 0xFFFFFFFF, current = 0xFFFFFFFE;
    const std::vector<std::vector<uint32_t>> programs = {
        {PacketTag(69, 3), 0, none, PacketTag(1, 1), PacketTag(35, 2), 0, PacketTag(35, 2), 4, PacketTag(35, 2), 8,
         PacketTag(35, 2), 12, PacketTag(33, 1), PacketTag(5, 12), 0, 16, 0x42, none, none, current, 0, 0, 0, none,
         none, PacketTag(8, 6), 2, none, none, current, 0, PacketTag(48, 2), 2, 0},
        {PacketTag(33, 1), PacketTag(28, 4), 8, 4, 4, PacketTag(19, 3), 16, 64, PacketTag(22, 3), 0, 64,
         PacketTag(75, 6), 0, 16, 0x42, none, 0, PacketTag(47, 2), 2, 0},
        {PacketTag(33, 1), PacketTag(5, 12), 0, 16, 0x42, none, none, current, 0, 0, 0, none, none, PacketTag(66, 1),
         PacketTag(2, 3), 0, 8, PacketTag(50, 3), 1, 1, PacketTag(68, 1), PacketTag(62, 2), 1, PacketTag(77, 2), 1,
         PacketTag(8, 6), 2, none, none, current, 0, PacketTag(17, 1), 0},
        {PacketTag(32, 3), 0, 0, PacketTag(4, 6), 0, 0, 0, 0, 3, PacketTag(7, 4), 0, 0, 5, PacketTag(16, 0),
         PacketTag(16, 1)},
    };
    bool ok = true;
    int index = 0;
    for (const std::vector<uint32_t> &p : programs)
    {
        ByteWriter bytes;
        for (uint32_t word : p)
            bytes.WriteU32(word);
        ok &= WriteSeed(dir, "renderpackets", index++, bytes);
    }
    return ok;
}

// Front-end package files: the demo's packages (among them the main menu's icon strip and the
// on-screen keyboard; one stored compressed), the library they share, a font and a movie record.
static bool WriteFEPackageSeeds(const std::string &dir)
{
    bool ok = true;
    int index = 0;
    const char *groups[][2] = {{"UI_Main.fng", "UI_PC_Help_Bar.fng"}, {"loading_boot.fng", "PC_Loading.fng"},
                               {"LS_Demo_Marketing.fng", "UI_VirtualKeyboard.fng"},
                               {"UI_Options.fng", "UI_DemoScrollList.fng"}};
    for (const auto &group : groups)
    {
        ChunkWriter w;
        if (index == 0)
        {
            AddDemoFrontEndExtras(w);
            AddDemoFrontEndLibrary(w);
        }
        for (const char *package : group)
            if (package != nullptr)
                AddDemoFrontEndPackage(w, package);
        ByteWriter b;
        b.WriteBytes(w.Bytes().Data(), w.Bytes().Size());
        ok &= WriteSeed(dir, "fepackages", index++, b);
    }
    // Script records out of the ordinary: a header and a base value too short for their records,
    // a track index no object type has a template for, a key record of 2000 keys read twice, and
    // tracks selected before any script.
    FEngPackageDesc scripts;
    scripts.Name = "UI_ScriptRecords.fng";
    scripts.Resources = {{"FRONTEND\\FE_BUTTON.tga"}};
    for (uint32_t i = 0; i < 4; i++)
    {
        FEngObjectDesc o;
        o.Type = i == 3 ? 5 : 1;
        o.GUID = i + 1;
        o.ResourceIndex = o.Type == 1 ? 0 : 0xFFFF;
        o.Start = FEngObjectStart(o.Type, 10.0f * (float)i, 0, 1, 16, 16, 0xFFFFFFFF);
        FEngFields f;
        const uint8_t info[8] = {2, 4, 1, 0, 100, 0, 0, 0};
        switch (i)
        {
        case 0:
            f.Text(0x6E53, "Init").Raw(0x6853, info, 8).Raw(0x4946, info, 8).Raw(0x6254, info, 3);
            break;
        case 1:
        {
            const uint16_t missing = 40;
            f.Text(0x6E53, "Init").Words(0x6853, {0x001744B3u, 100, 0, 0}).Raw(0x6954, &missing, 2);
            const uint16_t colour = 0;
            f.Raw(0x6954, &colour, 2).Raw(0x7454, "\x03", 1);
            break;
        }
        case 2:
        {
            std::vector<uint32_t> keys;
            for (uint32_t k = 0; k < 2000; k++)
            {
                keys.push_back(k * 3);
                keys.push_back(0x3F800000u + k);
            }
            f.Text(0x6E53, "Init").Words(0x6853, {0x001744B3u, 6000, 1, 1}).Raw(0x4946, info, 8);
            f.Raw(0x644B, keys.data(), keys.size() * 4).Raw(0x644B, keys.data(), 24);
            break;
        }
        default:
            f.Raw(0x6954, "\x02\x00", 2).Raw(0x644B, info, 8).Words(0x4953, {0x12345678u}).Words(0x6C53, {5});
            break;
        }
        o.RawScripts.push_back(f);
        scripts.Objects.push_back(o);
    }
    ChunkWriter w;
    AddFEngPackageChunk(w, scripts, false);
    ByteWriter b;
    b.WriteBytes(w.Bytes().Data(), w.Bytes().Size());
    ok &= WriteSeed(dir, "fepackages", index++, b);
    return ok;
}

// Mix maps: the demo's four.
static bool WriteMixMapSeeds(const std::string &dir)
{
    bool ok = true;
    for (int i = 0; i < 4; i++)
    {
        const std::vector<uint8_t> map = BuildDemoMixMap(i);
        ByteWriter b;
        b.WriteBytes(map.data(), map.size());
        ok &= WriteSeed(dir, "mixmaps", i, b);
    }
    return ok;
}

// Engine sample files: a short sweep and a short falling deceleration layer
// (the demo's own are larger than the fuzzer's inputs).
static bool WriteGinSeeds(const std::string &dir)
{
    bool ok = true;
    for (int layer = 0; layer < 2; layer++)
    {
        EngineSweepParams p;
        p.Seconds = 0.1f;
        p.Cylinders = kDemoEngineSets[layer].Cylinders;
        if (layer == 1)
        {
            p.StartSpeed = 9000.0f;
            p.EndSpeed = 1000.0f;
        }
        const std::vector<uint8_t> file = BuildGinFile(SynthesizeEngineSweep(p));
        ByteWriter b;
        b.WriteBytes(file.data(), file.size());
        ok &= WriteSeed(dir, "ginfiles", layer, b);
    }
    return ok;
}

// Language chunks: the demo's English and German tables, a small one and one that gives a label
// two texts (the reader keeps it).
static bool WriteLanguageSeeds(const std::string &dir)
{
    bool ok = true;
    int index = 0;
    LanguageDesc small;
    small.Strings = {{1, "A"}, {2, "\x81\xa1"}};
    small.Map.SetLead(0x81, 2);
    small.Map.Set(2, 0xA1, 0x3042);
    for (const LanguageDesc &l : {DemoLanguage("ENGLISH"), DemoLanguage("GERMAN"), small})
    {
        ByteWriter b;
        std::vector<uint8_t> payload;
        std::string error;
        if (!BuildLanguagePayload(l, &payload, &error))
        {
            std::fprintf(stderr, "language seed %d refused: %s", index, error.c_str());
            return false;
        }
        b.WriteBytes(payload.data(), payload.size());
        ok &= WriteSeed(dir, "language", index++, b);
    }
    LanguageDesc twice = small;
    twice.Strings.push_back({1, "B"});
    const std::vector<uint8_t> payload = BuildUncheckedLanguagePayload(twice);
    ByteWriter b;
    b.WriteBytes(payload.data(), payload.size());
    ok &= WriteSeed(dir, "language", index++, b);
    return ok;
}

// Credits files: the demo's three (little-endian, big-endian, German with a long line), one
// without any line break, one of an odd size and one of a single byte.
static bool WriteCreditsSeeds(const std::string &dir)
{
    std::vector<DemoFile> files;
    AppendDemoCreditsFiles(files);
    std::vector<uint8_t> unbroken = EncodeCreditsText({std::string(200, 'w') + " " + std::string(50, 'x')}, false, "");
    std::vector<uint8_t> odd = files[0].Data;
    odd.push_back(0x41);
    files.push_back({"UNBROKEN", unbroken});
    files.push_back({"ODD", odd});
    files.push_back({"BYTE", {0xFE}});
    bool ok = true;
    int index = 0;
    for (const DemoFile &f : files)
    {
        ByteWriter b;
        b.WriteBytes(f.Data.data(), f.Data.size());
        ok &= WriteSeed(dir, "credits", index++, b);
    }
    return ok;
}

// Fonts: a layout header and text, then an ASCII font's payload from its texture name on.
static bool WriteFontSeeds(const std::string &dir)
{
    bool ok = true;
    const struct
    {
        uint32_t Flags;
        uint16_t Wrap;
        uint8_t Justification;
        const char *Text;
    } cases[] = {{0, 100, 5, "Two words^and $ICON$ a line"}, {0x200, 60, 2, "WRAPANYWHERE AT ALL"},
                 {0x20, 0, 8, "one^line\r"}};
    int index = 0;
    for (const auto &c : cases)
    {
        ChunkWriter w;
        AddFEngFontChunk(w, FEngAsciiFont("SEED", "FE_FONT", 16));
        ByteWriter b;
        b.WriteU32(c.Flags);
        b.WriteU16(c.Wrap);
        b.WriteU8(c.Justification);
        b.WriteU8(4);
        for (size_t i = 0; i < 64; i++)
            b.WriteU16(i < std::strlen(c.Text) ? (uint8_t)c.Text[i] : 0);
        b.WriteBytes(w.Bytes().Data() + 8 + 256, w.Bytes().Size() - 8 - 256);
        ok &= WriteSeed(dir, "fonts", index++, b);
    }
    return ok;
}

// Movie seeds: a MAD key frame and a predicted frame of 32 x 16 with moved blocks; a subtitle
// text with every column.
static bool WriteMovieSeeds(const std::string &dir)
{
    MadBitWriter key;
    for (int mb = 0; mb < 2; ++mb)
        for (int b = 0; b < 6; ++b)
        {
            key.PutDc(10 * b - 20);
            key.PutRunLevel(b, 2);
            key.PutRunLevel(40, -300);
            key.PutEndOfBlock();
        }
    MadBitWriter moved;
    for (int mb = 0; mb < 2; ++mb)
    {
        moved.Put(0x1, 2);
        moved.Put(0x2D, 6);
        moved.PutMotion(16);
        moved.PutMotion(-3);
        for (int b = 0; b < 6; ++b)
            if (0x2D & (1 << b))
                moved.PutMotion(b - 2);
            else
                moved.PutDc(b), moved.PutEndOfBlock();
    }
    ByteWriter stream;
    for (const auto &chunk : {WriteMadFrameChunk("MADk", 2184533, 32, 16, 8, key),
                              WriteMadFrameChunk("MADm", 2184533, 32, 16, 8, moved),
                              WriteMadFrameChunk("MADe", 2184533, 32, 16, 8, moved)})
        stream.WriteBytes(chunk.data(), chunk.size());
    ByteWriter text;
    const char subtitles[] = "FRAME\tSTRINGID\tX\tY\tWIDTH\tHEIGHT\tJUSTIFY_X\tJUSTIFY_Y\tSHAPE\tA\tR\tG\tB\r\n"
                             "0\t5\t10\t20\t300\t40\tleft\tTop\t1\t255\t300\t0\t-1\r\n"
                             "100\t6\t\t\t\t\tmiddle\tbottom\n";
    text.WriteBytes(subtitles, sizeof subtitles - 1);
    // A movie file: the frames with a sound header and data chunk between them, then an end chunk.
    ByteWriter file;
    const uint8_t soundHeader[] = {'S', 'C', 'H', 'l', 16, 0, 0, 0, 'P', 'T', 0, 0, 0xFE, 0, 0, 0};
    const uint8_t soundData[] = {'S', 'C', 'D', 'l', 16, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0};
    file.WriteBytes(soundHeader, sizeof soundHeader);
    file.WriteBytes(stream.Bytes().data(), stream.Bytes().size());
    file.WriteBytes(soundData, sizeof soundData);
    const uint8_t end[8] = {0, 0, 0, 0, 8, 0, 0, 0};
    file.WriteBytes(end, sizeof end);
    // The wrapped format: a header of 32 x 16 at 30 frames a second, a key and an inter frame.
    ByteWriter wrapped;
    const uint8_t header[32] = {'M', 'V', 'h', 'd', 32, 0, 0, 0, 0, 0, 0, 0, 32, 0, 16, 0,
                                0,   0,   0,   0,   0,  0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 0};
    const uint8_t keyFrame[12] = {'M', 'V', '0', 'K', 12, 0, 0, 0, 7, 7, 7, 7};
    const uint8_t inter[12] = {'M', 'V', '0', 'F', 12, 0, 0, 0, 9, 9, 9, 9};
    wrapped.WriteBytes(header, sizeof header);
    wrapped.WriteBytes(keyFrame, sizeof keyFrame);
    wrapped.WriteBytes(inter, sizeof inter);
    return WriteSeed(dir, "moviechunks", 0, stream) && WriteSeed(dir, "subtitletables", 0, text) &&
           WriteSeed(dir, "moviefiles", 0, file) && WriteSeed(dir, "moviefiles", 1, wrapped);
}

// The demo's scene-speech index and event data, whole and cut short.
static bool WriteSceneSpeechSeeds(const std::string &dir)
{
    const SceneSpeechFiles f = WriteSceneSpeech(DemoSceneSpeechDesc());
    bool ok = true;
    for (int cut = 0; cut < 3; cut++)
    {
        ByteWriter seed;
        const size_t indexSize = cut == 2 ? f.Index.size() / 2 : f.Index.size();
        seed.WriteU16((uint16_t)indexSize);
        seed.WriteBytes(f.Index.data(), indexSize);
        seed.WriteBytes(f.Events.data(), cut == 1 ? f.Events.size() / 2 : f.Events.size());
        ok &= WriteSeed(dir, "scenespeech", cut, seed);
    }
    return ok;
}

// Input scripts: the demo front end's whole script (devices, timed lines, waits), a few of its
// lines with bad fields and a wait for a name never signalled, and a line longer than the reader's
// buffer.
static bool WriteInputScriptSeeds(const std::string &dir)
{
    const std::string whole = BuildDemoFrontEndInputScript(DemoFrontEndRaceDrive());
    const std::string broken = "device gamepad\ndevice keyboard 1a2b\n10 0 button 0 1\n12 0 axis 99 5\n"
                               "wait never\n5 0 key 28 1 extra\nwait go\n3 1 char 81 1\n4 7 button 1 1\n";
    const std::string longLine = "device keyboard\n" + std::string(300, '9') + " 0 key 1 1\nwait\n1 0 hat 0 9000\n";
    bool ok = true;
    int index = 0;
    for (const std::string *text : {&whole, &broken, &longLine})
    {
        ByteWriter b;
        b.WriteBytes(text->data(), text->size());
        ok &= WriteSeed(dir, "inputscript", index++, b);
    }
    return ok;
}

// A server's answer in pieces as the HTTP targets read it: a length byte and the bytes, 255 the close.
static std::string HttpPieces(const std::string &answer, size_t piece, bool close)
{
    std::string out;
    for (size_t at = 0; at < answer.size(); at += piece)
    {
        const std::string part = answer.substr(at, piece);
        out += (char)part.size();
        out += part;
        out += '\0';   // nothing for one read
    }
    if (close) out += (char)255;
    return out;
}

static bool WriteHttpSeeds(const std::string &dir)
{
    const struct
    {
        uint8_t Choice;
        std::string Answer;
        size_t Piece;
        bool Close;
    } answers[] = {
        {0, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, false},
        {2, "HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\nmissing", 7, true},
        {8, "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n0123456789", 3, true},
        {1, "HTTP/1.0 200 OK\r\ncontent-length: 4\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\nnews", 50, false},
        {3, "HTTP/1.0 200 OK\r\n\r\nuntil the close", 9, true},
        {7, "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + std::string(1500, 'b'), 250, true},
        {17, "SMTP 200\r\n\r\n", 100, false},
    };
    bool ok = true;
    int index = 0;
    for (const auto &a : answers)
    {
        const std::string bytes = std::string(1, (char)a.Choice) + HttpPieces(a.Answer, a.Piece, a.Close);
        ByteWriter b;
        b.WriteBytes(bytes.data(), bytes.size());
        ok &= WriteSeed(dir, "http", index++, b);
    }
    const struct
    {
        std::string Script;
        std::string Buttons;
        std::string Answer;
    } scripts[] = {
        {"%{start\nCMD=alrt\nTITLE=Hi\nBTN1=Go\nBTN1-GOTO=req\nBTN2-GOTO=$EXIT=5\n%}\n%{news\nCMD=news\nTITLE=N\n%}\nbody text\n"
         "%{req\nCMD=http\nZEZ-POST=https://h/p?u=$PERS$\nPARM1=start.ACTION\nINCL=news\nSUCCESS-GOTO=$http\n%}",
         std::string("\x01\x01\x02", 3), "HTTP/1.0 200 OK\r\n\r\n%{ CMD=prom\nBTN1=^Ok\nBTN1-GOTO=$home\n%}"},
        {"https://h/offer", std::string("\x03", 1), "HTTP/1.0 200 OK\r\n\r\n%{ CMD=alrt\nMESG-RGB=128.255.0.0\n%}"},
        {"%{ CMD=http\nZEZ-GET=https://h/$A$\nA=$A$\nFAILURE-GOTO=x\n%}%{x\nCMD=card\n%}", std::string("\x01", 1),
         "HTTP/1.0 500 No\r\n\r\n"},
        // A press in the frame the answer replaced the script.
        {"%{ CMD=alrt\nBTN1-GOTO=go\n%}%{go\nCMD=http\nZEZ-GET=https://h/\nSUCCESS-GOTO=$home\nBTN1-GOTO=$next\n%}",
         std::string("\x01\x05", 2), "HTTP/1.0 200 OK\r\n\r\n%{ CMD=alrt\nTITLE=new\n%}%{ CMD=news\n%}\nnews"},
    };
    index = 0;
    for (const auto &c : scripts)
    {
        std::string bytes;
        bytes += (char)(c.Script.size() >> 8);
        bytes += (char)(c.Script.size() & 255);
        bytes += c.Script + c.Buttons + std::string(16 - c.Buttons.size(), '\x01') + HttpPieces(c.Answer, 64, true);
        ByteWriter b;
        b.WriteBytes(bytes.data(), bytes.size());
        ok &= WriteSeed(dir, "weboffer", index++, b);
    }
    // The account forms' e-mail texts: good ones, one a character short, one whose only dot
    // follows the "@", one with dots only before it, one with two "@".
    index = 0;
    for (const char *text : {"ab@cd.ef", "racer.one@example.com", "ab@c.e", "ab@.cdef", "a.b.c@defg", "a@b@c.de"})
    {
        ByteWriter b;
        b.WriteBytes(text, std::strlen(text));
        ok &= WriteSeed(dir, "emailaddress", index++, b);
    }
    // LAN directory datagrams, each behind its five bytes (sender and port, length, list
    // capacity / 4, clock step): an announcement from 127.0.0.2, its copy under the
    // target's own id from 127.0.0.1:9999, a query, the withdrawal, and a record a byte short.
    const auto lanRecord = [](uint32_t id, const char *name, const char *transport) {
        std::string r(384, '\0');
        r.replace(0, 3, "gZJ");
        r[3] = 10;
        for (int i = 0; i < 4; i++) r[(size_t)(4 + i)] = (char)(id >> (24 - 8 * i));
        if (name[0] == 0) r.replace(8, 1, "?");
        else r.replace(8, 5, "QRVH2");
        r.replace(40, std::strlen(name), name);
        r.replace(72, 6, "9900|1");
        r.replace(264, std::strlen(transport), transport);
        return r;
    };
    const auto lanDatagram = [](uint8_t sender, const std::string &record, int length, uint8_t capacity, uint8_t step) {
        std::string out;
        out += (char)sender;
        out += (char)(length & 255);
        out += (char)(length >> 8);
        out += (char)capacity;
        out += (char)step;
        return out + record.substr(0, (size_t)length);
    };
    const std::string announcement = lanRecord(7, "HOSTA", "TCP:~1:9900\tUDP:~1:3658:3658");
    const std::string lanSeeds[] = {
        lanDatagram(0x06, announcement, 384, 64, 1),
        lanDatagram(0x06, announcement, 384, 64, 1) + lanDatagram(0x05, lanRecord(1, "OWN", "TCP:~1:1"), 384, 8, 4),
        lanDatagram(0x02, lanRecord(0, "", ""), 384, 1, 0) + lanDatagram(0x06, announcement, 384, 40, 80),
        lanDatagram(0x06, announcement, 384, 64, 1) + lanDatagram(0x06, lanRecord(7, "HOSTA", ""), 384, 64, 1),
        lanDatagram(0x06, announcement, 383, 64, 1),
    };
    index = 0;
    for (const std::string &seed : lanSeeds)
    {
        ByteWriter b;
        b.WriteBytes(seed.data(), seed.size());
        ok &= WriteSeed(dir, "lanrecord", index++, b);
    }
    // LAN list texts behind their line count: two games, a name over 12 characters, a second
    // column too long and one without "|", a game the directory forgot, a list cut short.
    const std::string lanLists[] = {
        std::string("\x02") + "HOSTA\t9900|1\tTCP:127.0.0.1:9900\nHOSTB\t1024|3\tTCP:10.0.0.2:1024\n",
        std::string("\x01") + "ABCDEFGHIJKLMNOP\t9900|0\tTCP:127.0.0.2:9900\n",
        std::string("\x02") + "HOSTC\t99000000000|12345\tTCP:1.2.3.4:9\nHOSTD\t9900\tTCP:1.2.3.4:9900\n",
        std::string("\x02") + "XGONE\t9900|1\tTCP:1.2.3.4:9900\n...",
    };
    index = 0;
    for (const std::string &seed : lanLists)
    {
        ByteWriter b;
        b.WriteBytes(seed.data(), seed.size());
        ok &= WriteSeed(dir, "lanlist", index++, b);
    }
    return ok;
}

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeFuzzSeeds <directory>\n");
        return 1;
    }
    std::string dir = argv[1];
    bool ok = true;
    int index = 0;
    for (const std::vector<uint8_t> &s : Samples())
    {
        ByteWriter jdlz, comp, stored, raww;
        EncodeJDLZ(s.data(), s.size(), &jdlz);
        EncodeCOMP(s.data(), s.size(), &comp);
        EncodeCOMP(s.data(), s.size(), &stored, true);
        EncodeRAWW(s.data(), s.size(), &raww);
        ok &= WriteSeed(dir, "jdlz", index, jdlz);
        ok &= WriteSeed(dir, "comp", index, comp);
        ok &= WriteSeed(dir, "comp", 100 + index, stored);
        ok &= WriteSeed(dir, "raww", index, raww);
        for (int variant = 0; variant < 4; variant++)
        {
            HuffEncodeOptions options;
            options.Filter = (HuffFilter)(variant % 3);
            options.WideSizes = variant == 1;
            options.ExtraSizeField = variant == 2;
            options.Clue = variant == 3 ? 'a' : -1;
            options.MinRun = variant == 3 ? 2 : 4;
            ByteWriter huff;
            EncodeHUFF(s.data(), s.size(), &huff, options);
            ok &= WriteSeed(dir, "huff", index * 10 + variant, huff);
        }
        index++;
    }

    ChunkWriter flat;
    uint8_t payload[40] = {1, 2, 3};
    flat.AddChunk(0x34B00, payload, 40);
    flat.AddPadding(12);
    flat.AddChunk(0x3A000, payload, 5);
    ok &= WriteSeed(dir, "chunks", 0, flat.Bytes());
    ChunkWriter nested;
    nested.BeginChunk(0x80034020);
    nested.AlignNextPayload(16);
    nested.AddChunk(0x39200, payload, 16);
    nested.BeginChunk(0x80000001);
    nested.BeginChunk(0x80000002);
    nested.EndChunk();
    nested.AddChunk(0x1, payload, 3);
    nested.EndChunk();
    nested.EndChunk();
    nested.AddChunk(0x30230, payload, 9);
    ok &= WriteSeed(dir, "chunks", 1, nested.Bytes());
    // More top-level chunks than the unload walk holds at once, with padding between.
    ChunkWriter many;
    for (uint32_t i = 1; i <= 130; i++)
    {
        if (i % 10 == 0)
            many.AddPadding(9);
        many.AddChunk(i, payload, i % 5);
    }
    ok &= WriteSeed(dir, "chunks", 2, many.Bytes());
    ok &= WriteBundleSeeds(dir);
    ok &= WriteHttpSeeds(dir);
    ok &= WriteTextScriptSeeds(dir);
    ok &= WriteGfxlibSeeds(dir);
    ok &= WritePerformanceSeeds(dir);
    ok &= WriteEffectSeeds(dir);
    ok &= WriteTgaSeeds(dir);
    ok &= WriteAnimSeeds(dir);
    ok &= WriteSceneSeeds(dir);
    ok &= WriteWorldAnimSeeds(dir);
    ok &= WriteCarPartSeeds(dir);
    ok &= WriteGarageSeeds(dir);
    ok &= WriteMemcardBufferSeeds(dir);
    ok &= WriteWorldSeeds(dir);
    ok &= WriteCollisionSeeds(dir);
    ok &= WriteAISeeds(dir);
    ok &= WriteSubtitleSeeds(dir);
    ok &= WriteStyleAndPeerSeeds(dir);
    ok &= WriteSolidPackSeeds(dir);
    ok &= WriteRenderPacketSeeds(dir);
    ok &= WriteTexturePackSeeds(dir);
    ok &= WriteStreamingPackSeeds(dir);
    ok &= WriteRenderOptionSeeds(dir);
    ok &= WriteInterfaceTableSeeds(dir);
    ok &= WriteSpeechDataSeeds(dir);
    ok &= WriteMusicDataSeeds(dir);
    ok &= WriteRenderEffectSeeds(dir);
    ok &= WriteLightSeeds(dir);
    ok &= WriteCameraSeeds(dir);
    ok &= WriteSolidPlatformSeeds(dir);
    ok &= WriteFlareSeeds(dir);
    ok &= WriteParticleSeeds(dir);
    ok &= WriteSoundSeeds(dir);
    ok &= WriteLayer3Seeds(dir);
    ok &= WriteSoundDataSeeds(dir);
    ok &= WriteStreamSeeds(dir);
    ok &= WriteFEPackageSeeds(dir);
    ok &= WriteMixMapSeeds(dir);
    ok &= WriteGinSeeds(dir);
    ok &= WriteLanguageSeeds(dir);
    ok &= WriteCreditsSeeds(dir);
    ok &= WriteFontSeeds(dir);
    ok &= WriteMovieSeeds(dir);
    ok &= WriteSceneSpeechSeeds(dir);
    ok &= WriteCarTypeSeeds(dir);
    ok &= WriteNetSeeds(dir);
    ok &= WriteTransportSeeds(dir);
    ok &= WriteInputScriptSeeds(dir);
    return ok ? 0 : 1;
}
