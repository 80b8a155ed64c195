// Brush simulation: the brush records, the painting parameters, the random
// draws the painter uses, the vector routines, seeding, and the per-frame
// ribbon corners the update stage (advance.h) leaves for the strokes.
//
// A brush is one painting particle. It keeps history rings of its recent
// samples (position, width, up, side, normal); all brushes share one history
// counter, currentSlot, which holds every brush's latest drawn sample. The
// next slot is (currentSlot + 1) mod ringLength. The normal, side and up of a
// slot are worked out at the start of the step that produced the slot (at the
// previous slot's position); its position and width are the step's result.
//
// All state here is process-wide and static: brushes, currentSlot,
// paintParams and ribbonCorners live for the whole run. Only the menu
// commands change the parameters after start-up.
#ifndef PAINTER_BRUSH_BRUSH_H
#define PAINTER_BRUSH_BRUSH_H

#include "common/vec3.h"

const int maxBrushes = 4000;   // capacity of the brush array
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
    int brushCount;           // brushes in use, at most maxBrushes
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
};

// The compiled-in defaults.
constexpr PaintParams defaultPaintParams = {
    100, 8, 1, ribbon, 0.5f, 0.025f, 0.0f, 0.001f, 0.2f, 0.02f, 1.0f, 0
};

typedef Brush BrushArray[maxBrushes];

// Facets around a paint-style tube, as the frame step draws it.
const int paintFacets = 8;

// Ribbon stroke of every brush, in the corner layout of
// painter/render/stroke.h: corner k = 2 * end + side, end 0 at the frame's
// current slot, end 1 at the next. Written by the update stage in ribbon
// style only; paint style leaves whatever an earlier frame put there.
struct RibbonCorners {
    Vec3 positions[maxBrushes][4];
    Vec3 normals[maxBrushes][4];
};

extern BrushArray brushes;     // zero-filled at start; first brushCount in use
extern int currentSlot;        // slot of every brush's latest drawn sample
extern PaintParams paintParams;
extern RibbonCorners ribbonCorners;

// next_random() * (1/32767 as a float): a float in [0, 1], both ends reachable.
float random_unit();
// 2 * random_unit() - 1: a float in [-1, 1].
float random_signed();

// Divides v in place by its length and returns the divisor. A length below
// 0.00001 (or not a number) prints "sqrt=%f \n" and divides by 0.00001.
float normalize3(Vec3& v);
// normalize3 without the report: the same division, the length measured in
// length; returns true where normalize3 would print it.
bool normalize3_silent(Vec3& v, float& length);
// The line normalize3 prints for a measured length.
void report_short_length(float length);
float dot3(const Vec3& a, const Vec3& b);

// Gives every brush in use a fresh orientation ((0, 0, 1) when random is
// false), tint, first position and first width, and sets currentSlot to 0.
// Draws per brush: three next_random (random only), three random_unit, three
// random_signed. Other ring slots keep what they held.
void seed_brushes(bool random);

#endif
