/*
 * Serialises light flares and particle emitters into nested chunks of fixed-layout records. Each
 * public function opens a container chunk, writes the inner chunks through the ChunkWriter's byte
 * stream and closes the container last. The record writers emit fields strictly in sequence, with
 * zero fills holding the places between them, so adding, dropping or resizing one write shifts
 * everything after it.
 */
#include "tools/EffectDataWriter.h"

#include "base/StringHash.h"
#include "tools/ChunkWriter.h"

#include <cstring>

namespace
{

const uint32_t kFlarePack = 0x80135100, kFlareHeader = 0x135101, kFlareArray = 0x135102;
const uint32_t kParticles = 0x80035000, kEmitters = 0x35020, kDefinitions = 0x35021;

void WriteFloats(ByteWriter &b, const float *v, int n)
{
    for (int i = 0; i < n; i++) b.WriteF32(v[i]);
}

// These 16 bytes keep the records aligned behind an aligned payload: 544 and 208 are both
// multiples of 16, so each record starts on a 16-byte boundary too.
void WriteRecordHeader(ByteWriter &b, uint32_t version, uint32_t count)
{
    b.WriteU32(0);
    b.WriteU32(0);
    b.WriteU32(version);
    b.WriteU32(count);
}

} // namespace

void WriteLightFlarePackChunk(ChunkWriter &w, const LightFlarePackDesc &pack)
{
    w.BeginChunk(kFlarePack);
    // The request comes before BeginChunk because it applies to the payload of the chunk opened
    // next.
    w.AlignNextPayload(16);
    w.BeginChunk(kFlareHeader);
    ByteWriter &b = w.Bytes();
    // The header adds up to 96 bytes. The fills around the version bring the box to offset 48, and
    // the count follows it at 80.
    b.WriteFill(0, 8);
    b.WriteU32(pack.Version);
    b.WriteFill(0, 36);
    const float lo[4] = {pack.BoxMin.x, pack.BoxMin.y, pack.BoxMin.z, 0.0f};
    const float hi[4] = {pack.BoxMax.x, pack.BoxMax.y, pack.BoxMax.z, 0.0f};
    WriteFloats(b, lo, 4);
    WriteFloats(b, hi, 4);
    b.WriteU16((uint16_t)(pack.CountOverride >= 0 ? pack.CountOverride : (int)pack.Flares.size()));
    b.WriteU8(0);
    b.WriteU8(0);
    b.WriteU32(pack.SectionId);
    b.WriteFill(0, 8);
    w.EndChunk();
    w.AlignNextPayload(16);
    w.BeginChunk(kFlareArray);
    for (const LightFlareDesc &f : pack.Flares)
    {
        // One flare is 16 zero bytes, seven floats (28 bytes) and 4 bytes of type, flags and
        // padding, 48 in all.
        b.WriteFill(0, 16);
        const float v[8] = {f.Position.x, f.Position.y, f.Position.z, f.ReflectionHeight,
                            f.Direction.x, f.Direction.y, f.Direction.z, 0.0f};
        WriteFloats(b, v, 7);
        b.WriteU8(f.Type);
        b.WriteU8(f.Flags);
        b.WriteU16(0);
    }
    w.EndChunk();
    w.EndChunk();
}

static void WriteDefinition(ByteWriter &b, const AcidEmitterDataDesc &d)
{
    b.WriteFill(0, 8);
    b.WriteU32(bStringHash(d.Name.c_str()));
    b.WriteU32(d.TextureHash);
    b.WriteU32(d.GroupKey);
    b.WriteU32(0);
    const uint8_t bytes[10] = {d.DirectionMode, d.Log2Columns,  d.Log2Rows,  d.FramesPerSecond, d.RandomStartFrame,
                               d.RandomSpin,    d.CarriedByWind, d.QuadShape, d.BlendList,       d.AlwaysSpawn};
    b.WriteBytes(bytes, 10);
    // Pads the ten bytes to twelve, so the floats that follow start at offset 36, a multiple of
    // four.
    b.WriteFill(0, 2);
    const float timing[14] = {d.OnTime, d.OnTimeVariance, d.OffTime,       d.OffTimeVariance, d.Rate,
                              d.RateVariance, d.Life,     d.LifeVariance,  d.Speed,           d.SpeedVariance,
                              d.RotationRange, d.Spread,  d.Inheritance,   d.InheritanceVariance};
    WriteFloats(b, timing, 14);
    b.WriteU32(d.DrawClass);
    WriteFloats(b, d.BoxOffset, 3);
    b.WriteF32(0);
    WriteFloats(b, d.BoxSize, 3);
    b.WriteF32(0);
    const float motion[4] = {d.ActivationRange, d.Gravity, d.Drag, d.MaxScreenSize};
    WriteFloats(b, motion, 4);
    WriteFloats(b, d.KeyTimes, 4);
    // The four rows of four lie back to back in the array, so one run of 16 floats writes them row
    // by row.
    WriteFloats(b, &d.Keys[0][0], 16);
    b.WriteFill(0, 32);
    WriteFloats(b, &d.ColourCurve[0][0], 16);
    WriteFloats(b, &d.SizeCurve[0][0], 16);
    b.WriteFill(0, 160);
}

static void WriteEmitter(ByteWriter &b, const AcidEmitterDesc &e)
{
    b.WriteFill(0, 8);
    b.WriteU32(bStringHash(e.Name.c_str()));
    b.WriteU32(e.DataKey);
    b.WriteU32(e.State);
    // The fills here are written as target offset minus current offset: 20 bytes are out so far,
    // the section id belongs at 44 and the matrix at 64.
    b.WriteFill(0, 44 - 20);
    b.WriteU32(e.SectionId);
    b.WriteFill(0, 64 - 48);
    // Reads 16 consecutive floats starting at v0.x, which relies on the matrix's rows being
    // contiguous in memory.
    WriteFloats(b, &e.Matrix.v0.x, 16);
    const float v[3] = {e.Velocity.x, e.Velocity.y, e.Velocity.z};
    WriteFloats(b, v, 3);
    b.WriteFixedString(e.Name.c_str(), 64);
    b.WriteU32(0);
}

// One record chunk: its payload on a 16-byte boundary, the header, then the records.
template <typename T>
static void WriteRecordChunk(ChunkWriter &w, uint32_t id, uint32_t version, int countOverride,
                             const std::vector<T> &records, void (*write)(ByteWriter &, const T &))
{
    // An empty list normally leaves no chunk at all, but an override of 0 or more still writes the
    // header.
    if (records.empty() && countOverride < 0) return;
    w.AlignNextPayload(16);
    w.BeginChunk(id);
    ByteWriter &b = w.Bytes();
    // An override changes just the stored count: two records with an override of 5 give a header
    // saying 5 with two records behind it.
    WriteRecordHeader(b, version, countOverride >= 0 ? (uint32_t)countOverride : (uint32_t)records.size());
    for (const T &r : records) write(b, r);
    w.EndChunk();
}

void WriteAcidParticleChunk(ChunkWriter &w, const AcidParticleDataDesc &data)
{
    w.BeginChunk(kParticles);
    WriteRecordChunk(w, kDefinitions, data.DefinitionVersion, data.DefinitionCountOverride, data.Definitions,
                     WriteDefinition);
    WriteRecordChunk(w, kEmitters, data.EmitterVersion, data.EmitterCountOverride, data.Emitters, WriteEmitter);
    w.EndChunk();
}
