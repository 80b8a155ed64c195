// Planar flow fields and the trajectory tracer of flowsketch.
//
// Each field gives, at a point (x, y), a scalar s and a direction (p, q). For
// every field but noname1, s is zero on the field's curve and (p, q) is a
// positive multiple of the gradient of the curve function, so a step along
// s * (p, q) pulls a point onto the curve from either side; the weak swirl
// 0.01 * (-q, p) makes it circulate along the curve.
//
// Tie-breaking is part of each field's contract: Square takes the x branch
// when |x| == |y|; Triangle and Four Circles keep the earlier candidate unless
// a later one is strictly larger (Triangle) or smaller (Four Circles). At the
// exact origin the Square field gives (p, q) = (0, 0).
//
// The store is one static array of maxTrajectories records, filled in trace
// order; records 0 .. trajectoryCount - 1 are valid. Nothing here needs a
// window: only the generator of common/random.h is used.
#ifndef FLOWSKETCH_FLOW_FIELD_H
#define FLOWSKETCH_FLOW_FIELD_H

const int maxTrajectories = 500;       // capacity of the trajectory store
const int maxTrajectoryPoints = 2000;  // capacity of one trajectory, start point included

// The field number; also the value of the field's menu entry.
enum FlowFieldId {
    circleField = 0,
    noname1Field = 1,
    parabolaField = 2,
    noname2Field = 3,
    noname3Field = 4,
    noname4Field = 5,
    squareField = 6,
    triangleField = 7,
    fourCirclesField = 8
};

const int flowFieldCount = 9;
const FlowFieldId initialFlowField = fourCirclesField;

// Menu label of each field, indexed by FlowFieldId.
extern const char* const flowFieldLabels[flowFieldCount];

struct FlowVector {
    float s;  // scalar, zero on the field's curve
    float p;  // direction, x component
    float q;  // direction, y component
};

struct FlowPoint {
    float x;
    float y;
};

struct Trajectory {
    FlowPoint points[maxTrajectoryPoints];  // point 0 is the start point
    int pointCount;                         // valid points, 1 .. maxTrajectoryPoints
};

// Field parameters: zero until set_field_parameters() runs at start-up.
extern float halfSize;       // Square and Triangle
extern float radiusSquared;  // Circle, noname4 and Four Circles
extern float circleOffset;   // Four Circles

extern FlowFieldId currentField;  // field of the next traced trajectory
extern Trajectory trajectoryStore[maxTrajectories];
extern int trajectoryCount;       // valid records, 0 .. maxTrajectories

// Sets halfSize, radiusSquared and circleOffset to their start values.
void set_field_parameters();

// (s, p, q) of the field at (x, y); a number outside 0..8 gives all zeros.
FlowVector evaluate_flow_field(int field, float x, float y);

// One Euler step from point with the field's value there. The arithmetic is
// double precision; the result is rounded to 32-bit floats.
FlowPoint flow_step(const FlowPoint& point, const FlowVector& flow);

// A coordinate of a random start point: next_random() times 1/32766 (as a
// float), minus 0.5, worked out in double precision so that no value is
// exactly 0; in [-0.5, 0.5000305]. Draws one number from the generator.
float random_start_coordinate();

// Fills trajectory from start: up to maxTrajectoryPoints - 1 steps of field,
// stopping at the first step that leaves the diamond |x| + |y| <= 1. That
// last point is stored but not counted, so pointCount is at least 1.
void follow_trajectory(int field, const FlowPoint& start, Trajectory& trajectory);

// Appends one trajectory of currentField (read once) from a random start
// point, x drawn first, by follow_trajectory. Does nothing, and draws no
// random number, when the store is full.
void trace_trajectory();

// Makes field the current field and discards every stored trajectory.
void select_flow_field(FlowFieldId field);

#endif
