// The recipe parser as a fuzz target; see fuzz_targets.h.
#include <cstring>

#include "painter/brush/brush.h"
#include "painter/shading/view.h"
#include "painter/scenes/scenes.h"
#include "painter/session/commands.h"
#include "painter/session/recipe.h"
#include "painter/session/settings.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/fuzz_check.h"

// Feeds arbitrary bytes to the recipe parser and tests what it accepts. Refused input passes if
// its error message does. An accepted recipe must keep within the limits, format to text, parse
// back from that text to an equal recipe and format again to the same bytes. The two recipes and
// two texts are static buffers that each run overwrites, so runs must not overlap on several
// threads.
static const char fuzzFileName[] = "fuzz.recipe";

static Recipe first;
static Recipe second;
// One byte over the longest text, for the terminating null that the strlen check below relies on.
static char text[maxRecipeText + 1];
static char again[maxRecipeText + 1];

// Tests just the fields that the event's kind uses. sceneGiven matters to menu events alone, where
// it admits one extra value.
static bool check_event(const RecipeEvent& e, int index, bool sceneGiven, char* why,
                        size_t whySize)
{
    switch (e.kind) {
    case paintEvent:
        if (!in_range(e.count, 1, maxPaintCount)) {
            return broken(why, whySize, "event %d: paint count %ld", index, e.count);
        }
        return true;
    case pauseEvent:
    case resumeEvent:
    case leaveRotateEvent:
        return true;
    case menuEvent:
        // A menu value needs a label, except the scene-file id, which passes without one if the
        // recipe names a scene file. Saving and exiting are refused even if labelled.
        if ((command_label(e.command) == nullptr && !(sceneGiven && e.command == sceneFileSceneId)) ||
            e.command == saveImageCommand || e.command == exitCommand) {
            return broken(why, whySize, "event %d: menu value %d", index, e.command);
        }
        return true;
    case turnEvent:
        if (!in_range(e.dx, -maxTurn, maxTurn) || !in_range(e.dy, -maxTurn, maxTurn)) {
            return broken(why, whySize, "event %d: turn %d %d", index, e.dx, e.dy);
        }
        return true;
    case backgroundEvent:
        if (!in_range(e.colour, 0, 0xffffff)) {
            return broken(why, whySize, "event %d: background %d", index, e.colour);
        }
        return true;
    case zoomEvent:
        // Written as a negated range so that a NaN fails: both comparisons are false for it, where
        // "value < min || value > max" would let it through. The shift and setting checks do the
        // same.
        if (!(e.value >= minZoom && e.value <= maxZoom)) {
            return broken(why, whySize, "event %d: zoom %g", index, static_cast<double>(e.value));
        }
        return true;
    case shiftEvent:
        if (!(e.across >= -maxShift && e.across <= maxShift) ||
            !(e.up >= -maxShift && e.up <= maxShift)) {
            return broken(why, whySize, "event %d: shift %g %g", index,
                          static_cast<double>(e.across), static_cast<double>(e.up));
        }
        return true;
    case setEvent:
        // The index is tested first, since the second half reads settingTable with it.
        if (!in_range(e.setting, 0, settingCount - 1) ||
            !(e.value >= settingTable[e.setting].min && e.value <= settingTable[e.setting].max)) {
            return broken(why, whySize, "event %d: setting %d value %g", index, e.setting,
                          static_cast<double>(e.value));
        }
        return true;
    case resizeEvent:
        if (!in_range(e.width, 1, maxRecipeSize) || !in_range(e.height, 1, maxRecipeSize)) {
            return broken(why, whySize, "event %d: resize %dx%d", index, e.width, e.height);
        }
        return true;
    }
    // Reached when kind holds a value that no case names.
    return broken(why, whySize, "event %d: kind %d", index, static_cast<int>(e.kind));
}

static bool check_limits(const Recipe& r, char* why, size_t whySize)
{
    const RecipeHeader& h = r.header;
    if (!in_range(h.width, 1, maxRecipeSize) || !in_range(h.height, 1, maxRecipeSize)) {
        return broken(why, whySize, "size %dx%d", h.width, h.height);
    }
    if (!in_range(h.brushes, 1, maxBrushes)) {
        return broken(why, whySize, "brushes %d", h.brushes);
    }
    // Must come before the loop, which uses the count as its bound on the events array.
    if (!in_range(r.eventCount, 0, maxRecipeEvents)) {
        return broken(why, whySize, "event count %d", r.eventCount);
    }
    for (int i = 0; i < r.eventCount; i++) {
        if (!check_event(r.events[i], i, r.sceneGiven, why, whySize)) {
            return false;
        }
    }
    // Events that each keep their own limit can still add up to too many frames, so the total is
    // tested once each of them has passed.
    if (recipe_frames(r) > maxRecipeFrames) {
        return broken(why, whySize, "%ld frames", recipe_frames(r));
    }
    return true;
}

static bool same_recipe(const Recipe& a, const Recipe& b, char* why, size_t whySize)
{
    if (a.header.width != b.header.width || a.header.height != b.header.height ||
        a.header.brushes != b.header.brushes || a.header.seed != b.header.seed) {
        return broken(why, whySize, "round trip changed the header");
    }
    // Names are compared only when both recipes have a scene: the first half has already caught a
    // flag that differs.
    if (a.sceneGiven != b.sceneGiven ||
        (a.sceneGiven && strcmp(a.scene.name, b.scene.name) != 0)) {
        return broken(why, whySize, "round trip changed the scene file");
    }
    // The loop below indexes both arrays by a's count, so the counts must agree first.
    if (a.eventCount != b.eventCount) {
        return broken(why, whySize, "round trip changed the event count: %d, then %d",
                      a.eventCount, b.eventCount);
    }
    for (int i = 0; i < a.eventCount; i++) {
        const RecipeEvent& x = a.events[i];
        const RecipeEvent& y = b.events[i];
        if (!same_event(x, y)) {
            return broken(why, whySize, "round trip changed event %d", i);
        }
    }
    return true;
}

bool fuzz_recipe_text(const unsigned char* data, size_t size, char* why, size_t whySize)
{
    char message[1024];
    const char* source = reinterpret_cast<const char*>(data);
    if (!parse_recipe(source, size, fuzzFileName, first, message, sizeof message)) {
        return check_file_message(message, sizeof message, fuzzFileName, why, whySize);
    }
    if (!check_limits(first, why, whySize)) {
        return false;
    }
    const long length = format_recipe(first, text, sizeof text);
    if (length < 0) {
        return broken(why, whySize, "a recipe that parsed does not format");
    }
    // The returned length must leave out the null and the text must hold no null inside: 41
    // returned for 40 characters fails here.
    if (static_cast<size_t>(length) != strlen(text)) {
        return broken(why, whySize, "format_recipe gave %ld, the text is %zu bytes", length,
                      strlen(text));
    }
    if (!parse_recipe(text, static_cast<size_t>(length), fuzzFileName, second, message,
                      sizeof message)) {
        return broken(why, whySize, "formatted recipe does not parse: %s", message);
    }
    // Comparing values as well as text finds a field that format_recipe drops, since both texts
    // would then lack it and still agree.
    if (!same_recipe(first, second, why, whySize)) {
        return false;
    }
    const long length2 = format_recipe(second, again, sizeof again);
    // Equal lengths are required first, so memcmp stays within what both calls wrote; a failed
    // second format gives a negative length and stops here too.
    if (length2 != length || memcmp(text, again, static_cast<size_t>(length)) != 0) {
        return broken(why, whySize, "formatting the reparsed recipe gave other text");
    }
    return true;
}
