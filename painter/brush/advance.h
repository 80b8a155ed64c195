// The update pass of the frame step: one step of every brush in use over the
// current scene, with no OpenGL.
//
// update_brushes(cur, nx) advances brushes 0 .. brushCount - 1 in index order
// from history slot cur into slot nx, and in ribbon style leaves each brush's
// stroke corners in ribbonCorners. It does not touch currentSlot. The sample
// colour starts at fillColour for the first brush and is handed from scene
// call to scene call, so a scene that writes no colour leaves the fill in
// place. Each brush draws four random_signed values: jitter x, y, z, then its
// width step.
#ifndef PAINTER_BRUSH_ADVANCE_H
#define PAINTER_BRUSH_ADVANCE_H

#include "common/vec3.h"
#include "painter/brush/brush.h"

// Sample colour the update pass starts every frame with.
const Rgba fillColour = {0.95f, 0.95f, 0.95f, 0.5f};

// Facets around a paint-style tube, as the frame step draws it.
const int paintFacets = 8;

// Ribbon stroke of every brush, in the corner layout of stroke.h: corner
// k = 2 * end + side, end 0 at slot cur, end 1 at slot nx. Written in ribbon
// style only; paint style leaves whatever an earlier frame put there.
struct RibbonCorners {
    Vec3 positions[maxBrushes][4];
    Vec3 normals[maxBrushes][4];
};

extern RibbonCorners ribbonCorners;

// The update pass: one step of every brush in use from slot cur to slot nx.
void update_brushes(int cur, int nx);

#endif
