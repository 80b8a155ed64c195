// Scene definitions evaluated: rows joined as prepared_composite_field joins
// a table, groups and blends as the built-in scenes blend; see scene_field.h.
#include <cmath>

#include "common/vec_ops.h"
#include "painter/scenes/blob_model.h"
#include "painter/scenes/quartic.h"
#include "painter/scenes/scene_field.h"

// Samples a scene definition at a point by walking its flat row array recursively.
// scene_definition_field hands the top rows to list_field, which asks row_field for each sample
// and joins it to the result so far. row_field goes back into list_field for a group and into the
// blend functions for a blend, so the recursion is as deep as the groups nest. Samples live in
// local arrays, and the end, weight and formula values must already be valid.
static const float emptySceneValue = 1.0f;  // a scene of no rows: outside everywhere

static float row_field(const SceneDefinition& scene, int lane, int i, const Vec3& position,
                       Vec3& gradient, Rgba& colour);

// Rows first .. last - 1 joined in order, as prepared_composite_field joins
// a table: the first starts the accumulator, each later one is joined.
static float list_field(const SceneDefinition& scene, int lane, int first, int last,
                        const Vec3& position, Vec3& gradient, Rgba& colour)
{
    float values[2];
    Vec3 gradients[2];
    Rgba colours[2];
    values[0] = row_field(scene, lane, first, position, gradients[0], colours[0]);
    // A group's rows were sampled through its own row, so the walk goes on at its end: a group at
    // row 2 holding rows 3 and 4 has end 5, and row 5 comes next.
    int i = is_group_kind(scene.rows[first].kind) ? scene.rows[first].end : first + 1;
    while (i < last) {
        const SceneRow& row = scene.rows[i];
        values[1] = row_field(scene, lane, i, position, gradients[1], colours[1]);
        // Slot 0 holds the result so far and slot 1 the new row's sample; the join must leave its
        // result in slot 0.
        join_candidate(row.join, values, gradients, colours);
        i = is_group_kind(row.kind) ? row.end : i + 1;
    }
    gradient = gradients[0];
    colour = colours[0];
    return values[0];
}

static float torus_row(const SceneRow& row, const Vec3& position, Vec3& gradient)
{
    return torus_quartic(vec_sub(position, row.component.points[0]), row.axis,
                         row.component.numbers[0], row.component.numbers[1], gradient);
}

static float ring_row(const SceneRow& row, const Vec3& position, Vec3& gradient)
{
    return ring_quartic(vec_sub(position, row.component.points[0]), row.axis,
                        row.component.numbers[0], gradient);
}

// F / |g| and g / |g| (formula_unit_sample); zero where that fails or the
// value is beyond a float.
static float expression_row(const Formula& formula, int lane, const Vec3& position,
                            Vec3& gradient)
{
    const double at[3] = {position.x, position.y, position.z};
    double sample = 0.0;
    double direction[3];
    gradient = Vec3{0.0f, 0.0f, 0.0f};
    if (!formula_unit_sample(formula, lane, at, sample, direction)) {
        return 0.0f;
    }
    const float value = static_cast<float>(sample);
    // A double such as 1e39 is beyond a float's range of about 3.4e38; the sample is then dropped
    // before its direction is copied, so the gradient stays zero.
    if (!std::isfinite(value)) {
        return 0.0f;
    }
    gradient = Vec3{static_cast<float>(direction[0]), static_cast<float>(direction[1]),
                    static_cast<float>(direction[2])};
    return value;
}

// The weighted blob blend of a blend's rows, as prepared_blob_model_field
// blends a model's ellipsoids.
static float blend_field(const SceneDefinition& scene, int lane, int i, const Vec3& position,
                         Vec3& gradient, Rgba& colour)
{
    float values[maxBlendRows + 1];
    Vec3 gradients[maxBlendRows + 1];
    Rgba colours[maxBlendRows + 1];
    int weights[maxBlendRows];
    const SceneRow& blend = scene.rows[i];
    int count = 0;
    // Stepping by one is right because a blend's rows are never groups, and count must not pass
    // maxBlendRows, the length of weights.
    for (int m = i + 1; m < blend.end; m++) {
        values[count] = row_field(scene, lane, m, position, gradients[count], colours[count]);
        weights[count] = scene.rows[m].weight;
        count++;
    }
    return blended_sample(values, gradients, colours, weights, count, gradient, colour);
}

static float pair_blend_field(const SceneDefinition& scene, int lane, int i,
                              const Vec3& position, Vec3& gradient, Rgba& colour)
{
    float values[3];
    Vec3 gradients[3];
    Rgba scratch;
    // The pair is rows i + 1 and i + 2; their own colours go to scratch because the blend's row
    // supplies the colour.
    for (int k = 0; k < 2; k++) {
        values[k] = row_field(scene, lane, i + 1 + k, position, gradients[k], scratch);
    }
    blob_pair_blend(values, gradients);
    gradient = gradients[0];
    colour = scene.rows[i].component.colour;
    return values[0];
}

// One row's sample (a group's: its rows'), colour written whole.
static float row_field(const SceneDefinition& scene, int lane, int i, const Vec3& position,
                       Vec3& gradient, Rgba& colour)
{
    const SceneRow& row = scene.rows[i];
    // Set first for the kinds that return straight from the switch without writing a colour, such
    // as the torus and the expression.
    colour = row.component.colour;
    switch (row.kind) {
    case sphereSquaredRow: {
        // With squared radius 4, a point 3 from the centre gives 9 - 4 = 5 (outside) and a point 1
        // from it gives 1 - 4 = -3 (inside). The gradient is the plain offset, half the
        // derivative.
        const Vec3 d = vec_sub(position, row.component.points[0]);
        gradient = d;
        return vec_dot(d, d) - row.component.numbers[0];
    }
    case torusRow:
        return torus_row(row, position, gradient);
    case ringRow:
        return ring_row(row, position, gradient);
    case expressionRow:
        return expression_row(scene.formulas[row.formula], lane, position, gradient);
    // A positive offset grows the shape: a joined value of 0.3 with offset 0.5 becomes -0.2, which
    // is inside.
    case groupRow:
        return list_field(scene, lane, i + 1, row.end, position, gradient, colour) -
               row.component.numbers[0];
    case blendRow:
        return blend_field(scene, lane, i, position, gradient, colour);
    case pairBlendRow:
        return pair_blend_field(scene, lane, i, position, gradient, colour);
    case sphereRow:
    case sphereShellRow:
    case boxRow:
    case pyramidRow:
    case twoPlaneRow:
    case cylinderRow:
    case coneRow:
    case tubeRow:
    case ellipsoidRow:
    case ellipsoidShellRow:
        break;
    }
    return component_field(row.component, row.prepared, position, gradient, colour);
}

float scene_definition_field(const SceneDefinition& scene, int lane, const Vec3& position,
                             Vec3& gradient, Rgba& colour)
{
    // Answered here because list_field samples its first row before it looks at last.
    if (scene.rowCount == 0) {
        gradient = Vec3{0.0f, 0.0f, 0.0f};
        colour = defaultRowColour;
        return emptySceneValue;
    }
    return list_field(scene, lane, 0, scene.rowCount, position, gradient, colour);
}
