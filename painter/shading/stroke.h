// Stroke rendering: CPU shading of a stroke patch by four fixed lights, its
// emission as two triangles, and the paint-style tube.
//
// Corner layout of a patch (the ribbon layout): corner k = 2 * end + side,
// end 0 the brush's previous sample, end 1 its new sample. A patch is drawn
// as the triangles (0, 2, 3) and (0, 3, 1), each its own GL_POLYGON, with one
// CPU-computed colour per vertex (glColor4fv, then glVertex3fv); OpenGL
// lighting stays off and no normal is sent. The lights are fixed in scene
// coordinates. Shading sums above 1 are reported on standard output and are
// not clamped. The draw calls need a current context with the camera set.
// A stroke joins two history slots of its brush: from (end 0, the previous
// sample) and to (end 1, the new sample), both given by the caller.
#ifndef PAINTER_SHADING_STROKE_H
#define PAINTER_SHADING_STROKE_H

#include "common/vec3.h"
#include "painter/brush/brush.h"

// Largest facet count draw_paint_stroke accepts; larger counts are clamped.
const int maxFacets = 20;

// The shaded colour of one corner with the given normal (not required to be
// unit length) and base colour (only r, g, b read); alpha is the given
// opacity. Prints "addcos=%f \n", then "addspec=%f \n", for sums above 1.
Rgba shade_corner(const Vec3& normal, const Rgba& base, float opacity);

// The two shading sums of one corner.
struct CornerSums {
    float addcos;
    float addspec;
};

// shade_corner without the reports: the same colour, the sums in sums.
Rgba shade_corner_silent(const Vec3& normal, const Rgba& base, float opacity, CornerSums& sums);
// Whether shade_corner reports each sum, and the lines it prints.
bool reports_addcos(const CornerSums& sums);
bool reports_addspec(const CornerSums& sums);
void report_addcos(float addcos);
void report_addspec(float addspec);

// Shades and emits one patch; opacity is the alpha of every corner.
void draw_shaded_quad(const Vec3 positions[4], const Vec3 normals[4], const Rgba& base,
                      float opacity);

// a, b, c, d in order around the facet; normals are normalised copies.
// Emits the triangles (a, b, c) and (a, c, d).
void draw_shaded_facet(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                       const Vec3& na, const Vec3& nb, const Vec3& nc, const Vec3& nd,
                       const Rgba& base, float opacity);

// The end rings of a brush's step, from slot from (end 0) to slot to
// (end 1): point i of end e lies at angle 6.28 * i / n from up
// towards side, at the full width from the position. directions holds the
// radial unit vectors, points the positions. A hidden step's rings have no
// width: its points are worked out as for widths of zero (position + 0 *
// direction), so its tube's triangles have two corners in one point and
// cover no pixel. Returns the facet count used: n clamped to maxFacets, 0
// for n of 0 or less (nothing written).
int paint_stroke_rings(const Brush& brush, int n, int from, int to, bool hidden,
                       Vec3 directions[maxFacets][2], Vec3 points[maxFacets][2]);

// The brush's step from slot from to slot to as an open tube of n facets
// (2n triangles) on the rings of paint_stroke_rings, n clamped to
// maxFacets; nothing for n of 0 or less. Facet i joins point i to point
// i + 1, the last one closes the ring back to point 0. opacity is the alpha
// of every corner.
void draw_paint_stroke(const Brush& brush, int n, int from, int to, bool hidden, float opacity);

#endif
