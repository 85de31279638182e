// Writes the seed corpora of the fuzz targets: small valid blocks of every
// coding and variant, small chunk trees, bundles and text scripts, each in a
// file of its own under <directory>/<target>/.
#include "tools/BundleWriter.h"
#include "tools/ByteWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/CompEncoder.h"
#include "tools/HuffEncoder.h"
#include "tools/JdlzEncoder.h"
#include "tools/RawwEncoder.h"

#include <cstdio>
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
    ok &= WriteTextScriptSeeds(dir);
    return ok ? 0 : 1;
}
