// The command table and its actions; see commands.h.
#include "painter/session/commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "painter/scenes/scenes.h"

// Holds the menu's entries as constant tables and answers lookups over them: label to value, value
// to label, and the entries under one place. Scenes are not in the command table; the lookups read
// them from the scene catalogue through scene_entry, ahead of the commands. Label comparisons go
// through same_label, so typed names and scene file names follow one matching rule. Nothing here
// runs a command: the effect, parameter and amount of an entry are only data for the code that
// applies them.
const SubMenuEntry subMenuCreationOrder[subMenuCount] = {
    {speedMenu, "Speed"},
    {transparencyMenu, "Transparancy"},
    {startAgainMenu, "Start Again"},
    {stylesMenu, "Styles"},
    {primitivesMenu, "Primitives"},
    {scenesMenu, "Scenes"},
};

// Other spellings of submenu labels that are taken where a label is typed.
static const SubMenuEntry subMenuSpellings[] = {
    {transparencyMenu, "Transparency"},
};

// Parameters and amounts read only by the effects that need them.
const CommandEntry commandTable[] = {
    // value, label, place, effect, parameter, amount
    {fasterCommand, "Faster", speedMenu, speedEffect, nullptr, 1.6f},
    {slowerCommand, "Slower ", speedMenu, speedEffect, nullptr, 0.8f},
    {ribbonCommand, "Ribbon", primitivesMenu, styleEffect, nullptr, ribbon},
    {paintCommand, "Paint", primitivesMenu, styleEffect, nullptr, paint},
    {straightCommand, "Straight", primitivesMenu, setEffect, &PaintParams::orientationJitter, 0.0f},
    {rotatingCommand, "Rotating", primitivesMenu, setEffect, &PaintParams::orientationJitter, 0.5f},
    {widthConstantCommand, "Width Constant", primitivesMenu, setEffect, &PaintParams::widthSwing, 0.0f},
    {widthChangingCommand, "Width Changing", primitivesMenu, setEffect, &PaintParams::widthSwing,
     0.005f},
    {mosaicCommand, "Mosaic Mode", stylesMenu, mosaicEffect, nullptr, 0.0f},
    {moreRandomCommand, "More Random", stylesMenu, scaleEffect, &PaintParams::orientationJitter, 2.0f},
    {lessRandomCommand, "Less Random", stylesMenu, scaleEffect, &PaintParams::orientationJitter, 0.5f},
    {widerCommand, "Wider", stylesMenu, scaleEffect, &PaintParams::baseWidth, 2.0f},
    {thinnerCommand, "Thinner ", stylesMenu, scaleEffect, &PaintParams::baseWidth, 0.5f},
    {fasterWidthChangingCommand, "Faster Width Changing ", stylesMenu, scaleEffect,
     &PaintParams::widthRate, 2.0f},
    {slowerWidthChangingCommand, "Slower Width Changing ", stylesMenu, scaleEffect,
     &PaintParams::widthRate, 0.5f},
    {moreChangingWidthCommand, "More Changing Width ", stylesMenu, scaleEffect,
     &PaintParams::widthSwing, 2.0f},
    {lessChangingWidthCommand, "Less Changing Width ", stylesMenu, scaleEffect,
     &PaintParams::widthSwing, 0.5f},
    {notRandomCommand, "Not Random", startAgainMenu, reseedEffect, nullptr, 0.0f},
    {randomCommand, "Random ", startAgainMenu, reseedEffect, nullptr, 1.0f},
    {moreTransparentCommand, "More Transparent", transparencyMenu, scaleEffect, &PaintParams::opacity,
     0.9f},
    {moreOpaqueCommand, "More Opaque", transparencyMenu, scaleEffect, &PaintParams::opacity, 1.1f},
    {rotateCommand, "Rotate", mainMenuPlace, rotateEffect, nullptr, 0.0f},
    {cleanCommand, "Clean", mainMenuPlace, cleanEffect, nullptr, 0.0f},
    {saveImageCommand, "Save Image", mainMenuPlace, saveEffect, nullptr, 0.0f},
    {exitCommand, "[Esc] Exit", mainMenuPlace, exitEffect, nullptr, 0.0f},
};

// Counted here because only this file sees the array's full size; the header declares it without a
// bound.
const int commandCount = sizeof commandTable / sizeof commandTable[0];

// Searched by place, not indexed, because the array is in creation order: index 0 is Speed while
// scenesMenu is 0. mainMenuPlace has no row and gives null.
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

// Only trailing spaces are dropped, so leading and inner spaces must agree.
bool same_label(const char* a, const char* b)
{
    const size_t n = trimmed_length(a);
    if (n != trimmed_length(b)) {
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        // The casts keep bytes above 127 from reaching tolower as negative values, for which its
        // behaviour is undefined.
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Scenes are tried first, so a scene wins over a command with the same label. Zero is a valid
// result (exitCommand), so callers must test for a negative value, not for zero.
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

// A name that matches one of the other spellings counts as taken too: "Transparency" becomes
// "Transparency (scene file)". A result longer than size - 1 characters is cut.
void scene_file_label(const char* name, char* label, size_t size)
{
    const bool taken = find_command(name) >= 0 || find_sub_menu(name) >= 0;
    snprintf(label, size, taken ? "%s (scene file)" : "%s", name);
}

int find_sub_menu(const char* label)
{
    for (const SubMenuEntry& s : subMenuCreationOrder) {
        if (same_label(label, s.label)) {
            return s.place;
        }
    }
    for (const SubMenuEntry& s : subMenuSpellings) {
        if (same_label(label, s.label)) {
            return s.place;
        }
    }
    return -1;
}

// State carried through the callback's context pointer. used counts the characters written without
// the terminator and stays below size, so the next entry starts on the old terminator.
struct EntryList {
    char* text;
    size_t size;
    size_t used;
};

static void append_entry(const char* label, int, void* context)
{
    EntryList* list = static_cast<EntryList*>(context);
    const int n = snprintf(list->text + list->used, list->size - list->used, "%s%.*s",
                           list->used > 0 ? ", " : "", static_cast<int>(trimmed_length(label)),
                           label);
    if (n > 0) {
        // snprintf returns the length the full text would have had, so a cut entry advances used
        // only to size - 1. With size 10, "More Transparent" returns 16 and used becomes 9; later
        // entries then have one byte left, which takes just the terminator.
        list->used += static_cast<size_t>(n) < list->size - list->used
                          ? static_cast<size_t>(n)
                          : list->size - list->used - 1;
    }
}

// size must be at least 1, since the terminator is written before anything else; it also leaves an
// empty string for a place without entries.
void sub_menu_entry_list(MenuPlace place, char* text, size_t size)
{
    text[0] = '\0';
    EntryList list = {text, size, 0};
    for_each_menu_entry(place, append_entry, &list);
}

// sceneFileSceneId is in neither table and gives null; scene_file_label makes that entry's label.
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
