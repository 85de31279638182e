#pragma once
// The server's hashing threads. A scrypt hash takes a large part of a second,
// so the server's one thread hands logins and new accounts to a pool of
// threads (one per core by default) and goes on serving the other
// connections; it collects the finished jobs when the wake handle turns
// readable. The worker only hashes and compares: sockets,
// sessions and the database stay with the server's thread. At most a fixed
// number of jobs are held at once (queued, running or finished and not yet
// taken); a post beyond that is refused and the caller tries again later.
#include "server/PasswordHash.h"

#include <cstdint>

enum
{
    PASSWORD_JOB_TEXT = 32,
};

enum PasswordJobKind
{
    PASSWORD_JOB_MAKE = 0,   // a fresh salt and the hash of Password at CostLog2
    PASSWORD_JOB_VERIFY = 1, // whether Password gives Stored
};

struct PasswordJob
{
    uint64_t Owner;  // the caller's tag, handed back with the result
    int Kind;        // PasswordJobKind
    int CostLog2;    // PASSWORD_JOB_MAKE
    char Password[PASSWORD_JOB_TEXT];
    PasswordHash Stored; // PASSWORD_JOB_VERIFY
    // The result: the hash made, or whether the password matched.
    PasswordHash Made;
    bool Passed;
};

struct PasswordWorker;

// Starts threads hashing threads (0: one per core); capacity is the number of
// jobs held at once (1 or more). With one thread the jobs finish in the order
// they were posted. Null when a thread or the wake handle cannot be made.
PasswordWorker *PasswordWorkerCreate(int capacity, int threads = 1);
// Stops the threads after their current jobs; every job not taken is wiped and dropped.
void PasswordWorkerDestroy(PasswordWorker *worker);
// Queues a copy of job; false (nothing queued) when the worker is full. The
// caller wipes its own copy of the password.
bool PasswordWorkerPost(PasswordWorker *worker, const PasswordJob &job);
// The oldest finished job, moved into done (the worker's copy of the password
// is wiped); false when none is finished.
bool PasswordWorkerTake(PasswordWorker *worker, PasswordJob *done);
// The number of hashing threads, and the most jobs that ran at once so far.
int PasswordWorkerThreads(const PasswordWorker *worker);
int PasswordWorkerPeakRunning(PasswordWorker *worker);
// A descriptor that polls readable while a finished job waits to be taken.
int PasswordWorkerWakeHandle(const PasswordWorker *worker);
// Runs one job on the calling thread, as the worker would.
void PasswordJobRun(PasswordJob *job);
