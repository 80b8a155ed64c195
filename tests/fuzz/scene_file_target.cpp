// The scene-file parser as a fuzz target; see fuzz_targets.h.
#include <cstring>

#include "painter/scenes/scene_field.h"
#include "painter/scenes/scene_file.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/fuzz_check.h"

// Feeds arbitrary bytes to the scene-file parser. Refused input passes if its error message does.
// An accepted scene must have well-formed rows, format to text, parse back with the same counts
// and format again to the same bytes; then both definitions must give identical field values at a
// few points. The static definitions and texts are overwritten by each run.
static const char fuzzFileName[] = "fuzz.scene";

static SceneDefinition first;
static SceneDefinition second;
static char text[maxSceneFileBytes * 2];
static char again[maxSceneFileBytes * 2];

// Points the two definitions are compared at.
static const Vec3 probes[] = {
    {0.0f, 0.0f, 0.0f}, {0.5f, -0.25f, 0.125f}, {-1.0f, 0.75f, 1.5f}, {0.3f, 0.3f, -0.9f},
};

// Rows first .. last - 1 of a list: every group's rows lie inside it, and
// groups nest no deeper than allowed.
static bool check_rows(const SceneDefinition& s, int first, int last, int depth, char* why,
                       size_t whySize)
{
    // The top list has depth 0 and each group adds one, so this also bounds the recursion.
    if (depth > maxSceneGroupDepth) {
        return broken(why, whySize, "groups nested %d deep", depth);
    }
    for (int i = first; i < last; i++) {
        const SceneRow& row = s.rows[i];
        if (!prepared_component_finite(row.prepared)) {
            return broken(why, whySize, "row %d: its prepared constants are not all finite", i);
        }
        if (row.kind == expressionRow && !in_range(row.formula, 0, s.formulaCount - 1)) {
            return broken(why, whySize, "row %d: formula %d of %d", i, row.formula,
                          s.formulaCount);
        }
        if (is_group_kind(row.kind)) {
            // end is one past the group's last row. The lower bound i + 2 demands at least one row
            // inside, so a group at row 4 ends at 6 or later; the upper bound keeps it within its
            // parent. The recursion below relies on both.
            if (!in_range(row.end, i + 2, last)) {
                return broken(why, whySize, "row %d: group ends at %d, outside %d..%d", i,
                              row.end, i + 2, last);
            }
            // Exactly two rows, i + 1 and i + 2.
            if (row.kind == pairBlendRow && row.end != i + 3) {
                return broken(why, whySize, "row %d: pair-blend of %d rows", i, row.end - i - 1);
            }
            // Counts all rows up to the end, those of nested groups included.
            if (row.kind == blendRow && row.end - i - 1 > maxBlendRows) {
                return broken(why, whySize, "row %d: blend of %d rows", i, row.end - i - 1);
            }
            if (!check_rows(s, i + 1, row.end, depth + 1, why, whySize)) {
                return false;
            }
            // The rows inside have been checked by the recursion. For a group at 4 ending at 7, i
            // becomes 6 and the loop's increment goes on to row 7.
            i = row.end - 1;
        }
    }
    return true;
}

// Compares bits, not values, so equal NaNs match and 0 differs from -0. The two definitions are
// evaluated in the first and the last formula lane, so a result that depends on the lane fails as
// well.
static bool same_fields(char* why, size_t whySize)
{
    for (const Vec3& p : probes) {
        Vec3 g1;
        Vec3 g2;
        Rgba c1;
        Rgba c2;
        const float v1 = scene_definition_field(first, 0, p, g1, c1);
        const float v2 = scene_definition_field(second, maxFormulaLanes - 1, p, g2, c2);
        if (memcmp(&v1, &v2, sizeof v1) != 0 || memcmp(&g1, &g2, sizeof g1) != 0 ||
            memcmp(&c1, &c2, sizeof c1) != 0) {
            return broken(why, whySize, "the reread scene differs at (%g, %g, %g)", p.x, p.y,
                          p.z);
        }
    }
    return true;
}

bool fuzz_scene_file(const unsigned char* data, size_t size, char* why, size_t whySize)
{
    char message[maxSceneMessage];
    const char* source = reinterpret_cast<const char*>(data);
    if (!parse_scene_file(source, size, fuzzFileName, first, message, sizeof message)) {
        return check_file_message(message, sizeof message, fuzzFileName, why, whySize);
    }
    // Bounds the row count before check_rows indexes by it; a scene without rows must not have
    // parsed.
    if (!in_range(first.rowCount, 1, maxSceneRows) ||
        !in_range(first.formulaCount, 0, maxSceneExpressions)) {
        return broken(why, whySize, "%d rows, %d formulas", first.rowCount, first.formulaCount);
    }
    if (!check_rows(first, 0, first.rowCount, 0, why, whySize)) {
        return false;
    }
    const long length = format_scene_definition(first, text, sizeof text);
    if (length < 0) {
        return broken(why, whySize, "a scene that parsed does not format");
    }
    if (static_cast<size_t>(length) != strlen(text)) {
        return broken(why, whySize, "format gave %ld, the text is %zu bytes", length,
                      strlen(text));
    }
    if (!parse_scene_file(text, static_cast<size_t>(length), fuzzFileName, second, message,
                          sizeof message)) {
        return broken(why, whySize, "formatted scene does not parse: %s", message);
    }
    // Compares only the counts; the rows' contents are left to the text and field comparisons
    // below.
    if (second.rowCount != first.rowCount || second.formulaCount != first.formulaCount) {
        return broken(why, whySize, "round trip changed the rows: %d, then %d", first.rowCount,
                      second.rowCount);
    }
    const long length2 = format_scene_definition(second, again, sizeof again);
    if (length2 != length || memcmp(text, again, static_cast<size_t>(length)) != 0) {
        return broken(why, whySize, "formatting the reparsed scene gave other text");
    }
    // Equal texts are not enough: a property that the formatter leaves out is missing from both,
    // but first still has it and its field can differ.
    return same_fields(why, whySize);
}
