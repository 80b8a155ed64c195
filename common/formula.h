// Formulas: a text such as "x^2+y^2+z^2-0.36" compiled by muParser over a
// few named variables (x, y, z for a field; x, y for a curve) and evaluated
// in double precision.
//
// The operators and functions are muParser's (+ - * / ^, comparisons,
// && || and ?:, sin cos tan asin acos atan sinh cosh tanh asinh acosh atanh
// log2 log10 log ln exp sqrt sign rint abs min max sum avg, the constants
// _pi and _e). Two things muParser would take are refused, so that a formula
// is one value of its variables: assignment ("x=1", "x+=1") and several
// results separated by commas ("1,2").
//
// A compiled formula holds maxFormulaLanes muParser parsers, each with its
// own variables (a parser is not thread-safe). formula_value on lane k uses
// the parser of lane k only, so several threads may evaluate one formula at
// once as long as no two use the same lane at the same time. Copies of a
// Formula compile the text again and share nothing with the original; a
// move hands the compiled lanes over without compiling, and leaves the
// formula moved from not compiled.
//
// Errors are one line in this project's style, starting lower-case, with the
// column muParser names given apart (1-based in the formula text; 0 when
// muParser names none): "unexpected operator "*"" at column 3 of "x**2".
// Every muParser exception is caught here: none leaves these functions.
//
// The arithmetic (+ - * /), a variable to the power 2, 3 or 4 (which
// muParser turns into products), sqrt, abs, min, max, sum, avg, rint, sign,
// comparisons and ?: give the same double on every platform. The other
// functions (sin, exp, ln, atan, any other power, ...) are the C library's:
// glibc's natively and musl's in the WebAssembly build, which round the
// last bit of some results differently.
//
// NaN and infinity are values like any other here: a formula that divides
// by zero or takes sqrt of a negative number gives infinity or NaN at those
// points and formula_value returns it; the caller decides what it means.
//
// A formula that is zero on a curve or a surface is sampled scale-free by
// formula_unit_sample: F / |g| and g / |g|, with g its gradient by central
// differences, so that F and k F (k > 0) give the same sample, for any k
// from 1e-300 to 1e300: where the squares of g would overflow or leave the
// normal doubles, g is divided by its largest component first. The step is
// formulaDifferenceStep, 2^-17: for a float coordinate c the points c +- h
// are exact in double, and so is the division by 2h. The step's truncation
// error is about h^2 |F'''| / 6 and its rounding error about 1e-16 |F| / h:
// both some 1e-11 of the gradient for features of size one, far below a
// float.
#ifndef COMMON_FORMULA_H
#define COMMON_FORMULA_H

#include <cstddef>
#include <memory>

const int maxFormulaLanes = 16;        // parsers per formula: at least the frame's worker threads
const int maxFormulaVariables = 3;     // x, y, z
const size_t maxFormulaLength = 1000;  // bytes of formula text
const size_t maxFormulaMessage = 256;  // bytes of an error message, terminator included
const double formulaDifferenceStep = 1.0 / 131072.0;  // central differences, formula_unit_sample

struct FormulaError {
    int column;                      // 1-based column in the formula text, 0 when none
    char message[maxFormulaMessage]; // "unexpected operator "*"", no newline
};

struct FormulaLanes;

struct Formula {
    Formula();
    ~Formula();
    Formula(const Formula& other);
    Formula& operator=(const Formula& other);
    Formula(Formula&& other) noexcept;
    Formula& operator=(Formula&& other) noexcept;

    std::unique_ptr<FormulaLanes> lanes;  // null until compiled
};

// Compiles length bytes of text (no terminator needed) over the variables
// named in names[0 .. variableCount - 1] (at most maxFormulaVariables; each
// a valid muParser name). On failure returns false, fills error and leaves
// formula without a compiled text.
bool compile_formula(const char* text, size_t length, const char* const names[],
                     int variableCount, Formula& formula, FormulaError& error);

// Drops the compiled text: the formula is as newly made.
void clear_formula(Formula& formula);

// True once compile_formula succeeded on it.
bool formula_compiled(const Formula& formula);

// The formula's text as compiled (zero-terminated), "" when none.
const char* formula_text(const Formula& formula);

// The value at the given variables (values[i] for names[i]) on one lane,
// 0 <= lane < maxFormulaLanes; NaN for a formula not compiled.
double formula_value(const Formula& formula, int lane, const double values[]);

// formula_value with the variables given one by one, in the order of the
// names (a formula of fewer variables ignores the rest).
double formula_value3(const Formula& formula, int lane, double x, double y, double z);

// The scale-free sample at the point at[] (one coordinate a variable, in the
// order of the names) on one lane: value = F / |g| and direction[i] =
// g[i] / |g|, where g[i] = (F(at + h e_i) - F(at - h e_i)) / 2h for each
// variable in order and |g| is the square root of the sum of the g[i]^2 in
// that order; where that sum overflows or is below the smallest normal
// double, |g| is m times the root of the sum of the (g[i] / m)^2, m the
// largest |g[i]|, and the value F / m divided by that root. F is evaluated
// first and the differences only where it is finite. False, with value 0
// and direction[0 .. variables - 1] 0, where F, g or the value is not
// finite or g is zero; false with value 0 for a formula not compiled,
// which has no variables.
bool formula_unit_sample(const Formula& formula, int lane, const double at[], double& value,
                         double direction[]);

#endif
