// The update stage of the frame: one step of every brush in use over the
// current scene, with no OpenGL.
//
// A brush's step reads slot cur of its rings and writes slot nx, its
// orientation and its colour, whether the step is hidden (surfaceOnly and
// the brush at slot cur farther from the surface than surfaceTolerance), and
// in ribbon style its stroke corners in the painting's ribbonCorners
// (brush.h), of no width for a hidden step. Nothing here touches currentSlot. Each
// brush takes four random_signed values: jitter x, y, z, then its width step.
//
// The sample colour starts at fillColour for the first brush and is handed
// from scene call to scene call. For a scene whose colour is a function of
// position (scene_colour_from_position), every brush's sample is the same
// whatever came before it, so ranges of brushes may be advanced in any order
// and on any thread, each range starting from the fill, with bit-identical
// results. Other scenes must be advanced as one range from brush 0.
#ifndef PAINTER_BRUSH_ADVANCE_H
#define PAINTER_BRUSH_ADVANCE_H

#include "common/vec3.h"
#include "painter/brush/brush.h"
#include "painter/field/field.h"
#include "painter/scenes/scene_field.h"

// Sample colour the update stage starts every frame with: a scene file row's
// colour when it names none, so that a built-in scene's definition passes on
// the same components.
const Rgba fillColour = defaultRowColour;

// Draws of the random source a brush's step takes: its UpdateDraws.
const int drawsPerBrush = 4;

// One brush's random numbers for one frame, in the order they are drawn.
struct UpdateDraws {
    float jitter[3];  // orientation x, y, z
    float width;      // the width step
};

// The sequential update pass: brushes 0 .. brushCount - 1 in index order,
// each drawing its four numbers from the painting's source as it goes, over
// the painting's scene (painting_scene) on formula lane 0.
void update_brushes(Painting& painting, int cur, int nx);

// Draws the numbers of count brushes from random into draws[0] ..
// draws[count - 1], in the order update_brushes draws them; a frame's
// numbers may be drawn in several calls, brush range after brush range.
void draw_update_numbers(RandomSource& random, UpdateDraws draws[], int count);

// Advances brushes first .. last - 1 in index order from numbers drawn
// beforehand (draws[i] for brush i), the sample colour starting at
// fillColour at brush first. Reads the painting's parameters; writes only
// those brushes and their ribbon corners, so disjoint ranges of one painting
// may run at the same time.
void update_brush_range(Painting& painting, int first, int last, int cur, int nx,
                        const SceneSampler& scene, const UpdateDraws draws[]);

// What the painting's update samples on one formula lane: its scene file's
// definition while that is its scene, else the catalogue scene of its
// number.
SceneSampler painting_scene(const Painting& painting, int lane);

// True for the catalogue's scenes and for every definition: each writes its
// colour components from the position alone and leaves the others as they
// came, so the colour it hands on never depends on the colour it was handed.
bool scene_colour_from_position(const SceneSampler& scene);

#endif
