// Four-light stroke shading and patch emission; see stroke.h.
#include "painter/shading/stroke.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "common/vec_ops.h"

// Computes stroke colours on the CPU from four fixed directional lights and sends each patch to
// OpenGL as two triangles. draw_shaded_facet normalises and reorders its corners for
// draw_shaded_quad, which colours them through shade_corner. That wraps shade_corner_silent and
// prints the sums that are too large; callers that must delay the printing use the silent form
// with the reports_ and report_ functions.
struct StrokeLight {
    Vec3 direction;  // unit, scene coordinates
    float weight;    // the weights sum to 1
};

static const int strokeLightCount = 4;
static const StrokeLight stroke_lights[strokeLightCount] = {
    {{-1.0f, 0.0f, 0.0f}, 0.6f},
    {{0.0f, 1.0f, 0.0f}, 0.2f},
    {{0.0f, 0.0f, 1.0f}, 0.1f},
    {{0.36f, 0.48f, 0.8f}, 0.1f},
};

static const float backFold = 0.25f;       // share of a light from behind
static const float diffuseScale = 0.4f;
static const float ambient = 0.2f;
static const float specularScale = 0.4f;
static const float reportThreshold = 1.0f;  // sums beyond this are printed

// Corner order of the two triangles; they share the diagonal 0-3.
static const int triangleCorners[2][3] = {{0, 2, 3}, {0, 3, 1}};

Rgba shade_corner_silent(const Vec3& normal, const Rgba& base, float opacity, CornerSums& sums)
{
    float addcos = 0.0f;
    float addspec = 0.0f;
    // A light from behind counts with a quarter of its cosine, and the specular term squares that
    // folded value. Normal (1, 0, 0) gives c = 0.25, 0, 0 and 0.36, so addcos is 0.15 + 0.036 =
    // 0.186.
    for (int i = 0; i < strokeLightCount; i++) {
        float c = vec_dot(normal, stroke_lights[i].direction);
        if (c < 0.0f) {
            c = backFold * std::fabs(c);
        }
        addcos += stroke_lights[i].weight * c;
        addspec += stroke_lights[i].weight * (c * c);
    }
    sums.addcos = addcos;
    sums.addspec = addspec;
    // d scales the base colour while s is added equally to r, g and b, so highlights are white.
    const float d = diffuseScale * addcos + ambient;
    const float s = specularScale * addspec;
    return Rgba{s + d * base.r, s + d * base.g, s + d * base.b, opacity};
}

bool reports_addcos(const CornerSums& sums)
{
    // A unit normal keeps both sums at 1 or below, apart from rounding, because the weights sum to
    // 1. A NaN sum compares false and is not reported.
    return std::fabs(sums.addcos) > reportThreshold;
}

bool reports_addspec(const CornerSums& sums)
{
    return std::fabs(sums.addspec) > reportThreshold;
}

void report_addcos(float addcos)
{
    printf("addcos=%f \n", addcos);
}

void report_addspec(float addspec)
{
    printf("addspec=%f \n", addspec);
}

Rgba shade_corner(const Vec3& normal, const Rgba& base, float opacity)
{
    CornerSums sums;
    const Rgba colour = shade_corner_silent(normal, base, opacity, sums);
    if (reports_addcos(sums)) {
        report_addcos(sums.addcos);
    }
    if (reports_addspec(sums)) {
        report_addspec(sums.addspec);
    }
    return colour;
}

void draw_shaded_quad(const Vec3 positions[4], const Vec3 normals[4], const Rgba& base,
                      float opacity)
{
    Rgba colours[4];
    // Shading comes before emission so that each corner is reported once, though corners 0 and 3
    // are sent twice.
    for (int k = 0; k < 4; k++) {
        colours[k] = shade_corner(normals[k], base, opacity);
    }
    for (int t = 0; t < 2; t++) {
        glBegin(GL_POLYGON);
        for (int v = 0; v < 3; v++) {
            const int k = triangleCorners[t][v];
            glColor4fv(&colours[k].r);
            glVertex3fv(&positions[k].x);
        }
        glEnd();
    }
}

void draw_shaded_facet(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                       const Vec3& na, const Vec3& nb, const Vec3& nc, const Vec3& nd,
                       const Rgba& base, float opacity)
{
    // The ribbon layout wants d as corner 1, so that triangles (0, 2, 3) and (0, 3, 1) become (a,
    // b, c) and (a, c, d). The normals must follow the same order.
    const Vec3 positions[4] = {a, d, b, c};
    Vec3 normals[4] = {na, nd, nb, nc};
    for (int k = 0; k < 4; k++) {
        normalize3(normals[k]);
    }
    draw_shaded_quad(positions, normals, base, opacity);
}
