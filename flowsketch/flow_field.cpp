// The nine flow fields, the Euler tracer and the trajectory store; see
// flow_field.h.
#include "flowsketch/flow_field.h"

#include <cmath>

#include "common/random.h"

static const float startHalfSize = 0.21f;        // half side of the square and triangle
static const float startRadiusSquared = 0.0441f; // radius 0.21
static const float startCircleOffset = 0.25f;    // distance of the four circles from the origin

static const float stepFactor = 0.05f;  // Euler step length, single precision by contract
static const double swirlGain = 0.01;   // weight of the quarter-turned direction
static const float diamondLimit = 1.0f; // a trajectory ends where |x| + |y| exceeds this
static const float startScale = static_cast<float>(1.0 / 32766);  // generator value to [0, 1.00003]
static const float startShift = 0.5f;   // centres start coordinates on the origin

const char* const flowFieldLabels[flowFieldCount] = {
    "Circle", "noname1", "Parabola", "noname2", "noname3",
    "noname4", "Square", "Triangle", "Four Circles"
};

float halfSize = 0.0f;
float radiusSquared = 0.0f;
float circleOffset = 0.0f;

FlowFieldId currentField = initialFlowField;
Trajectory trajectoryStore[maxTrajectories];
int trajectoryCount = 0;

void set_field_parameters()
{
    halfSize = startHalfSize;
    radiusSquared = startRadiusSquared;
    circleOffset = startCircleOffset;
}

// -1, 0 or 1: x / |x|, and 0 where that is 0 / 0.
static float sign_of(float x)
{
    if (x > 0.0f) {
        return 1.0f;
    }
    return x < 0.0f ? -1.0f : 0.0f;
}

static FlowVector circle_flow(float x, float y)
{
    return {radiusSquared - (x * x + y * y), x, y};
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
static FlowVector noname4_flow(float x, float y)
{
    float x3 = x * x * x;
    float y3 = y * y * y;
    float r4 = radiusSquared * radiusSquared;
    return {20.0f * (r4 - (x3 * x + y3 * y)), x3, y3};
}

static FlowVector square_flow(float x, float y)
{
    float ax = std::fabs(x);
    float ay = std::fabs(y);
    if (ax >= ay) {
        return {halfSize - ax, sign_of(x), 0.0f};
    }
    return {halfSize - ay, 0.0f, sign_of(y)};
}

static FlowVector triangle_flow(float x, float y)
{
    // Candidates in order: left side, bottom side, hypotenuse.
    const FlowVector candidates[] = {
        {-x - halfSize, -1.0f, 0.0f},
        {-y - halfSize, 0.0f, -1.0f},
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

static FlowVector circle_offset_flow(float x, float y, const FlowPoint& centre)
{
    float dx = x - centre.x;
    float dy = y - centre.y;
    return {dx * dx + dy * dy - radiusSquared, dx, dy};
}

static FlowVector four_circles_flow(float x, float y)
{
    // Circle centres in order: right, left, bottom, top.
    const FlowPoint centres[] = {
        {circleOffset, 0.0f}, {-circleOffset, 0.0f}, {0.0f, -circleOffset}, {0.0f, circleOffset},
    };
    FlowVector best = circle_offset_flow(x, y, centres[0]);
    for (int i = 1; i < 4; i++) {
        FlowVector c = circle_offset_flow(x, y, centres[i]);
        if (c.s < best.s) {
            best = c;
        }
    }
    return {-2.0f * best.s, best.p, best.q};
}

typedef FlowVector (*FlowFunction)(float x, float y);

// Indexed by FlowFieldId.
static const FlowFunction flowFunctions[flowFieldCount] = {
    circle_flow, noname1_flow, parabola_flow, noname2_flow, noname3_flow,
    noname4_flow, square_flow, triangle_flow, four_circles_flow
};

FlowVector evaluate_flow_field(int field, float x, float y)
{
    if (field < 0 || field >= flowFieldCount) {
        return {0.0f, 0.0f, 0.0f};
    }
    return flowFunctions[field](x, y);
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

float random_start_coordinate()
{
    // In double, so that the generator value 16383 does not land on exactly 0.
    return static_cast<float>(next_random() * static_cast<double>(startScale) - startShift);
}

void follow_trajectory(int field, const FlowPoint& start, Trajectory& trajectory)
{
    FlowPoint point = start;
    trajectory.points[0] = point;
    int n = 1;
    for (; n < maxTrajectoryPoints; n++) {
        point = flow_step(point, evaluate_flow_field(field, point.x, point.y));
        trajectory.points[n] = point;
        if (std::fabs(point.x) + std::fabs(point.y) > diamondLimit) {
            break;
        }
    }
    trajectory.pointCount = n;
}

void trace_trajectory()
{
    if (trajectoryCount >= maxTrajectories) {
        return;
    }
    FlowPoint start;
    start.x = random_start_coordinate();
    start.y = random_start_coordinate();
    follow_trajectory(currentField, start, trajectoryStore[trajectoryCount]);
    trajectoryCount++;
}

void select_flow_field(FlowFieldId field)
{
    currentField = field;
    trajectoryCount = 0;
}
