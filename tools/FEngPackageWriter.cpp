/*
 * Turns plain description structs into the bytes of front-end chunks. BuildFEngTree does the main
 * work: it opens nested chunks on a ChunkWriter of its own, packs the fields of objects, scripts
 * and responses into FEngFields buffers and adds each buffer as a chunk of plain data.
 * AddFEngPackageChunk then puts the finished tree into the caller's writer, as it is or
 * compressed, while fonts and movie records are written there directly. The helpers in between
 * fill in descriptions with default placements, scripts and tracks. Call FEngCountButtons after
 * the last object is added and before the package is built.
 */
#include "tools/FEngPackageWriter.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "tools/JdlzEncoder.h"

#include <cstring>

namespace
{

// The first four ids are chunks added to the caller's writer; the others nest inside the package
// tree. The ids that hold further chunks (kFEng, kResources, kObjects, kObject) have the top bit
// set, and the ids that hold plain data have it clear.
enum : uint32_t
{
    kPackageChunk = 0x30203,
    kCompressedChunk = 0x30210,
    kFontChunk = 0x30201,
    kMovieChunk = 0x39020,
    kFEng = 0xE76E4546,
    kHeader = 0x64486B50,
    kTypeSizes = 0x53707954,
    kLibNames = 0x4C62694C,
    kLibRefs = 0x5262694C,
    kResources = 0xCC736552,
    kResNames = 0x6D4E7352,
    kResRequests = 0x71527352,
    kObjects = 0xCC6A624F,
    kButtons = 0x6E747542,
    kObject = 0xEA624F46,
    kObjectData = 0x446A624F,
    kMsgResponses = 0x5267734D,
    kScript = 0x70726353,
    kPkgResponses = 0x52676B50,
    kTargets = 0x67726154,
};

// Gives the bit pattern of a float, not its rounded value, so that floats can sit in lists of
// words: 1.0f becomes 0x3F800000.
uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

void AddFields(ChunkWriter &w, uint32_t id, const std::vector<uint8_t> &bytes)
{
    w.AddChunk(id, bytes.data(), bytes.size());
}

// Responses follow one another in a single field list with no total. Each writes its command count
// ahead of its commands, so that count is what tells where the next response begins.
FEngFields ResponseFields(const std::vector<FEngResponseDesc> &responses)
{
    FEngFields f;
    for (const FEngResponseDesc &r : responses)
    {
        f.U32(0x694D, r.Message);
        f.U32(0x434D, (uint32_t)r.Commands.size());
        for (const FEngCommandDesc &c : r.Commands)
        {
            f.U32(0x6952, c.Code);
            // A command carries either a text or an argument. When Text is set, Argument is not
            // written at all.
            if (!c.Text.empty())
                f.Text(0x7352, c.Text.c_str());
            else
                f.U32(0x7552, c.Argument);
            f.U32(0x7452, (uint32_t)c.Target);
        }
    }
    return f;
}

FEngFields ScriptFields(const FEngScriptDesc &s)
{
    FEngFields f;
    f.Text(0x6E53, s.Name.c_str());
    // An explicit NameHash wins over the hash of the name; zero means it is not given. The track
    // count is written here, ahead of the tracks themselves.
    f.Words(0x6853, {s.NameHash != 0 ? s.NameHash : FEHashUpper(s.Name.c_str()), s.Length, s.Flags, (uint32_t)s.Tracks.size()});
    if (!s.Chain.empty())
        f.U32(0x6353, FEHashUpper(s.Chain.c_str()));
    if (!s.Events.empty())
    {
        std::vector<uint32_t> words;
        // Three words per event in one field, with no count: two events give 6 words, a field
        // length of 24 bytes.
        for (const FEngEventDesc &e : s.Events)
        {
            words.push_back(e.Message);
            words.push_back((uint32_t)e.Target);
            words.push_back(e.Time);
        }
        f.Words(0x5645, words);
    }
    for (const FEngTrackDesc &t : s.Tracks)
    {
        // Only the low 24 bits of the length are kept, stored low byte first in info[4] to
        // info[6]. A length of 300 (0x12C) is written as 0x2C, 0x01, 0x00.
        const uint32_t length = (uint32_t)t.Length & 0xFFFFFF;
        const uint8_t info[8] = {t.ValueType, t.ValueSize, t.Interp, t.Flags, (uint8_t)length,
                                 (uint8_t)(length >> 8), (uint8_t)(length >> 16), 0};
        f.Raw(0x4946, info, sizeof(info));
        ByteWriter keys;
        for (const FEngKeyDesc &k : t.Keys)
        {
            // A key takes 4 + ValueSize bytes, so three keys of the default size 12 take 48.
            // ValueSize must not exceed 16, the size of the Value array being read.
            keys.WriteI32(k.Time);
            keys.WriteBytes(k.Value, t.ValueSize);
        }
        // A track without keys still writes its info field, which keeps the number of info fields
        // equal to the track count above.
        if (keys.Size() != 0)
            f.Raw(0x644B, keys.Data(), keys.Size());
    }
    return f;
}

} // namespace

// Every other field writer ends here. The length is stored in 16 bits while the data is written in
// full, so a field must stay at or below 65535 bytes for a reader to find the next one.
FEngFields &FEngFields::Raw(uint16_t tag, const void *data, size_t size)
{
    mOut.WriteU16(tag);
    mOut.WriteU16((uint16_t)size);
    // An empty vector may hand over a null pointer with size 0; the field is then just its
    // four-byte head.
    if (size != 0)
        mOut.WriteBytes(data, size);
    return *this;
}

FEngFields &FEngFields::U32(uint16_t tag, uint32_t value)
{
    // Copies the value as it lies in memory, so the byte order of the data is that of the machine
    // running the tool. Words, Floats and Wide do the same.
    return Raw(tag, &value, 4);
}

FEngFields &FEngFields::Words(uint16_t tag, const std::vector<uint32_t> &words)
{
    return Raw(tag, words.data(), words.size() * 4);
}

FEngFields &FEngFields::Floats(uint16_t tag, const std::vector<float> &values)
{
    return Raw(tag, values.data(), values.size() * 4);
}

FEngFields &FEngFields::Text(uint16_t tag, const char *text)
{
    // The stored length counts the terminator: "Init" makes a field of 5 bytes.
    return Raw(tag, text, std::strlen(text) + 1);
}

FEngFields &FEngFields::Wide(uint16_t tag, const char *text)
{
    std::vector<uint16_t> wide;
    // The cast to uint8_t stops characters above 0x7F from being sign-extended where char is
    // signed: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (const char *c = text; *c; c++)
        wide.push_back((uint8_t)*c);
    wide.push_back(0);
    return Raw(tag, wide.data(), wide.size() * 2);
}

// These sizes have to agree with the words FEngObjectStart produces: 17 words are 68 bytes, type 1
// has 21 (84), type 9 has 37 (148) and type 10 has 22 (88). Change both together.
uint32_t FEngDefaultTypeSize(uint32_t type)
{
    switch (type)
    {
    case 1:
        return 84;
    case 9:
        return 148;
    case 10:
        return 88;
    default:
        return 68;
    }
}

std::vector<uint32_t> FEngObjectStart(uint32_t type, float x, float y, float z, float width, float height,
                                      uint32_t argb)
{
    // Splits the colour into one word per channel, lowest byte first: 0xFF102030 gives 0x30, 0x20,
    // 0x10, 0xFF.
    const uint32_t colour[4] = {argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF, argb >> 24};
    std::vector<uint32_t> w(colour, colour + 4);
    for (float f : {0.0f, 0.0f, 0.0f, x, y, z, 0.0f, 0.0f, 0.0f, 1.0f, width, height, 1.0f})
        w.push_back(FloatWord(f));
    if (type == 1 || type == 9 || type == 10)
        for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
            w.push_back(FloatWord(f));
    if (type == 9)
        for (int corner = 0; corner < 4; corner++)
            w.insert(w.end(), colour, colour + 4);
    if (type == 10)
        w.push_back(0);
    return w;
}

FEngObjectDesc FEngPlacedObject(uint32_t type, uint32_t guid, const char *name, float x, float y, float width,
                                float height, const std::vector<std::string> &scripts, bool button,
                                uint32_t scriptLength)
{
    FEngObjectDesc o;
    o.Type = type;
    o.GUID = guid;
    o.Name = name;
    // For centred types the stored position is moved by half the size: x = 10 with width 20 is
    // written as 20, while a string at x = 10 keeps 10.
    const bool centred = type != FE_OBJECT_STRING && type != FE_OBJECT_GROUP;
    o.Start = FEngObjectStart(type, centred ? x + width * 0.5f : x, centred ? y + height * 0.5f : y, 0.0f, width,
                              height, 0xFFFFFFFFu);
    if (button)
        o.Flags |= FE_OBJ_BUTTON;
    for (const std::string &script : scripts)
    {
        FEngScriptDesc s;
        s.Name = script;
        s.Length = scriptLength;
        o.Scripts.push_back(s);
    }
    return o;
}

void FEngCountButtons(FEngPackageDesc &package)
{
    // Recounts from zero and replaces any earlier value, including -1, so after this call the
    // button chunk is written even when no object is a button.
    int count = 0;
    for (const FEngObjectDesc &o : package.Objects)
        count += (o.Flags & FE_OBJ_BUTTON) ? 1 : 0;
    package.Buttons = count;
}

FEngScriptDesc FEngInitScript(uint32_t length)
{
    FEngScriptDesc s;
    s.Name = "Init";
    s.Length = length;
    return s;
}

FEngTrackDesc FEngColourTrack(int32_t length, std::initializer_list<FEngKeyDesc> keys)
{
    FEngTrackDesc t;
    t.ValueType = 6;
    // Sixteen bytes cover all four words of a key; the default of 12 would cut off alpha.
    t.ValueSize = 16;
    t.Length = length;
    t.Keys = {{0, {0, 0, 0, 0}}};
    t.Keys.insert(t.Keys.end(), keys);
    return t;
}

// Makes three keys: a zero base, `from` at time 0 and `to` at time `length`. Both pointers must
// give three floats. The default ValueSize of 12 keeps the unused fourth word of each key out of
// the file.
FEngTrackDesc FEngVec3Track(int32_t length, const float *from, const float *to)
{
    FEngTrackDesc t;
    t.Length = length;
    FEngKeyDesc base = {0, {0, 0, 0, 0}};
    FEngKeyDesc a = {0, {FloatWord(from[0]), FloatWord(from[1]), FloatWord(from[2]), 0}};
    FEngKeyDesc b = {length, {FloatWord(to[0]), FloatWord(to[1]), FloatWord(to[2]), 0}};
    t.Keys = {base, a, b};
    return t;
}

std::vector<uint8_t> BuildFEngTree(const FEngPackageDesc &p)
{
    ChunkWriter w;
    w.BeginChunk(kFEng);
    w.BeginChunk(kHeader);
    // A reference to the writer's own buffer, so the header's fields land inside the open chunk
    // and must all be written before EndChunk.
    ByteWriter &b = w.Bytes();
    const std::string source = p.Source.empty() ? "X:" + p.Name : p.Source;
    b.WriteU32(p.Version);
    b.WriteU32(0);
    b.WriteU32(0);
    b.WriteU32(0);
    // The length includes the terminator: 12 for "UI_Main.fng".
    b.WriteU32((uint32_t)p.Name.size() + 1);
    b.WriteU32(0);
    b.WriteBytes(p.Name.c_str(), p.Name.size() + 1);
    b.WriteBytes(source.c_str(), source.size() + 1);
    w.EndChunk();
    if (p.WriteTypeSizes)
    {
        std::vector<uint32_t> words;
        // The defaults are used only when the description has no sizes of its own, in which case
        // the loop after this one adds nothing.
        if (p.TypeSizes.empty())
            for (uint32_t type = 1; type <= 11; type++)
            {
                words.push_back(type);
                words.push_back(FEngDefaultTypeSize(type));
            }
        for (const auto &ts : p.TypeSizes)
        {
            words.push_back(ts.first);
            words.push_back(ts.second);
        }
        w.AddChunk(kTypeSizes, words.data(), words.size() * 4);
    }
    if (!p.Libraries.empty())
    {
        ByteWriter libs;
        libs.WriteU32((uint32_t)p.Libraries.size());
        // Offsets count from the start of the payload, so the first name lies past the count and
        // the offset table. With two libraries it starts at 4 + 8 = 12, and if it is "A.fng" the
        // second starts at 18.
        uint32_t offset = 4 + 4 * (uint32_t)p.Libraries.size();
        for (const std::string &name : p.Libraries)
        {
            libs.WriteU32(offset);
            offset += (uint32_t)name.size() + 1;
        }
        for (const std::string &name : p.Libraries)
            libs.WriteBytes(name.c_str(), name.size() + 1);
        w.AddChunk(kLibNames, libs.Data(), libs.Size());
    }
    // Once there are libraries the chunk is written even with no references in it;
    // WriteLibraryRefs = false is the way to leave it out.
    if (p.WriteLibraryRefs && (!p.Libraries.empty() || !p.LibraryRefs.empty()))
        w.AddChunk(kLibRefs, p.LibraryRefs.data(), p.LibraryRefs.size() * 4);
    w.BeginChunk(kResources);
    ByteWriter names;
    // Remembers where each name starts in the shared name block, for the requests below. The two
    // loops must run over the resources in the same order.
    std::vector<uint32_t> offsets;
    for (const FEngResourceDesc &r : p.Resources)
    {
        offsets.push_back((uint32_t)names.Size());
        names.WriteBytes(r.Name.c_str(), r.Name.size() + 1);
    }
    w.AddChunk(kResNames, names.Data(), names.Size());
    ByteWriter requests;
    requests.WriteU32((uint32_t)p.Resources.size());
    for (size_t i = 0; i < p.Resources.size(); i++)
    {
        requests.WriteU32(0);
        requests.WriteU32(offsets[i]);
        requests.WriteU32(p.Resources[i].Type);
        requests.WriteU32(0);
        requests.WriteU32(0xCDCDCDCDu); // the handle's placeholder
        requests.WriteU32(0);
    }
    w.AddChunk(kResRequests, requests.Data(), requests.Size());
    w.EndChunk();
    w.BeginChunk(kObjects);
    // Zero still writes a count; only a negative value leaves the chunk out.
    if (p.Buttons >= 0)
    {
        const uint32_t count = (uint32_t)p.Buttons;
        w.AddChunk(kButtons, &count, 4);
    }
    for (const FEngObjectDesc &o : p.Objects)
    {
        w.BeginChunk(kObject);
        FEngFields data;
        data.U32(0x744F, o.Type);
        // An explicit hash comes first. An object with neither hash nor name gets 0 rather than
        // the hash of an empty text.
        const uint32_t nameHash = o.NameHash != 0 ? o.NameHash : o.Name.empty() ? 0u : FEHashUpper(o.Name.c_str());
        data.Words(0x504F, {o.GUID, nameHash, o.Flags, o.ResourceIndex});
        if (!o.Name.empty())
            data.Text(0x6E4F, o.Name.c_str());
        if (o.Parent != 0)
            data.U32(0x4150, o.Parent);
        if (!o.Start.empty())
            data.Words(0x4153, o.Start);
        std::vector<uint8_t> bytes = data.Bytes();
        // Extra already holds encoded fields, so its bytes can be joined on. They come after the
        // standard fields of the same data chunk.
        bytes.insert(bytes.end(), o.Extra.Bytes().begin(), o.Extra.Bytes().end());
        AddFields(w, kObjectData, bytes);
        if (!o.Responses.empty())
            AddFields(w, kMsgResponses, ResponseFields(o.Responses).Bytes());
        for (const FEngScriptDesc &s : o.Scripts)
            AddFields(w, kScript, ScriptFields(s).Bytes());
        for (const FEngFields &raw : o.RawScripts)
            AddFields(w, kScript, raw.Bytes());
        w.EndChunk();
    }
    // Closes the object list, which makes the package responses and target lists its siblings
    // directly under the FEng chunk.
    w.EndChunk();
    if (!p.PackageResponses.empty())
        AddFields(w, kPkgResponses, ResponseFields(p.PackageResponses).Bytes());
    if (!p.Targets.empty())
    {
        FEngFields t;
        t.U32(0x6354, (uint32_t)p.Targets.size());
        for (const FEngTargetDesc &target : p.Targets)
        {
            // The message leads and the GUIDs follow with no count of their own; the field length
            // gives it. Three GUIDs make a field of 16 bytes.
            std::vector<uint32_t> words = {target.Message};
            words.insert(words.end(), target.GUIDs.begin(), target.GUIDs.end());
            t.Words(0x744D, words);
        }
        AddFields(w, kTargets, t.Bytes());
    }
    w.EndChunk();
    return w.Bytes().Bytes();
}

void AddFEngPackageChunk(ChunkWriter &w, const FEngPackageDesc &package, bool compressed)
{
    const std::vector<uint8_t> tree = BuildFEngTree(package);
    if (!compressed)
    {
        w.AddChunk(kPackageChunk, tree.data(), tree.size());
        return;
    }
    // The name hash stands uncompressed in front of the JDLZ data, so it can be read without
    // decoding the package.
    ByteWriter out;
    out.WriteU32(FEHashUpper(package.Name.c_str()));
    EncodeJDLZ(tree.data(), tree.size(), &out);
    w.AddChunk(kCompressedChunk, out.Data(), out.Size());
}

void AddFEngFontChunk(ChunkWriter &w, const FEngFontDesc &font)
{
    w.BeginChunk(kFontChunk);
    ByteWriter &b = w.Bytes();
    b.WriteFixedString(font.Name.c_str(), 256);
    b.WriteFixedString(font.Texture.c_str(), 256);
    b.WriteF32(font.LineHeight);
    b.WriteU32((uint32_t)font.Glyphs.size());
    // The count and the loop below both ignore an incomplete triple at the end: 7 values give 2
    // pairs in each.
    b.WriteU32((uint32_t)(font.Kerning.size() / 3));
    b.WriteU32(0);
    for (const FEngGlyphDesc &g : font.Glyphs)
    {
        b.WriteU16(g.Code);
        b.WriteI16(g.Advance);
        b.WriteU16(g.X);
        b.WriteU16(g.Y);
        b.WriteU16(g.Width);
        b.WriteU16(g.Height);
        b.WriteI16(g.OffsetX);
        b.WriteI16(g.OffsetY);
    }
    for (size_t i = 0; i + 2 < font.Kerning.size(); i += 3)
    {
        b.WriteU16(font.Kerning[i]);
        b.WriteU16(font.Kerning[i + 1]);
        b.WriteU16(font.Kerning[i + 2]);
        b.WriteU16(0);
    }
    w.EndChunk();
}

FEngFontDesc FEngAsciiFont(const char *name, const char *texture, int cell)
{
    FEngFontDesc font;
    font.Name = name;
    font.Texture = texture;
    font.LineHeight = (float)cell;
    for (int c = 32; c < 127; c++)
    {
        // Sixteen cells per row: 'A' (65) has index 33, so column 1 and row 2, and a cell of 16
        // puts it at (16, 32). The 95 characters need a texture at least 16 cells wide and 6 high.
        const int index = c - 32;
        font.Glyphs.push_back({(uint16_t)c, (int16_t)(cell * 3 / 4), (uint16_t)((index % 16) * cell),
                               (uint16_t)((index / 16) * cell), (uint16_t)cell, (uint16_t)cell});
    }
    // A few kerning pairs of the usual kind.
    font.Kerning = {'A', 'V', (uint16_t)-2, 'T', 'o', (uint16_t)-2, 'L', 'T', (uint16_t)-1};
    return font;
}

void AddFEngMovieRecordChunk(ChunkWriter &w, const char *name, int8_t volume)
{
    // Applies to the next payload, so it has to come before BeginChunk.
    w.AlignNextPayload(16);
    w.BeginChunk(kMovieChunk);
    ByteWriter &b = w.Bytes();
    b.WriteFixedString(name, 31);
    b.WriteU8((uint8_t)volume);
    w.EndChunk();
}
