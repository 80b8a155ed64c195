// Brush simulation: the brush records, the painting parameters, the random
// draws the painter uses, the vector routines, seeding, and the per-frame
// ribbon corners the update stage (advance.h) leaves for the strokes.
//
// A brush is one painting particle. It keeps history rings of its recent
// samples (position, width, up, side, normal); all brushes of a painting
// share one history counter, currentSlot, which holds every brush's latest
// drawn sample. The next slot is (currentSlot + 1) mod ringLength. The normal,
// side and up of a slot are worked out at the start of the step that
// produced the slot (at the previous slot's position); its position and
// width are the step's result.
//
// A Painting is everything one painting's brushes are: the records, the
// shared slot, the parameters, the random source they draw from and the
// ribbon corners of the latest update. Its arrays are sized for its brush
// count by size_painting, about 3.3 kB a brush (13 MB for 4000, 214 MB for
// 65,536): a new one has every ring slot zero, slot 0 current, the default
// parameters (100 brushes) and the random source at 1, as a fresh window
// process has them, and no scene file. The parameters change where a
// painting is told to: by the menu commands (painter/session/commands.h),
// by the settings by value (painter/session/settings.h) and at a
// painting's start (begin_session: the brush count, with the arrays).
#ifndef PAINTER_BRUSH_BRUSH_H
#define PAINTER_BRUSH_BRUSH_H

#include <memory>

#include "common/random.h"
#include "common/vec3.h"
#include "common/zeroed_array.h"
#include "painter/scenes/scene_file.h"

const int maxBrushes = 65536;  // the most brushes a painting has
const int maxRingLength = 60;  // capacity of every history ring

// Only 32-bit floats, in this order.
struct Brush {
    Vec3 position[maxRingLength];  // position at each history slot
    Vec3 orientation;              // unit direction of the brush's edge
    Rgba colour;                   // this frame's stroke colour
    Rgba tint;                     // the brush's own colour, set at seeding
    float width[maxRingLength];    // stroke width at each slot
    Vec3 up[maxRingLength];        // across the step and side; near the normal
    Vec3 side[maxRingLength];      // orientation projected onto the tangent plane
    Vec3 normal[maxRingLength];    // gradient / sqrt(|g|^2, lifted by 0.01 when below 0.01)
};

enum StrokeStyle {
    paint = 0,
    ribbon = 1
};

struct PaintParams {
    int brushCount;           // brushes in use: the painting's arrays' size (size_painting)
    int ringLength;           // history slots in use, at most maxRingLength
    int sceneId;              // scene the frame step evaluates
    int style;                // a StrokeStyle
    float orientationJitter;  // scale of the per-frame random turn of orientation
    float baseWidth;          // centre of the allowed width range
    float widthSwing;         // half-size of the allowed width range
    float widthRate;          // scale of the per-frame random width step
    float attraction;         // gain of the pull onto the zero surface
    float stepLength;         // gain of the step along the surface
    float opacity;            // alpha of every stroke vertex
    int mosaic;               // 1: ribbon strokes get zero normals at their new end
    int surfaceOnly;          // 1: a step is drawn only from a brush on the surface
    float surfaceTolerance;   // how near, in scene units (surface_distance)
};

// The compiled-in defaults: every step drawn, as the window draws them.
constexpr PaintParams defaultPaintParams = {
    100, 8, 1, ribbon, 0.5f, 0.025f, 0.0f, 0.001f, 0.2f, 0.02f, 1.0f, 0, 0, 0.01f
};

// How far a point with field value and gradient lies from the zero
// surface, to first order: |value| / |gradient|. The fields' gradients are
// their own multiples of the true one (half of it for the quadratic
// primitives), so this may read up to twice the distance; it is never less
// than the first-order distance for those. Infinite where the gradient is
// zero off the surface, and for a value or gradient that is not a number.
float surface_distance(float value, const Vec3& gradient);

// The brush records of a painting, one per brush.
typedef ZeroedArray<Brush> BrushArray;

// Facets around a paint-style tube, as the frame step draws it.
const int paintFacets = 8;

// Ribbon stroke of every brush, in the corner layout of
// painter/shading/stroke.h: corner k = 2 * end + side, end 0 at the frame's
// current slot, end 1 at the next. Written by the update stage in ribbon
// style only; paint style leaves whatever an earlier frame put there.
struct RibbonCorners {
    ZeroedArray<Vec3[4]> positions;  // per brush
    ZeroedArray<Vec3[4]> normals;
};

struct Painting {
    // Sized for the default brush count, or for none (brushCount 0) when
    // the memory cannot be had.
    Painting();

    BrushArray brushes;                 // params.brushCount records
    int currentSlot = 0;                // slot of every brush's latest drawn sample
    PaintParams params = defaultPaintParams;
    RandomSource random = startRandom;  // every draw of the painting comes from here
    RibbonCorners ribbonCorners;        // the latest update's ribbon strokes
    ZeroedArray<bool> hidden;           // per brush: the latest step is not drawn (surfaceOnly)
    // The scene file the painting was given, painted while params.sceneId
    // is sceneFileSceneId (painter/scenes/scenes.h); null for none.
    std::unique_ptr<LoadedScene> sceneFile;
};

// Makes count (1 .. maxBrushes) the painting's brush count, its records,
// ribbon corners and hidden flags sized for as many: arrays of another size
// are made anew, every slot zero; arrays of that size are kept as they are,
// as a reseed keeps the slots it does not write. False, and the painting as
// it was, when the memory cannot be had or count is out of range.
bool size_painting(Painting& painting, int count);

// next_random(random) * (1/32767 as a float): a float in [0, 1], both ends
// reachable.
float random_unit(RandomSource& random);
// 2 * random_unit(random) - 1: a float in [-1, 1].
float random_signed(RandomSource& random);

// Divides v in place by its length and returns the divisor. A length below
// 0.00001 (or not a number) prints "sqrt=%f \n" and divides by 0.00001.
float normalize3(Vec3& v);
// normalize3 without the report: the same division, the length measured in
// length; returns true where normalize3 would print it.
bool normalize3_silent(Vec3& v, float& length);
// The line normalize3 prints for a measured length.
void report_short_length(float length);

// Gives every brush in use a fresh orientation ((0, 0, 1) when random is
// false), tint, first position and first width, and sets currentSlot to 0.
// Draws per brush from the painting's source: three next_random (random
// only), three random_unit, three random_signed. Other ring slots keep what
// they held.
void seed_brushes(Painting& painting, bool random);

#endif
