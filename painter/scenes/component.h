// Composite scenes as tables: one SceneComponent row per primitive, joined to
// everything before it in row order.
//
// A row names its primitive, its parameters in the primitive's call order, the
// colour its sample starts with and how it is joined to the accumulator. The
// first row starts the accumulator; every later row is evaluated into the
// candidate slot and joined:
//   unionJoin        field_union (candidate wins when strictly smaller);
//   intersectJoin    field_intersect (candidate wins when strictly greater);
//   subtractJoin     candidate negated, then field_intersect;
//   negatedUnionJoin candidate negated, then field_union (solid outside it).
// Ties keep the accumulator, and a subtraction cuts every earlier row but no
// later one, so the row order is part of a scene.
//
// Parameter slots by kind (points / axes / numbers):
//   sphereKind          centre            -                      radius
//   sphereShellKind     outer, inner centre -                    outer, inner radius
//   boxKind             centre, half-size -                      -
//   pyramidKind         base centre, size -                      -
//   twoPlaneKind        point             -                      -
//   cylinderKind        axis ends A, B    -                      radius
//   coneKind            apex A, base B    -                      slope
//   tubeKind            axis ends A, B    -                      outer, inner radius
//   ellipsoidKind       centre            first, second          three radii
//   ellipsoidShellKind  outer, inner centre outer pair, inner pair six radii
//   headKind            -                 -                      -   (head_scene)
// Rows are constants: the ellipsoid kinds normalise a per-call copy of their
// axes, so every evaluation starts from the same numbers. A scene prepares
// its table once (prepare_scene): the constants each row's primitive would
// work out on every call are worked out then, with the same results.
#ifndef PAINTER_SCENES_COMPONENT_H
#define PAINTER_SCENES_COMPONENT_H

#include "painter/field/field.h"

enum PrimitiveKind {
    sphereKind,
    sphereShellKind,
    boxKind,
    pyramidKind,
    twoPlaneKind,
    cylinderKind,
    coneKind,
    tubeKind,
    ellipsoidKind,
    ellipsoidShellKind,
    headKind
};

enum JoinKind {
    startJoin,
    unionJoin,
    intersectJoin,
    subtractJoin,
    negatedUnionJoin
};

struct SceneComponent {
    PrimitiveKind kind;
    Vec3 points[2];
    Vec3 axes[4];
    float numbers[6];
    Rgba colour;
    JoinKind join;
};

const int maxSceneComponents = 20;  // rows of the largest scene

// A row with its primitive's constants worked out (painter/field/field.h):
// the axis line of the axis kinds, the frames of the ellipsoid kinds (the
// shell's outer, then inner), the scaled planes of the box and pyramid.
struct PreparedComponent {
    const SceneComponent* row;
    AxisLine axis;
    EllipsoidFrame frames[2];
    ScaledPlanes planes;
};

struct PreparedScene {
    PreparedComponent rows[maxSceneComponents];
    int count;
};

// One row's constants worked out; the result's row points at component.
PreparedComponent prepare_component(const SceneComponent& component);

// True when every constant of prepared is a finite number (those its kind
// does not use are zero).
bool prepared_component_finite(const PreparedComponent& prepared);

// One row's primitive at position, its constants taken from prepared (whose
// row is not read), the row's colour already placed in colour (the shells
// and the tube darken it inside); returns the value.
float component_field(const SceneComponent& component, const PreparedComponent& prepared,
                      const Vec3& position, Vec3& gradient, Rgba& colour);

// Joins the candidate (slot 1) to the accumulator (slot 0) as join says.
void join_candidate(JoinKind join, float values[2], Vec3 gradients[2], Rgba colours[2]);

// The table's rows prepared; the table must outlive the result. count is at
// most maxSceneComponents.
PreparedScene prepare_scene(const SceneComponent components[], int count);

// composite_field and composite_field_rgb of a prepared table.
float prepared_composite_field(const PreparedScene& scene, const Vec3& position,
                               Vec3& gradient, Rgba& colour);
float prepared_composite_field_rgb(const PreparedScene& scene, const Vec3& position,
                                   Vec3& gradient, Rgba& colour);

// Evaluates rows 0..count-1 (count at most maxSceneComponents) at position;
// writes the accumulator's gradient and all four components of its colour,
// returns its value. The incoming colour is not read. Prepares the rows on
// every call.
float composite_field(const SceneComponent components[], int count, const Vec3& position,
                      Vec3& gradient, Rgba& colour);

// The same, writing only red, green and blue: the caller's alpha is kept.
float composite_field_rgb(const SceneComponent components[], int count, const Vec3& position,
                          Vec3& gradient, Rgba& colour);

#endif
