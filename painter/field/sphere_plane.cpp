// Sphere and plane primitives: sphere, sphere shell, box, pyramid and the
// two-plane wedge. The plane-bounded ones walk a table of planes through the
// combinators; their slot colours are never written out.
#include "painter/field/field.h"
#include "common/vec_ops.h"

static const float shellInnerDarkening = 0.125f;  // colour factor of the carved-out sphere

typedef void (*Combinator)(float values[2], Vec3 gradients[2], Rgba colours[2]);

// One linear field per plane, value = d . normals[i] - offsets[i], combined in
// table order (plane 0 in slot 0, each further one as the candidate). Writes
// the winning plane's normal to gradient and returns its value.
static float combine_planes(const Vec3& d, const Vec3 normals[], const float offsets[],
                            int planeCount, Combinator combine, Vec3& gradient)
{
    float values[2] = {0.0f, 0.0f};
    Vec3 gradients[2] = {};
    Rgba colours[2] = {};
    values[0] = vec_dot(d, normals[0]) - offsets[0];
    gradients[0] = normals[0];
    for (int i = 1; i < planeCount; i++) {
        values[1] = vec_dot(d, normals[i]) - offsets[i];
        gradients[1] = normals[i];
        combine(values, gradients, colours);
    }
    gradient = gradients[0];
    return values[0];
}

float sphere_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                   const Vec3& centre, float radius)
{
    (void)colour;
    const Vec3 d = vec_sub(position, centre);
    gradient = d;
    return vec_dot(d, d) - radius * radius;
}

float sphere_shell_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                         const Vec3 centres[2], const float radii[2])
{
    float values[2];
    Vec3 gradients[2];
    Rgba colours[2];
    values[0] = sphere_field(position, gradients[0], colour, centres[0], radii[0]);
    values[1] = sphere_field(position, gradients[1], colour, centres[1], radii[1]);
    field_shell(values, gradients, colours, colour, shellInnerDarkening);
    gradient = gradients[0];
    colour = colours[0];
    return values[0];
}

// Box faces: outward unit normal and the axis (0 x, 1 y, 2 z) whose half-size
// scales it. The order decides ties.
static const int boxFaceCount = 6;
static_assert(boxFaceCount <= maxScaledPlanes, "ScaledPlanes too small for a box");
static const Vec3 boxFaceNormals[boxFaceCount] = {
    {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
    {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f},
};
static const int boxFaceAxes[boxFaceCount] = {0, 0, 1, 1, 2, 2};
static const float boxFaceOffsets[boxFaceCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

ScaledPlanes box_planes(const Vec3& halfSize)
{
    const float halfSizes[3] = {halfSize.x, halfSize.y, halfSize.z};
    ScaledPlanes planes = {};
    for (int i = 0; i < boxFaceCount; i++) {
        const float h = halfSizes[boxFaceAxes[i]];
        const Vec3& n = boxFaceNormals[i];
        planes.normals[i] = Vec3{n.x / h, n.y / h, n.z / h};
    }
    return planes;
}

float box_planes_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                       const Vec3& centre, const ScaledPlanes& planes)
{
    (void)colour;
    return combine_planes(vec_sub(position, centre), planes.normals, boxFaceOffsets, boxFaceCount,
                          field_intersect, gradient);
}

float box_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                const Vec3& centre, const Vec3& halfSize)
{
    return box_planes_field(position, gradient, colour, centre, box_planes(halfSize));
}

// Pyramid planes: base first (no offset), then the four sides (offset 1).
// Each normal is divided component-wise by the size. The order decides ties.
static const int pyramidPlaneCount = 5;
static_assert(pyramidPlaneCount <= maxScaledPlanes, "ScaledPlanes too small for a pyramid");
static const Vec3 pyramidNormals[pyramidPlaneCount] = {
    {0.0f, -1.0f, 0.0f},                       // base
    {1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f},   // +x and -x sides
    {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, -1.0f},   // +z and -z sides
};
static const float pyramidOffsets[pyramidPlaneCount] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f};

ScaledPlanes pyramid_planes(const Vec3& size)
{
    ScaledPlanes planes = {};
    for (int i = 0; i < pyramidPlaneCount; i++) {
        const Vec3& n = pyramidNormals[i];
        planes.normals[i] = Vec3{n.x / size.x, n.y / size.y, n.z / size.z};
    }
    return planes;
}

float pyramid_planes_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                           const Vec3& baseCentre, const ScaledPlanes& planes)
{
    (void)colour;
    return combine_planes(vec_sub(position, baseCentre), planes.normals, pyramidOffsets,
                          pyramidPlaneCount, field_intersect, gradient);
}

float pyramid_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                    const Vec3& baseCentre, const Vec3& size)
{
    return pyramid_planes_field(position, gradient, colour, baseCentre, pyramid_planes(size));
}

// Wedge planes through the point, parallel to z; the second normal is
// deliberately not of unit length.
static const int wedgePlaneCount = 2;
static const Vec3 wedgeNormals[wedgePlaneCount] = {
    {-0.8f, 0.6f, 0.0f},
    {0.45f, -0.9f, 0.0f},
};
static const float wedgeOffsets[wedgePlaneCount] = {0.0f, 0.0f};

float two_plane_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                      const Vec3& point)
{
    (void)colour;
    return combine_planes(vec_sub(position, point), wedgeNormals, wedgeOffsets,
                          wedgePlaneCount, field_union, gradient);
}
