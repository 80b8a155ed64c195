// The --curve text of both flowsketch programs as a fuzz target; see
// fuzz_targets.h.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/formula.h"
#include "flowsketch/flow_field.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/fuzz_check.h"

static const char messageStart[] = "--curve: 1:";
// |(p, q)| of a sample: 1 to a float's rounding, except for a gradient so
// small that the sum of its squares is a subnormal double, whose square
// root is off by up to a factor of sqrt(2).
static const float minDirection = 0.5f;
static const float maxDirection = 1.5f;

static Formula curve;
static Trajectory trajectory;

// A refusal: "--curve: 1:C: reason", one line, C a column of the text or one
// past its end.
static bool check_refusal(const char* message, size_t messageSize, size_t length, char* why, size_t whySize)
{
    if (strnlen(message, messageSize) == messageSize) {
        return broken(why, whySize, "message not terminated");
    }
    if (strchr(message, '\n') != nullptr || strchr(message, '\r') != nullptr) {
        return broken(why, whySize, "message of more than one line: \"%s\"", message);
    }
    int column = 0;
    int used = 0;
    if (strncmp(message, messageStart, strlen(messageStart)) != 0 ||
        sscanf(message + strlen(messageStart), "%d: %n", &column, &used) != 1 || used == 0 ||
        message[strlen(messageStart) + used] == '\0') {
        return broken(why, whySize, "message not \"--curve: 1:C: reason\": \"%s\"", message);
    }
    if (!in_range(column, 1, static_cast<long>(length) + 1)) {
        return broken(why, whySize, "column %d of a text of %zu bytes", column, length);
    }
    return formula_compiled(curve) ? broken(why, whySize, "a refused curve is compiled") : true;
}

// A sample: all zeros, or finite with a direction of about unit length.
static bool check_sample(const FlowVector& v, float x, float y, char* why, size_t whySize)
{
    if (v.s == 0.0f && v.p == 0.0f && v.q == 0.0f) {
        return true;
    }
    if (!std::isfinite(v.s) || !std::isfinite(v.p) || !std::isfinite(v.q)) {
        return broken(why, whySize, "sample at %g, %g not finite", x, y);
    }
    const float length = std::sqrt(v.p * v.p + v.q * v.q);
    if (!(length >= minDirection && length <= maxDirection)) {
        return broken(why, whySize, "direction of length %g at %g, %g", length, x, y);
    }
    return true;
}

// A trajectory from start: every stored point finite, every counted one in
// the diamond.
static bool check_trajectory(const FlowPoint& start, char* why, size_t whySize)
{
    follow_curve_trajectory(curve, start, trajectory);
    if (!in_range(trajectory.pointCount, 1, maxTrajectoryPoints)) {
        return broken(why, whySize, "%d points", trajectory.pointCount);
    }
    const int stored = trajectory.pointCount < maxTrajectoryPoints ? trajectory.pointCount + 1 : maxTrajectoryPoints;
    for (int n = 0; n < stored; n++) {
        const FlowPoint& p = trajectory.points[n];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return broken(why, whySize, "point %d not finite", n);
        }
        if (n < trajectory.pointCount && std::fabs(p.x) + std::fabs(p.y) > 1.0f) {
            return broken(why, whySize, "point %d outside the diamond", n);
        }
    }
    return true;
}

bool fuzz_curve(const unsigned char* data, size_t size, char* why, size_t whySize)
{
    const char* text = reinterpret_cast<const char*>(data);
    char message[maxCurveMessage];
    memset(message, 'x', sizeof message);
    if (!compile_curve(text, size, curve, message, sizeof message)) {
        return check_refusal(message, sizeof message, size, why, whySize);
    }
    if (size > maxFormulaLength || strlen(formula_text(curve)) != size ||
        memcmp(formula_text(curve), text, size) != 0) {
        return broken(why, whySize, "the compiled text is not the text given");
    }
    const FlowPoint points[] = {{0.0f, 0.0f}, {0.3f, -0.2f}, {-0.45f, 0.1f}, {1e-30f, 0.5f}};
    for (const FlowPoint& p : points) {
        if (!check_sample(evaluate_curve_field(curve, p.x, p.y), p.x, p.y, why, whySize)) {
            return false;
        }
    }
    return check_trajectory(points[1], why, whySize);
}
