// Sphere and plane primitives: sphere, sphere shell, box, pyramid, two-plane
// wedge.
#include "painter/field/field.h"

float sphere_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                   const Vec3& centre, float radius)
{
    (void)colour;
    const Vec3 d = {position.x - centre.x, position.y - centre.y, position.z - centre.z};
    gradient = d;
    return d.x * d.x + d.y * d.y + d.z * d.z - radius * radius;
}
