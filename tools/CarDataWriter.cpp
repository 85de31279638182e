#include "tools/CarDataWriter.h"

#include "base/StringHash.h"
#include "render/StreamingPack.h"

#include <algorithm>
#include <cstring>

static void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

static void Put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

static void Poke32(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out[at + i] = (uint8_t)(v >> (8 * i));
}

static void PutText(uint8_t *field, int size, const std::string &text)
{
    memset(field, 0, size);
    memcpy(field, text.data(), std::min((int)text.size(), size - 1));
}

void AppendCarChunk(std::vector<uint8_t> &out, uint32_t id, const std::vector<uint8_t> &payload)
{
    Put32(out, id);
    Put32(out, (uint32_t)payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

PresetRideDesc::PresetRideDesc()
{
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
    Overrides.push_back(o);
}

void CarDataWriter::AddPreset(const PresetRideDesc &desc)
{
    Presets.push_back(desc);
}

// 46 records of 2192 bytes behind 8 bytes of padding (records 16-byte aligned when the chunk
// starts on a 16-byte boundary).
std::vector<uint8_t> CarDataWriter::BuildCarTypeChunk() const
{
    std::vector<uint8_t> payload(8 + 46 * 2192, 0);
    for (size_t i = 0; i < CarTypes.size(); i++)
    {
        const CarTypeDesc &d = CarTypes[i];
        uint8_t *r = payload.data() + 8 + i * 2192;
        PutText(r + 0, 32, d.Name);
        PutText(r + 32, 32, d.BaseModelName.empty() ? d.Name : d.BaseModelName);
        PutText(r + 64, 128, d.FileName);
        PutText(r + 192, 16, d.Manufacturer);
        uint32_t key = FEHashUpper(d.Name.c_str());
        memcpy(r + 208, &key, 4);
        r[217] = (uint8_t)std::min<size_t>(d.SkinNumbers.size(), 12);
        r[218] = d.FrontEndFlags;
        r[220] = (uint8_t)(int8_t)d.WheelClass;
        r[221] = (uint8_t)(int8_t)d.MinRimSize;
        r[222] = (uint8_t)(int8_t)d.MaxRimSize;
        int32_t index = (int32_t)i;
        memcpy(r + 2112, &index, 4);
        int32_t kind = d.Kind;
        memcpy(r + 2116, &kind, 4);
        memcpy(r + 2124, &d.StockPaintKey, 4);
        memcpy(r + 2128, &d.AltStockPaintKey, 4);
        for (size_t k = 0; k < d.SkinNumbers.size() && k < 12; k++)
            r[2176 + k] = d.SkinNumbers[k];
        int32_t dummy = d.AllowDummySkin ? 1 : 0;
        memcpy(r + 2188, &dummy, 4);
    }
    std::vector<uint8_t> out;
    AppendCarChunk(out, 0x34600, payload);
    return out;
}

std::vector<uint8_t> CarDataWriter::BuildSlotSearchChunk() const
{
    std::vector<uint8_t> payload;
    for (int s = 0; s < 170; s++)
    {
        Put32(payload, SlotDefaults[s][0]);
        Put32(payload, SlotDefaults[s][1]);
    }
    for (const Override &o : Overrides)
    {
        Put32(payload, bStringHash(o.CarTypeName.c_str()));
        Put32(payload, (uint32_t)o.Slot);
        Put32(payload, o.Keys[0]);
        Put32(payload, o.Keys[1]);
    }
    std::vector<uint8_t> out;
    AppendCarChunk(out, 0x34607, payload);
    return out;
}

// The string table: texts on 4-byte boundaries, each added once.
struct StringTableBuilder
{
    std::vector<uint8_t> Bytes;
    uint32_t Add(const std::string &text)
    {
        for (size_t at = 0; at < Bytes.size(); at += 4)
        {
            if (at + text.size() < Bytes.size() && memcmp(&Bytes[at], text.data(), text.size()) == 0 &&
                Bytes[at + text.size()] == 0 && (at == 0 || Bytes[at - 1] == 0))
                return (uint32_t)at;
        }
        uint32_t at = (uint32_t)Bytes.size();
        Bytes.insert(Bytes.end(), text.begin(), text.end());
        Bytes.push_back(0);
        while (Bytes.size() % 4 != 0)
            Bytes.push_back(0);
        return at;
    }
};

std::vector<uint8_t> CarDataWriter::BuildPartPackChunk() const
{
    std::vector<uint32_t> carTypeKeys;
    std::vector<int> order(Parts.size());
    std::vector<int> indexOf(Parts.size());
    for (size_t i = 0; i < Parts.size(); i++)
    {
        auto it = std::find(carTypeKeys.begin(), carTypeKeys.end(), Parts[i].CarTypeKey);
        if (it == carTypeKeys.end())
        {
            carTypeKeys.push_back(Parts[i].CarTypeKey);
            it = carTypeKeys.end() - 1;
        }
        indexOf[i] = (int)(it - carTypeKeys.begin());
        order[i] = (int)i;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return indexOf[a] < indexOf[b]; });

    StringTableBuilder strings;
    strings.Add("");
    std::vector<int16_t> lists;
    std::vector<uint8_t> attributes;
    std::vector<uint8_t> modelNames;
    std::vector<uint8_t> parts;
    uint32_t numAttributes = 0;
    uint32_t numModelNames = 0;
    for (int i : order)
    {
        const CarPartDesc &d = Parts[i];
        uint32_t nameOffset = strings.Add(d.Name);
        uint16_t listOffset = 0xFFFF;
        if (!d.Attributes.empty())
        {
            listOffset = (uint16_t)lists.size();
            lists.push_back((int16_t)d.Attributes.size());
            for (const CarPartAttributeDesc &a : d.Attributes)
            {
                lists.push_back((int16_t)numAttributes++);
                Put32(attributes, a.Key);
                Put32(attributes, a.Text.empty() ? a.Value : strings.Add(a.Text));
            }
        }
        uint16_t modelIndex = 0xFFFF;
        if (d.HasModelNames)
        {
            modelIndex = (uint16_t)numModelNames++;
            modelNames.push_back((uint8_t)d.ModelNameMode);
            modelNames.push_back(0);
            Put16(modelNames, d.ModelPrefix.empty() ? 0xFFFF : (uint16_t)strings.Add(d.ModelPrefix));
            for (int v = 0; v < 2; v++)
            {
                for (int l = 0; l < 4; l++)
                {
                    if (d.ModelNameMode == 0)
                        Put32(modelNames, d.ModelHashes[v][l]);
                    else
                        Put32(modelNames, d.ModelTexts[v][l].empty() ? 0xFFFFFFFF : strings.Add(d.ModelTexts[v][l]));
                }
            }
        }
        uint32_t key = d.Key != 0 ? d.Key : bStringHash(d.Name.c_str());
        Put16(parts, (uint16_t)key);
        Put16(parts, (uint16_t)(key >> 16));
        parts.push_back((uint8_t)(int8_t)d.PartType);
        parts.push_back((uint8_t)((d.Level & 7) << 5 | (d.Kit & 31)));
        parts.push_back((uint8_t)d.ModelNameBase);
        parts.push_back((uint8_t)indexOf[i]);
        Put16(parts, (uint16_t)(nameOffset / 4));
        Put16(parts, listOffset);
        Put16(parts, modelIndex);
    }

    std::vector<uint8_t> header(60, 0);
    Poke32(header, 40, (uint32_t)carTypeKeys.size());
    Poke32(header, 48, numModelNames);
    Poke32(header, 56, (uint32_t)Parts.size());
    std::vector<uint8_t> listBytes;
    for (int16_t v : lists)
        Put16(listBytes, (uint16_t)v);
    if (listBytes.size() % 4 != 0)
        Put16(listBytes, 0); // every member keeps the next one 4-byte aligned
    std::vector<uint8_t> keyBytes;
    for (uint32_t k : carTypeKeys)
        Put32(keyBytes, k);

    std::vector<uint8_t> payload;
    AppendCarChunk(payload, 0x34603, header);
    AppendCarChunk(payload, 0x34604, strings.Bytes);
    AppendCarChunk(payload, 0x34605, listBytes);
    AppendCarChunk(payload, 0x34606, attributes);
    AppendCarChunk(payload, 0x3460A, modelNames);
    AppendCarChunk(payload, 0x3460B, keyBytes);
    AppendCarChunk(payload, 0x3460C, parts);
    std::vector<uint8_t> out;
    AppendCarChunk(out, 0x80034602, payload);
    return out;
}

std::vector<uint8_t> CarDataWriter::BuildPresetChunk() const
{
    std::vector<uint8_t> payload(Presets.size() * 824, 0);
    for (size_t i = 0; i < Presets.size(); i++)
    {
        const PresetRideDesc &d = Presets[i];
        uint8_t *r = payload.data() + i * 824;
        PutText(r + 8, 32, d.CarTypeName);
        PutText(r + 40, 32, d.PresetName);
        int32_t level = d.UpgradeLevel;
        memcpy(r + 72, &level, 4);
        memcpy(r + 76, d.PartKeys, sizeof(d.PartKeys));
        memcpy(r + 756, d.PerformanceParts, 68);
    }
    std::vector<uint8_t> out;
    AppendCarChunk(out, 0x30220, payload);
    return out;
}

// Appends a padding chunk (id 0, at least 9 bytes, filled 0x11) so that the next chunk's payload
// starts on a 16-byte boundary of the buffer.
static void PadForNextChunk(std::vector<uint8_t> &out)
{
    size_t pad = (16 - (out.size() + 8) % 16) % 16;
    if (pad == 0)
        return;
    if (pad < 9)
        pad += 16;
    AppendCarChunk(out, 0, std::vector<uint8_t>(pad - 8, 0x11));
}

std::vector<uint8_t> CarDataWriter::Build() const
{
    std::vector<uint8_t> out = BuildCarTypeChunk();
    std::vector<uint8_t> more = BuildSlotSearchChunk();
    PadForNextChunk(out);
    out.insert(out.end(), more.begin(), more.end());
    more = BuildPartPackChunk();
    PadForNextChunk(out);
    out.insert(out.end(), more.begin(), more.end());
    if (!Presets.empty())
    {
        more = BuildPresetChunk();
        PadForNextChunk(out);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// A texture member ends with its 124-byte record and its 32-byte platform record.
static const size_t kTextureTrailer = 124 + 32;

std::vector<uint8_t> BuildStreamingPack(int kind, std::vector<StreamingMemberDesc> members)
{
    std::sort(members.begin(), members.end(),
              [](const StreamingMemberDesc &a, const StreamingMemberDesc &b) { return a.Hash < b.Hash; });
    bool textures = kind == STREAMING_PACK_TEXTURES;
    uint32_t n = (uint32_t)members.size();

    // Member data: texture members at 128-byte steps of the pixel data (their records' offsets
    // rebased to where they lie), solid members each wrapped in a solid chunk.
    std::vector<uint8_t> data;
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> records;
    for (StreamingMemberDesc &m : members)
    {
        if (!textures)
            m.Data.resize((m.Data.size() + 3) & ~(size_t)3, 0);
        while (textures && data.size() % 128 != 0)
            data.push_back(0);
        offsets.push_back((uint32_t)data.size());
        if (textures)
        {
            if (m.Data.size() >= kTextureTrailer)
            {
                uint8_t *r = m.Data.data() + m.Data.size() - kTextureTrailer;
                int32_t image, palette;
                memcpy(&image, r + 48, 4);
                memcpy(&palette, r + 52, 4);
                int32_t base = (int32_t)data.size();
                if (palette != -1)
                    palette = base + (palette - image);
                image = base;
                memcpy(r + 48, &image, 4);
                memcpy(r + 52, &palette, 4);
                records.insert(records.end(), r, r + 124);
            }
            data.insert(data.end(), m.Data.begin(), m.Data.end());
        }
        else
        {
            AppendCarChunk(data, SOLID_CHUNK, m.Data);
        }
    }

    // The header chunk, with the member entries' file offsets patched in below.
    std::vector<uint8_t> table;
    for (uint32_t i = 0; i < n; i++)
    {
        uint32_t size = textures ? (uint32_t)members[i].Data.size() : (uint32_t)members[i].Data.size() + 8;
        Put32(table, members[i].Hash);
        Put32(table, 0);
        Put32(table, size);
        Put32(table, size);
        Put32(table, 0);
        Put32(table, 0);
    }
    std::vector<uint8_t> index;
    for (uint32_t i = 0; i < n; i++)
    {
        Put32(index, members[i].Hash);
        Put32(index, 0);
    }
    std::vector<uint8_t> headerPayload;
    size_t tableAt;
    const uint32_t pixelKey = 0x5049584C;
    if (textures)
    {
        std::vector<uint8_t> packHeader(124, 0);
        PutText(packHeader.data() + 4, 28, "STREAMED");
        memcpy(packHeader.data() + 96, &pixelKey, 4);
        AppendCarChunk(headerPayload, TEXTURE_PACK_HEADER_CHUNK, packHeader);
        AppendCarChunk(headerPayload, TEXTURE_PACK_INDEX_CHUNK, index);
        tableAt = headerPayload.size() + 8;
        AppendCarChunk(headerPayload, TEXTURE_PACK_STREAMING_TABLE_CHUNK, table);
        AppendCarChunk(headerPayload, TEXTURE_PACK_RECORDS_CHUNK, records);
        AppendCarChunk(headerPayload, TEXTURE_PACK_PLATFORM_CHUNK, std::vector<uint8_t>(records.size() / 124 * 32, 0));
    }
    else
    {
        std::vector<uint8_t> listHeader(144, 0);
        memcpy(listHeader.data() + 12, &n, 4);
        PutText(listHeader.data() + 16, 56, "STREAMED");
        AppendCarChunk(headerPayload, SOLID_LIST_HEADER_CHUNK, listHeader);
        AppendCarChunk(headerPayload, SOLID_LIST_INDEX_CHUNK, index);
        tableAt = headerPayload.size() + 8;
        AppendCarChunk(headerPayload, SOLID_LIST_STREAMING_TABLE_CHUNK, table);
    }

    // File: the pack chunk, its first child (8 bytes), the header chunk, then the members.
    std::vector<uint8_t> payload;
    AppendCarChunk(payload, 0, std::vector<uint8_t>(8, 0));
    size_t headerAt = 8 + payload.size();
    AppendCarChunk(payload, textures ? TEXTURE_PACK_DESCRIPTION_CHUNK : SOLID_LIST_CHUNK, headerPayload);
    size_t dataAt;
    if (textures)
    {
        // Pixel container: pixel header, a padding chunk, then the pixel chunk whose payload
        // starts on a 128-byte boundary of the file.
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> pixelHeader(24, 0);
        memcpy(pixelHeader.data() + 12, &pixelKey, 4);
        AppendCarChunk(pixels, 0x33320001, pixelHeader);
        size_t before = 8 + payload.size() + 8 + pixels.size(); // file offset of the padding chunk
        size_t pad = (128 - (before + 8 + 8) % 128) % 128;
        AppendCarChunk(pixels, 0, std::vector<uint8_t>(pad, 0));
        dataAt = 8 + payload.size() + 8 + pixels.size() + 8;
        AppendCarChunk(pixels, 0x33320002, data);
        AppendCarChunk(payload, TEXTURE_PACK_PIXELS_CHUNK, pixels);
    }
    else
    {
        dataAt = 8 + payload.size();
        payload.insert(payload.end(), data.begin(), data.end());
    }
    for (uint32_t i = 0; i < n; i++)
        Poke32(payload, headerAt + 8 + tableAt + 24 * i + 4 - 8, (uint32_t)(dataAt + offsets[i]));
    std::vector<uint8_t> out;
    AppendCarChunk(out, textures ? TEXTURE_PACK_CHUNK : SOLID_PACK_CHUNK, payload);
    return out;
}

StreamingMemberDesc BuildTextureMember(const char *name, int width, int height, int format, const void *texels,
                                       const uint32_t *palette)
{
    StreamingMemberDesc m;
    m.Hash = bStringHash(name);
    int bytes = format == 32 ? 4 : 1;
    int paletteSize = format == 8 ? 1024 : 0;
    int imageSize = width * height * bytes;
    int imageAligned = (imageSize + 3) & ~3;
    m.Data.assign(imageAligned + paletteSize + kTextureTrailer, 0);
    if (texels != nullptr)
        memcpy(m.Data.data(), texels, imageSize);
    if (palette != nullptr && paletteSize != 0)
        memcpy(m.Data.data() + imageAligned, palette, 1024);
    uint8_t *r = m.Data.data() + imageAligned + paletteSize;
    PutText(r + 12, 24, name);
    memcpy(r + 36, &m.Hash, 4);
    int32_t imageOffset = 0;
    int32_t paletteOffset = format == 8 ? imageAligned : -1;
    memcpy(r + 48, &imageOffset, 4);
    memcpy(r + 52, &paletteOffset, 4);
    memcpy(r + 56, &imageSize, 4);
    memcpy(r + 60, &paletteSize, 4);
    memcpy(r + 64, &imageSize, 4);
    uint16_t w = (uint16_t)width, h = (uint16_t)height;
    memcpy(r + 68, &w, 2);
    memcpy(r + 70, &h, 2);
    r[74] = (uint8_t)format;
    r[78] = 1;
    return m;
}
