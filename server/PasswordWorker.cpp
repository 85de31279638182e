/*
 * Runs password jobs on a pool of threads and hands the results back to the caller's thread.
 * PasswordWorkerPost puts a job in Waiting, a thread in Serve takes it out, hashes it without the
 * lock and moves it to Finished, and PasswordWorkerTake collects it there. One mutex guards both
 * queues and the counters, and a pipe byte per finished job lets the caller poll for results.
 */
#include "server/PasswordWorker.h"

#include <openssl/crypto.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

struct PasswordWorker
{
    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<PasswordJob> Waiting;
    std::deque<PasswordJob> Finished;
    int Running;     // the jobs the threads hold outside both queues
    int PeakRunning;
    int Capacity;
    bool Stopping;
    int Pipe[2]; // written once per finished job, drained by PasswordWorkerTake
    std::vector<std::thread> Threads;
};

static void WipeJob(PasswordJob *job)
{
    OPENSSL_cleanse(job->Password, sizeof(job->Password));
}

// The forced terminator limits the password to 31 characters and keeps the hash functions inside
// the buffer. The password is wiped here, so a finished job carries only its result.
void PasswordJobRun(PasswordJob *job)
{
    job->Password[PASSWORD_JOB_TEXT - 1] = 0;
    if (job->Kind == PASSWORD_JOB_MAKE)
        job->Passed = PasswordHashMake(job->Password, job->CostLog2, &job->Made);
    else
        job->Passed = PasswordHashVerify(job->Password, job->Stored);
    WipeJob(job);
}

static void Serve(PasswordWorker *worker)
{
    std::unique_lock<std::mutex> hold(worker->Lock);
    for (;;)
    {
        // The condition is tested again after each wake, because a wake may be spurious or another
        // thread may have taken the job already.
        worker->Wake.wait(hold, [worker] { return worker->Stopping || !worker->Waiting.empty(); });
        if (worker->Stopping) return;
        PasswordJob job = worker->Waiting.front();
        // Popping the entry would free it without clearing its bytes, so the queue's copy of the
        // password is wiped first.
        WipeJob(&worker->Waiting.front());
        worker->Waiting.pop_front();
        worker->Running++;
        if (worker->Running > worker->PeakRunning) worker->PeakRunning = worker->Running;
        // Hashing runs unlocked, so posts, takes and the other threads go on meanwhile.
        hold.unlock();
        PasswordJobRun(&job);
        hold.lock();
        worker->Running--;
        worker->Finished.push_back(job);
        const char one = 1;
        // The pipe holds far more bytes than the worker holds jobs.
        (void)!write(worker->Pipe[1], &one, 1);
    }
}

PasswordWorker *PasswordWorkerCreate(int capacity, int threads)
{
    if (capacity < 1 || threads < 0) return nullptr;
    if (threads == 0) threads = std::max(1, (int)std::thread::hardware_concurrency());
    PasswordWorker *worker = new (std::nothrow) PasswordWorker();
    if (worker == nullptr) return nullptr;
    worker->Capacity = capacity;
    if (pipe(worker->Pipe) != 0)
    {
        delete worker;
        return nullptr;
    }
    for (int end : worker->Pipe)
    {
        // Non-blocking ends let the drain loop in PasswordWorkerTake stop at an empty pipe and
        // keep a write from blocking while the lock is held.
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
        fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    for (int i = 0; i < threads; ++i) worker->Threads.emplace_back(Serve, worker);
    return worker;
}

void PasswordWorkerDestroy(PasswordWorker *worker)
{
    if (worker == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(worker->Lock);
        worker->Stopping = true;
    }
    worker->Wake.notify_all();
    // Joined without the lock, which the threads need to see Stopping. After this nothing else
    // touches the queues, so the waiting jobs can be wiped unlocked.
    for (std::thread &thread : worker->Threads) thread.join();
    for (PasswordJob &job : worker->Waiting) WipeJob(&job);
    close(worker->Pipe[0]);
    close(worker->Pipe[1]);
    delete worker;
}

bool PasswordWorkerPost(PasswordWorker *worker, const PasswordJob &job)
{
    {
        std::lock_guard<std::mutex> hold(worker->Lock);
        // Finished jobs count until taken: with capacity 4, two waiting, one running and one
        // finished refuse the next post.
        const size_t held = worker->Waiting.size() + worker->Finished.size() + (size_t)worker->Running;
        if (held >= (size_t)worker->Capacity) return false;
        worker->Waiting.push_back(job);
    }
    worker->Wake.notify_one();
    return true;
}

bool PasswordWorkerTake(PasswordWorker *worker, PasswordJob *done)
{
    std::lock_guard<std::mutex> hold(worker->Lock);
    if (worker->Finished.empty())
    {
        // Drain stale wake bytes so that the handle polls quiet again.
        char bytes[64];
        while (read(worker->Pipe[0], bytes, sizeof(bytes)) > 0) {}
        return false;
    }
    *done = worker->Finished.front();
    worker->Finished.pop_front();
    // One byte leaves with one job, so the pipe stays readable while other finished jobs wait.
    char byte;
    (void)!read(worker->Pipe[0], &byte, 1);
    return true;
}

int PasswordWorkerThreads(const PasswordWorker *worker)
{
    // Needs no lock, as the list of threads does not change between create and destroy.
    return (int)worker->Threads.size();
}

int PasswordWorkerPeakRunning(PasswordWorker *worker)
{
    std::lock_guard<std::mutex> hold(worker->Lock);
    return worker->PeakRunning;
}

int PasswordWorkerWakeHandle(const PasswordWorker *worker)
{
    return worker->Pipe[0];
}
