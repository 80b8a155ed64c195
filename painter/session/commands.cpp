// The command table and its actions; see commands.h.
#include "painter/session/commands.h"

#include <cctype>
#include <cstring>

#include "painter/brush/brush.h"
#include "painter/scenes/scenes.h"
#include "painter/session/session.h"

// Multiplies a parameter by a factor, without bounds.
static void scale(float& parameter, float factor)
{
    parameter *= factor;
}

static CommandOutcome ribbon_style()
{
    paintParams.style = ribbon;
    return commandApplied;
}

static CommandOutcome paint_style()
{
    paintParams.style = paint;
    return commandApplied;
}

static CommandOutcome straight()
{
    paintParams.orientationJitter = 0.0f;
    return commandApplied;
}

static CommandOutcome rotating()
{
    paintParams.orientationJitter = 0.5f;
    return commandApplied;
}

static CommandOutcome width_constant()
{
    paintParams.widthSwing = 0.0f;
    return commandApplied;
}

static CommandOutcome width_changing()
{
    paintParams.widthSwing = 0.005f;
    return commandApplied;
}

static CommandOutcome more_random()
{
    scale(paintParams.orientationJitter, 2.0f);
    return commandApplied;
}

static CommandOutcome less_random()
{
    scale(paintParams.orientationJitter, 0.5f);
    return commandApplied;
}

static CommandOutcome wider()
{
    scale(paintParams.baseWidth, 2.0f);
    return commandApplied;
}

static CommandOutcome thinner()
{
    scale(paintParams.baseWidth, 0.5f);
    return commandApplied;
}

static CommandOutcome faster_width_changing()
{
    scale(paintParams.widthRate, 2.0f);
    return commandApplied;
}

static CommandOutcome slower_width_changing()
{
    scale(paintParams.widthRate, 0.5f);
    return commandApplied;
}

static CommandOutcome more_changing_width()
{
    scale(paintParams.widthSwing, 2.0f);
    return commandApplied;
}

static CommandOutcome less_changing_width()
{
    scale(paintParams.widthSwing, 0.5f);
    return commandApplied;
}

static CommandOutcome mosaic()
{
    paintParams.mosaic = (paintParams.mosaic + 1) % 2;
    return commandApplied;
}

static CommandOutcome not_random()
{
    seed_brushes(false);
    return commandApplied;
}

static CommandOutcome random_again()
{
    seed_brushes(true);
    return commandApplied;
}

static CommandOutcome more_transparent()
{
    scale(paintParams.opacity, 0.9f);
    return commandApplied;
}

static CommandOutcome more_opaque()
{
    scale(paintParams.opacity, 1.1f);
    return commandApplied;
}

static CommandOutcome faster()
{
    scale(paintParams.attraction, 1.6f);
    scale(paintParams.stepLength, 1.6f);
    return commandApplied;
}

static CommandOutcome slower()
{
    scale(paintParams.attraction, 0.8f);
    scale(paintParams.stepLength, 0.8f);
    return commandApplied;
}

static CommandOutcome rotate()
{
    enter_rotate_mode();
    return commandApplied;
}

static CommandOutcome clean()
{
    clean_canvas();
    return commandApplied;
}

static CommandOutcome save_image()
{
    return commandSave;
}

static CommandOutcome exit_program()
{
    return commandExit;
}

const SubMenuEntry subMenuCreationOrder[subMenuCount] = {
    {speedMenu, "Speed"},
    {transparencyMenu, "Transparancy"},
    {startAgainMenu, "Start Again"},
    {stylesMenu, "Styles"},
    {primitivesMenu, "Primitives"},
    {scenesMenu, "Scenes"},
};

const CommandEntry commandTable[] = {
    // value, label, place, action
    {fasterCommand, "Faster", speedMenu, faster},
    {slowerCommand, "Slower ", speedMenu, slower},
    {ribbonCommand, "Ribbon", primitivesMenu, ribbon_style},
    {paintCommand, "Paint", primitivesMenu, paint_style},
    {straightCommand, "Straight", primitivesMenu, straight},
    {rotatingCommand, "Rotating", primitivesMenu, rotating},
    {widthConstantCommand, "Width Constant", primitivesMenu, width_constant},
    {widthChangingCommand, "Width Changing", primitivesMenu, width_changing},
    {mosaicCommand, "Mosaic Mode", stylesMenu, mosaic},
    {moreRandomCommand, "More Random", stylesMenu, more_random},
    {lessRandomCommand, "Less Random", stylesMenu, less_random},
    {widerCommand, "Wider", stylesMenu, wider},
    {thinnerCommand, "Thinner ", stylesMenu, thinner},
    {fasterWidthChangingCommand, "Faster Width Changing ", stylesMenu, faster_width_changing},
    {slowerWidthChangingCommand, "Slower Width Changing ", stylesMenu, slower_width_changing},
    {moreChangingWidthCommand, "More Changing Width ", stylesMenu, more_changing_width},
    {lessChangingWidthCommand, "Less Changing Width ", stylesMenu, less_changing_width},
    {notRandomCommand, "Not Random", startAgainMenu, not_random},
    {randomCommand, "Random ", startAgainMenu, random_again},
    {moreTransparentCommand, "More Transparent", transparencyMenu, more_transparent},
    {moreOpaqueCommand, "More Opaque", transparencyMenu, more_opaque},
    {rotateCommand, "Rotate", mainMenuPlace, rotate},
    {cleanCommand, "Clean", mainMenuPlace, clean},
    {saveImageCommand, "Save Image", mainMenuPlace, save_image},
    {exitCommand, "[Esc] Exit", mainMenuPlace, exit_program},
};

const int commandCount = sizeof commandTable / sizeof commandTable[0];

const char* sub_menu_label(MenuPlace place)
{
    for (const SubMenuEntry& s : subMenuCreationOrder) {
        if (s.place == place) {
            return s.label;
        }
    }
    return nullptr;
}

void for_each_menu_entry(MenuPlace place, void (*fn)(const char* label, int value, void* context),
                         void* context)
{
    if (place == scenesMenu) {
        for (int i = 0; i < sceneCount; i++) {
            fn(scene_entry(i).label, scene_entry(i).id, context);
        }
        return;
    }
    for (const CommandEntry& c : commandTable) {
        if (c.place == place) {
            fn(c.label, c.value, context);
        }
    }
}

// Length of s without its trailing blanks.
static size_t trimmed_length(const char* s)
{
    size_t n = strlen(s);
    while (n > 0 && s[n - 1] == ' ') {
        n--;
    }
    return n;
}

static bool same_label(const char* a, const char* b)
{
    const size_t n = trimmed_length(a);
    if (n != trimmed_length(b)) {
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

int find_command(const char* label)
{
    for (int i = 0; i < sceneCount; i++) {
        if (same_label(label, scene_entry(i).label)) {
            return scene_entry(i).id;
        }
    }
    for (const CommandEntry& c : commandTable) {
        if (same_label(label, c.label)) {
            return c.value;
        }
    }
    return -1;
}

const char* command_label(int value)
{
    for (int i = 0; i < sceneCount; i++) {
        if (scene_entry(i).id == value) {
            return scene_entry(i).label;
        }
    }
    for (const CommandEntry& c : commandTable) {
        if (c.value == value) {
            return c.label;
        }
    }
    return nullptr;
}

CommandOutcome run_menu_command(int value)
{
    for (const CommandEntry& c : commandTable) {
        if (c.value == value) {
            return c.action();
        }
    }
    if (value > exitCommand && value < firstNonSceneValue) {
        paintParams.sceneId = value;
    }
    return commandApplied;
}
