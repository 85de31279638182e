/*
 * Exercises a worker that hashes passwords on its own threads and hands the results back through a
 * queue. A test posts jobs, waits on the worker's wake handle with poll and takes finished jobs
 * until it has them all. The worker has a fixed number of places, and a job occupies one from its
 * posting until it is taken. The owner number set by the poster is what ties a result to its
 * request.
 */
#include "server/PasswordWorker.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

// Zeroes the job before filling it, so Stored is all zero when no hash is given. The cost of 4
// keeps the tests quick; the pool test raises it.
PasswordJob Job(uint64_t owner, int kind, const char *password, const PasswordHash *stored)
{
    PasswordJob job;
    std::memset(&job, 0, sizeof(job));
    job.Owner = owner;
    job.Kind = kind;
    job.CostLog2 = 4;
    std::snprintf(job.Password, sizeof(job.Password), "%s", password);
    if (stored != nullptr) job.Stored = *stored;
    return job;
}

// The next finished job, waiting on the wake handle for at most 10 s.
bool TakeWithin(PasswordWorker *worker, PasswordJob *done)
{
    // Takes before it polls, so a job already finished costs no wait. Each of the 200 rounds waits
    // at most 50 ms, and the result of poll is ignored because the next take decides.
    for (int i = 0; i < 200; ++i)
    {
        if (PasswordWorkerTake(worker, done)) return true;
        pollfd fd = {PasswordWorkerWakeHandle(worker), POLLIN, 0};
        poll(&fd, 1, 50);
    }
    return false;
}

TEST(PasswordWorker, JobsComeBackInOrderWithTheirResultsAndNoPassword)
{
    PasswordHash stored;
    ASSERT_TRUE(PasswordHashMake("GoodPass1", 4, &stored));
    // Four places are just enough for the four jobs, which are all posted before the first is
    // taken.
    PasswordWorker *worker = PasswordWorkerCreate(4);
    ASSERT_NE(worker, nullptr);
    struct Case
    {
        int Kind;
        const char *Password;
        bool Passed;
    };
    const Case cases[] = {
        {PASSWORD_JOB_VERIFY, "GoodPass1", true},
        {PASSWORD_JOB_VERIFY, "GoodPass2", false},
        {PASSWORD_JOB_MAKE, "NewPass9", true},
        {PASSWORD_JOB_VERIFY, "", false},
    };
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(PasswordWorkerPost(worker, Job(100 + i, cases[i].Kind, cases[i].Password, &stored)));
    for (int i = 0; i < 4; ++i)
    {
        PasswordJob done;
        ASSERT_TRUE(TakeWithin(worker, &done)) << i;
        EXPECT_EQ(done.Owner, uint64_t(100 + i));
        // For a verify job Passed means that the password matched; for a make job, that a hash was
        // made.
        EXPECT_EQ(done.Passed, cases[i].Passed) << i;
        // The password comes back blanked, which is why the new hash is verified with the text
        // from the case table.
        EXPECT_EQ(done.Password[0], 0) << i;
        if (cases[i].Kind == PASSWORD_JOB_MAKE)
        {
            EXPECT_STREQ(done.Made.Kdf, "scrypt$4$8$1");
            EXPECT_TRUE(PasswordHashVerify(cases[i].Password, done.Made));
        }
    }
    PasswordJob none;
    EXPECT_FALSE(PasswordWorkerTake(worker, &none));
    // Nothing left to take: the wake handle polls quiet.
    pollfd fd = {PasswordWorkerWakeHandle(worker), POLLIN, 0};
    // A timeout of 0 only asks for the present state, so a wake signal left over from a taken job
    // would show here.
    EXPECT_EQ(poll(&fd, 1, 0), 0);
    PasswordWorkerDestroy(worker);
}

TEST(PasswordWorker, AFullWorkerRefusesUntilAFinishedJobIsTaken)
{
    PasswordWorker *worker = PasswordWorkerCreate(2);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(PasswordWorkerPost(worker, Job(1, PASSWORD_JOB_MAKE, "First1", nullptr)));
    ASSERT_TRUE(PasswordWorkerPost(worker, Job(2, PASSWORD_JOB_MAKE, "Second2", nullptr)));
    // Queued, running or finished, two jobs fill it until one is taken.
    EXPECT_FALSE(PasswordWorkerPost(worker, Job(3, PASSWORD_JOB_MAKE, "Third3", nullptr)));
    PasswordJob done;
    ASSERT_TRUE(TakeWithin(worker, &done));
    EXPECT_EQ(done.Owner, 1u);
    // The same job that was refused above now fits, because taking the first one freed its place.
    EXPECT_TRUE(PasswordWorkerPost(worker, Job(3, PASSWORD_JOB_MAKE, "Third3", nullptr)));
    // Jobs not taken are dropped with the worker.
    PasswordWorkerDestroy(worker);
    EXPECT_EQ(PasswordWorkerCreate(0), nullptr);
}

TEST(PasswordWorker, APoolHashesAsManyJobsAtOnceAsItHasThreads)
{
    struct Case
    {
        int Threads;
        int Expected; // threads, or every core for 0
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    const int cores = std::max(1, (int)std::thread::hardware_concurrency());
    const Case cases[] = {{1, 1}, {4, 4}, {0, cores}};
    for (const Case &c : cases)
    {
        PasswordWorker *worker = PasswordWorkerCreate(16, c.Threads);
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(PasswordWorkerThreads(worker), c.Expected);
        // Jobs at the server's own cost take long enough for every thread to hold one.
        const int jobs = std::min(c.Expected, 4);
        for (int i = 0; i < jobs; ++i)
        {
            PasswordJob job = Job(uint64_t(i + 1), PASSWORD_JOB_MAKE, "PoolPass1", nullptr);
            job.CostLog2 = kPasswordCostLog2;
            ASSERT_TRUE(PasswordWorkerPost(worker, job));
        }
        // Several threads may finish in any order, so owners are ticked off rather than compared
        // in sequence. Owners start at 1, which leaves index 0 unused.
        std::vector<bool> seen(jobs + 1, false);
        for (int i = 0; i < jobs; ++i)
        {
            PasswordJob done;
            ASSERT_TRUE(TakeWithin(worker, &done)) << c.Threads;
            ASSERT_TRUE(done.Passed);
            // This must stop the test before an owner out of range is used as an index into seen.
            ASSERT_LE(done.Owner, (uint64_t)jobs);
            EXPECT_FALSE(seen[done.Owner]);
            seen[done.Owner] = true;
        }
        // No more jobs can run at once than were posted: with 8 cores, the case of 0 threads
        // expects 8 threads but a peak of 4.
        EXPECT_EQ(PasswordWorkerPeakRunning(worker), jobs) << c.Threads;
        PasswordWorkerDestroy(worker);
    }
}

} // namespace
