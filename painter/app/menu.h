// The painter's pop-up menu tree and its one command handler.
//
// Each entry carries a MenuCommand; every value below 99 that is not a command
// is a scene number.
#ifndef PAINTER_APP_MENU_H
#define PAINTER_APP_MENU_H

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

// Builds the tree, records appState.mainMenu and attaches it to the right
// button. Needs the window.
void create_menus();

// The GLUT callback of every menu.
void menu_command(int value);

#endif
