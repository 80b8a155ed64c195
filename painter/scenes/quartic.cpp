// The quartic rings; see quartic.h.
#include "painter/scenes/quartic.h"

// Evaluates the two rings in closed form, building each gradient from the same terms as its value.
// The axis only decides which coordinate plays which part; it indexes three-element arrays, so it
// must be 0, 1 or 2.
float torus_quartic(const Vec3& d, int axis, float majorSq, float minorSq, Vec3& gradient)
{
    const float coordinates[3] = {d.x, d.y, d.z};
    // Across the axis u and v, along it w (x, y, z for the z axis).
    const int w = axis;
    // Axis 0 gives u, v = 1, 2; axis 1 gives 0, 2; axis 2 gives 0, 1.
    const int u = w == 0 ? 1 : 0;
    const int v = w == 2 ? 1 : 2;
    const float x = coordinates[u];
    const float y = coordinates[v];
    const float z = coordinates[w];
    const float s = x * x + y * y + z * z + majorSq - minorSq;
    float g[3];
    g[u] = 4.0f * s * x - 8.0f * majorSq * x;
    g[v] = 4.0f * s * y - 8.0f * majorSq * y;
    g[w] = 4.0f * s * z;
    gradient = Vec3{g[0], g[1], g[2]};
    return s * s - 4.0f * majorSq * (x * x + y * y);
}

float ring_quartic(const Vec3& d, int axis, float radiusSq, Vec3& gradient)
{
    const float c[3] = {d.x, d.y, d.z};
    float inPlane = 0.0f;
    for (int k = 0; k < 3; ++k) {
        if (k != axis) {
            inPlane += c[k] * c[k];
        }
    }
    const float a = inPlane - radiusSq;
    float g[3];
    for (int k = 0; k < 3; ++k) {
        g[k] = (k == axis) ? 2.0f * c[k] : 4.0f * a * c[k];
    }
    gradient = Vec3{g[0], g[1], g[2]};
    const float h = c[axis];
    return a * a + h * h;
}
