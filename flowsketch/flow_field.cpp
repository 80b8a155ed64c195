// The nine flow fields, the Curve field, the Euler tracer and the
// trajectory store; see flow_field.h.
#include "flowsketch/flow_field.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

static const float stepFactor = 0.05f;  // Euler step length, single precision by contract
static const double swirlGain = 0.01;   // weight of the quarter-turned direction
static const float diamondLimit = 1.0f; // a trajectory ends where |x| + |y| exceeds this
static const float startScale = static_cast<float>(1.0 / 32766);  // generator value to [0, 1.00003]
static const float startShift = 0.5f;   // centres start coordinates on the origin
static const int curveLane = 0;         // the formula lane a sketch's curve is evaluated on

const char flowFieldLabels[flowFieldCount][maxFieldLabel] = {
    "Circle", "noname1", "Parabola", "noname2", "noname3",
    "noname4", "Square", "Triangle", "Four Circles"
};

const char curveFieldLabel[maxFieldLabel] = "Curve";

const char* const curveVariables[curveVariableCount] = {"x", "y"};

const char* flow_field_label(int field)
{
    if (field == curveField) {
        return curveFieldLabel;
    }
    return field >= 0 && field < flowFieldCount ? flowFieldLabels[field] : "";
}

void field_file_name(int field, const char* extension, char name[maxFieldFileName])
{
    const char* label = flow_field_label(field);
    size_t i = 0;
    for (; label[i] != '\0'; i++) {
        const char c = static_cast<char>(tolower(static_cast<unsigned char>(label[i])));
        name[i] = c == ' ' ? '-' : c;
    }
    snprintf(name + i, maxFieldFileName - i, "%s", extension);
}

// The store from calloc: zeros, in pages the system maps only when a
// trajectory is written into them.
Sketch* new_sketch(int capacity)
{
    if (capacity < 1 || capacity > maxRenderTrajectories) {
        return nullptr;
    }
    Sketch* sketch = new (std::nothrow) Sketch();
    if (sketch == nullptr) {
        return nullptr;
    }
    sketch->trajectories = static_cast<Trajectory*>(calloc(static_cast<size_t>(capacity), sizeof(Trajectory)));
    if (sketch->trajectories == nullptr) {
        delete sketch;
        return nullptr;
    }
    sketch->capacity = capacity;
    reset_sketch(*sketch, startRandom);
    return sketch;
}

void free_sketch(Sketch* sketch)
{
    if (sketch != nullptr) {
        free(sketch->trajectories);
    }
    delete sketch;
}

void reset_sketch(Sketch& sketch, RandomSource random)
{
    sketch.params = startFieldParams;
    sketch.field = initialFlowField;
    sketch.random = random;
    sketch.trajectoryCount = 0;
}

bool compile_curve(const char* text, size_t length, Formula& curve, char* message,
                   size_t messageSize)
{
    FormulaError error;
    if (compile_formula(text, length, curveVariables, curveVariableCount, curve, error)) {
        return true;
    }
    snprintf(message, messageSize, "--curve: 1:%d: %s", error.column > 0 ? error.column : 1,
             error.message);
    return false;
}

// -1, 0 or 1: x / |x|, and 0 where that is 0 / 0.
static float sign_of(float x)
{
    if (x > 0.0f) {
        return 1.0f;
    }
    return x < 0.0f ? -1.0f : 0.0f;
}

static FlowVector circle_flow(const FieldParams& params, float x, float y)
{
    return {params.radiusSquared - (x * x + y * y), x, y};
}

// Three lines; (p, q) is no gradient.
static FlowVector noname1_flow(float x, float y)
{
    float u = x - y + 0.1f;
    float v = x + y - 0.1f;
    float w = x - 0.1f;
    float along = u * (v + w);
    float across = v * (x + 0.1f);
    return {-u * v * w, along + across, along - across};
}

static FlowVector parabola_flow(float x, float y)
{
    return {y - 2.0f * x * x, 4.0f * x, -1.0f};
}

// The two axes.
static FlowVector noname2_flow(float x, float y)
{
    return {-x * y, y, x};
}

// The two axes and the line y = x - 0.5.
static FlowVector noname3_flow(float x, float y)
{
    float h = x - y - 0.5f;
    float xy = x * y;
    return {-xy * h, xy + y * h, x * h - xy};
}

// Rounded square x^4 + y^4 = radiusSquared^2.
static FlowVector noname4_flow(const FieldParams& params, float x, float y)
{
    float x3 = x * x * x;
    float y3 = y * y * y;
    float r4 = params.radiusSquared * params.radiusSquared;
    return {20.0f * (r4 - (x3 * x + y3 * y)), x3, y3};
}

static FlowVector square_flow(const FieldParams& params, float x, float y)
{
    float ax = std::fabs(x);
    float ay = std::fabs(y);
    if (ax >= ay) {
        return {params.halfSize - ax, sign_of(x), 0.0f};
    }
    return {params.halfSize - ay, 0.0f, sign_of(y)};
}

static FlowVector triangle_flow(const FieldParams& params, float x, float y)
{
    // Candidates in order: left side, bottom side, hypotenuse.
    const FlowVector candidates[] = {
        {-x - params.halfSize, -1.0f, 0.0f},
        {-y - params.halfSize, 0.0f, -1.0f},
        {x + y, 1.0f, 1.0f},
    };
    FlowVector best = candidates[0];
    for (int i = 1; i < 3; i++) {
        if (candidates[i].s > best.s) {
            best = candidates[i];
        }
    }
    return {-best.s, best.p, best.q};
}

static FlowVector circle_offset_flow(float radiusSquared, float x, float y, const FlowPoint& centre)
{
    float dx = x - centre.x;
    float dy = y - centre.y;
    return {dx * dx + dy * dy - radiusSquared, dx, dy};
}

static FlowVector four_circles_flow(const FieldParams& params, float x, float y)
{
    // Circle centres in order: right, left, bottom, top.
    const float offset = params.circleOffset;
    const FlowPoint centres[] = {
        {offset, 0.0f}, {-offset, 0.0f}, {0.0f, -offset}, {0.0f, offset},
    };
    FlowVector best = circle_offset_flow(params.radiusSquared, x, y, centres[0]);
    for (int i = 1; i < 4; i++) {
        FlowVector c = circle_offset_flow(params.radiusSquared, x, y, centres[i]);
        if (c.s < best.s) {
            best = c;
        }
    }
    return {-2.0f * best.s, best.p, best.q};
}

// A switch rather than a table of function pointers: such a table would be
// writable data until the loader has relocated it.
FlowVector evaluate_flow_field(const FieldParams& params, int field, float x, float y)
{
    switch (field) {
    case circleField:
        return circle_flow(params, x, y);
    case noname1Field:
        return noname1_flow(x, y);
    case parabolaField:
        return parabola_flow(x, y);
    case noname2Field:
        return noname2_flow(x, y);
    case noname3Field:
        return noname3_flow(x, y);
    case noname4Field:
        return noname4_flow(params, x, y);
    case squareField:
        return square_flow(params, x, y);
    case triangleField:
        return triangle_flow(params, x, y);
    case fourCirclesField:
        return four_circles_flow(params, x, y);
    default:
        return {0.0f, 0.0f, 0.0f};
    }
}

// Kept out of line: inlined into the tracer, GCC 12's -O3 vectorizer used
// the double direction where the rounded floats belong, so that the
// window's curve trajectories drifted from the WebAssembly build's.
__attribute__((noinline)) FlowVector evaluate_curve_field(const Formula& curve, float x, float y)
{
    const double at[curveVariableCount] = {x, y};
    double value = 0.0;
    double direction[curveVariableCount];
    if (!formula_unit_sample(curve, curveLane, at, value, direction)) {
        return {0.0f, 0.0f, 0.0f};
    }
    const float s = static_cast<float>(-value);
    if (!std::isfinite(s)) {
        return {0.0f, 0.0f, 0.0f};
    }
    return {s, static_cast<float>(direction[0]), static_cast<float>(direction[1])};
}

// What a trajectory is traced through: a built-in field with its parameters,
// or a curve (when curve is set).
struct FieldSource {
    const FieldParams* params;
    int field;
    const Formula* curve;
};

static FlowVector source_value(const FieldSource& source, float x, float y)
{
    if (source.curve != nullptr) {
        return evaluate_curve_field(*source.curve, x, y);
    }
    return evaluate_flow_field(*source.params, source.field, x, y);
}

FlowPoint flow_step(const FlowPoint& point, const FlowVector& flow)
{
    double s = flow.s;
    double p = flow.p;
    double q = flow.q;
    double x = point.x + stepFactor * (s * p - swirlGain * q);
    double y = point.y + stepFactor * (s * q + swirlGain * p);
    return {static_cast<float>(x), static_cast<float>(y)};
}

float random_start_coordinate(RandomSource& random)
{
    // In double, so that the generator value 16383 does not land on exactly 0.
    return static_cast<float>(next_random(random) * static_cast<double>(startScale) - startShift);
}

static void follow_source(const FieldSource& source, const FlowPoint& start, Trajectory& trajectory)
{
    FlowPoint point = start;
    trajectory.points[0] = point;
    int n = 1;
    for (; n < maxTrajectoryPoints; n++) {
        point = flow_step(point, source_value(source, point.x, point.y));
        trajectory.points[n] = point;
        if (std::fabs(point.x) + std::fabs(point.y) > diamondLimit) {
            break;
        }
    }
    trajectory.pointCount = n;
}

void follow_trajectory(const FieldParams& params, int field, const FlowPoint& start, Trajectory& trajectory)
{
    follow_source(FieldSource{&params, field, nullptr}, start, trajectory);
}

void follow_curve_trajectory(const Formula& curve, const FlowPoint& start, Trajectory& trajectory)
{
    follow_source(FieldSource{nullptr, curveField, &curve}, start, trajectory);
}

void trace_trajectory(Sketch& sketch)
{
    if (sketch.trajectoryCount >= sketch.capacity) {
        return;
    }
    FlowPoint start;
    start.x = random_start_coordinate(sketch.random);
    start.y = random_start_coordinate(sketch.random);
    Trajectory& trajectory = sketch.trajectories[sketch.trajectoryCount];
    if (sketch.field == curveField) {
        follow_curve_trajectory(sketch.curve, start, trajectory);
    } else {
        follow_trajectory(sketch.params, sketch.field, start, trajectory);
    }
    sketch.trajectoryCount++;
}

void select_flow_field(Sketch& sketch, FlowFieldId field)
{
    sketch.field = field;
    sketch.trajectoryCount = 0;
}
