// formula_answers: formulas whose variables mix (tests/support/formula_answers.h)
// against their exact values and gradients, through the three ways the
// programs sample a formula: the formula itself (F, and F / |g|, g / |g| in
// double), a scene file's expression row, and flowsketch's curve field (both
// rounded to floats). Built natively and with Emscripten for node; the web
// test runs both. Unlike the hash programs this needs no bit-for-bit
// agreement (sin is the C library's, glibc's or musl's): each build must
// be within the stated bounds of the exact answers on its own.
//
// Prints one line a formula, "NAME formula E scene E curve E ok" (E the
// largest difference found, "-" where the path does not apply), "beyond"
// in place of "ok" for a difference over its bound, and last "cases N".
// Exit status 0 when every line is ok, 1 otherwise.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/formula.h"
#include "flowsketch/flow_field.h"
#include "painter/scenes/scene_field.h"
#include "painter/scenes/scene_file.h"
#include "tests/support/formula_answers.h"

static const char* const variableNames[] = {"x", "y", "z"};

// The formula's own value (lane 0) and sample (the last lane) against the
// exact ones: the larger difference; NaN when it does not compile or
// sample. Each must be within its own bound.
static double formula_error(const FormulaAnswer& a, bool& within)
{
    Formula f;
    FormulaError error;
    double value = 0.0;
    double direction[3];
    if (!compile_formula(a.text, strlen(a.text), variableNames, a.variables, f, error) ||
        !formula_unit_sample(f, maxFormulaLanes - 1, a.at, value, direction)) {
        within = false;
        return NAN;
    }
    const double valueError = std::fabs(formula_value(f, 0, a.at) - a.value);
    const double sampleError = unit_sample_error(a, value, direction, a.variables);
    within = within && valueError <= formulaValueBound && sampleError <= formulaAnswerBound;
    return std::fmax(valueError, sampleError);
}

// A scene of the formula as its one expression row, sampled at the point.
static double scene_error(const FormulaAnswer& a, bool& within)
{
    static SceneDefinition scene;
    const std::string text = std::string("painter-scene 1\nexpression \"") + a.text + "\"\n";
    char message[maxSceneMessage];
    if (!parse_scene_file(text.data(), text.size(), a.name, scene, message, sizeof message)) {
        within = false;
        return NAN;
    }
    const Vec3 p = {static_cast<float>(a.at[0]), static_cast<float>(a.at[1]),
                    static_cast<float>(a.at[2])};
    Vec3 g;
    Rgba c;
    const float v = scene_definition_field(scene, 0, p, g, c);
    const double direction[3] = {g.x, g.y, g.z};
    const double e = unit_sample_error(a, v, direction, 3);
    within = within && e <= floatAnswerBound;
    return e;
}

// flowsketch's Curve field of the formula: s is -F / |g|.
static double curve_error(const FormulaAnswer& a, bool& within)
{
    Formula curve;
    char message[maxCurveMessage];
    if (!compile_curve(a.text, strlen(a.text), curve, message, sizeof message)) {
        within = false;
        return NAN;
    }
    const FlowVector v =
        evaluate_curve_field(curve, static_cast<float>(a.at[0]), static_cast<float>(a.at[1]));
    const double direction[2] = {v.p, v.q};
    const double e = unit_sample_error(a, -static_cast<double>(v.s), direction, 2);
    within = within && e <= floatAnswerBound;
    return e;
}

int main()
{
    bool all = true;
    for (const FormulaAnswer& a : formulaAnswers) {
        bool within = true;
        const double f = formula_error(a, within);
        const double s = scene_error(a, within);
        char curve[32] = "-";
        if (a.variables == curveVariableCount) {
            snprintf(curve, sizeof curve, "%.3g", curve_error(a, within));
        }
        printf("%s formula %.3g scene %.3g curve %s %s\n", a.name, f, s, curve,
               within ? "ok" : "beyond");
        all = all && within;
    }
    printf("cases %d\n", formulaAnswerCount);
    return all ? 0 : 1;
}
