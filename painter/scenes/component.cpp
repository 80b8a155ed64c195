// The row loop shared by the composite scenes; see component.h.
#include "painter/scenes/component.h"

#include <cmath>

#include "painter/scenes/scenes.h"

// Works out once what depends only on the row and not on the sample position. The result points
// back at the row, so the component must stay in place as long as it is used.
PreparedComponent prepare_component(const SceneComponent& component)
{
    // Parts that a kind does not use stay zero, which lets prepared_component_finite check every
    // part without asking for the kind.
    PreparedComponent p = {};
    p.row = &component;
    switch (component.kind) {
    case cylinderKind:
    case coneKind:
    case tubeKind:
        p.axis = axis_line(component.points);
        break;
    case ellipsoidKind:
        p.frames[0] = ellipsoid_frame(component.axes, component.numbers);
        break;
    case ellipsoidShellKind:
        p.frames[0] = ellipsoid_frame(component.axes, component.numbers);
        // The second ellipsoid follows the first in the same arrays: axes 2 and 3, and numbers 3
        // to 5.
        p.frames[1] = ellipsoid_frame(component.axes + 2, component.numbers + 3);
        break;
    case boxKind:
        // Only points[1] goes into the planes; points[0] is handed over with each sample in
        // component_field.
        p.planes = box_planes(component.points[1]);
        break;
    case pyramidKind:
        p.planes = pyramid_planes(component.points[1]);
        break;
    // Nothing to prepare: these are evaluated straight from the row, the head by its own scene
    // function. Naming them instead of using a default lets a compiler warn when a new kind is
    // left out.
    case sphereKind:
    case sphereShellKind:
    case twoPlaneKind:
    case headKind:
        break;
    }
    return p;
}

static bool finite_vec(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// False as soon as one prepared number is infinite or not a number. It looks only at derived
// values: a sphere's centre and radius are not prepared, so a bad one there is not noticed here.
bool prepared_component_finite(const PreparedComponent& p)
{
    bool finite = finite_vec(p.axis.start) && finite_vec(p.axis.unit) &&
                  std::isfinite(p.axis.length) && finite_vec(p.axis.scaledUnit) &&
                  finite_vec(p.axis.coneCut);
    for (const EllipsoidFrame& frame : p.frames) {
        for (const Vec3& row : frame.rows) {
            finite = finite && finite_vec(row);
        }
    }
    for (const Vec3& normal : p.planes.normals) {
        finite = finite && finite_vec(normal);
    }
    return finite;
}

// The prepared part must come from the same component, since the kind selects which of its members
// are read and the others are zero. The colour goes in already set to the row's, as the field
// functions receive it by reference.
float component_field(const SceneComponent& component, const PreparedComponent& prepared,
                      const Vec3& position, Vec3& gradient, Rgba& colour)
{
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
        value = box_planes_field(position, gradient, colour, points[0], prepared.planes);
        break;
    case pyramidKind:
        value = pyramid_planes_field(position, gradient, colour, points[0], prepared.planes);
        break;
    case twoPlaneKind:
        value = two_plane_field(position, gradient, colour, points[0]);
        break;
    case cylinderKind:
        value = cylinder_line_field(position, gradient, colour, prepared.axis, numbers[0]);
        break;
    case coneKind:
        value = cone_line_field(position, gradient, colour, prepared.axis, numbers[0]);
        break;
    case tubeKind:
        value = tube_line_field(position, gradient, colour, prepared.axis, numbers);
        break;
    case ellipsoidKind:
        value = ellipsoid_frame_field(position, gradient, colour, points[0], prepared.frames[0]);
        break;
    case ellipsoidShellKind:
        value = ellipsoid_shell_frame_field(position, gradient, colour, points, prepared.frames);
        break;
    case headKind:
        // The head takes nothing from its row but the kind, so points, axes and numbers in that
        // row have no effect.
        value = head_scene(position, gradient, colour);
        break;
    }
    return value;
}

// One row's primitive, evaluated with the colour already placed in colour.
static float evaluate_component(const PreparedComponent& prepared, const Vec3& position,
                                Vec3& gradient, Rgba& colour)
{
    return component_field(*prepared.row, prepared, position, gradient, colour);
}

// Joins the candidate (slot 1) to the accumulator (slot 0) as the row says.
void join_candidate(JoinKind join, float values[2], Vec3 gradients[2], Rgba colours[2])
{
    // The result replaces slot 0. A start join on a later row acts as a union; on the first row
    // the join is never looked at.
    switch (join) {
    case startJoin:
    case unionJoin:
        field_union(values, gradients, colours);
        break;
    case intersectJoin:
        field_intersect(values, gradients, colours);
        break;
    case subtractJoin:
        // Subtracting is intersecting with the candidate's outside. A point at -0.5, inside the
        // candidate, becomes 0.5, outside, so that part of the accumulator is cut away. Slot 1 is
        // changed for good, which is harmless as the next row refills it.
        field_negate(values[1], gradients[1]);
        field_intersect(values, gradients, colours);
        break;
    case negatedUnionJoin:
        // Adds everything outside the candidate to the accumulator, by turning the candidate
        // inside out first.
        field_negate(values[1], gradients[1]);
        field_union(values, gradients, colours);
        break;
    }
}

// Each prepared row points into components, so the table must outlive the scene, and count must
// fit the scene's rows.
PreparedScene prepare_scene(const SceneComponent components[], int count)
{
    PreparedScene scene = {};
    scene.count = count;
    for (int i = 0; i < count; ++i) {
        scene.rows[i] = prepare_component(components[i]);
    }
    return scene;
}

float prepared_composite_field(const PreparedScene& scene, const Vec3& position,
                               Vec3& gradient, Rgba& colour)
{
    float values[2];
    Vec3 gradients[2];
    Rgba colours[2];

    // Row 0 is read without a look at count, so a scene needs at least one row. It fills the
    // accumulator directly.
    colours[0] = scene.rows[0].row->colour;
    values[0] = evaluate_component(scene.rows[0], position, gradients[0], colours[0]);
    // Rows are joined strictly in order, so order is part of the shape: a subtract row cuts only
    // what the rows before it have built, and a union after it can fill the hole again.
    for (int i = 1; i < scene.count; ++i) {
        const PreparedComponent& prepared = scene.rows[i];
        // Set again for each row, because the previous evaluation and join may have changed slot
        // 1.
        colours[1] = prepared.row->colour;
        values[1] = evaluate_component(prepared, position, gradients[1], colours[1]);
        join_candidate(prepared.row->join, values, gradients, colours);
    }
    gradient = gradients[0];
    colour = colours[0];
    return values[0];
}

float composite_field(const SceneComponent components[], int count, const Vec3& position,
                      Vec3& gradient, Rgba& colour)
{
    // The preparation is repeated for every sample and dropped on return; callers with many
    // positions do better to prepare once.
    const PreparedScene scene = prepare_scene(components, count);
    return prepared_composite_field(scene, position, gradient, colour);
}

// Copies red, green and blue of a full sample into the caller's colour.
static void keep_alpha(const Rgba& sceneColour, Rgba& colour)
{
    colour.r = sceneColour.r;
    colour.g = sceneColour.g;
    colour.b = sceneColour.b;
}

float prepared_composite_field_rgb(const PreparedScene& scene, const Vec3& position,
                                   Vec3& gradient, Rgba& colour)
{
    // Needs no starting value: prepared_composite_field assigns all four components. The separate
    // variable is what protects the caller's alpha.
    Rgba sceneColour;
    const float value = prepared_composite_field(scene, position, gradient, sceneColour);
    keep_alpha(sceneColour, colour);
    return value;
}

float composite_field_rgb(const SceneComponent components[], int count, const Vec3& position,
                          Vec3& gradient, Rgba& colour)
{
    Rgba sceneColour;
    const float value = composite_field(components, count, position, gradient, sceneColour);
    keep_alpha(sceneColour, colour);
    return value;
}
