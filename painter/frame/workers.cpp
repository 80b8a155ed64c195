// The worker pool; see workers.h.
#include "painter/frame/workers.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

static std::mutex poolMutex;
static std::condition_variable poolWake;
static std::thread workerThreads[maxWorkerThreads - 1];
static int startedWorkers = 0;   // running worker threads, the caller not counted
static int wantedThreads = 0;    // 0 until first asked: then the default
static bool stopping = false;    // tells the workers to return
static bool exitHookSet = false;

// The current job, written under poolMutex before jobStamp changes.
static unsigned jobStamp = 0;
static ChunkJob jobFunction = nullptr;
static void* jobContext = nullptr;
static int jobChunks = 0;

static std::atomic<int> nextChunk(0);
static std::atomic<int> busyWorkers(0);  // workers inside a job's chunk loop
static std::atomic<unsigned> chunkStamps[maxChunks];  // jobStamp of the job that did it

// Takes chunks until none is left.
static void run_chunks(ChunkJob job, void* context, int count, unsigned stamp)
{
    for (;;) {
        const int k = nextChunk.fetch_add(1);
        if (k >= count) {
            return;
        }
        job(context, k);
        chunkStamps[k].store(stamp, std::memory_order_release);
    }
}

static void worker_main(unsigned seen)
{
    std::unique_lock<std::mutex> lock(poolMutex);
    for (;;) {
        poolWake.wait(lock, [&] { return stopping || jobStamp != seen; });
        if (stopping) {
            return;
        }
        seen = jobStamp;
        const ChunkJob job = jobFunction;
        void* const context = jobContext;
        const int count = jobChunks;
        busyWorkers.fetch_add(1);
        lock.unlock();
        run_chunks(job, context, count, seen);
        busyWorkers.fetch_sub(1, std::memory_order_release);
        lock.lock();
    }
}

static void stop_workers()
{
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        stopping = true;
    }
    poolWake.notify_all();
    for (int i = 0; i < startedWorkers; i++) {
        workerThreads[i].join();
    }
    startedWorkers = 0;
    std::lock_guard<std::mutex> lock(poolMutex);
    stopping = false;
}

static void stop_workers_at_exit()
{
    stop_workers();
}

// Starts or stops workers so that wantedThreads - 1 run.
static void match_worker_count()
{
    const int wanted = worker_threads() - 1;
    if (startedWorkers == wanted) {
        return;
    }
    stop_workers();
    if (!exitHookSet) {
        atexit(stop_workers_at_exit);
        exitHookSet = true;
    }
    std::lock_guard<std::mutex> lock(poolMutex);
    for (int i = 0; i < wanted; i++) {
        workerThreads[i] = std::thread(worker_main, jobStamp);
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
    wantedThreads = threads;
}

int worker_threads()
{
    if (wantedThreads == 0) {
        wantedThreads = default_worker_threads();
    }
    return wantedThreads;
}

void start_chunks(ChunkJob job, void* context, int chunkCount)
{
    if (chunkCount > maxChunks) {
        chunkCount = maxChunks;
    }
    match_worker_count();
    std::unique_lock<std::mutex> lock(poolMutex);
    // A worker still leaving the previous job's loop must not take a chunk
    // of this one with that job's function.
    while (busyWorkers.load(std::memory_order_acquire) != 0) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    jobFunction = job;
    jobContext = context;
    jobChunks = chunkCount;
    nextChunk.store(0);
    jobStamp++;
    lock.unlock();
    if (startedWorkers > 0 && chunkCount > 1) {
        poolWake.notify_all();
    }
}

bool chunk_finished(int chunk)
{
    return chunkStamps[chunk].load(std::memory_order_acquire) == jobStamp;
}

void wait_chunk(int chunk)
{
    while (!chunk_finished(chunk)) {
        if (nextChunk.load(std::memory_order_relaxed) <= chunk) {
            // Not taken yet: run the next untaken chunk here.
            const int k = nextChunk.fetch_add(1);
            if (k < jobChunks) {
                jobFunction(jobContext, k);
                chunkStamps[k].store(jobStamp, std::memory_order_release);
            }
            continue;
        }
        std::this_thread::yield();
    }
}

void finish_chunks()
{
    for (int c = 0; c < jobChunks; c++) {
        wait_chunk(c);
    }
}
