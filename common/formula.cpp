// Formulas through muParser; see formula.h.
#include "common/formula.h"

#include <muParser.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

// Checks a formula's text, compiles it once per lane with muParser and evaluates it on the lane
// the caller picks. compile_formula turns away control bytes and assignments, then compile_lanes
// ties each lane's parser to that lane's own variables and runs it once; the result reaches the
// Formula only when every lane has compiled. Evaluation writes the arguments into the lane's
// variables and runs its parser, so even a const Formula changes inside. The gradient sample is
// built from repeated calls of formula_value on one lane, and copying goes back through
// compile_formula.
static const size_t maxVariableName = 16;  // bytes of a variable's name, terminator included

// One lane: its variables and the parser that reads them. Lanes sit on
// cache lines of their own, so threads on neighbouring lanes do not share
// the variables' line.
struct alignas(64) FormulaLane {
    // The parser keeps the addresses of these doubles, so a lane must stay where it was built;
    // moving a Formula passes on only the pointer to the block.
    double variables[maxFormulaVariables];
    mu::Parser parser;
};

// One heap block for everything compiled. The text and names are kept beside the parsers because a
// copy is made by compiling them again.
struct FormulaLanes {
    char text[maxFormulaLength + 1];
    char names[maxFormulaVariables][maxVariableName];
    int variableCount;
    FormulaLane lanes[maxFormulaLanes];
};

// The phrases with which muParser places its messages ("... found at
// position 3"): the message is cut where the first of them starts.
static const char* const positionPhrases[] = {
    " found at position ", " at expression position ", " starting at position ",
    " at position ", " (position: ",
};

// muParser's message in this project's style: the position phrase and the
// closing full stop or exclamation mark off, the first letter lower-case,
// control bytes shown as '?'.
static void house_message(const std::string& message, char* out, size_t size)
{
    // The earliest phrase wins whatever the order of the table: " found at position " contains "
    // at position " six bytes later, and cutting there would leave " found" behind.
    size_t cut = message.size();
    for (const char* phrase : positionPhrases) {
        const size_t at = message.find(phrase);
        if (at != std::string::npos && at < cut) {
            cut = at;
        }
    }
    while (cut > 0 && (message[cut - 1] == '.' || message[cut - 1] == '!' ||
                       message[cut - 1] == ' ')) {
        cut--;
    }
    // The bound n + 1 < size keeps a byte for the terminator, so a long message is truncated. The
    // byte is unsigned because tolower takes no negative values, and so that bytes from 128 up do
    // not count as control bytes.
    size_t n = 0;
    for (size_t i = 0; i < cut && n + 1 < size; i++) {
        unsigned char c = static_cast<unsigned char>(message[i]);
        if (c < ' ' || c == 127) {
            c = '?';
        }
        out[n++] = static_cast<char>(i == 0 ? tolower(c) : c);
    }
    out[n] = '\0';
}

// Always returns false, so a caller can record the error and leave in one statement.
static bool formula_fail(FormulaError& error, int column, const char* message)
{
    error.column = column;
    snprintf(error.message, sizeof error.message, "%s", message);
    return false;
}

// The column (1-based) of an assignment '=' in text, one that is not part of
// ==, <=, >= or !=; 0 when there is none.
static int assignment_column(const char* text, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        if (text[i] != '=') {
            continue;
        }
        const char before = i > 0 ? text[i - 1] : '\0';
        const char after = i + 1 < length ? text[i + 1] : '\0';
        // Steps over both signs of ==, so the second is not looked at alone. In "x==1" the scan
        // goes from index 1 to 3; in "x+=1" the sign at index 2 is reported as column 3.
        if (after == '=') {
            i++;
            continue;
        }
        if (before == '<' || before == '>' || before == '!') {
            continue;
        }
        return static_cast<int>(i) + 1;
    }
    return 0;
}

// The column (1-based) of the first comma outside every parenthesis; 0 when
// there is none.
static int top_level_comma_column(const char* text, size_t length)
{
    // Commas between a function's arguments are at depth 1 or more and pass: "max(1,2)" gives 0,
    // "1,2" gives 2. A surplus closing parenthesis makes the depth negative, which still counts as
    // outside.
    int depth = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] == '(') {
            depth++;
        } else if (text[i] == ')') {
            depth--;
        } else if (text[i] == ',' && depth <= 0) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// Defines the variables on every lane and compiles the text on each (muParser
// compiles on the first evaluation, which also finds most errors).
static bool compile_lanes(FormulaLanes& compiled, FormulaError& error)
{
    const size_t length = strlen(compiled.text);
    try {
        for (FormulaLane& lane : compiled.lanes) {
            for (int v = 0; v < compiled.variableCount; v++) {
                lane.variables[v] = 0.0;
                lane.parser.DefineVar(compiled.names[v], &lane.variables[v]);
            }
            lane.parser.SetExpr(compiled.text);
            // The value, taken with all variables 0, is dropped. The call has to come before
            // GetNumResults, which reports on the last evaluation.
            lane.parser.Eval();
            if (lane.parser.GetNumResults() != 1) {
                return formula_fail(error, top_level_comma_column(compiled.text, length),
                                    "a formula is one value, not several separated by commas");
            }
        }
    } catch (mu::Parser::exception_type& e) {
        house_message(e.GetMsg(), error.message, sizeof error.message);
        // muParser counts from 0: position 2 in "x**2" becomes column 3. A position beyond the
        // text is held to the column just after its end, and a negative one becomes 0.
        const int position = e.GetPos();
        error.column = position < 0 ? 0
                                    : (static_cast<size_t>(position) > length
                                           ? static_cast<int>(length) + 1
                                           : position + 1);
        return false;
    } catch (...) {
        return formula_fail(error, 0, "the formula could not be compiled");
    }
    return true;
}

// The old lanes are freed before anything is read, so text and names must not point into formula
// itself. That early reset is also what leaves formula uncompiled on every failure.
bool compile_formula(const char* text, size_t length, const char* const names[],
                     int variableCount, Formula& formula, FormulaError& error)
{
    formula.lanes.reset();
    error.column = 0;
    error.message[0] = '\0';
    if (variableCount < 0 || variableCount > maxFormulaVariables) {
        return formula_fail(error, 0, "too many variables");
    }
    if (length > maxFormulaLength) {
        return formula_fail(error, 0, "formula longer than 1000 bytes");
    }
    // Tabs pass, but a zero byte is refused like other control bytes; this is why strlen of the
    // stored copy later equals length.
    for (size_t i = 0; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < ' ' && c != '\t') || c == 127) {
            return formula_fail(error, static_cast<int>(i) + 1, "not text (a control byte)");
        }
    }
    const int assignment = assignment_column(text, length);
    if (assignment != 0) {
        return formula_fail(error, assignment, "unexpected operator \"=\"");
    }
    // Built aside and handed over at the end, so a formula never holds lanes of which only some
    // compiled.
    std::unique_ptr<FormulaLanes> compiled;
    try {
        compiled.reset(new FormulaLanes);
    } catch (...) {
        return formula_fail(error, 0, "out of memory");
    }
    memcpy(compiled->text, text, length);
    compiled->text[length] = '\0';
    compiled->variableCount = variableCount;
    // The names are copied, so the caller's strings need not outlive the call.
    for (int v = 0; v < variableCount; v++) {
        snprintf(compiled->names[v], maxVariableName, "%s", names[v]);
    }
    if (!compile_lanes(*compiled, error)) {
        return false;
    }
    formula.lanes = std::move(compiled);
    return true;
}

void clear_formula(Formula& formula)
{
    formula.lanes.reset();
}

bool formula_compiled(const Formula& formula)
{
    return formula.lanes != nullptr;
}

const char* formula_text(const Formula& formula)
{
    return formula.lanes != nullptr ? formula.lanes->text : "";
}

// The lane is not range-checked here. The arguments are stored in the lane before the parser runs,
// which is why two threads must not share one.
double formula_value(const Formula& formula, int lane, const double values[])
{
    if (formula.lanes == nullptr) {
        return NAN;
    }
    FormulaLane& l = formula.lanes->lanes[lane];
    for (int v = 0; v < formula.lanes->variableCount; v++) {
        l.variables[v] = values[v];
    }
    // An error raised during evaluation becomes NaN, the same answer as for a formula not
    // compiled.
    try {
        return l.parser.Eval();
    } catch (...) {
        return NAN;
    }
}

double formula_value3(const Formula& formula, int lane, double x, double y, double z)
{
    const double values[maxFormulaVariables] = {x, y, z};
    return formula_value(formula, lane, values);
}

// Returns false for the caller to pass on. With a count of 0 it leaves direction untouched.
static bool no_sample(int count, double& value, double direction[])
{
    value = 0.0;
    for (int v = 0; v < count; v++) {
        direction[v] = 0.0;
    }
    return false;
}

// F / |g| and g / |g| for a gradient whose squares overflow or fall below
// the normal doubles (a formula scaled by 1e155 or 1e-160): everything
// divided by g's largest component first, which keeps it scale-free.
static bool rescaled_unit_sample(int count, double f, const double gradient[], double& value,
                                 double direction[])
{
    double largest = 0.0;
    for (int v = 0; v < count; v++) {
        largest = std::fmax(largest, std::fabs(gradient[v]));
    }
    if (!std::isfinite(largest) || largest == 0.0) {
        return no_sample(count, value, direction);
    }
    double unit[maxFormulaVariables];
    double sum = 0.0;
    for (int v = 0; v < count; v++) {
        unit[v] = gradient[v] / largest;
        sum += unit[v] * unit[v];
    }
    const double length = std::sqrt(sum);
    value = f / largest / length;
    if (!std::isfinite(value)) {
        return no_sample(count, value, direction);
    }
    for (int v = 0; v < count; v++) {
        direction[v] = unit[v] / length;
    }
    return true;
}

bool formula_unit_sample(const Formula& formula, int lane, const double at[], double& value,
                         double direction[])
{
    const int count = formula.lanes != nullptr ? formula.lanes->variableCount : 0;
    const double h = formulaDifferenceStep;
    const double f = formula_value(formula, lane, at);
    if (!std::isfinite(f)) {
        return no_sample(count, value, direction);
    }
    double point[maxFormulaVariables];
    double gradient[maxFormulaVariables];
    double sum = 0.0;
    for (int v = 0; v < count; v++) {
        point[v] = at[v];
    }
    for (int v = 0; v < count; v++) {
        point[v] = at[v] + h;
        const double above = formula_value(formula, lane, point);
        point[v] = at[v] - h;
        const double below = formula_value(formula, lane, point);
        point[v] = at[v];
        gradient[v] = (above - below) / (2.0 * h);
        sum += gradient[v] * gradient[v];
    }
    if (!(sum >= std::numeric_limits<double>::min()) || !std::isfinite(sum)) {
        return rescaled_unit_sample(count, f, gradient, value, direction);
    }
    const double length = std::sqrt(sum);
    if (!std::isfinite(f / length)) {
        return no_sample(count, value, direction);
    }
    value = f / length;
    for (int v = 0; v < count; v++) {
        direction[v] = gradient[v] / length;
    }
    return true;
}

// The special members are defined here and not in the header because unique_ptr can delete
// FormulaLanes only where the type is complete.
Formula::Formula() = default;

Formula::~Formula() = default;

Formula::Formula(Formula&& other) noexcept = default;

Formula& Formula::operator=(Formula&& other) noexcept = default;

// A copy compiles the same text over the same names: its lanes are its own.
static void copy_formula(const Formula& from, Formula& to)
{
    to.lanes.reset();
    if (from.lanes == nullptr) {
        return;
    }
    const FormulaLanes& source = *from.lanes;
    const char* names[maxFormulaVariables];
    for (int v = 0; v < source.variableCount; v++) {
        names[v] = source.names[v];
    }
    // The error is dropped, as a copy has no way to return it: if compiling fails, for instance
    // for want of memory, the copy is left not compiled, which formula_compiled shows.
    FormulaError error;
    compile_formula(source.text, strlen(source.text), names, source.variableCount, to, error);
}

Formula::Formula(const Formula& other)
{
    copy_formula(other, *this);
}

Formula& Formula::operator=(const Formula& other)
{
    // Without this test, self-assignment would free the lanes before their text was read.
    if (this != &other) {
        copy_formula(other, *this);
    }
    return *this;
}
