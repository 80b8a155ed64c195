// flow_hash: the trajectories of every flowsketch field, the nine built-in
// ones and a few curves of arithmetic only, traced as the window traces them
// (seed 1, 500 trajectories), and an FNV-1a hash of what the page draws and
// writes, one line per field. Built natively and with Emscripten for node;
// the web flow test compares the two outputs line for line, which holds only
// if the WebAssembly build traces every float bit for bit as the native one
// does.
//
// A line hashes, per stored trajectory, its point count, its points (the
// stored point past the last counted one included, when there is one) and
// its start marker's vertices, then the random state after the last trace;
// then, apart, the bytes of the sketch's SVG file at 800 x 800. The curves
// use no C library function (sin, exp, a general power, ...): those are
// glibc's natively and musl's in WebAssembly, which round differently.
//
// Usage: flow_hash [TRAJECTORIES [SEED]]   (defaults 500 and 1)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/image_file.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/flow_svg.h"

static const int defaultTrajectories = maxTrajectories;
static const unsigned int defaultSeed = 1;
static const int pictureSide = 800;
static const unsigned long long fnvOffset = 14695981039346656037ULL;
static const unsigned long long fnvPrime = 1099511628211ULL;

// The curves: a circle, a diamond and a cubic through the origin.
static const char* const curves[] = {
    "x^2+y^2-0.09",
    "abs(x)+2*abs(y)-0.4",
    "y-4*x^3+0.5*x",
};
static const int curveCount = sizeof curves / sizeof curves[0];

static void hash_bytes(unsigned long long& hash, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) {
        hash = (hash ^ bytes[i]) * fnvPrime;
    }
}

static unsigned long long hash_store(const Sketch& sketch)
{
    unsigned long long hash = fnvOffset;
    for (int t = 0; t < sketch.trajectoryCount; t++) {
        const Trajectory& trajectory = sketch.trajectories[t];
        hash_bytes(hash, &trajectory.pointCount, sizeof trajectory.pointCount);
        const int stored = trajectory.pointCount < maxTrajectoryPoints ? trajectory.pointCount + 1
                                                                       : maxTrajectoryPoints;
        hash_bytes(hash, trajectory.points, stored * sizeof(FlowPoint));
        float marker[markerVertexCount][2];
        marker_vertices(trajectory.points[0].x, trajectory.points[0].y, markerRadius, marker);
        hash_bytes(hash, marker, sizeof marker);
    }
    hash_bytes(hash, &sketch.random.state, sizeof sketch.random.state);
    return hash;
}

// The SVG file's bytes hashed; 0 when it cannot be written.
static unsigned long long hash_svg(const Sketch& sketch)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&text, &size);
    if (file == nullptr) {
        return 0;
    }
    FileError error;
    const bool written = write_sketch_svg(sketch, file, pictureSide, pictureSide, &error);
    if (fclose(file) != 0 || !written) {
        free(text);
        return 0;
    }
    unsigned long long hash = fnvOffset;
    hash_bytes(hash, text, size);
    free(text);
    return hash;
}

// The sketch from seed, field chosen, trajectories traced, as flowsketch-render
// traces them.
static void trace_case(Sketch& sketch, FlowFieldId field, unsigned int seed, int trajectories)
{
    reset_sketch(sketch, RandomSource{seed});
    select_flow_field(sketch, field);
    for (int i = 0; i < trajectories; i++) {
        trace_trajectory(sketch);
    }
}

static void print_case(const char* label, const Sketch& sketch)
{
    printf("%-22s %016llx svg %016llx\n", label, hash_store(sketch), hash_svg(sketch));
}

int main(int argc, char** argv)
{
    const int trajectories = argc > 1 ? atoi(argv[1]) : defaultTrajectories;
    const unsigned int seed = argc > 2 ? static_cast<unsigned int>(strtoul(argv[2], nullptr, 10)) : defaultSeed;
    if (trajectories < 1 || trajectories > maxTrajectories) {
        fprintf(stderr, "usage: flow_hash [TRAJECTORIES [SEED]] (TRAJECTORIES 1 to %d)\n", maxTrajectories);
        return 2;
    }
    Sketch* sketch = new_sketch();
    if (sketch == nullptr) {
        fprintf(stderr, "flow_hash: no memory for the trajectory store\n");
        return 1;
    }
    int cases = 0;
    for (int field = 0; field < flowFieldCount; field++) {
        trace_case(*sketch, static_cast<FlowFieldId>(field), seed, trajectories);
        print_case(flowFieldLabels[field], *sketch);
        cases++;
    }
    char message[maxCurveMessage];
    for (int i = 0; i < curveCount; i++) {
        if (!compile_curve(curves[i], strlen(curves[i]), sketch->curve, message, sizeof message)) {
            fprintf(stderr, "flow_hash: %s\n", message);
            free_sketch(sketch);
            return 1;
        }
        trace_case(*sketch, curveField, seed, trajectories);
        print_case(curves[i], *sketch);
        cases++;
    }
    printf("cases %d trajectories %d seed %u\n", cases, trajectories, seed);
    free_sketch(sketch);
    return 0;
}
