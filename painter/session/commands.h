// The painter's menu commands: one table of every entry of the menu tree
// (value, label, submenu, action), read by every front end that shows the
// menu and by everything that names a command by its label.
//
// Each entry carries a MenuCommand. The Scenes submenu is the scene
// catalogue (painter/scenes/scenes.h): a scene's value is its number, and
// every value below firstNonSceneValue that is not a command is taken as a
// scene number. Labels are the menu's own, trailing blanks included.
#ifndef PAINTER_SESSION_COMMANDS_H
#define PAINTER_SESSION_COMMANDS_H

#include <cstddef>

#include "painter/brush/brush.h"

enum MenuCommand {
    exitCommand = 0,
    ribbonCommand = 112,
    paintCommand = 113,
    straightCommand = 115,
    rotatingCommand = 116,
    widthConstantCommand = 117,
    widthChangingCommand = 118,
    moreRandomCommand = 120,
    lessRandomCommand = 121,
    widerCommand = 122,
    thinnerCommand = 123,
    fasterWidthChangingCommand = 124,
    slowerWidthChangingCommand = 125,
    moreChangingWidthCommand = 126,
    lessChangingWidthCommand = 127,
    mosaicCommand = 128,
    notRandomCommand = 130,
    randomCommand = 131,
    rotateCommand = 140,
    cleanCommand = 150,
    moreTransparentCommand = 170,
    moreOpaqueCommand = 171,
    fasterCommand = 200,
    slowerCommand = 201,
    saveImageCommand = 500
};

// Values below this that are not commands are scene numbers.
const int firstNonSceneValue = 99;

// Where an entry sits: one of the six submenus, or the main menu itself.
enum MenuPlace {
    scenesMenu,
    speedMenu,
    primitivesMenu,
    stylesMenu,
    startAgainMenu,
    transparencyMenu,
    mainMenuPlace
};

const int subMenuCount = 6;

struct SubMenuEntry {
    MenuPlace place;
    const char* label;
};

// The submenus in the order GLUT creates them; their order in the main menu
// is their MenuPlace.
extern const SubMenuEntry subMenuCreationOrder[subMenuCount];
// The label of a submenu, by MenuPlace.
const char* sub_menu_label(MenuPlace place);

// What choosing an entry asks of its front end beyond the session's own
// effect.
enum CommandOutcome {
    commandApplied,   // the session did everything
    commandSave,      // save the canvas
    commandExit       // end the process with status 1
};

// What an entry does to the session.
enum CommandEffect {
    scaleEffect,   // parameter *= amount
    setEffect,     // parameter = amount
    speedEffect,   // attraction and stepLength *= amount
    styleEffect,   // style = amount
    mosaicEffect,  // mosaic switches between 0 and 1
    reseedEffect,  // seed_brushes(amount != 0)
    rotateEffect,  // enter the rotate view
    cleanEffect,   // clean the canvas
    saveEffect,    // nothing here: the front end saves
    exitEffect     // nothing here: the front end exits
};

struct CommandEntry {
    int value;                      // the MenuCommand
    const char* label;
    MenuPlace place;
    CommandEffect effect;
    float PaintParams::*parameter;  // for scaleEffect and setEffect
    float amount;
};

// Every entry except the scenes, each submenu's entries in menu order, the
// main menu's own commands last. A constant table of the process.
extern const CommandEntry commandTable[];
extern const int commandCount;

// Calls fn(label, value) for the entries of one submenu (or of the main menu
// itself for mainMenuPlace), in menu order; the Scenes submenu comes from
// the scene catalogue.
void for_each_menu_entry(MenuPlace place, void (*fn)(const char* label, int value, void* context),
                         void* context);

// The entry's value for a label, matched without regard to case or trailing
// blanks ("slower" finds "Slower "); scenes included. -1 when none matches.
int find_command(const char* label);
// The label of a value: a command, a catalogue scene, or null.
const char* command_label(int value);
// Whether two labels match as find_command matches them.
bool same_label(const char* a, const char* b);
// The Scenes menu's label for a scene file called name (the entry of
// sceneFileSceneId): the name, or "NAME (scene file)" where a command or a
// submenu has that label, so that recipes tell them apart.
void scene_file_label(const char* name, char* label, size_t size);

// The submenu (a MenuPlace) whose label matches, as find_command matches;
// -1 for none. Besides the menu's own labels it takes other spellings a
// person may type: "Transparency" for the menu's "Transparancy", which
// stays as it is where labels are shown and stored.
int find_sub_menu(const char* label);
// The labels of a submenu's entries in menu order, trailing blanks off, as
// "More Transparent, More Opaque" into text (zero-terminated, cut short when
// it does not fit).
void sub_menu_entry_list(MenuPlace place, char* text, size_t size);

#endif
