// stage_hash: the update and shading stages of the frame step, run over
// every catalogue scene in both styles, and an FNV-1a hash of all they
// produce, one line per case. Built natively and with Emscripten for node;
// the web stage test compares the two outputs line for line, which holds
// only if the WebAssembly build computes every float bit for bit as the
// native one does.
//
// A case: a fresh painting (the random source at seed 1, the painting
// parameters at their defaults; the "changing" variant then turns the width,
// orientation and opacity settings as the menu's commands would, with mosaic
// on), brushes seeded, then frames of the update stage and the shading stage
// on one thread. Each frame hashes every brush's new sample (position, width,
// normal, up, side), its orientation and colour, the ribbon corners, the
// batch's vertices (positions and colours), the diagnostic notes and the
// random state.
//
// Usage: stage_hash [FRAMES [BRUSHES]]   (defaults 40 and 150)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/random.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/scenes/scenes.h"

static const long defaultFrames = 40;
static const int defaultBrushes = 150;
static const unsigned long long fnvOffset = 14695981039346656037ULL;
static const unsigned long long fnvPrime = 1099511628211ULL;

static void hash_bytes(unsigned long long& hash, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) {
        hash = (hash ^ bytes[i]) * fnvPrime;
    }
}

static void hash_frame(unsigned long long& hash, const Painting& painting,
                       const StrokeBatch& frameBatch, int nx, int brushCount)
{
    const int perBrush = stroke_vertices(painting.params.style);
    const RibbonCorners& ribbonCorners = painting.ribbonCorners;
    for (int b = 0; b < brushCount; b++) {
        const Brush& brush = painting.brushes[b];
        hash_bytes(hash, &brush.position[nx], sizeof(Vec3));
        hash_bytes(hash, &brush.width[nx], sizeof(float));
        hash_bytes(hash, &brush.normal[nx], sizeof(Vec3));
        hash_bytes(hash, &brush.up[nx], sizeof(Vec3));
        hash_bytes(hash, &brush.side[nx], sizeof(Vec3));
        hash_bytes(hash, &brush.orientation, sizeof(Vec3));
        hash_bytes(hash, &brush.colour, sizeof(Rgba));
        if (painting.params.style == ribbon) {
            hash_bytes(hash, ribbonCorners.positions[b], sizeof ribbonCorners.positions[b]);
            hash_bytes(hash, ribbonCorners.normals[b], sizeof ribbonCorners.normals[b]);
        }
        hash_bytes(hash, &frameBatch.vertices[b * perBrush], perBrush * sizeof(StrokeVertex));
        hash_bytes(hash, &frameBatch.noteCounts[b], sizeof(int));
        for (int k = 0; k < frameBatch.noteCounts[b]; k++) {
            hash_bytes(hash, &frameBatch.notes[b][k].kind, sizeof(int));
            hash_bytes(hash, &frameBatch.notes[b][k].value, sizeof(float));
        }
    }
    const unsigned int state = painting.random.state;
    hash_bytes(hash, &state, sizeof state);
}

// The "changing" variant's settings, as Width Changing, Wider, More Random,
// More Transparent and Mosaic Mode set them.
static void set_changing_params(PaintParams& params)
{
    params.widthSwing = 0.005f;
    params.baseWidth *= 2.0f;
    params.orientationJitter *= 2.0f;
    params.opacity *= 0.9f;
    params.mosaic = 1;
}

static unsigned long long run_case(int sceneId, int style, bool changing, long frames, int brushCount)
{
    Painting* painting = new Painting();
    FrameState* frame = new FrameState();
    PaintParams& params = painting->params;
    if (!size_painting(*painting, brushCount)) {
        fprintf(stderr, "stage_hash: not enough memory for %d brushes\n", brushCount);
        exit(1);
    }
    params.sceneId = sceneId;
    params.style = style;
    if (changing) {
        set_changing_params(params);
    }
    seed_brushes(*painting, true);
    unsigned long long hash = fnvOffset;
    for (long f = 0; f < frames; f++) {
        const int cur = painting->currentSlot;
        const int nx = (cur + 1) % params.ringLength;
        run_update_stage(*painting, *frame, cur, nx);
        run_shade_stage(*painting, *frame, cur, nx);
        hash_frame(hash, *painting, frame->batch, nx, brushCount);
        painting->currentSlot = nx;
    }
    delete frame;
    delete painting;
    return hash;
}

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? atol(argv[1]) : defaultFrames;
    const int brushCount = argc > 2 ? atoi(argv[2]) : defaultBrushes;
    if (frames < 1 || brushCount < 1 || brushCount > maxBrushes) {
        fprintf(stderr, "usage: stage_hash [FRAMES [BRUSHES]] (BRUSHES 1 to %d)\n", maxBrushes);
        return 2;
    }
    set_frame_threads(1);
    const char* styleNames[2] = {"paint", "ribbon"};
    int cases = 0;
    for (int i = 0; i < sceneCount; i++) {
        for (int style = paint; style <= ribbon; style++) {
            for (int changing = 0; changing < 2; changing++) {
                const unsigned long long hash =
                    run_case(scene_entry(i).id, style, changing == 1, frames, brushCount);
                printf("%-12s %-6s %-8s %016llx\n", scene_entry(i).label, styleNames[style],
                       changing == 1 ? "changing" : "default", hash);
                cases++;
            }
        }
    }
    printf("cases %d frames %ld brushes %d\n", cases, frames, brushCount);
    return 0;
}
