// The menu tree and its commands; see menu.h.
#include "painter/app/menu.h"

#include <GL/freeglut.h>

#include <cstdlib>

#include "painter/app/canvas.h"
#include "painter/app/shell.h"
#include "painter/brush/brush.h"

struct MenuEntry {
    const char* label;
    int value;
};

static const MenuEntry sceneEntries[] = {
    {"Sphere", 1}, {"Torus", 4}, {"Two Toroids", 5}, {"Four Spheres", 6}, {"Cylinders", 7},
    {"Cowboy", 2}, {"House", 3}, {"Blinn", 8},       {"Chicken", 10},     {"Face", 12},
};
static const MenuEntry speedEntries[] = {
    {"Faster", fasterCommand}, {"Slower ", slowerCommand},
};
static const MenuEntry primitiveEntries[] = {
    {"Ribbon", ribbonCommand},
    {"Paint", paintCommand},
    {"Straight", straightCommand},
    {"Rotating", rotatingCommand},
    {"Width Constant", widthConstantCommand},
    {"Width Changing", widthChangingCommand},
};
static const MenuEntry styleEntries[] = {
    {"Mosaic Mode", mosaicCommand},
    {"More Random", moreRandomCommand},
    {"Less Random", lessRandomCommand},
    {"Wider", widerCommand},
    {"Thinner ", thinnerCommand},
    {"Faster Width Changing ", fasterWidthChangingCommand},
    {"Slower Width Changing ", slowerWidthChangingCommand},
    {"More Changing Width ", moreChangingWidthCommand},
    {"Less Changing Width ", lessChangingWidthCommand},
};
static const MenuEntry startAgainEntries[] = {
    {"Not Random", notRandomCommand}, {"Random ", randomCommand},
};
static const MenuEntry transparencyEntries[] = {
    {"More Transparent", moreTransparentCommand}, {"More Opaque", moreOpaqueCommand},
};
static const MenuEntry commandEntries[] = {
    {"Rotate", rotateCommand},
    {"Clean", cleanCommand},
    {"Save Image", saveImageCommand},
    {"[Esc] Exit", exitCommand},
};

struct SubMenu {
    const char* label;
    const MenuEntry* entries;
    int count;
    int position;  // place in the main menu
};

#define ENTRIES(table) table, static_cast<int>(sizeof table / sizeof table[0])

// In creation order; position gives the order in the main menu.
static const SubMenu subMenus[] = {
    {"Speed", ENTRIES(speedEntries), 1},
    {"Transparancy", ENTRIES(transparencyEntries), 5},
    {"Start Again", ENTRIES(startAgainEntries), 4},
    {"Styles", ENTRIES(styleEntries), 3},
    {"Primitives", ENTRIES(primitiveEntries), 2},
    {"Scenes", ENTRIES(sceneEntries), 0},
};
static const int subMenuCount = sizeof subMenus / sizeof subMenus[0];

// Commands that multiply one parameter by a factor, without bounds.
struct ScaleCommand {
    int value;
    float* parameter;
    float factor;
};

static const ScaleCommand scaleCommands[] = {
    {moreRandomCommand, &paintParams.orientationJitter, 2.0f},
    {lessRandomCommand, &paintParams.orientationJitter, 0.5f},
    {widerCommand, &paintParams.baseWidth, 2.0f},
    {thinnerCommand, &paintParams.baseWidth, 0.5f},
    {fasterWidthChangingCommand, &paintParams.widthRate, 2.0f},
    {slowerWidthChangingCommand, &paintParams.widthRate, 0.5f},
    {moreChangingWidthCommand, &paintParams.widthSwing, 2.0f},
    {lessChangingWidthCommand, &paintParams.widthSwing, 0.5f},
    {moreTransparentCommand, &paintParams.opacity, 0.9f},
    {moreOpaqueCommand, &paintParams.opacity, 1.1f},
    {fasterCommand, &paintParams.attraction, 1.6f},
    {fasterCommand, &paintParams.stepLength, 1.6f},
    {slowerCommand, &paintParams.attraction, 0.8f},
    {slowerCommand, &paintParams.stepLength, 0.8f},
};

// Commands that set one parameter to a fixed value.
struct SetCommand {
    int value;
    float* parameter;
    float setting;
};

static const SetCommand setCommands[] = {
    {straightCommand, &paintParams.orientationJitter, 0.0f},
    {rotatingCommand, &paintParams.orientationJitter, 0.5f},
    {widthConstantCommand, &paintParams.widthSwing, 0.0f},
    {widthChangingCommand, &paintParams.widthSwing, 0.005f},
};

// Values below this that are not commands are scene numbers.
static const int firstNonSceneValue = 99;

static void add_entries(const MenuEntry* entries, int count)
{
    for (int i = 0; i < count; i++) {
        glutAddMenuEntry(entries[i].label, entries[i].value);
    }
}

void create_menus()
{
    int ids[subMenuCount];
    for (int i = 0; i < subMenuCount; i++) {
        ids[i] = glutCreateMenu(menu_command);
        add_entries(subMenus[i].entries, subMenus[i].count);
    }
    appState.mainMenu = glutCreateMenu(menu_command);
    for (int position = 0; position < subMenuCount; position++) {
        for (int i = 0; i < subMenuCount; i++) {
            if (subMenus[i].position == position) {
                glutAddSubMenu(subMenus[i].label, ids[i]);
            }
        }
    }
    add_entries(ENTRIES(commandEntries));
    appState.menuAttached = true;
    apply_menu_attachment();
}

static void clean()
{
    appState.clearPending = true;
    set_paused(true, false);
    appState.canvasRestorePending = false;
    fill_canvas();
}

// Applies a command other than the exit.
static void run_command(int value)
{
    for (const ScaleCommand& c : scaleCommands) {
        if (c.value == value) {
            *c.parameter *= c.factor;
        }
    }
    for (const SetCommand& c : setCommands) {
        if (c.value == value) {
            *c.parameter = c.setting;
        }
    }
    switch (value) {
    case ribbonCommand:
        paintParams.style = ribbon;
        break;
    case paintCommand:
        paintParams.style = paint;
        break;
    case mosaicCommand:
        paintParams.mosaic = (paintParams.mosaic + 1) % 2;
        break;
    case notRandomCommand:
        seed_brushes(false);
        break;
    case randomCommand:
        seed_brushes(true);
        break;
    case rotateCommand:
        enter_rotate_mode();
        break;
    case cleanCommand:
        clean();
        break;
    case saveImageCommand:
        save_canvas();
        break;
    default:
        if (value > exitCommand && value < firstNonSceneValue) {
            paintParams.sceneId = value;
        }
        break;
    }
}

void menu_command(int value)
{
    if (value == exitCommand) {
        exit(1);
    }
    begin_menu_callback();
    run_command(value);
    end_menu_callback();
    glutPostRedisplay();
}
