// The row loop shared by the composite scenes; see component.h.
#include "painter/scenes/component.h"

#include "painter/scenes/scenes.h"

// One row's primitive, evaluated with the colour already placed in colour.
// The ellipsoid primitives normalise their axes in place: they get a fresh
// copy of the row's axes on every call, so every evaluation starts from the
// same constants.
static float evaluate_component(const SceneComponent& component, const Vec3& position,
                                Vec3& gradient, Rgba& colour)
{
    Vec3 axes[4] = {component.axes[0], component.axes[1], component.axes[2],
                    component.axes[3]};
    const Vec3* points = component.points;
    const float* numbers = component.numbers;
    float value = 0.0f;
    switch (component.kind) {
    case sphereKind:
        value = sphere_field(position, gradient, colour, points[0], numbers[0]);
        break;
    case sphereShellKind:
        value = sphere_shell_field(position, gradient, colour, points, numbers);
        break;
    case boxKind:
        value = box_field(position, gradient, colour, points[0], points[1]);
        break;
    case pyramidKind:
        value = pyramid_field(position, gradient, colour, points[0], points[1]);
        break;
    case twoPlaneKind:
        value = two_plane_field(position, gradient, colour, points[0]);
        break;
    case cylinderKind:
        value = cylinder_field(position, gradient, colour, points, numbers[0]);
        break;
    case coneKind:
        value = cone_field(position, gradient, colour, points, numbers[0]);
        break;
    case tubeKind:
        value = tube_field(position, gradient, colour, points, numbers);
        break;
    case ellipsoidKind:
        value = ellipsoid_field(position, gradient, colour, points[0], axes, numbers);
        break;
    case ellipsoidShellKind:
        value = ellipsoid_shell_field(position, gradient, colour, points, axes, numbers);
        break;
    case headKind:
        value = head_scene(position, gradient, colour);
        break;
    }
    return value;
}

// Joins the candidate (slot 1) to the accumulator (slot 0) as the row says.
static void join_candidate(JoinKind join, float values[2], Vec3 gradients[2], Rgba colours[2])
{
    switch (join) {
    case startJoin:
    case unionJoin:
        field_union(values, gradients, colours);
        break;
    case intersectJoin:
        field_intersect(values, gradients, colours);
        break;
    case subtractJoin:
        field_negate(values[1], gradients[1]);
        field_intersect(values, gradients, colours);
        break;
    case negatedUnionJoin:
        field_negate(values[1], gradients[1]);
        field_union(values, gradients, colours);
        break;
    }
}

float composite_field(const SceneComponent components[], int count, const Vec3& position,
                      Vec3& gradient, Rgba& colour)
{
    float values[2];
    Vec3 gradients[2];
    Rgba colours[2];

    colours[0] = components[0].colour;
    values[0] = evaluate_component(components[0], position, gradients[0], colours[0]);
    for (int i = 1; i < count; ++i) {
        colours[1] = components[i].colour;
        values[1] = evaluate_component(components[i], position, gradients[1], colours[1]);
        join_candidate(components[i].join, values, gradients, colours);
    }
    gradient = gradients[0];
    colour = colours[0];
    return values[0];
}

float composite_field_rgb(const SceneComponent components[], int count, const Vec3& position,
                          Vec3& gradient, Rgba& colour)
{
    Rgba sceneColour;
    const float value = composite_field(components, count, position, gradient, sceneColour);
    colour.r = sceneColour.r;
    colour.g = sceneColour.g;
    colour.b = sceneColour.b;
    return value;
}
