// Planar flow fields and the trajectory tracer of flowsketch.
//
// Each field gives, at a point (x, y), a scalar s and a direction (p, q). For
// every field but noname1, s is zero on the field's curve and (p, q) is a
// positive multiple of the gradient of the curve function, so a step along
// s * (p, q) pulls a point onto the curve from either side; the weak swirl
// 0.01 * (-q, p) makes it circulate along the curve.
//
// Besides the nine built-in fields a sketch may have a curve of the user's
// own, F a formula in x and y that is zero on the curve (common/formula.h),
// traced as the tenth field, Curve. It is built as Square and Triangle are,
// whose s is the signed distance to their curve and whose (p, q) is a unit
// vector: s = -F / |g| and (p, q) = g / |g|, g the gradient of F by central
// differences (formula_unit_sample), so F and k F (k > 0) give the same
// field and the tracer's step and swirl act as they do on those two. Where
// F or g is not finite, or g is zero, the field is all zeros: a point there
// takes steps of zero length, and a trajectory that starts or arrives there
// stays at that point until its 2000 points are used up. The curve is
// evaluated on lane 0 of its formula: one thread traces a sketch at a time.
//
// Tie-breaking is part of each field's contract: Square takes the x branch
// when |x| == |y|; Triangle and Four Circles keep the earlier candidate unless
// a later one is strictly larger (Triangle) or smaller (Four Circles). At the
// exact origin the Square field gives (p, q) = (0, 0).
//
// A sketch is one value: the field parameters (fixed at its start), the
// field of the next trajectory, its curve (if any), the random source its
// start points are drawn from and the trajectory store, filled in trace
// order; records 0 .. trajectoryCount - 1 are valid. Two sketches never
// share anything, so they trace side by side in one process; a sketch is
// not copied. The store holds capacity trajectories of 16 KB each (the
// window's 500 make about 8 MB): new_sketch() allocates one, free_sketch()
// gives it back; its pages are mapped only as trajectories fill them. The only
// data of this module that outlives a call are the read-only label tables.
// Nothing here needs a window.
#ifndef FLOWSKETCH_FLOW_FIELD_H
#define FLOWSKETCH_FLOW_FIELD_H

#include <cstddef>

#include "common/formula.h"
#include "common/random.h"

const int maxTrajectories = 500;       // the window's trajectory store, and the page's
const int maxRenderTrajectories = 10000;  // flowsketch-render's largest store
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
    fourCirclesField = 8,
    curveField = 9  // the sketch's own curve; a menu entry only when there is one
};

const int flowFieldCount = 9;  // the built-in fields, 0 .. 8
const FlowFieldId initialFlowField = fourCirclesField;

const int maxFieldLabel = 16;  // capacity of a label in bytes, its zero included

// Menu label of each built-in field, indexed by FlowFieldId.
extern const char flowFieldLabels[flowFieldCount][maxFieldLabel];
// Menu label of the Curve field.
extern const char curveFieldLabel[maxFieldLabel];

// The label of field 0 .. 8 or curveField; "" for any other number.
const char* flow_field_label(int field);

const int maxFieldFileName = maxFieldLabel + 8;  // bytes of field_file_name's name, extension included

// The name of a picture of field: its label in lower case, blanks as
// hyphens, then extension (".png", ".svg"; at most 7 bytes), into name
// (maxFieldFileName bytes): "four-circles.png", "curve.svg".
void field_file_name(int field, const char* extension, char name[maxFieldFileName]);

// Names of a curve's variables, in the order of formula_value's values.
const int curveVariableCount = 2;
extern const char* const curveVariables[curveVariableCount];
const size_t maxCurveMessage = maxFormulaMessage + 32;  // bytes of compile_curve's message
// Keyword of the PNG text chunk that carries the formula of a picture of the
// Curve field (flowsketch-render's and the page's).
const char curveTextKey[] = "flowsketch-curve";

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

// The shapes of the curves.
struct FieldParams {
    float halfSize;       // Square and Triangle
    float radiusSquared;  // Circle, noname4 and Four Circles
    float circleOffset;   // Four Circles
};

// Every sketch's parameters: radius and half side 0.21, the four circles
// 0.25 from the origin.
const FieldParams startFieldParams = {0.21f, 0.0441f, 0.25f};

struct Sketch {
    Sketch() = default;
    Sketch(const Sketch&) = delete;
    Sketch& operator=(const Sketch&) = delete;

    FieldParams params;                      // startFieldParams, never changed
    FlowFieldId field;                       // field of the next traced trajectory
    Formula curve;                           // F of the Curve field; not compiled when none
    RandomSource random;                     // source of the start points
    int trajectoryCount;                     // valid records, 0 .. capacity
    int capacity;                            // records of the store
    Trajectory* trajectories;                // the store, capacity records, zero when made
};

// A sketch as the window starts one (see reset_sketch with startRandom)
// with room for capacity trajectories (1 .. maxRenderTrajectories), or
// nullptr when there is no memory for it. The caller frees it.
Sketch* new_sketch(int capacity = maxTrajectories);
void free_sketch(Sketch* sketch);

// Puts sketch back to its start with random as its source: startFieldParams,
// initialFlowField, an empty store. The curve stays as it is.
void reset_sketch(Sketch& sketch, RandomSource random);

// Compiles length bytes of text into curve as F over curveVariables. On
// failure false, curve left without a formula, and in message (at most
// messageSize bytes) the one line that both programs print for a bad
// --curve: "--curve: 1:C: reason", the option's text taken as line 1 and C
// the 1-based column of the formula error, 1 where muParser names none
// ("--curve: 1:3: unexpected operator "*"" for "x**2").
bool compile_curve(const char* text, size_t length, Formula& curve, char* message,
                   size_t messageSize);

// (s, p, q) of a built-in field with params at (x, y); any other number,
// curveField included, gives all zeros.
FlowVector evaluate_flow_field(const FieldParams& params, int field, float x, float y);

// (s, p, q) of the Curve field of curve at (x, y): -value, direction[0] and
// direction[1] of formula_unit_sample on lane 0, rounded to floats; all
// zeros where the sample fails or s is beyond a float, and for a curve not
// compiled.
FlowVector evaluate_curve_field(const Formula& curve, float x, float y);

// One Euler step from point with the field's value there. The arithmetic is
// double precision; the result is rounded to 32-bit floats.
FlowPoint flow_step(const FlowPoint& point, const FlowVector& flow);

// A coordinate of a random start point: next_random(random) times 1/32766
// (as a float), minus 0.5, worked out in double precision so that no value
// is exactly 0; in [-0.5, 0.5000305]. Draws one number from random.
float random_start_coordinate(RandomSource& random);

// Fills trajectory from start: up to maxTrajectoryPoints - 1 steps of field
// with params, stopping at the first step that leaves the diamond
// |x| + |y| <= 1. That last point is stored but not counted, so pointCount
// is at least 1.
void follow_trajectory(const FieldParams& params, int field, const FlowPoint& start, Trajectory& trajectory);

// The same through the Curve field of curve.
void follow_curve_trajectory(const Formula& curve, const FlowPoint& start, Trajectory& trajectory);

// Appends to the store one trajectory of the sketch's field from a random
// start point, x drawn first from the sketch's source, by follow_trajectory
// (by follow_curve_trajectory with the sketch's curve for curveField).
// Does nothing, and draws no random number, when the store is full
// (capacity trajectories).
void trace_trajectory(Sketch& sketch);

// Makes field the sketch's field and discards every stored trajectory; the
// random source goes on where it was. curveField on a sketch with no curve
// is a field of zeros: its trajectories stay at their start points.
void select_flow_field(Sketch& sketch, FlowFieldId field);

#endif
