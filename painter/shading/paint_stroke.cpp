// The paint-style tube; see stroke.h.
#include "painter/shading/stroke.h"

#include <cmath>

// The tube's angles use this literal rather than 2 pi, so the closing facet
// is slightly wider than the others.
static const float fullTurn = 6.28f;

// cos and sin of the angle of point i on a ring of n points, for every n up
// to maxFacets: the same for every brush and both ends, so worked out once.
struct RingAngles {
    float cosines[maxFacets + 1][maxFacets];
    float sines[maxFacets + 1][maxFacets];
};

static RingAngles ring_angles()
{
    RingAngles angles = {};
    for (int n = 1; n <= maxFacets; n++) {
        for (int i = 0; i < n; i++) {
            const float theta = fullTurn * static_cast<float>(i) / static_cast<float>(n);
            angles.cosines[n][i] = std::cos(theta);
            angles.sines[n][i] = std::sin(theta);
        }
    }
    return angles;
}

static const RingAngles ringAngles = ring_angles();

int paint_stroke_rings(const Brush& brush, int n, int from, int to, bool hidden,
                       Vec3 directions[maxFacets][2], Vec3 points[maxFacets][2])
{
    if (n <= 0) {
        return 0;
    }
    if (n > maxFacets) {
        n = maxFacets;
    }
    const int slots[2] = {from, to};
    for (int e = 0; e < 2; e++) {
        const int s = slots[e];
        const Vec3& up = brush.up[s];
        const Vec3& side = brush.side[s];
        const Vec3& centre = brush.position[s];
        const float radius = hidden ? 0.0f : brush.width[s];
        for (int i = 0; i < n; i++) {
            const float cu = ringAngles.cosines[n][i];
            const float sd = ringAngles.sines[n][i];
            const Vec3 d = {cu * up.x + sd * side.x, cu * up.y + sd * side.y,
                            cu * up.z + sd * side.z};
            directions[i][e] = d;
            points[i][e] = Vec3{centre.x + radius * d.x, centre.y + radius * d.y,
                                centre.z + radius * d.z};
        }
    }
    return n;
}

void draw_paint_stroke(const Brush& brush, int n, int from, int to, bool hidden, float opacity)
{
    Vec3 directions[maxFacets][2];
    Vec3 points[maxFacets][2];
    n = paint_stroke_rings(brush, n, from, to, hidden, directions, points);
    for (int i = 0; i < n; i++) {
        const int j = (i + 1) % n;
        draw_shaded_facet(points[i][0], points[i][1], points[j][1], points[j][0],
                          directions[i][0], directions[i][1], directions[j][1],
                          directions[j][0], brush.colour, opacity);
    }
}
