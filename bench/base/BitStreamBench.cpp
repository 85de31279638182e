// A car's state packed into and read back from the peer messages' bit
// streams through the car-state quantizers, as the online race does for
// every car every send tick: position, velocity, orientation matrix,
// acceleration, angular velocity, four controls, engine speed, gear,
// hydraulics, nitrous and the time stamp (one item: one car).
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/Quantizer.h"

#include <benchmark/benchmark.h>

namespace {

// The quantizers fix the range and precision of each kind of value, and both directions must use
// the same set. Pack writes the fields one after another with nothing to mark them, so Unpack has
// to read them in exactly the same order with the same quantizers. The packing benchmark writes
// one sample state over the same buffer again and again. The unpacking one packs that state once
// before the loop and then reads it back each time.
struct CarStateQuantizers
{
    Quantizer PositionX, PositionY, PositionZ, Velocity, Matrix, Acceleration, AVelocity, Control, RPM, Gear,
        Hydraulic, NOS, Time;

    CarStateQuantizers()
    {
        // A span of 32768 in steps of 0.01 is about 3.28 million steps, which needs at least 22
        // bits. The smaller height range below has 409,600 steps and fits in 19.
        PositionX.InitFloat("PositionQuantizerX", -16384.0f, 16384.0f, 0.01f);
        PositionY.InitFloat("PositionQuantizerY", -16384.0f, 16384.0f, 0.01f);
        PositionZ.InitFloat("PositionQuantizerZ", -2048.0f, 2048.0f, 0.01f);
        Velocity.InitFloat("VelocityQuantizer", -200.0f, 200.0f, 0.01f);
        Matrix.InitFloat("MatrixQuantizer", -1.0f, 1.0f, 0.01f);
        Acceleration.InitFloat("AccelerationQuantizer", -100.0f, 100.0f, 0.01f);
        AVelocity.InitFloat("AVelocityQuantizer", -20.0f, 20.0f, 0.01f);
        Control.InitFloat("ControlQuantizer", 0.0f, 1.0f, 0.05f);
        RPM.InitFloat("RPMQuantizer", 500.0f, 10000.0f, 100.0f);
        // The eight values from 0 to 7 fit in three bits.
        Gear.InitInt("GearQuantizer", 0, 7);
        Hydraulic.InitFloat("HydraulicQuantizer", 0.0f, 1.0f, 0.125f);
        NOS.InitFloat("NOSQuantizer", 0.0f, 18.0f, 0.01f);
        // Here the number of bits is given instead of the step: 14400 spread over 2^24 values is a
        // step of about 0.00086.
        Time.InitFloatBits("QuantFloatTime", 0.0f, 14400.0f, 24);
    }
};

// The unpacked form holds 29 floats and one integer. SampleState fills it by position, so a field
// moved or added here changes what its initialiser means.
struct CarState
{
    float Position[3], Velocity[3], Matrix[9], Acceleration[3], AVelocity[3], Controls[4];
    float Rpm, Hydraulic, Nos, Time;
    int Gear;
};

// The values lie inside the ranges of their quantizers, so none of them depends on how an
// out-of-range input is treated. The last five are engine speed, hydraulics, nitrous, time and
// gear, in the order of declaration.
CarState SampleState()
{
    CarState s = {{1024.5f, -3000.25f, 12.5f}, {30.0f, -2.0f, 0.5f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {3.0f, 0.0f, -1.0f},
                  {0.1f, 0.2f, -0.3f}, {1.0f, 0.0f, 0.25f, 0.0f}, 6200.0f, 0.0f, 9.0f, 123.25f, 3};
    return s;
}

void WriteFloats(BitWriter &w, const float *v, int n, const Quantizer &q)
{
    for (int i = 0; i < n; i++) w.WriteQuantizedFloat(v[i], q);
}

void ReadFloats(BitReader &r, float *v, int n, const Quantizer &q)
{
    for (int i = 0; i < n; i++) r.ReadQuantizedFloat(&v[i], q);
}

// The gear goes out between engine speed and hydraulics, although it is the last member of the
// struct. The order of these calls is the layout of the stream, so a change here needs the same
// change in Unpack.
void Pack(BitWriter &w, const CarState &s, const CarStateQuantizers &q)
{
    w.WriteQuantizedFloat(s.Position[0], q.PositionX);
    w.WriteQuantizedFloat(s.Position[1], q.PositionY);
    w.WriteQuantizedFloat(s.Position[2], q.PositionZ);
    WriteFloats(w, s.Velocity, 3, q.Velocity);
    WriteFloats(w, s.Matrix, 9, q.Matrix);
    WriteFloats(w, s.Acceleration, 3, q.Acceleration);
    WriteFloats(w, s.AVelocity, 3, q.AVelocity);
    WriteFloats(w, s.Controls, 4, q.Control);
    w.WriteQuantizedFloat(s.Rpm, q.RPM);
    w.WriteQuantizedInt(s.Gear, q.Gear);
    w.WriteQuantizedFloat(s.Hydraulic, q.Hydraulic);
    w.WriteQuantizedFloat(s.Nos, q.NOS);
    w.WriteQuantizedFloat(s.Time, q.Time);
}

void Unpack(BitReader &r, CarState &s, const CarStateQuantizers &q)
{
    r.ReadQuantizedFloat(&s.Position[0], q.PositionX);
    r.ReadQuantizedFloat(&s.Position[1], q.PositionY);
    r.ReadQuantizedFloat(&s.Position[2], q.PositionZ);
    ReadFloats(r, s.Velocity, 3, q.Velocity);
    ReadFloats(r, s.Matrix, 9, q.Matrix);
    ReadFloats(r, s.Acceleration, 3, q.Acceleration);
    ReadFloats(r, s.AVelocity, 3, q.AVelocity);
    ReadFloats(r, s.Controls, 4, q.Control);
    r.ReadQuantizedFloat(&s.Rpm, q.RPM);
    r.ReadQuantizedInt(&s.Gear, q.Gear);
    r.ReadQuantizedFloat(&s.Hydraulic, q.Hydraulic);
    r.ReadQuantizedFloat(&s.Nos, q.NOS);
    r.ReadQuantizedFloat(&s.Time, q.Time);
}

void BM_CarStatePack(benchmark::State &state)
{
    const CarStateQuantizers q;
    const CarState s = SampleState();
    uint8_t buffer[1024];
    for (auto _ : state)
    {
        // A new writer starts again at the beginning of the buffer, so its construction is part of
        // the measured time.
        BitWriter w(buffer, sizeof(buffer));
        Pack(w, s, q);
        benchmark::DoNotOptimize(buffer);
        if (w.Overflow) state.SkipWithError("the car state did not fit");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarStatePack);

void BM_CarStateUnpack(benchmark::State &state)
{
    const CarStateQuantizers q;
    uint8_t buffer[1024];
    BitWriter w(buffer, sizeof(buffer));
    Pack(w, SampleState(), q);
    CarState s;
    for (auto _ : state)
    {
        // The reader gets the number of bytes written, not the full 1024, so an Unpack that asked
        // for much more than Pack wrote would run out of data.
        BitReader r(buffer, w.GetByteCount());
        Unpack(r, s, q);
        benchmark::DoNotOptimize(s);
        if (r.Failed) state.SkipWithError("the car state did not read back");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarStateUnpack);

}  // namespace
