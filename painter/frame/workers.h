// A small pool of worker threads, made once, that run the chunks of one job
// at a time for the frame step.
//
// A job is a function called once for every chunk number 0 .. count - 1,
// each call on some thread, in no fixed order; the chunks must not depend on
// one another. start_chunks hands the chunks out and returns at once;
// wait_chunk returns when a given chunk is done, meanwhile running untaken
// chunks in the calling thread. Chunks are taken in order, so with one thread
// every chunk runs in the caller, in order, as it is waited for. A
// chunk's writes are visible to the caller once wait_chunk (or
// chunk_finished returning true) has seen it done.
//
// The pool is the process's, shared by every painting. One thread at a time
// drives it, the one that took it (take_workers) and has not given it back,
// one job at a time: every chunk of a job is waited for before the next
// start_chunks. Workers are started when a job first needs them and then
// kept; they sleep between jobs (after a short spin) and are stopped and
// joined at process exit.
//
// The pool judges its own use, so that its workers never make the frames
// slower than the driving thread alone would paint them: a job is late
// when the driving thread, with every chunk taken, waited for workers'
// chunks for more than 5 % of the job's time, as happens when a worker
// loses its processor mid-chunk on a machine busy on every core. When 3 of
// 8 jobs in a row are late, the pool rests: take_workers refuses it for
// 250 ms, and each following window of 8 jobs that is late again doubles
// the rest, up to 4 s; a window on time ends the doubling. A refused frame
// runs in its own thread alone, the same results as with one thread.
#ifndef PAINTER_FRAME_WORKERS_H
#define PAINTER_FRAME_WORKERS_H

const int maxWorkerThreads = 16;  // threads in all, the calling thread included
const int defaultThreadCap = 4;  // the default never uses more: more add CPU time, not speed
const int maxChunks = 1024;       // chunks of one job

// A chunk runs on a lane: 0 in the thread that drives the pool, 1 ..
// maxWorkerThreads - 1 in the workers, one lane a thread, so no two chunks
// running at once share one.
typedef void (*ChunkJob)(void* context, int chunk, int lane);

// One short busy-wait step (the processor's pause hint where it has one).
void spin_pause();

// std::thread::hardware_concurrency() capped at defaultThreadCap, at least 1.
int default_worker_threads();
// Threads a job runs on, the calling thread included; 1 runs everything in
// the calling thread. Clamped to 1 .. maxWorkerThreads. Not during a job.
void set_worker_threads(int threads);
int worker_threads();

// Takes the pool for the calling thread's jobs: false, at once, when another
// thread has it or the pool rests. give_back_workers ends the calling
// thread's turn.
bool take_workers();
void give_back_workers();

// Whether the pool rests now (its latest jobs were late).
bool pool_resting();

// Brings sleeping workers out of their sleep ahead of a job, so that they
// are awake by the time it starts; the caller does not wait for them.
void wake_workers();
// Starts job(context, c, lane) for c = 0 .. chunkCount - 1 (at most maxChunks).
void start_chunks(ChunkJob job, void* context, int chunkCount);
bool chunk_finished(int chunk);
void wait_chunk(int chunk);
// Waits for every chunk of the current job.
void finish_chunks();

#endif
