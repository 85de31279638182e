/*
 * Collects car types, parts, slot keys and presets in memory, then serialises them into chunks;
 * the Build methods are const, so they can be called repeatedly. Records have fixed layouts:
 * fields are written in rising offset order and the gaps are zero-filled. The second half is
 * separate from the class: it builds texture and solid members, sorts them by hash and packs them
 * into a streaming file. That file's table is written before the position of the data is known, so
 * its offsets are patched last.
 */
#include "tools/CarDataWriter.h"

#include "base/StringHash.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "performance/CarPhysicsData.h"
#include "cars/parts/PresetRide.h"
#include "render/packs/StreamingPack.h"
#include "tools/JdlzEncoder.h"
#include "tools/SolidPackWriter.h"
#include "tools/ChunkWriter.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// Zero-fills up to a field of the record that starts at recordStart, so that fields are written
// at the offsets the game reads them from.
static void SkipTo(ByteWriter &b, size_t recordStart, size_t fieldOffset)
{
    // A record already past the field would make the unsigned subtraction below wrap to a huge
    // fill count.
    assert(b.Size() <= recordStart + fieldOffset);
    b.WriteFill(0, recordStart + fieldOffset - b.Size());
}

// The bytes of a chunk tree written by write into a fresh writer.
template <typename Write> static std::vector<uint8_t> ChunkBytes(Write write)
{
    ChunkWriter w;
    write(w);
    return w.Bytes().Bytes();
}

PresetRideDesc::PresetRideDesc()
{
    // Filling with 0xFF bytes sets each of the 68 signed bytes to -1.
    memset(PerformanceParts, -1, sizeof(PerformanceParts));
}

CarDataWriter::CarDataWriter()
{
    for (int s = 0; s < 170; s++)
    {
        SlotDefaults[s][0] = 0xFFFFFFFF;
        SlotDefaults[s][1] = 0;
    }
}

int CarDataWriter::AddCarType(const CarTypeDesc &desc)
{
    // The chunk has room for exactly 46 records, and WriteCarTypeChunk subtracts the count from 46
    // to fill the rest. A type beyond that is not added and the caller gets -1.
    if (CarTypes.size() >= 46)
        return -1;
    CarTypes.push_back(desc);
    return (int)CarTypes.size() - 1;
}

void CarDataWriter::AddPart(const CarPartDesc &desc)
{
    Parts.push_back(desc);
}

void CarDataWriter::SetSlotDefault(int slot, uint32_t key0, uint32_t key1)
{
    // The slot indexes the array directly, so it must be from 0 to 169.
    SlotDefaults[slot][0] = key0;
    SlotDefaults[slot][1] = key1;
}

void CarDataWriter::AddSlotOverride(const std::string &carTypeName, int slot, uint32_t key0, uint32_t key1)
{
    Override o;
    o.CarTypeName = carTypeName;
    o.Slot = slot;
    o.Keys[0] = key0;
    o.Keys[1] = key1;
    // Overrides are written in the order they were added, and a second one for the same car type
    // and slot is kept beside the first.
    Overrides.push_back(o);
}

void CarDataWriter::AddPreset(const PresetRideDesc &desc)
{
    Presets.push_back(desc);
}

// 46 records of 2192 bytes behind 8 bytes of padding (records 16-byte aligned when the chunk
// starts on a 16-byte boundary).
void CarDataWriter::WriteCarTypeChunk(ChunkWriter &w) const
{
    const size_t recordSize = 2192;
    w.BeginChunk(CHUNK_CAR_TYPE_INFOS);
    ByteWriter &b = w.Bytes();
    b.WriteFill(0, 8);
    for (size_t i = 0; i < CarTypes.size(); i++)
    {
        const CarTypeDesc &d = CarTypes[i];
        // Start of this record; the SkipTo offsets below count from here, so the fields must stay
        // in rising offset order.
        const size_t r = b.Size();
        b.WriteFixedString(d.Name.c_str(), 32);
        b.WriteFixedString(d.BaseModelName.empty() ? d.Name.c_str() : d.BaseModelName.c_str(), 32);
        b.WriteFixedString(d.FileName.c_str(), 128);
        b.WriteFixedString(d.Manufacturer.c_str(), 16);
        // The four strings take 32 + 32 + 128 + 16 = 208 bytes, so the hash lies at offset 208 and
        // bytes 212 to 216 stay zero.
        b.WriteU32(FEHashUpper(d.Name.c_str()));
        SkipTo(b, r, 217);
        // The count is capped at 12 because the record has only 12 bytes for the numbers, at
        // offset 2176.
        b.WriteU8((uint8_t)std::min<size_t>(d.SkinNumbers.size(), 12));
        b.WriteU8(d.FrontEndFlags);
        SkipTo(b, r, 220);
        b.WriteU8((uint8_t)(int8_t)d.WheelClass);
        b.WriteU8((uint8_t)(int8_t)d.MinRimSize);
        b.WriteU8((uint8_t)(int8_t)d.MaxRimSize);
        SkipTo(b, r, CAR_TYPE_PHYSICS_DATA_OFFSET);
        // A longer block is cut to the size of its field, and after a shorter one the next SkipTo
        // fills the rest with zeros.
        b.WriteBytes(d.PhysicsData.data(), std::min<size_t>(d.PhysicsData.size(), CAR_PHYSICS_DATA_SIZE));
        SkipTo(b, r, CAR_TYPE_FIXED_CLASS_OFFSET);
        b.WriteI32(d.FixedClass);
        b.WriteU8((uint8_t)(int8_t)d.TopSpeedBonus);
        SkipTo(b, r, CAR_CAMERA_TABLE_OFFSET);
        const size_t normal = std::min<size_t>(d.Cameras.size(), CAR_CAMERA_ENTRIES);
        const size_t split = std::min<size_t>(d.SplitCameras.size(), CAR_CAMERA_ENTRIES);
        b.WriteI32((int32_t)normal);
        b.WriteI32((int32_t)split);
        // Both sets are written with all CAR_CAMERA_ENTRIES entries of 16 bytes, zeros standing in
        // for missing ones, so the speed scale after them keeps its offset whatever the counts
        // are.
        for (const auto *set : {&d.Cameras, &d.SplitCameras})
            for (size_t k = 0; k < CAR_CAMERA_ENTRIES; k++)
            {
                const CarTypeDesc::Camera c = k < set->size() ? (*set)[k] : CarTypeDesc::Camera{0, 0, 0, 0, 0};
                b.WriteU16((uint16_t)(int16_t)c.Type);
                b.WriteU16((uint16_t)c.Pitch);
                b.WriteF32(c.Forward);
                b.WriteF32(c.Height);
                b.WriteF32(c.Side);
            }
        b.WriteF32(d.CameraSpeedScale);
        SkipTo(b, r, 2112);
        // The record stores its own index, the same number AddCarType returned for it.
        b.WriteI32((int32_t)i);
        b.WriteI32(d.Kind);
        SkipTo(b, r, 2124);
        b.WriteU32(d.StockPaintKey);
        b.WriteU32(d.AltStockPaintKey);
        for (uint8_t v : d.TrafficDensity) b.WriteU8(v);
        for (uint8_t v : d.TrafficKeepLoaded) b.WriteU8(v);
        SkipTo(b, r, 2176);
        // Byte 10 of this row is record offset 2186. When AlternativeLimits is set it holds 1
        // there in place of an eleventh skin number; otherwise the skin number, or 0 past the end
        // of the list, is written.
        for (size_t k = 0; k < 12; k++)
            b.WriteU8(k == 10 && d.AlternativeLimits ? 1 : (k < d.SkinNumbers.size() ? d.SkinNumbers[k] : 0));
        b.WriteI32(d.AllowDummySkin ? 1 : 0);
        assert(b.Size() == r + recordSize);
    }
    // Unused records are zeros, so the table has the same size for any number of car types: 46 *
    // 2192 = 100832 bytes after the padding.
    b.WriteFill(0, (46 - CarTypes.size()) * recordSize);
    w.EndChunk();
}

void CarDataWriter::WriteSlotSearchChunk(ChunkWriter &w) const
{
    w.BeginChunk(CHUNK_CAR_SLOT_SEARCH);
    ByteWriter &b = w.Bytes();
    // The defaults come first and take 170 * 8 = 1360 bytes; the 16-byte overrides follow
    // directly, with no count written for them.
    for (int s = 0; s < 170; s++)
    {
        b.WriteU32(SlotDefaults[s][0]);
        b.WriteU32(SlotDefaults[s][1]);
    }
    for (const Override &o : Overrides)
    {
        b.WriteU32(bStringHash(o.CarTypeName.c_str()));
        b.WriteU32((uint32_t)o.Slot);
        b.WriteU32(o.Keys[0]);
        b.WriteU32(o.Keys[1]);
    }
    w.EndChunk();
}

// The string table: texts on 4-byte boundaries, each added once.
struct StringTableBuilder
{
    ByteWriter Bytes;
    uint32_t Add(const std::string &text)
    {
        const uint8_t *bytes = Bytes.Data();
        // Texts start on 4-byte boundaries, so only those positions are tried. A match must be
        // followed by a zero and, except at 0, preceded by one. With "ABCDEFG" at 0, looking for
        // "EFG" matches the bytes at 4, but the byte before is 'D', so the text is added anew at
        // 8.
        for (size_t at = 0; at < Bytes.Size(); at += 4)
        {
            if (at + text.size() < Bytes.Size() && memcmp(bytes + at, text.data(), text.size()) == 0 &&
                bytes[at + text.size()] == 0 && (at == 0 || bytes[at - 1] == 0))
                return (uint32_t)at;
        }
        uint32_t at = (uint32_t)Bytes.Size();
        Bytes.WriteBytes(text.data(), text.size());
        Bytes.WriteU8(0);
        Bytes.AlignTo(4);
        return at;
    }
};

static void AddChunk(ChunkWriter &w, uint32_t id, const ByteWriter &payload)
{
    w.AddChunk(id, payload.Data(), payload.Size());
}

void CarDataWriter::WritePartPackChunk(ChunkWriter &w) const
{
    std::vector<uint32_t> carTypeKeys;
    std::vector<int> order(Parts.size());
    std::vector<int> indexOf(Parts.size());
    for (size_t i = 0; i < Parts.size(); i++)
    {
        // Car types are numbered in the order in which parts first mention them, and the part
        // records store that number in one byte.
        auto it = std::find(carTypeKeys.begin(), carTypeKeys.end(), Parts[i].CarTypeKey);
        if (it == carTypeKeys.end())
        {
            carTypeKeys.push_back(Parts[i].CarTypeKey);
            it = carTypeKeys.end() - 1;
        }
        indexOf[i] = (int)(it - carTypeKeys.begin());
        order[i] = (int)i;
    }
    // Brings the parts of one car type together while keeping their AddPart order. Parts with car
    // type keys A, B, A get the indices 0, 1, 0 and are written in the order 0, 2, 1.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return indexOf[a] < indexOf[b]; });

    StringTableBuilder strings;
    strings.Add("");
    ByteWriter lists;
    ByteWriter attributes;
    ByteWriter modelNames;
    ByteWriter parts;
    uint32_t numAttributes = 0;
    uint32_t numModelNames = 0;
    for (int i : order)
    {
        const CarPartDesc &d = Parts[i];
        uint32_t nameOffset = strings.Add(d.Name);
        // 0xFFFF marks a part without attributes; the model index below uses the same mark.
        uint16_t listOffset = 0xFFFF;
        if (!d.Attributes.empty())
        {
            // List offsets count 16-bit units, not bytes. A list is its length followed by
            // attribute indices, so after a first list of 2 attributes the next one starts at 3.
            listOffset = (uint16_t)(lists.Size() / 2);
            lists.WriteI16((int16_t)d.Attributes.size());
            for (const CarPartAttributeDesc &a : d.Attributes)
            {
                // The running number is the index of the 8-byte entry written just below, so the
                // two must advance together. Equal attributes of different parts are not shared.
                lists.WriteI16((int16_t)numAttributes++);
                attributes.WriteU32(a.Key);
                attributes.WriteU32(a.Text.empty() ? a.Value : strings.Add(a.Text));
            }
        }
        uint16_t modelIndex = 0xFFFF;
        if (d.HasModelNames)
        {
            // Each entry takes 36 bytes: mode, a zero, the prefix and eight 32-bit names. Only
            // parts with model names use up an index.
            modelIndex = (uint16_t)numModelNames++;
            modelNames.WriteU8((uint8_t)d.ModelNameMode);
            modelNames.WriteU8(0);
            modelNames.WriteU16(d.ModelPrefix.empty() ? 0xFFFF : (uint16_t)strings.Add(d.ModelPrefix));
            for (int v = 0; v < 2; v++)
            {
                for (int l = 0; l < 4; l++)
                {
                    if (d.ModelNameMode == 0)
                        modelNames.WriteU32(d.ModelHashes[v][l]);
                    else
                        modelNames.WriteU32(d.ModelTexts[v][l].empty() ? 0xFFFFFFFF : strings.Add(d.ModelTexts[v][l]));
                }
            }
        }
        uint32_t key = d.Key != 0 ? d.Key : bStringHash(d.Name.c_str());
        // Two halves, low one first, give the same bytes as one 32-bit little-endian write.
        parts.WriteU16((uint16_t)key);
        parts.WriteU16((uint16_t)(key >> 16));
        parts.WriteU8((uint8_t)(int8_t)d.PartType);
        // The level takes the top 3 bits and the kit the low 5: level 2 with kit 3 gives 0x43.
        // Higher bits of either are dropped.
        parts.WriteU8((uint8_t)((d.Level & 7) << 5 | (d.Kit & 31)));
        parts.WriteU8((uint8_t)d.ModelNameBase);
        parts.WriteU8((uint8_t)indexOf[i]);
        // Names are at multiples of 4, so the division loses nothing and lets 16 bits reach
        // further: byte offset 12 is stored as 3.
        parts.WriteU16((uint16_t)(nameOffset / 4));
        parts.WriteU16(listOffset);
        parts.WriteU16(modelIndex);
    }
    lists.AlignTo(4); // every member keeps the next one 4-byte aligned

    ByteWriter header;
    // The header is 60 bytes, with the car type count at 40, the model name count at 48 and the
    // part count at 56.
    header.WriteFill(0, 40);
    header.WriteU32((uint32_t)carTypeKeys.size());
    header.WriteU32(0);
    header.WriteU32(numModelNames);
    header.WriteU32(0);
    header.WriteU32((uint32_t)Parts.size());
    ByteWriter keys;
    for (uint32_t k : carTypeKeys)
        keys.WriteU32(k);

    w.BeginChunk(CHUNK_CAR_PART_PACK);
    AddChunk(w, 0x34603, header);
    AddChunk(w, 0x34604, strings.Bytes);
    AddChunk(w, 0x34605, lists);
    AddChunk(w, 0x34606, attributes);
    AddChunk(w, 0x3460A, modelNames);
    AddChunk(w, 0x3460B, keys);
    AddChunk(w, 0x3460C, parts);
    w.EndChunk();
}

// 824-byte records: 8 bytes the game fills in, the names, the upgrade level, the part key of
// every slot and the performance parts.
void CarDataWriter::WritePresetChunk(ChunkWriter &w) const
{
    w.BeginChunk(CHUNK_PRESET_RIDES);
    ByteWriter &b = w.Bytes();
    for (const PresetRideDesc &d : Presets)
    {
        // The record adds up as 8 + 32 + 32 + 4 + 170 * 4 + 68 = 824 bytes, with no gaps between
        // the fields.
        b.WriteFill(0, 8);
        b.WriteFixedString(d.CarTypeName.c_str(), 32);
        b.WriteFixedString(d.PresetName.c_str(), 32);
        b.WriteI32(d.UpgradeLevel);
        for (uint32_t key : d.PartKeys)
            b.WriteU32(key);
        b.WriteBytes(d.PerformanceParts, sizeof(d.PerformanceParts));
    }
    w.EndChunk();
}

std::vector<uint8_t> CarDataWriter::BuildCarTypeChunk() const
{
    return ChunkBytes([this](ChunkWriter &w) { WriteCarTypeChunk(w); });
}

std::vector<uint8_t> CarDataWriter::BuildSlotSearchChunk() const
{
    return ChunkBytes([this](ChunkWriter &w) { WriteSlotSearchChunk(w); });
}

std::vector<uint8_t> CarDataWriter::BuildPartPackChunk() const
{
    return ChunkBytes([this](ChunkWriter &w) { WritePartPackChunk(w); });
}

std::vector<uint8_t> CarDataWriter::BuildPresetChunk() const
{
    return ChunkBytes([this](ChunkWriter &w) { WritePresetChunk(w); });
}

std::vector<uint8_t> CarDataWriter::Build() const
{
    ChunkWriter w;
    // Needs no alignment step: the 8-byte chunk header and the 8 bytes of padding put the first
    // record at offset 16.
    WriteCarTypeChunk(w);
    w.AlignNextPayload(16);
    WriteSlotSearchChunk(w);
    w.AlignNextPayload(16);
    WritePartPackChunk(w);
    // Without presets the chunk is left out altogether, not written empty.
    if (!Presets.empty())
    {
        w.AlignNextPayload(16);
        WritePresetChunk(w);
    }
    return w.Bytes().Bytes();
}

// A texture member ends with its 124-byte record and its 32-byte platform record.
static const size_t kTextureTrailer = 124 + 32;

// The device format code of a platform record for a texel format: A8R8G8B8
// (21) for 32-bit texels, P8 (41) for palettised ones.
static uint32_t PlatformFormatOf(uint8_t format)
{
    return format == 8 ? 41u : (format == 32 ? 21u : 0u);
}

std::vector<uint8_t> BuildStreamingPack(int kind, std::vector<StreamingMemberDesc> members)
{
    // The members are taken by value, so sorting them and changing their records below leaves the
    // caller's copies alone. The table, index and texture records all follow this order.
    std::sort(members.begin(), members.end(),
              [](const StreamingMemberDesc &a, const StreamingMemberDesc &b) { return a.Hash < b.Hash; });
    bool textures = kind == STREAMING_PACK_TEXTURES;
    uint32_t n = (uint32_t)members.size();

    // Member data: texture members at 128-byte steps of the pixel data (their records' offsets
    // rebased to where they lie), solid members one after another; each as it is or compressed.
    // A texture member's records place it in the pack's data at 128-byte steps of the unpacked
    // members; the file holds it where it fits, packed or not.
    ChunkWriter data;
    // Per member: its position in the data block, its size in the file and its size once unpacked.
    std::vector<uint32_t> offsets, stored, unpacked;
    ByteWriter records;
    uint32_t dataSpace = 0;
    for (StreamingMemberDesc &m : members)
    {
        if (textures)
        {
            data.Bytes().AlignTo(128);
            // Rounds up to the next multiple of 128, so 200 becomes 256. This counter follows
            // unpacked sizes, while the file position above follows stored sizes, so the two drift
            // apart once a member is compressed.
            dataSpace = (dataSpace + 127) & ~127u;
            // A member too short to hold the trailer gets no texture record but is still stored
            // and listed in the table.
            if (m.Data.size() >= kTextureTrailer)
            {
                uint8_t *r = m.Data.data() + m.Data.size() - kTextureTrailer;
                int32_t image, palette;
                memcpy(&image, r + 48, 4);
                memcpy(&palette, r + 52, 4);
                int32_t base = (int32_t)dataSpace;
                // Keeps the palette's distance from the image, so it must be worked out before
                // image is overwritten. With image 0, palette 64 and base 256 the palette moves to
                // 320; -1 means no palette and stays.
                if (palette != -1)
                    palette = base + (palette - image);
                image = base;
                // The offsets are changed inside the member before it is compressed or copied, so
                // its own record and the one in the records chunk agree.
                memcpy(r + 48, &image, 4);
                memcpy(r + 52, &palette, 4);
                records.WriteBytes(r, 124);
            }
            dataSpace += (uint32_t)m.Data.size();
        }
        else
            data.Bytes().AlignTo(16);
        offsets.push_back((uint32_t)data.Bytes().Size());
        unpacked.push_back((uint32_t)m.Data.size());
        if (m.Compressed)
        {
            ByteWriter block;
            EncodeJDLZ(m.Data.data(), m.Data.size(), &block);
            stored.push_back((uint32_t)block.Size());
            data.Bytes().WriteBytes(block.Data(), block.Size());
        }
        else
        {
            stored.push_back((uint32_t)m.Data.size());
            data.Bytes().WriteBytes(m.Data.data(), m.Data.size());
        }
    }

    // The streaming table, whose entries' file offsets are patched in once the data is placed.
    ByteWriter table;
    ByteWriter index;
    for (uint32_t i = 0; i < n; i++)
    {
        // Each entry is 24 bytes: hash, file offset, stored size, unpacked size, then 8 bytes
        // holding the compression flag. The offset at +4 stays 0 until the end of the function.
        table.WriteU32(members[i].Hash);
        table.WriteU32(0);
        table.WriteU32(stored[i]);
        table.WriteU32(unpacked[i]);
        table.WriteU8(0);
        table.WriteU8(members[i].Compressed ? STREAMING_ENTRY_COMPRESSED : 0);
        table.WriteU16(0);
        table.WriteU32(0);
        index.WriteU32(members[i].Hash);
        index.WriteU32(0);
    }

    // File: the pack chunk, its first child (8 bytes), the header chunk, then the members.
    const uint32_t pixelKey = 0x5049584C;
    ChunkWriter w;
    ByteWriter &b = w.Bytes();
    w.BeginChunk(textures ? TEXTURE_PACK_CHUNK : SOLID_PACK_CHUNK);
    w.BeginChunk(0);
    b.WriteFill(0, 8);
    w.EndChunk();
    w.BeginChunk(textures ? TEXTURE_PACK_DESCRIPTION_CHUNK : SOLID_LIST_CHUNK);
    size_t tableAt;
    if (textures)
    {
        w.BeginChunk(TEXTURE_PACK_HEADER_CHUNK);
        size_t r = b.Size();
        b.WriteFill(0, 4);
        b.WriteFixedString("STREAMED", 28);
        SkipTo(b, r, 96);
        // The same key is written again at offset 12 of the pixel header.
        b.WriteU32(pixelKey);
        SkipTo(b, r, 124);
        w.EndChunk();
        AddChunk(w, TEXTURE_PACK_INDEX_CHUNK, index);
        // The table's payload starts after the 8-byte header of the chunk about to be added.
        tableAt = b.Size() + 8;
        AddChunk(w, TEXTURE_PACK_STREAMING_TABLE_CHUNK, table);
        AddChunk(w, TEXTURE_PACK_RECORDS_CHUNK, records);
        w.BeginChunk(TEXTURE_PACK_PLATFORM_CHUNK);
        // Writes one 32-byte platform record per 124-byte texture record, in the same order. The
        // format is read from offset 74, where BuildTextureMember puts it.
        for (size_t i = 0; i < records.Size() / 124; i++)
        {
            uint8_t format;
            memcpy(&format, records.Data() + i * 124 + 74, 1);
            b.WriteFill(0, 20);
            b.WriteU32(PlatformFormatOf(format));
            b.WriteFill(0, 8);
        }
        w.EndChunk();
    }
    else
    {
        w.BeginChunk(SOLID_LIST_HEADER_CHUNK);
        size_t r = b.Size();
        SkipTo(b, r, 12);
        b.WriteU32(n);
        b.WriteFixedString("STREAMED", 56);
        SkipTo(b, r, 144);
        w.EndChunk();
        AddChunk(w, SOLID_LIST_INDEX_CHUNK, index);
        tableAt = b.Size() + 8;
        AddChunk(w, SOLID_LIST_STREAMING_TABLE_CHUNK, table);
    }
    w.EndChunk();
    size_t dataAt;
    if (textures)
    {
        // Pixel container: pixel header, a zero-filled padding chunk, then the pixel chunk whose
        // payload starts on a 128-byte boundary of the file.
        w.BeginChunk(TEXTURE_PACK_PIXELS_CHUNK);
        w.BeginChunk(0x33320001);
        size_t r = b.Size();
        SkipTo(b, r, 12);
        b.WriteU32(pixelKey);
        SkipTo(b, r, 24);
        w.EndChunk();
        w.BeginChunk(0);
        // The added 8 is the header of the pixel chunk that follows. At size 1000 the fill is 128
        // - 1008 % 128 = 16, and the payload then starts at 1016 + 8 = 1024. The outer remainder
        // turns a fill of 128 into 0.
        b.WriteFill(0, (128 - (b.Size() + 8) % 128) % 128);
        w.EndChunk();
        dataAt = b.Size() + 8;
        AddChunk(w, 0x33320002, data.Bytes());
        w.EndChunk();
    }
    else
    {
        // Solid members lie directly in the pack chunk with no container around them, so there is
        // no header to skip.
        dataAt = b.Size();
        b.WriteBytes(data.Bytes().Data(), data.Bytes().Size());
    }
    w.EndChunk();
    // Offsets count from the start of the file. For the second entry, i = 1, the field is at
    // tableAt + 28.
    for (uint32_t i = 0; i < n; i++)
        b.PatchU32(tableAt + 24 * i + 4, (uint32_t)(dataAt + offsets[i]));
    return w.Bytes().Bytes();
}

StreamingMemberDesc BuildTextureMember(const char *name, int width, int height, int format, const void *texels,
                                       const uint32_t *palette, uint8_t blendMode, uint32_t hash)
{
    StreamingMemberDesc m;
    m.Hash = hash != 0 ? hash : bStringHash(name);
    int bytes = format == 32 ? 4 : 1;
    int paletteSize = format == 8 ? 1024 : 0;
    int imageSize = width * height * bytes;
    // Rounds up to 4 bytes so that the palette starts aligned: a 5 by 5 image of 8-bit indices has
    // 25 bytes and its palette starts at 28.
    int imageAligned = (imageSize + 3) & ~3;
    ByteWriter b;
    if (texels != nullptr)
        b.WriteBytes(texels, imageSize);
    else
        b.WriteFill(0, imageSize);
    b.WriteFill(0, imageAligned - imageSize);
    if (palette != nullptr && paletteSize != 0)
        b.WriteBytes(palette, paletteSize);
    else
        b.WriteFill(0, paletteSize);
    // The trailer starts here, and the record offsets below are relative to it.
    size_t r = b.Size();
    SkipTo(b, r, 12);
    b.WriteFixedString(name, 24);
    b.WriteU32(m.Hash);
    SkipTo(b, r, 48);
    // Both offsets count from the start of the member; BuildStreamingPack moves them to the
    // member's place in the pack.
    b.WriteI32(0);                                   // image offset
    b.WriteI32(format == 8 ? imageAligned : -1);     // palette offset
    b.WriteI32(imageSize);
    b.WriteI32(paletteSize);
    b.WriteI32(imageSize);
    b.WriteU16((uint16_t)width);
    b.WriteU16((uint16_t)height);
    SkipTo(b, r, 74);
    b.WriteU8((uint8_t)format);
    SkipTo(b, r, 78);
    b.WriteU8(1);
    SkipTo(b, r, 86);
    b.WriteU8(blendMode);
    // Offset 20 of the platform record, which follows the 124-byte texture record.
    SkipTo(b, r, 124 + 20);
    b.WriteU32(PlatformFormatOf((uint8_t)format));
    // Completes the trailer to exactly 156 bytes; BuildStreamingPack finds it by counting back
    // from the member's end, so nothing may be appended after it.
    SkipTo(b, r, kTextureTrailer);
    m.Data = b.Bytes();
    return m;
}

StreamingMemberDesc BuildSolidStreamingMember(const SolidDesc &solid)
{
    StreamingMemberDesc m;
    m.Hash = bStringHash(solid.Name);
    m.Data = BuildSolidMember(solid);
    return m;
}

StreamingMemberDesc BuildSolidStreamingMember(const char *name, int size)
{
    // The radius is the square root of 3, the distance from the centre of this box to its corners.
    SolidDesc solid = {name, bVector3(-1.0f, -1.0f, -1.0f), bVector3(1.0f, 1.0f, 1.0f), bVector3(0.0f, 0.0f, 0.0f),
                       1.7320508f};
    solid.MinimumSize = size;
    return BuildSolidStreamingMember(solid);
}
