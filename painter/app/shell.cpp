// The painter's window and its callbacks; see shell.h.
#include "painter/app/shell.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "common/gl_framebuffer.h"
#include "common/window_place.h"
#include "painter/session/replay.h"

static const unsigned char escapeKey = 27;
static const unsigned char spaceKey = 32;
static const int replaySliceMs = 30;  // replay painted between two showings
static const float progressColour[3] = {0.2f, 0.2f, 0.2f};  // not the prompt's black
static const int maxShownTexts = 4;
static const int maxShownText = 96;

const char windowTitle[] = "VOLUME PAINTING  (Press <SPACE> to start/pause)";

// Text the latest display drew, shown over the picture.
struct ShownText {
    int x;
    int y;
    float colour[4];
    char text[maxShownText];
};

// The recipe the window replays at its first displays.
struct WindowReplay {
    const Recipe* recipe;  // null when none is pending or going on
    ReplayPosition position;
    long framesDone;
    long frames;
};

// The window session: the one pointer the callbacks reach it through.
static Session* windowSession = nullptr;
// What the session draws into; the window only shows it.
static Framebuffer picture = {0, 0, 0, 0, 0};
static ShownText shownTexts[maxShownTexts];
static int shownTextCount = 0;
static int windowWidth = 0;              // the window's size, as the latest reshape gave it
static int windowHeight = 0;
static int lastShownMs = -1;             // GLUT time of the latest showing while painting
static WindowReplay replay = {nullptr, {0, 0}, 0, 0};
// True while GLUT runs a menu callback: attachment changes wait until then.
static bool inMenuCallback = false;
// True while one of the window's pop-up menus is open: GLUT refuses every
// change to the menus then (and ends the process), so a key that pauses or
// resumes meanwhile has its attachment change wait until the menu closes.
static bool menuInUse = false;
// What the right button really has, as far as this code has told GLUT.
static bool menuReallyAttached = false;

Session& window_session()
{
    return *windowSession;
}

bool replaying()
{
    return replay.recipe != nullptr;
}

// The menu stays away while a recipe replays.
static bool menu_wanted()
{
    return windowSession->appState.menuAttached && !replaying();
}

void apply_menu_attachment()
{
    const bool wanted = menu_wanted();
    if (inMenuCallback || menuInUse || wanted == menuReallyAttached) {
        return;
    }
    if (wanted) {
        glutSetMenu(windowSession->appState.mainMenu);
        glutAttachMenu(GLUT_RIGHT_BUTTON);
    } else {
        glutDetachMenu(GLUT_RIGHT_BUTTON);
    }
    menuReallyAttached = wanted;
}

void begin_menu_callback()
{
    inMenuCallback = true;
}

void end_menu_callback()
{
    inMenuCallback = false;
}

// GLUT's menu status. The attachment that waited for the menu is made as it
// closes (GLUT counts it closed by then), before the press that closed it
// can open it again.
static void menu_status(int status, int, int)
{
    menuInUse = status == GLUT_MENU_IN_USE;
    apply_menu_attachment();
    glutPostRedisplay();
}

static void add_text(int x, int y, const float colour[4], const char* text)
{
    if (shownTextCount == maxShownTexts) {
        return;
    }
    ShownText& shown = shownTexts[shownTextCount++];
    shown.x = x;
    shown.y = y;
    for (int k = 0; k < 4; k++) {
        shown.colour[k] = colour[k];
    }
    snprintf(shown.text, sizeof shown.text, "%s", text);
}

// The session's text, kept with its colour for the showing.
static void collect_text(int x, int y, const char* text)
{
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    add_text(x, y, colour, text);
}

static void bitmap_text(const ShownText& shown)
{
    glColor4fv(shown.colour);
    glRasterPos2f(static_cast<float>(shown.x), static_cast<float>(shown.y));
    for (const char* c = shown.text; *c != '\0'; c++) {
        glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, static_cast<unsigned char>(*c));
    }
}

// Shows the picture in the window, whole and centred (fit_picture), the
// text over it at its place in the picture, unscaled, and goes back to
// drawing into the picture. Around a picture that does not fill the window
// the window is cleared to the background, text that ran past the picture
// included.
static void show_picture(const ViewParams& view)
{
    const PicturePlace place =
        fit_picture(view.canvasWidth, view.canvasHeight, windowWidth, windowHeight);
    bind_window_framebuffer();
    set_clip_origin(lowerLeftOrigin);
    if (place.width != windowWidth || place.height != windowHeight) {
        glClearColor(view.background[0], view.background[1], view.background[2], 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    show_framebuffer(picture, place.x, windowHeight - place.y - place.height, place.width,
                     place.height);
    bind_window_framebuffer();
    ViewParams window = view;
    window.canvasWidth = windowWidth;
    window.canvasHeight = windowHeight;
    glViewport(0, 0, windowWidth, windowHeight);
    begin_overlay(window);
    glTranslatef(static_cast<float>(place.x), static_cast<float>(place.y), 0.0f);
    for (int i = 0; i < shownTextCount; i++) {
        bitmap_text(shownTexts[i]);
    }
    end_overlay();
    glFlush();
    bind_framebuffer(picture);
    glViewport(0, 0, view.canvasWidth, view.canvasHeight);
    set_clip_origin(upperLeftOrigin);
}

void set_window_session(Session& session)
{
    session.hooks.draw_text = collect_text;
    // The canvas's pixels move with the lower-left origin (see
    // common/gl_framebuffer.h).
    session.hooks.begin_canvas_pixels = set_lower_left_origin;
    session.hooks.end_canvas_pixels = set_upper_left_origin;
    session.canvas.rowOrder = topRowFirst;
    windowSession = &session;
    lastShownMs = -1;  // a new session's first frame is shown
}

static GlFunction glut_lookup(const char* name)
{
    return glutGetProcAddress(name);
}

bool open_window(Session& session)
{
    set_window_session(session);
    const ViewParams& view = session.view;
    int x = 0;
    int y = 0;
    centred_window_position(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT),
                            view.canvasWidth, view.canvasHeight, x, y);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE | GLUT_DEPTH);
    glutInitWindowPosition(x, y);
    glutInitWindowSize(view.canvasWidth, view.canvasHeight);
    glutCreateWindow(windowTitle);
    windowWidth = view.canvasWidth;
    windowHeight = view.canvasHeight;
    char message[512];
    if (!look_up_framebuffer_functions(glut_lookup, message, sizeof message) ||
        !make_framebuffer(picture, view.canvasWidth, view.canvasHeight, message,
                          sizeof message)) {
        fprintf(stderr, "painter: %s\n", message);
        return false;
    }
    set_clip_origin(upperLeftOrigin);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutIdleFunc(idle);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutMenuStatusFunc(menu_status);
    return true;
}

void replay_when_shown(const Recipe& recipe)
{
    replay = WindowReplay{&recipe, replayStart, 0, recipe_frames(recipe)};
}

// Replays for a slice of time, then shows how far it got; at the end,
// pauses on the recipe's canvas.
static void replay_slice(Session& session)
{
    const int start = glutGet(GLUT_ELAPSED_TIME);
    bool going = true;
    while (going && glutGet(GLUT_ELAPSED_TIME) - start < replaySliceMs) {
        going = replay_next(session, *replay.recipe, replay.position);
        replay.framesDone += going ? 1 : 0;
    }
    if (going) {
        char text[maxShownText];
        snprintf(text, sizeof text, "Replaying recipe: %ld of %ld frames", replay.framesDone,
                 replay.frames);
        const float colour[4] = {progressColour[0], progressColour[1], progressColour[2], 1.0f};
        add_text(20, 30, colour, text);
        return;
    }
    replay.recipe = nullptr;
    session_pause(session);
    session_display(session);
}

// While painting the picture is shown at most every showIntervalMs.
static bool show_due(const Session& session)
{
    if (current_view_mode(session) != paintingView) {
        lastShownMs = -1;
        return true;
    }
    const int now = glutGet(GLUT_ELAPSED_TIME);
    if (lastShownMs >= 0 && now - lastShownMs < showIntervalMs) {
        return false;
    }
    lastShownMs = now;
    return true;
}

void display()
{
    Session& session = *windowSession;
    shownTextCount = 0;
    if (replaying()) {
        replay_slice(session);
    } else {
        session_display(session);
    }
    apply_menu_attachment();
    if (replaying() || show_due(session)) {
        show_picture(session.view);
    }
}

// The picture keeps the canvas's size; the window only shows it.
void reshape(int w, int h)
{
    windowWidth = w;
    windowHeight = h;
    set_canvas_viewport(windowSession->view);
    glutPostRedisplay();
}

void idle()
{
    apply_menu_attachment();
    if (replaying() || !windowSession->appState.paused) {
        glutPostRedisplay();
    }
}

void keyboard(unsigned char key, int, int)
{
    if (key == escapeKey) {
        exit(0);
    }
    if (key == spaceKey && !replaying()) {
        session_toggle_pause(*windowSession);
        apply_menu_attachment();
    }
    glutPostRedisplay();
}

void mouse(int button, int state, int x, int y)
{
    Session& session = *windowSession;
    AppState& appState = session.appState;
    if (replaying()) {
        return;
    }
    if (state == GLUT_DOWN && appState.rotateMode && button == GLUT_RIGHT_BUTTON) {
        session_leave_rotate(session);
        apply_menu_attachment();
    }
    appState.lastButton = button;
    appState.lastX = x;
    appState.lastY = y;
    glutPostRedisplay();
}

// One pixel of left drag turns the view by a tenth of a degree.
void motion(int x, int y)
{
    Session& session = *windowSession;
    AppState& appState = session.appState;
    if (replaying()) {
        return;
    }
    if (appState.lastButton == GLUT_LEFT_BUTTON) {
        session_turn(session, x - appState.lastX, y - appState.lastY);
    }
    appState.lastX = x;
    appState.lastY = y;
    glutPostRedisplay();
}
