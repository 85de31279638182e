/*
 * Feeds known samples to the ring average, the time-windowed average and the PID error history,
 * then checks their fields directly. The snapshot tests pass state through one SnapshotStream:
 * Start for writing, Serialize, Finish, then Start for reading and Serialize into a second object.
 * The same Serialize call saves or loads depending on the stream's mode, and a load needs an
 * object of the same capacity.
 */
#include "base/Average.h"
#include "base/PidError.h"
#include "base/SnapshotStream.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Average, RingKeepsLastSamples)
{
    // The fourth sample wraps round and replaces the 1 in slot 0, so the mean is (4 + 2 + 3) / 3 =
    // 3 and slot 1 is next.
    Average a(3);
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f})
        a.Record(x);
    EXPECT_FLOAT_EQ(a.Mean, 3.0f);
    EXPECT_EQ(a.Count, 3);
    EXPECT_FLOAT_EQ(a.Samples[0], 4.0f);
    EXPECT_EQ(a.NextIndex, 1);

    Average big(40); // samples on the heap
    for (int i = 0; i < 100; i++)
        big.Record((float)i);
    // The ring keeps the last 40 values, 60 to 99, whose mean is 79.5.
    EXPECT_FLOAT_EQ(big.Mean, 79.5f);
    EXPECT_EQ(big.Count, 40);

    Average none; // capacity 0 records nothing and never divides by zero
    EXPECT_EQ(none.Record(5.0f), 0);
    none.Recompute();
    EXPECT_FLOAT_EQ(none.Mean, 0.0f);
}

TEST(Average, ResetAndFill)
{
    Average a(4);
    a.Record(8.0f);
    // Reset takes the count to zero but leaves the mean, so a reader sees the old value until new
    // samples arrive. Fill makes all four slots count and updates the mean.
    a.Reset(2.0f);
    EXPECT_EQ(a.Count, 0);
    EXPECT_FLOAT_EQ(a.Sum, 8.0f);
    EXPECT_FLOAT_EQ(a.Mean, 8.0f); // left as it was
    a.Fill(3.0f);
    EXPECT_EQ(a.Count, 4);
    EXPECT_FLOAT_EQ(a.Mean, 3.0f);
}

TEST(AverageWindow, DropsOldSamplesBeforeRingIsFull)
{
    AverageWindow w(1.0f, 10.0f); // 10 slots, one second
    EXPECT_EQ(w.Capacity, 10);
    w.Record(10.0f, 0.1f);
    w.Record(20.0f, 0.5f);
    EXPECT_EQ(w.Count, 2);
    EXPECT_FLOAT_EQ(w.Mean, 15.0f);
    // The window now reaches back to 0.4 s, so the sample at 0.5 s stays and the mean is (20 + 30)
    // / 2 = 25.
    w.Record(30.0f, 1.4f); // the sample at 0.1 s is now older than the window
    EXPECT_EQ(w.Count, 2);
    EXPECT_FLOAT_EQ(w.Mean, 25.0f);
    w.Record(40.0f, 9.0f); // everything else has gone
    EXPECT_EQ(w.Count, 1);
    EXPECT_FLOAT_EQ(w.Mean, 40.0f);

    // Capacity is window x rate rounded, held between 1 and 255 slots.
    struct Case
    {
        float window, rate;
        int capacity;
    } cases[] = {{0.5f, 5.0f, 3}, {0.0f, 10.0f, 1}, {1000.0f, 1000.0f, 255}, {std::nanf(""), 1.0f, 1}};
    // 0.5 x 5 = 2.5 rounds up to 3. A product of 0 or NaN gives the minimum of one slot, and a
    // million is cut to 255.
    for (const Case &c : cases)
        EXPECT_EQ(AverageWindow(c.window, c.rate).Capacity, c.capacity) << c.window << " x " << c.rate;
}

TEST(AverageSnapshot, RoundTripsAndRefusesOtherCapacity)
{
    // Form 0 saves the samples as they are; the other passes go through AverageCompress16. Both
    // must keep the same rules.
    for (int form = 0; form < 3; form++)
    {
        Average a(6);
        for (float x : {1.0f, 2.0f, 3.0f})
            a.Record(x);
        SnapshotStream s;
        s.Start(SNAPSHOT_WRITE);
        bool ok = form == 0 ? a.Serialize(&s, a.Samples) : AverageCompress16::Serialize(&s, &a);
        ASSERT_TRUE(ok);

        Average b(6);
        s.Finish();
        s.Start(SNAPSHOT_READ);
        ok = form == 0 ? b.Serialize(&s, b.Samples) : AverageCompress16::Serialize(&s, &b);
        ASSERT_TRUE(ok);
        EXPECT_EQ(b.Count, 3);
        EXPECT_EQ(b.NextIndex, 3);
        EXPECT_FLOAT_EQ(b.Mean, 2.0f);

        // A saved state of another capacity would overrun the samples: refused, unchanged.
        Average small(2);
        // A known sample is put in first so that a partly applied load would show in the count or
        // the mean.
        small.Record(9.0f);
        s.Finish();
        s.Start(SNAPSHOT_READ);
        ok = form == 0 ? small.Serialize(&s, small.Samples) : AverageCompress16::Serialize(&s, &small);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(s.Failed);
        EXPECT_EQ(small.Count, 1);
        EXPECT_FLOAT_EQ(small.Mean, 9.0f);
    }
}

TEST(AverageSnapshot, WindowRoundTripAndRefusal)
{
    for (bool compress : {false, true})
    {
        AverageWindow a(1.0f, 5.0f);
        a.Record(4.0f, 0.2f);
        a.Record(6.0f, 0.4f);
        SnapshotStream s;
        s.Start(SNAPSHOT_WRITE);
        ASSERT_TRUE(a.Serialize(&s, compress));

        AverageWindow b(1.0f, 5.0f);
        s.Finish();
        s.Start(SNAPSHOT_READ);
        ASSERT_TRUE(b.Serialize(&s, compress));
        EXPECT_FLOAT_EQ(b.Mean, 5.0f);
        // The times must come back along with the samples, since the window uses them to decide
        // what has expired.
        EXPECT_FLOAT_EQ(b.Times[1], 0.4f);

        AverageWindow other(2.0f, 5.0f); // 10 slots: the saved 5 do not fit
        // Gives the refused load something to damage: the capacity has to be checked before times
        // or samples are overwritten.
        other.Record(1.0f, 0.1f);
        s.Finish();
        s.Start(SNAPSHOT_READ);
        EXPECT_FALSE(other.Serialize(&s, compress));
        EXPECT_FLOAT_EQ(other.Times[0], 0.1f);
        EXPECT_FLOAT_EQ(other.Mean, 1.0f);
    }
}

TEST(AverageSnapshot, HashModeIsStableAndSensitive)
{
    Average a(3), b(3);
    a.Record(1.0f);
    b.Record(1.0f);
    SnapshotStream sa, sb;
    // Hash mode also fills Data and advances Position, so equal states can be compared byte for
    // byte.
    sa.Start(SNAPSHOT_HASH);
    sb.Start(SNAPSHOT_HASH);
    a.Serialize(&sa, a.Samples);
    b.Serialize(&sb, b.Samples);
    ASSERT_EQ(sa.Position, sb.Position);
    EXPECT_EQ(memcmp(sa.Data, sb.Data, sa.Position), 0);
    b.Record(2.0f);
    sb.Finish();
    sb.Start(SNAPSHOT_HASH);
    b.Serialize(&sb, b.Samples);
    EXPECT_NE(memcmp(sa.Data, sb.Data, sa.Position), 0);
}

TEST(PidError, UpdateAndSnapshot)
{
    // The first number sizes both Dt and Integral, the second only Derivative, so the rings wrap
    // at different times.
    PidError pid(4, 3, 30.0f);
    EXPECT_EQ(pid.Dt.Capacity, 4);
    EXPECT_EQ(pid.Integral.Capacity, 4);
    EXPECT_EQ(pid.Derivative.Capacity, 3);
    EXPECT_EQ(pid.Constant, 30.0f);
    pid.Update(2.0f, 0.5f, false, false);
    pid.Update(4.0f, 0.5f, false, false);
    EXPECT_FLOAT_EQ(pid.Current, 4.0f);
    EXPECT_FLOAT_EQ(pid.Previous, 2.0f);
    // The integral sample is the area under the line from 2 to 4: their average, 3, times the step
    // of 0.5.
    EXPECT_FLOAT_EQ(pid.Integral.Samples[1], 1.5f);   // (2 + 1) x 0.5
    EXPECT_FLOAT_EQ(pid.Derivative.Samples[1], 4.0f); // (4 - 2) / 0.5
    pid.Update(5.0f, 0.5f, true, true);
    EXPECT_FLOAT_EQ(pid.Integral.Samples[2], 0.0f);
    EXPECT_FLOAT_EQ(pid.Derivative.Samples[2], 0.0f);
    // Derivative has three slots, so this fourth update lands in slot 0 and the fifth in slot 1.
    // The fifth replaces the 4.0 there, and a sum of 0 shows that the old rate was taken out.
    pid.Update(6.0f, 0.0f, false, false); // a zero step records no infinite rate
    EXPECT_FLOAT_EQ(pid.Derivative.Samples[0], 0.0f);
    pid.Update(9.0f, -0.5f, false, false); // nor does a step back in time record a rate
    EXPECT_FLOAT_EQ(pid.Derivative.Samples[1], 0.0f);
    EXPECT_FLOAT_EQ(pid.Derivative.Sum, 0.0f);

    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    ASSERT_TRUE(pid.Serialize(&s));
    // Same capacities, as loading requires, but another constant, so reading 30 proves that it
    // came from the stream.
    PidError copy(4, 3, 0.0f);
    s.Finish();
    s.Start(SNAPSHOT_READ);
    ASSERT_TRUE(copy.Serialize(&s));
    EXPECT_FLOAT_EQ(copy.Current, 9.0f);
    EXPECT_EQ(copy.Constant, 30.0f);
    EXPECT_FLOAT_EQ(copy.Integral.Sum, pid.Integral.Sum);

    pid.ResetBoth(1.0f);
    EXPECT_FLOAT_EQ(pid.Current, 0.0f);
    EXPECT_FLOAT_EQ(pid.Previous, 1.0f);
    EXPECT_EQ(pid.Derivative.Count, 0);
    EXPECT_FLOAT_EQ(pid.Integral.Samples[0], 1.0f);
}
