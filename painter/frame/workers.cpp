// The worker pool; see workers.h.
//
// A worker that finishes a job spins only briefly (spinTime) watching for
// the next one, and no longer once the clock shows it was preempted while
// spinning: on a busy machine a spinning worker takes a processor from the
// threads that have the work. Then it sleeps on wakeWord. The driving
// thread, waiting for a chunk that a worker still runs, spins: it is the
// one that emits, and once asleep it would have to wait for a processor
// again (on a busy machine that made the frames a third slower). Waking a
// sleeping thread is slow (on a virtual machine every wake-up is an
// interrupt to another processor), so the driving thread wakes only one
// sleeper and every worker woken for a job wakes two more: the cost to the
// driving thread stays that of one wake-up. On Linux the sleep is a futex on
// wakeWord, so the driving thread never waits for a lock; elsewhere a mutex
// and condition variable stand in.
//
// The pool judges its own use (workers.h): the driving thread times how
// long it waits for chunks that workers have taken, only while it waits, so
// a job on time costs no look at the clock but its start and end.
#include "painter/frame/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#define VP_FUTEX 1
#endif

static const std::chrono::microseconds spinTime(50);  // a spin before sleeping, at most
// Between two looks at the clock: the thread was preempted. Two looks are
// normally about 2 us apart (spinChecks pauses; well under that on
// processors with a short pause), so this is several times the normal gap
// and far below spinTime.
static const std::chrono::microseconds busyGap(10);
static const int spinChecks = 64;  // pause instructions between looks at the clock
static const int stampShift = 32;  // claims: job stamp above, next chunk below

// A job is late when its driving thread waited for chunks that workers had
// taken for more than lateShare of the job's time.
static const double lateShare = 0.05;
static const int judgedJobs = 8;  // jobs judged together
static const int lateJobs = 3;    // of them late: the pool rests
static const std::chrono::milliseconds firstRest(250);
static const std::chrono::milliseconds longestRest(4000);

typedef std::chrono::steady_clock Clock;

// The pool's judgement of its own use: touched only by the thread that
// drives the pool (the one that took it, or a test's own jobs).
struct Judgement {
    Clock::time_point restUntil;              // take_workers refuses until then
    Clock::duration rest = firstRest;         // the next rest's length
    int jobs = 0;                             // judged in the current window
    int late = 0;                             // of them late
    Clock::time_point jobStart;               // of the current job
    Clock::duration stall = Clock::duration::zero();  // its waits for workers' chunks
};

static Judgement judgement;

static std::thread workerThreads[maxWorkerThreads - 1];
static int startedWorkers = 0;  // worker threads started, the caller not counted
// 0 until first asked: then the default. Read by every painting's thread.
static std::atomic<int> wantedThreads(0);
static bool exitHookSet = false;

// A published job. Job s lives in jobs[s % 2]: the slot is written again
// only for job s + 2, once jobs s and s + 1 are done, so a worker that reads
// it late may read a later job there, but then its claims fail.
struct Job {
    std::atomic<ChunkJob> function;
    std::atomic<void*> context;
    std::atomic<int> chunks;
    std::atomic<int> workers;  // workers taking part, the caller not counted
};

static Job jobs[2];
static std::atomic<unsigned> jobStamp(0);   // the latest job published
static std::atomic<int> wakeWord(0);  // changes whenever sleepers should look again
static std::atomic<unsigned long long> claims(0);  // stamp << 32 | next untaken chunk
static std::atomic<int> sleepingWorkers(0);
static std::atomic<bool> stopping(false);  // tells the workers to return, at exit
static std::atomic<unsigned> chunkStamps[maxChunks];  // the stamp of the job that did it
static std::atomic<bool> taken(false);  // a thread drives the pool

void spin_pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Takes the next untaken chunk of job stamp: false once all are taken or a
// later job has been published.
static bool claim_chunk(unsigned stamp, int chunks, int& chunk)
{
    unsigned long long c = claims.load();
    for (;;) {
        if (static_cast<unsigned>(c >> stampShift) != stamp) {
            return false;
        }
        chunk = static_cast<int>(c & 0xffffffffu);
        if (chunk >= chunks) {
            return false;
        }
        if (claims.compare_exchange_weak(c, c + 1)) {
            return true;
        }
    }
}

// Runs chunks of job stamp on a lane until none is left.
static void run_chunks(unsigned stamp, int lane)
{
    const Job& job = jobs[stamp % 2];
    const ChunkJob function = job.function.load();
    void* const context = job.context.load();
    const int chunks = job.chunks.load();
    int k = 0;
    while (claim_chunk(stamp, chunks, k)) {
        function(context, k, lane);
        chunkStamps[k].store(stamp, std::memory_order_release);
    }
}

// Spins until a job newer than seen is published: false once spinTime has
// passed, or at once when the clock shows that the thread lost its
// processor between two looks (the machine is busy).
static bool spin_for_job(unsigned seen)
{
    Clock::time_point last = Clock::now();
    const Clock::time_point end = last + spinTime;
    for (;;) {
        for (int i = 0; i < spinChecks; i++) {
            if (jobStamp.load(std::memory_order_acquire) != seen || stopping.load()) {
                return true;
            }
            spin_pause();
        }
        const Clock::time_point now = Clock::now();
        if (now >= end || now - last > busyGap) {
            return false;
        }
        last = now;
    }
}

#ifdef VP_FUTEX
static int* futex_word()
{
    return reinterpret_cast<int*>(&wakeWord);
}

// Sleeps while wakeWord still holds seen.
static void wait_word(int seen)
{
    syscall(SYS_futex, futex_word(), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

static void wake_sleepers(int count)
{
    syscall(SYS_futex, futex_word(), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}
#else
static std::mutex wakeMutex;
static std::condition_variable wakeCondition;

static void wait_word(int seen)
{
    std::unique_lock<std::mutex> lock(wakeMutex);
    wakeCondition.wait(lock, [&] { return wakeWord.load() != seen; });
}

static void wake_sleepers(int count)
{
    { std::lock_guard<std::mutex> lock(wakeMutex); }
    for (int i = 0; i < count; i++) {
        wakeCondition.notify_one();
    }
}
#endif

// Tells sleepers to look again (a job, a wake-up or the stop) and wakes
// count of them, if any sleeps.
static void nudge_sleepers(int count)
{
    wakeWord.fetch_add(1);
    if (sleepingWorkers.load() > 0) {
        wake_sleepers(count);
    }
}

// Sleeps until a job newer than seen is published, the pool stops or the
// sleepers are nudged; then, for a job or the stop, passes the wake-up on to
// two more sleepers. A wake-up with neither is not passed on: sleepers
// passing it on to one another would never all sleep again, and each would
// spin between its wake-ups.
static void sleep_for_job(unsigned seen)
{
    sleepingWorkers.fetch_add(1);
    const int word = wakeWord.load();
    if (jobStamp.load() == seen && !stopping.load()) {
        wait_word(word);
    }
    sleepingWorkers.fetch_sub(1);
    const bool called = jobStamp.load() != seen || stopping.load();
    if (called && sleepingWorkers.load() > 0) {
        wake_sleepers(2);
    }
}

// Worker index takes part in the jobs that ask for more than index workers.
static void worker_main(int index, unsigned seen)
{
    while (!stopping.load()) {
        if (!spin_for_job(seen)) {
            sleep_for_job(seen);
        }
        const unsigned stamp = jobStamp.load(std::memory_order_acquire);
        if (stamp == seen) {
            continue;  // only woken: wait for the job to come
        }
        seen = stamp;
        if (index < jobs[stamp % 2].workers.load()) {
            run_chunks(stamp, index + 1);
        }
    }
}

static void stop_workers()
{
    stopping.store(true);
    wakeWord.fetch_add(1);
    wake_sleepers(maxWorkerThreads);
    for (int i = 0; i < startedWorkers; i++) {
        workerThreads[i].join();
    }
    startedWorkers = 0;
}

// Starts workers until wantedThreads - 1 run. Workers are never stopped
// before exit: a job with fewer threads leaves the others idle.
static void start_wanted_workers()
{
    const int wanted = worker_threads() - 1;
    if (startedWorkers >= wanted) {
        return;
    }
    if (!exitHookSet) {
        atexit(stop_workers);
        exitHookSet = true;
    }
    for (int i = startedWorkers; i < wanted; i++) {
        workerThreads[i] = std::thread(worker_main, i, jobStamp.load());
    }
    startedWorkers = wanted;
}

int default_worker_threads()
{
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    if (hardware < 1) {
        return 1;
    }
    return hardware < defaultThreadCap ? hardware : defaultThreadCap;
}

void set_worker_threads(int threads)
{
    if (threads < 1) {
        threads = 1;
    }
    if (threads > maxWorkerThreads) {
        threads = maxWorkerThreads;
    }
    wantedThreads.store(threads);
}

int worker_threads()
{
    int wanted = wantedThreads.load();
    if (wanted == 0) {
        // A thread that sets or defaults it meanwhile wins: every caller
        // sees the one value stored.
        int expected = 0;
        wanted = default_worker_threads();
        if (!wantedThreads.compare_exchange_strong(expected, wanted)) {
            wanted = expected;
        }
    }
    return wanted;
}

bool take_workers()
{
    bool expected = false;
    if (!taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
        return false;
    }
    if (Clock::now() < judgement.restUntil) {
        give_back_workers();
        return false;
    }
    return true;
}

// Judges the job just finished; a window of too many late jobs starts a
// rest, longer after each window that follows a rest and is late again.
static void judge_job()
{
    const Clock::time_point now = Clock::now();
    const Clock::duration length = now - judgement.jobStart;
    if (judgement.stall > length * lateShare) {
        judgement.late++;
    }
    if (++judgement.jobs < judgedJobs) {
        return;
    }
    if (judgement.late >= lateJobs) {
        judgement.restUntil = now + judgement.rest;
        judgement.rest = std::min<Clock::duration>(2 * judgement.rest, longestRest);
    } else {
        judgement.rest = firstRest;
    }
    judgement.jobs = 0;
    judgement.late = 0;
}

bool pool_resting()
{
    return Clock::now() < judgement.restUntil;
}

void give_back_workers()
{
    taken.store(false, std::memory_order_release);
}

void wake_workers()
{
    if (worker_threads() == 1) {
        return;
    }
    start_wanted_workers();
    nudge_sleepers(1);
}

void start_chunks(ChunkJob job, void* context, int chunkCount)
{
    if (chunkCount > maxChunks) {
        chunkCount = maxChunks;
    }
    start_wanted_workers();
    const unsigned stamp = jobStamp.load() + 1;
    Job& slot = jobs[stamp % 2];
    slot.function.store(job);
    slot.context.store(context);
    slot.chunks.store(chunkCount);
    slot.workers.store(chunkCount > 1 ? worker_threads() - 1 : 0);
    claims.store(static_cast<unsigned long long>(stamp) << stampShift);
    judgement.jobStart = Clock::now();
    judgement.stall = Clock::duration::zero();
    jobStamp.store(stamp);
    if (chunkCount > 1) {
        nudge_sleepers(1);
    }
}

bool chunk_finished(int chunk)
{
    return chunkStamps[chunk].load(std::memory_order_acquire) == jobStamp.load();
}

void wait_chunk(int chunk)
{
    const unsigned stamp = jobStamp.load();
    const Job& job = jobs[stamp % 2];
    while (!chunk_finished(chunk)) {
        // Chunks are taken in order: until the awaited one is done, the
        // caller works on the next untaken one, if any is left.
        int k = 0;
        if (claim_chunk(stamp, job.chunks.load(), k)) {
            job.function.load()(job.context.load(), k, 0);
            chunkStamps[k].store(stamp, std::memory_order_release);
            continue;
        }
        // Every chunk is taken: the awaited one is a worker's.
        const Clock::time_point start = Clock::now();
        while (!chunk_finished(chunk)) {
            spin_pause();
        }
        judgement.stall += Clock::now() - start;
    }
}

void finish_chunks()
{
    const int chunks = jobs[jobStamp.load() % 2].chunks.load();
    for (int c = 0; c < chunks; c++) {
        wait_chunk(c);
    }
    judge_job();
}
