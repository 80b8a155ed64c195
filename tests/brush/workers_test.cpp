// The frame's worker pool: every chunk of every job runs exactly once, its
// writes are seen once it is waited for, one thread runs everything in the
// caller in order, and jobs follow one another with no gap, whatever the
// thread count. Each thread keeps to one lane, the caller's lane 0, and the
// lanes stay within the thread count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "painter/frame/workers.h"

namespace {

const int slots = maxChunks;

struct Record {
    int runs[slots];          // times each chunk ran in this job
    int values[slots];        // what each chunk wrote
    std::thread::id ran[slots];
    int lanes[slots];         // the lane each chunk ran on
    int order[slots];         // chunks in the order they started, one thread
    std::atomic<int> started;
    int job;                  // written into values, to tell jobs apart
};

Record record;

void record_chunk(void* context, int chunk, int lane)
{
    Record& r = *static_cast<Record*>(context);
    r.lanes[chunk] = lane;
    r.runs[chunk]++;
    r.values[chunk] = r.job * 10000 + chunk;
    r.ran[chunk] = std::this_thread::get_id();
    r.order[r.started.fetch_add(1) % slots] = chunk;
}

void clear_record(int job)
{
    memset(record.runs, 0, sizeof record.runs);
    memset(record.values, 0, sizeof record.values);
    record.started = 0;
    record.job = job;
}

class WorkersTest : public ::testing::Test {
protected:
    void TearDown() override { set_worker_threads(defaultThreads); }
    const int defaultThreads = worker_threads();
};

TEST_F(WorkersTest, EveryChunkRunsOnceAndIsSeenWhenWaitedFor)
{
    const int threadCounts[] = {1, 2, 3, 8, 16};
    const int chunkCounts[] = {0, 1, 2, 7, 125, maxChunks};
    int job = 0;
    for (int threads : threadCounts) {
        set_worker_threads(threads);
        EXPECT_EQ(worker_threads(), threads);
        for (int chunks : chunkCounts) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << chunks << " chunks");
            clear_record(++job);
            start_chunks(record_chunk, &record, chunks);
            for (int c = 0; c < chunks; c++) {
                wait_chunk(c);
                ASSERT_TRUE(chunk_finished(c));
                ASSERT_EQ(record.values[c], job * 10000 + c);
            }
            finish_chunks();
            int total = 0;
            std::thread::id laneThreads[maxWorkerThreads];
            laneThreads[0] = std::this_thread::get_id();
            for (int c = 0; c < chunks; c++) {
                EXPECT_EQ(record.runs[c], 1) << "chunk " << c;
                total += record.runs[c];
                const int lane = record.lanes[c];
                ASSERT_TRUE(lane >= 0 && lane < threads) << "chunk " << c << " lane " << lane;
                if (laneThreads[lane] == std::thread::id()) {
                    laneThreads[lane] = record.ran[c];
                }
                EXPECT_EQ(record.ran[c], laneThreads[lane]) << "chunk " << c << " lane " << lane;
            }
            EXPECT_EQ(total, chunks);
        }
    }
}

TEST_F(WorkersTest, OneThreadRunsEveryChunkInTheCallerInOrder)
{
    set_worker_threads(1);
    clear_record(1);
    start_chunks(record_chunk, &record, 40);
    EXPECT_EQ(record.started.load(), 0) << "nothing runs before it is waited for";
    wait_chunk(0);
    EXPECT_EQ(record.started.load(), 1);
    finish_chunks();
    for (int c = 0; c < 40; c++) {
        EXPECT_EQ(record.order[c], c);
        EXPECT_EQ(record.ran[c], std::this_thread::get_id());
    }
}

// Many short jobs back to back, with wake-ups and thread count changes in
// between: no chunk is lost, none runs twice, none runs in the wrong job.
TEST_F(WorkersTest, JobsBackToBack)
{
    for (int job = 1; job <= 3000; job++) {
        if (job % 500 == 0) {
            set_worker_threads(1 + job / 500 * 3);
        }
        if (job % 7 == 0) {
            wake_workers();
        }
        const int chunks = 1 + job % 13;
        clear_record(job);
        start_chunks(record_chunk, &record, chunks);
        finish_chunks();
        for (int c = 0; c < chunks; c++) {
            ASSERT_EQ(record.runs[c], 1) << "job " << job << " chunk " << c;
            ASSERT_EQ(record.values[c], job * 10000 + c);
        }
        ASSERT_EQ(record.started.load(), chunks);
    }
}

TEST_F(WorkersTest, ThreadCountsAreClampedAndTheDefaultCapped)
{
    set_worker_threads(0);
    EXPECT_EQ(worker_threads(), 1);
    set_worker_threads(maxWorkerThreads + 5);
    EXPECT_EQ(worker_threads(), maxWorkerThreads);
    const int d = default_worker_threads();
    EXPECT_GE(d, 1);
    EXPECT_LE(d, defaultThreadCap);
}

}  // namespace
