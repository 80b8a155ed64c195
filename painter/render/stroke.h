// Stroke rendering: CPU shading of a stroke patch by four fixed lights, its
// emission as two triangles, and the paint-style tube.
//
// Corner layout of a patch (the ribbon layout): corner k = 2 * end + side,
// end 0 the brush's previous sample, end 1 its new sample. A patch is drawn
// as the triangles (0, 2, 3) and (0, 3, 1), each its own GL_POLYGON, with one
// CPU-computed colour per vertex; OpenGL lighting stays off.
#ifndef PAINTER_RENDER_STROKE_H
#define PAINTER_RENDER_STROKE_H

#include "common/vec3.h"
#include "painter/brush/brush.h"

// Largest facet count draw_paint_stroke accepts; larger counts are clamped.
const int maxFacets = 20;

// The shaded colour of one corner with the given normal (not required to be
// unit length) and base colour; alpha is the given opacity. Prints the
// "addcos=%f \n" and "addspec=%f \n" diagnostics for sums above 1.
Rgba shade_corner(const Vec3& normal, const Rgba& base, float opacity);

// Shades and emits one patch. Reads paintParams.opacity.
void draw_shaded_quad(const Vec3 positions[4], const Vec3 normals[4], const Rgba& base);

// a, b, c, d in order around the facet; normals are normalised copies.
// Emits the triangles (a, b, c) and (a, c, d).
void draw_shaded_facet(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                       const Vec3& na, const Vec3& nb, const Vec3& nc, const Vec3& nd,
                       const Rgba& base);

// The brush's current step as an open tube of n facets (2n triangles).
void draw_paint_stroke(Brush brush, int n);

#endif
