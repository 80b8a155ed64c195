// Formulas through muParser: values in double precision over the named
// variables, one-line errors in this project's style with muParser's
// column, and lanes that threads use at once without disturbing each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/formula.h"
#include "tests/support/case_name.h"
#include "tests/support/formula_answers.h"

namespace {

// Compiles small formula texts with compile_formula and holds what comes out against known
// numbers, messages and pointers. Tables of cases drive the parameterised tests for plain values,
// errors and scale-free samples, while single tests cover the length limit, results that are not
// finite, threads, copies and moves. A test makes its own Formula, compiles it over a list of
// variable names, and then evaluates it on a lane from 0 to maxFormulaLanes - 1. Only the constant
// tables are shared, so the tests can run in any order.
const char* const xyz[] = {"x", "y", "z"};
// Leaves z out, so a formula compiled over this list meets z as an unknown token.
const char* const xy[] = {"x", "y"};

// A formula, the point to evaluate it at, and the value expected there to within 1e-12.
struct ValueCase {
    const char* name;
    const char* text;
    double x, y, z;
    double value;
};

// Points are picked so that a wrong grouping gives another number. Precedence at x = 3 is 1 + 2*9
// = 19, where squaring 2*x first would give 37; UnaryMinus is -(3^2) = -9, not 9. In Comparisons
// each true test counts as 1, so four of them add up to 4.
const ValueCase valueCases[] = {
    {"Sphere", "x^2+y^2+z^2-0.36", 0.6, 0.0, 0.0, 0.0},
    {"Precedence", "1+2*x^2", 3.0, 0.0, 0.0, 19.0},
    {"UnaryMinus", "-x^2", 3.0, 0.0, 0.0, -9.0},
    {"Functions", "sin(x)*cos(y)+sqrt(z)", 0.5, 0.25, 4.0, std::sin(0.5) * std::cos(0.25) + 2.0},
    {"MinMax", "min(x,y)-max(y,z)", 1.0, 2.0, 3.0, -2.0},
    {"Conditional", "x<0 ? -x : x", -2.0, 0.0, 0.0, 2.0},
    {"Comparisons", "(x==1)+(y<=2)+(z>=3)+(x!=y)", 1.0, 2.0, 3.0, 4.0},
    {"Constants", "_pi*x", 1.0, 0.0, 0.0, M_PI},
    {"Blanks", "  x +\ty ", 1.0, 2.0, 0.0, 3.0},
};

class FormulaValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormulaValue, IsTheFormulasValueInDouble)
{
    const ValueCase& c = GetParam();
    Formula f;
    FormulaError error;
    ASSERT_TRUE(compile_formula(c.text, strlen(c.text), xyz, 3, f, error)) << error.message;
    // The two ends of the lane range, so a last lane left out of the compilation would show.
    for (int lane : {0, maxFormulaLanes - 1}) {
        EXPECT_NEAR(formula_value3(f, lane, c.x, c.y, c.z), c.value, 1e-12) << lane;
        // The array form takes its values in the order of the names given to compile_formula, and
        // has to agree with the form that takes three arguments.
        const double values[] = {c.x, c.y, c.z};
        EXPECT_NEAR(formula_value(f, lane, values), c.value, 1e-12) << lane;
    }
    // The text is kept exactly as given: the Blanks case still has its leading spaces, tab and
    // trailing space.
    EXPECT_STREQ(formula_text(f), c.text);
}

INSTANTIATE_TEST_SUITE_P(Formulas, FormulaValue, ::testing::ValuesIn(valueCases),
                         case_name<ValueCase>);

// A text that must be refused, with the message and column expected. The text is a std::string so
// that its length travels with it and the over-long case can be built by repetition.
struct ErrorCase {
    const char* name;
    std::string text;
    int column;
    const char* message;
};

// Columns count from 1, and 0 marks an error reported without a position. When something is
// missing the column lies one past the end: "sin(x" has five characters and reports 6. In
// "min(x,y),x" the comma at column 6 separates arguments and is accepted, while the one at column
// 9 would make a second value.
const ErrorCase errorCases[] = {
    {"DoubleOperator", "x**2", 3, "unexpected operator \"*\""},
    {"UnknownName", "x+w", 3, "unexpected token \"w\""},
    {"NameOfTheOtherDimension", "x+z", 3, "unexpected token \"z\""},  // compiled over x, y
    {"MissingParenthesis", "sin(x", 6, "missing parenthesis"},
    {"ExtraParenthesis", "(x))", 4, "unexpected parenthesis \")\""},
    {"EndsEarly", "x^2+", 5, "unexpected end of expression"},
    {"Empty", "", 0, "expression is empty"},
    {"TooFewArguments", "sin()", 5, "too few parameters for function \"sin\""},
    {"TooManyArguments", "sin(x,y)", 8, "too many parameters for function \"sin\""},
    {"MissingElse", "x>0 ? 1", 0, "if-then-else operator is missing an else clause"},
    {"MisplacedColon", "x : 2", 4, "misplaced colon"},
    {"String", "\"abc\"", 6, "strings must only be used as function arguments"},
    {"NumberTooLarge", "1e999*x", 1, "unexpected token \"1e999\""},
    {"SeveralValues", "x,y", 2, "a formula is one value, not several separated by commas"},
    {"NestedCommaIsAnArgument", "min(x,y),x", 9,
     "a formula is one value, not several separated by commas"},
    {"Assignment", "x=1", 2, "unexpected operator \"=\""},
    {"CompoundAssignment", "x+=1", 3, "unexpected operator \"=\""},
    {"ControlByte", "x+\x01", 3, "not text (a control byte)"},
    {"TooLong", std::string(1001, '1'), 0, "formula longer than 1000 bytes"},
};

class FormulaErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormulaErrors, AreOneLineWithTheirColumn)
{
    const ErrorCase& c = GetParam();
    Formula f;
    FormulaError error;
    EXPECT_FALSE(compile_formula(c.text.data(), c.text.size(), xy, 2, f, error));
    EXPECT_STREQ(error.message, c.message);
    EXPECT_EQ(error.column, c.column);
    // A failed compilation leaves a formula that can still be asked for a value: it answers NaN on
    // the line below, so a caller that missed the error gets no plausible number.
    EXPECT_FALSE(formula_compiled(f));
    const double values[] = {1.0, 2.0};
    EXPECT_TRUE(std::isnan(formula_value(f, 0, values)));
}

INSTANTIATE_TEST_SUITE_P(Formulas, FormulaErrors, ::testing::ValuesIn(errorCases),
                         case_name<ErrorCase>);

TEST(Formula, TheLongestFormulaCompiles)
{
    // The blank after the first x makes the length come out even: 2 characters plus 499 times 2 is
    // exactly 1000, with 500 x's in all. At x = 0.5 the sum is 250.
    std::string sum = "x ";
    for (int i = 0; i < 499; i++) {
        sum += "+x";
    }
    // Stops the test if the limit moves, since the text would then no longer sit right on it.
    ASSERT_EQ(sum.size(), maxFormulaLength);
    Formula f;
    FormulaError error;
    ASSERT_TRUE(compile_formula(sum.data(), sum.size(), xy, 2, f, error)) << error.message;
    const double values[] = {0.5, 0.0};
    EXPECT_DOUBLE_EQ(formula_value(f, 0, values), 0.5 * 500);
}

// NaN and infinity come back as values; nothing is thrown or trapped.
TEST(Formula, NotFiniteValuesComeBack)
{
    Formula f;
    FormulaError error;
    const char* text = "sqrt(x)+1/y";
    ASSERT_TRUE(compile_formula(text, strlen(text), xy, 2, f, error));
    // The square root of -1 is NaN, and adding 1/1 keeps it NaN.
    const double negative[] = {-1.0, 1.0};
    EXPECT_TRUE(std::isnan(formula_value(f, 0, negative)));
    // Here the root is fine and 1/0 gives the infinity.
    const double zero[] = {1.0, 0.0};
    EXPECT_TRUE(std::isinf(formula_value(f, 0, zero)));
}

// Every lane evaluates on its own thread at once: each thread sees only its
// own variables.
TEST(Formula, LanesRunOnThreadsAtOnce)
{
    Formula f;
    FormulaError error;
    const char* text = "x*1000+y";
    ASSERT_TRUE(compile_formula(text, strlen(text), xy, 2, f, error));
    // One counter per lane: each thread writes only its own element, so no lock is needed.
    std::vector<int> wrong(maxFormulaLanes, 0);
    std::vector<std::thread> threads;
    for (int lane = 0; lane < maxFormulaLanes; lane++) {
        // The formula is captured by reference because the threads must share one compiled object;
        // the lane is captured by value because the loop goes on changing it.
        threads.emplace_back([&f, &wrong, lane] {
            for (int i = 0; i < 20000; i++) {
                const double values[] = {static_cast<double>(lane), static_cast<double>(i)};
                // Exact comparison is sound here: the inputs and results are whole numbers far
                // below 2^53, which doubles hold exactly. Lane 2 at i = 5 must give 2005, and a y
                // taken from another thread would change that.
                if (formula_value(f, lane, values) != lane * 1000.0 + i) {
                    wrong[lane]++;
                }
            }
        });
    }
    // The counters may be read only after the joins, and a std::thread destroyed while still
    // joinable ends the program.
    for (std::thread& t : threads) {
        t.join();
    }
    for (int lane = 0; lane < maxFormulaLanes; lane++) {
        EXPECT_EQ(wrong[lane], 0) << lane;
    }
}

// A copy compiles again: it keeps working when the original is gone, and
// the two evaluate alike.
TEST(Formula, CopiesAreIndependent)
{
    // Declared outside the block so that it outlives the formula it is copied from.
    Formula copy;
    {
        Formula f;
        FormulaError error;
        const char* text = "x-y";
        ASSERT_TRUE(compile_formula(text, strlen(text), xy, 2, f, error));
        copy = f;
        const double values[] = {5.0, 3.0};
        EXPECT_EQ(formula_value(copy, 0, values), formula_value(f, 0, values));
    }
    const double values[] = {5.0, 3.0};
    EXPECT_EQ(formula_value(copy, 0, values), 2.0);
    // Covers the copy constructor, where the assignment above covered operator=. Clearing the
    // source afterwards must not touch the second copy.
    Formula second(copy);
    clear_formula(copy);
    EXPECT_FALSE(formula_compiled(copy));
    EXPECT_EQ(formula_value(second, 1, values), 2.0);
}

// A move hands the compiled lanes over as they are, compiling nothing; the
// formula moved from is not compiled.
TEST(Formula, MovesHandTheCompiledLanesOver)
{
    Formula f;
    FormulaError error;
    const char* text = "x-y";
    ASSERT_TRUE(compile_formula(text, strlen(text), xy, 2, f, error));
    // Kept only to compare addresses; ownership stays with whichever formula holds the lanes, and
    // the pointer is not followed.
    const FormulaLanes* lanes = f.lanes.get();
    Formula moved(std::move(f));
    EXPECT_EQ(moved.lanes.get(), lanes);
    EXPECT_FALSE(formula_compiled(f));
    Formula assigned;
    // Move assignment has to hand over the same lanes as move construction did, and again leave
    // its source not compiled.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.lanes.get(), lanes);
    EXPECT_FALSE(formula_compiled(moved));
    const double values[] = {5.0, 3.0};
    EXPECT_EQ(formula_value(assigned, maxFormulaLanes - 1, values), 2.0);
    EXPECT_STREQ(formula_text(assigned), text);
}

// The scale-free sample in two and three variables: F / |g| and g / |g|,
// the same for k F; false and zeros where F or its gradient fails.
struct UnitSampleCase {
    const char* name;
    const char* text;
    int variables;
    double at[3];
    bool sampled;
    double value;
    double direction[3];
};

// Circle at (0.3, 0.4): F is 0.25 - 0.09 = 0.16 and the gradient (0.6, 0.8) has length 1, so the
// sample is 0.16. In Line the factor 0.01 cancels, leaving 1/sqrt(5). NaNNeighbour has a finite F
// at x = 0, but the root is NaN just left of it, so the gradient fails. For the large scales, a
// gradient of 1e155 squares to 1e310, past the largest double of about 1.8e308.
const UnitSampleCase unitSampleCases[] = {
    {"Circle", "x^2+y^2-0.09", 2, {0.3, 0.4, 0.0}, true, 0.16, {0.6, 0.8, 0.0}},
    {"CircleTimesAHundred", "100*(x^2+y^2-0.09)", 2, {0.3, 0.4, 0.0}, true, 0.16, {0.6, 0.8, 0.0}},
    {"Line", "0.01*(y-2*x)", 2, {0.0, 1.0, 0.0}, true, 1.0 / std::sqrt(5.0),
     {-2.0 / std::sqrt(5.0), 1.0 / std::sqrt(5.0), 0.0}},
    {"Sphere", "x^2+y^2+z^2-0.36", 3, {0.0, 0.0, -0.5}, true, -0.11, {0.0, 0.0, -1.0}},
    {"NaN", "sqrt(x)+y", 2, {-1.0, 0.0, 0.0}, false, 0.0, {0.0, 0.0, 0.0}},
    {"NaNNeighbour", "sqrt(x)+y", 2, {0.0, 0.0, 0.0}, false, 0.0, {0.0, 0.0, 0.0}},
    {"NoGradient", "0*x+1", 2, {0.3, 0.2, 0.0}, false, 0.0, {0.0, 0.0, 0.0}},
    {"FlatAtTheCentre", "x^2+y^2+z^2-0.36", 3, {0.0, 0.0, 0.0}, false, 0.0, {0.0, 0.0, 0.0}},
    // Squares of the gradient that overflow, or leave the normal doubles.
    {"SphereTimes1e155", "1e155*(x^2+y^2+z^2-0.36)", 3, {0.0, 0.0, -0.5}, true, -0.11,
     {0.0, 0.0, -1.0}},
    {"SphereTimes1e300", "1e300*(x^2+y^2+z^2-0.36)", 3, {0.0, 0.3, -0.4}, true, -0.11,
     {0.0, 0.6, -0.8}},
    {"SphereTimes1eMinus160", "1e-160*(x^2+y^2+z^2-0.36)", 3, {0.0, 0.0, -0.5}, true, -0.11,
     {0.0, 0.0, -1.0}},
    {"CircleTimes1eMinus300", "1e-300*(x^2+y^2-0.09)", 2, {0.3, 0.4, 0.0}, true, 0.16,
     {0.6, 0.8, 0.0}},
    {"HugeButFlat", "1e300*(0*x+1)", 2, {0.3, 0.2, 0.0}, false, 0.0, {0.0, 0.0, 0.0}},
    {"GradientPastTheDoubles", "1e308*sin(1000*x)+y", 2, {0.0, 0.0, 0.0}, false, 0.0,
     {0.0, 0.0, 0.0}},
};

class FormulaUnitSample : public ::testing::TestWithParam<UnitSampleCase> {};

TEST_P(FormulaUnitSample, IsFOverItsGradientsLength)
{
    const UnitSampleCase& c = GetParam();
    Formula f;
    FormulaError error;
    // The count passed selects how many of the three names apply, so a case with two variables
    // knows only x and y.
    ASSERT_TRUE(compile_formula(c.text, strlen(c.text), xyz, c.variables, f, error)) << error.message;
    // Starting values that no case expects, so the zeros required of a failed sample must have
    // been written by the call.
    double value = 99.0;
    double direction[3] = {99.0, 99.0, 99.0};
    EXPECT_EQ(formula_unit_sample(f, maxFormulaLanes - 1, c.at, value, direction), c.sampled);
    EXPECT_NEAR(value, c.value, 1e-9);
    for (int v = 0; v < c.variables; v++) {
        EXPECT_NEAR(direction[v], c.direction[v], 1e-9) << v;
    }
    if (c.variables == 2) {
        EXPECT_EQ(direction[2], 99.0) << "a direction past the formula's variables was written";
    }
}

INSTANTIATE_TEST_SUITE_P(Formulas, FormulaUnitSample, ::testing::ValuesIn(unitSampleCases),
                         case_name<UnitSampleCase>);

// Formulas whose variables mix: F at the point and the scale-free sample
// against their exact values, on the first lane and the last (bounds in
// formula_answers.h). Each partial derivative here depends on the other
// variables, so a difference taken with another variable still shifted
// shows.
class FormulaAnswerTest : public ::testing::TestWithParam<FormulaAnswer> {};

TEST_P(FormulaAnswerTest, ValueAndSampleAreTheExactOnes)
{
    const FormulaAnswer& a = GetParam();
    Formula f;
    FormulaError error;
    ASSERT_TRUE(compile_formula(a.text, strlen(a.text), xyz, a.variables, f, error)) << error.message;
    for (int lane : {0, maxFormulaLanes - 1}) {
        EXPECT_NEAR(formula_value(f, lane, a.at), a.value, formulaValueBound) << lane;
        double value = 99.0;
        double direction[3] = {99.0, 99.0, 99.0};
        // Asserted, since without a sample there is nothing to compare with the exact value.
        ASSERT_TRUE(formula_unit_sample(f, lane, a.at, value, direction)) << lane;
        double exactValue = 0.0;
        double exactDirection[3];
        exact_unit_sample(a, exactValue, exactDirection);
        EXPECT_NEAR(value, exactValue, formulaAnswerBound) << lane;
        for (int v = 0; v < a.variables; v++) {
            EXPECT_NEAR(direction[v], exactDirection[v], formulaAnswerBound) << lane << " " << v;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formulas, FormulaAnswerTest, ::testing::ValuesIn(formulaAnswers),
                         case_name<FormulaAnswer>);

// k F samples as F does for every finite scale k from 1e-300 to 1e300, at
// points around a sphere and a gyroid: as close as F and 100 F are (the
// differences' rounding, some 1e-11), far below a float's precision.
TEST(FormulaUnitSample, EveryScaleSamplesAsThePlainFormula)
{
    const double close = 1e-9;
    const char* const formulas[] = {"x^2+y^2+z^2-0.36",
                                    "sin(5*x)*cos(5*y)+sin(5*y)*cos(5*z)+sin(5*z)*cos(5*x)"};
    // For the sphere, one point inside, where F is 0.30 - 0.36 = -0.06, and two outside it.
    const double points[][3] = {{0.1, 0.2, -0.5}, {-0.7, 0.05, 0.3}, {0.9, -0.9, 0.9}};
    for (const char* text : formulas) {
        Formula plain;
        FormulaError error;
        ASSERT_TRUE(compile_formula(text, strlen(text), xyz, 3, plain, error)) << error.message;
        for (int e = -300; e <= 300; e += 5) {
            char factor[16];
            snprintf(factor, sizeof factor, "1e%d", e);
            // The parentheses make the factor scale the whole formula and not just its first term.
            const std::string scaled = std::string(factor) + "*(" + text + ")";
            Formula k;
            ASSERT_TRUE(compile_formula(scaled.c_str(), scaled.size(), xyz, 3, k, error));
            for (const double* at : points) {
                double value = 0.0;
                double direction[3];
                double scaledValue = 0.0;
                double scaledDirection[3];
                ASSERT_TRUE(formula_unit_sample(plain, 0, at, value, direction));
                ASSERT_TRUE(formula_unit_sample(k, 0, at, scaledValue, scaledDirection))
                    << scaled;
                // The bound is relative for the value, which can be small: for the sphere's first
                // point, about -0.055, it allows some 5.5e-11. The direction has unit length, so
                // its components take the absolute bound.
                EXPECT_NEAR(scaledValue, value, close * std::fabs(value)) << scaled;
                for (int v = 0; v < 3; v++) {
                    EXPECT_NEAR(scaledDirection[v], direction[v], close) << scaled << " " << v;
                }
            }
        }
    }
}

TEST(FormulaUnitSample, ANotCompiledFormulaGivesNoSample)
{
    Formula f;
    const double at[] = {0.5, 0.5, 0.5};
    // Not 0 at the start, so the 0 checked at the end shows that the call resets the value even
    // when it returns false.
    double value = 99.0;
    double direction[3] = {0.0, 0.0, 0.0};
    EXPECT_FALSE(formula_unit_sample(f, 0, at, value, direction));
    EXPECT_EQ(value, 0.0);
}

}  // namespace
