// Known answers for formulas whose variables mix (x*y, x*y*z, sin(x*y), a
// hyperbola x*y-0.02): the exact value and gradient at chosen points, and
// the scale-free sample they give, F / |g| and g / |g|.
//
// A separable formula (x^2+y^2-0.09) has each partial derivative depend on
// its own variable alone, so a gradient that differenced one variable with
// another left shifted would still come out right; these do not. The
// points are multiples of 1/64, exact in a float, so that the float paths
// (a scene file's expression row, flowsketch's curve field) sample the
// same point as the double one.
//
// Bounds: central differences of step 2^-17 are exact for a product (it is
// linear in each variable) up to rounding, about 1e-16 |F| / h, some 1e-11;
// for sin(x*y) the truncation adds h^2 |F'''| / 6, some 1e-12. So the double
// sample must be within formulaAnswerBound (1e-9) of the exact one in its
// value and in each component of its direction, and the value of F itself
// within formulaValueBound. A field that rounds the sample to floats must be
// within floatAnswerBound (1e-6, some sixteen float steps of a number below
// one). Shared by the native tests and the WebAssembly known-answer program
// (tests/web/formula_answers.cpp).
#ifndef TESTS_SUPPORT_FORMULA_ANSWERS_H
#define TESTS_SUPPORT_FORMULA_ANSWERS_H

#include <cmath>

const double formulaAnswerBound = 1e-9;  // the double sample against the exact one
const double formulaValueBound = 1e-15;  // F itself against its exact value
const double floatAnswerBound = 1e-6;    // a sample rounded to floats

struct FormulaAnswer {
    const char* name;
    const char* text;
    int variables;       // 2: x, y (a curve); 3: x, y, z
    double at[3];        // the point; at[2] is 0 for two variables
    double value;        // F there, exactly
    double gradient[3];  // F's gradient there, exactly; gradient[2] 0 for two variables
};

static const double sineAngle = 0.875 * 0.625;             // x*y of SineOfAProduct
static const double mixedAngle = 0.5 * 0.75 * -0.25;       // x*y*z of SineOfThreeAndAProduct

// Each row: its name, F, its variables, the point, F there and its gradient.
static const FormulaAnswer formulaAnswers[] = {
    {"AProduct", "x*y", 2, {0.375, -0.625, 0.0}, -0.234375, {-0.625, 0.375, 0.0}},
    {"AProductOfThree", "x*y*z", 3, {0.5, -0.25, 0.75}, -0.09375, {-0.1875, 0.375, -0.125}},
    {"AProductOfThreeThroughZero", "x*y*z", 3, {0.625, 0.0, -0.5}, 0.0, {0.0, -0.3125, 0.0}},
    {"SineOfAProduct", "sin(x*y)", 2, {0.875, 0.625, 0.0}, std::sin(sineAngle),
     {0.625 * std::cos(sineAngle), 0.875 * std::cos(sineAngle), 0.0}},
    {"SineOfThreeAndAProduct", "sin(x*y*z)+x*z", 3, {0.5, 0.75, -0.25},
     std::sin(mixedAngle) - 0.125,
     {0.75 * -0.25 * std::cos(mixedAngle) - 0.25, 0.5 * -0.25 * std::cos(mixedAngle),
      0.5 * 0.75 * std::cos(mixedAngle) + 0.5}},
    {"AHyperbolaOutside", "x*y-0.02", 2, {0.25, 0.125, 0.0}, 0.25 * 0.125 - 0.02,
     {0.125, 0.25, 0.0}},
    {"AHyperbolaAcross", "x*y-0.02", 2, {-0.375, 0.5, 0.0}, -0.375 * 0.5 - 0.02,
     {0.5, -0.375, 0.0}},
};

static const int formulaAnswerCount = sizeof formulaAnswers / sizeof formulaAnswers[0];

// The exact scale-free sample of an answer: F / |g| and g / |g|.
inline void exact_unit_sample(const FormulaAnswer& answer, double& value, double direction[3])
{
    const double* g = answer.gradient;
    const double length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    value = answer.value / length;
    for (int v = 0; v < 3; v++) {
        direction[v] = g[v] / length;
    }
}

// The largest difference between a sample (value and variables components
// of direction) and the answer's exact one.
inline double unit_sample_error(const FormulaAnswer& answer, double value,
                                const double direction[], int variables)
{
    double exactValue = 0.0;
    double exactDirection[3];
    exact_unit_sample(answer, exactValue, exactDirection);
    double error = std::fabs(value - exactValue);
    for (int v = 0; v < variables; v++) {
        error = std::fmax(error, std::fabs(direction[v] - exactDirection[v]));
    }
    return error;
}

#endif
