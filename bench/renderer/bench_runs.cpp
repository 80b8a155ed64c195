// Whole runs of painter-render (PAINTER_RENDER_BINARY), each a process of
// its own, timed from outside as a user sees them; needs no display.
//
// VideoRun/format/size: the face in paint style, 4000 brushes, 300 frames
// at size (800: 800 x 800, 1080: 1920 x 1080), with --video (a frame every
// 3) and without it, in turn in the same iterations. Counters: video_s,
// plain_s and video_over_plain, the median of the ratios within each
// iteration. Format 0 is MP4, 1 WebM, 2 GIF.
//
// BusyRun: the same painting without video at 800 x 800 on a machine made
// busy on every core (as many spinning processes as the processor has
// threads, started by the benchmark and ended after it), with the default
// thread count and with --threads 1 in turn. Counters: default_s, one_s,
// default_over_one (median of the ratios).
//
// PeakMemory/case: the peak resident memory of one run (the kernel's
// account of the finished process): 0 the default render, 1 the same with
// 64,000 brushes; with VP_BENCH_LARGE_VIDEO=1 in the environment also 2 to
// 4, an 8192 x 8192 video of 40 frames (MP4, WebM, GIF; a minute or more
// each, and gigabytes). Counter: peak_mb.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

namespace {

typedef std::chrono::steady_clock Clock;

struct RunResult {
    bool ok;
    double seconds;  // wall
    double peakMb;   // the process's largest resident set
};

// Runs painter-render with args, its output to /dev/null, in a directory of
// the benchmark's own.
RunResult run_render(const std::vector<std::string>& args)
{
    std::vector<std::string> words = {PAINTER_RENDER_BINARY, "-q"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(&w[0]);
    }
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (freopen("/dev/null", "w", stdout) == nullptr || chdir("/tmp") != 0) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    const bool reaped = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool ok = reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return RunResult{ok, seconds, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char* const videoNames[] = {"bench-run.mp4", "bench-run.webm", "bench-run.gif"};

std::vector<std::string> painting(const std::string& size, const char* output)
{
    return {"--scene", "Face", "--style", "paint", "--brushes", "4000", "--frames", "300",
            "--size", size, "-o", output};
}

// Times a against b in turn, each iteration once each; false after
// SkipWithError.
bool paired(benchmark::State& state, const std::vector<std::string>& a,
            const std::vector<std::string>& b, std::vector<double>& aTimes,
            std::vector<double>& bTimes)
{
    for (auto _ : state) {
        const RunResult ra = run_render(a);
        const RunResult rb = run_render(b);
        if (!ra.ok || !rb.ok) {
            state.SkipWithError("painter-render failed");
            return false;
        }
        aTimes.push_back(ra.seconds);
        bTimes.push_back(rb.seconds);
        state.SetIterationTime(ra.seconds);
    }
    return true;
}

std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        r.push_back(a[i] / b[i]);
    }
    return r;
}

void BM_VideoRun(benchmark::State& state)
{
    const int format = static_cast<int>(state.range(0));
    const std::string size = state.range(1) == 1080 ? "1920x1080" : "800";
    std::vector<std::string> withVideo = painting(size, "bench-run-video.png");
    withVideo.insert(withVideo.end(), {"--video", videoNames[format]});
    const std::vector<std::string> plain = painting(size, "bench-run-plain.png");
    std::vector<double> video;
    std::vector<double> alone;
    if (!paired(state, withVideo, plain, video, alone)) {
        return;
    }
    state.counters["video_s"] = median(video);
    state.counters["plain_s"] = median(alone);
    state.counters["video_over_plain"] = median(ratios(video, alone));
}

// As many spinning processes as the processor has threads, until ended.
struct BusyLoops {
    std::vector<pid_t> pids;

    BusyLoops()
    {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; i++) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (volatile unsigned long k = 0;; k = k + 1) {
                }
            }
            if (pid > 0) {
                pids.push_back(pid);
            }
        }
    }
    ~BusyLoops()
    {
        for (pid_t pid : pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

void BM_BusyRun(benchmark::State& state)
{
    const std::vector<std::string> defaults = painting("800", "bench-run-default.png");
    std::vector<std::string> one = painting("800", "bench-run-one.png");
    one.insert(one.end(), {"--threads", "1"});
    std::vector<double> defaultTimes;
    std::vector<double> oneTimes;
    {
        BusyLoops busy;
        if (!paired(state, defaults, one, defaultTimes, oneTimes)) {
            return;
        }
    }
    state.counters["default_s"] = median(defaultTimes);
    state.counters["one_s"] = median(oneTimes);
    state.counters["default_over_one"] = median(ratios(defaultTimes, oneTimes));
}

void BM_PeakMemory(benchmark::State& state)
{
    const int run = static_cast<int>(state.range(0));
    std::vector<std::string> args = {"-o", "bench-run-memory.png"};
    if (run == 1) {
        args.insert(args.end(), {"--brushes", "64000"});
    } else if (run >= 2) {
        args.insert(args.end(), {"--scene", "Face", "--size", "8192", "--frames", "40",
                                 "--video-every", "1", "--video", videoNames[run - 2]});
    }
    double peak = 0.0;
    for (auto _ : state) {
        const RunResult r = run_render(args);
        if (!r.ok) {
            state.SkipWithError("painter-render failed");
            return;
        }
        peak = std::max(peak, r.peakMb);
        state.SetIterationTime(r.seconds);
    }
    state.counters["peak_mb"] = peak;
}

BENCHMARK(BM_VideoRun)
    ->ArgsProduct({{0, 1, 2}, {800, 1080}})
    ->ArgNames({"format", "size"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BusyRun)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PeakMemory)
    ->DenseRange(0, 1)
    ->ArgName("case")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const char* large = getenv("VP_BENCH_LARGE_VIDEO");
    if (large != nullptr && std::string(large) == "1") {
        benchmark::RegisterBenchmark("BM_PeakMemory", BM_PeakMemory)
            ->DenseRange(2, 4)
            ->ArgName("case")
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
