// flowsketch's web front end: the sketch traced and drawn in a browser page.
//
// The page's script (flow.js) owns the page's controls. It calls flow_tick
// over and over with the page's clock in ms, as GLUT calls the window's idle
// callback: the window's trace_when_due traces one more trajectory at most
// every traceInterval ms, which is then drawn over the picture as the
// window's redraw would draw it (flow_tick). Choosing a field is the window's menu entry
// (select_flow_field, then a redraw); a curve typed on the page is --curve:
// compiled by compile_curve, with its message when it is bad, and the sketch
// then traces it. The context is the page canvas's WebGL context, made
// through Emscripten's GLUT for its OpenGL emulation, of the window's
// startWindowSize on both sides, with the drawing buffer kept between frames
// so that the downloads read what is shown.
//
// The downloads are flowsketch-render's files. Every field choice starts
// the field's picture from the random source's state at that moment, the
// page's start from startRandom, so a picture of N trajectories is the one
// flowsketch-render draws with that field (or --curve), --seed
// flow_field_seed() and --trajectories N: the SVG by the same write_sketch_svg,
// byte for byte; the PNG by the same encode_png_memory of the pixels drawn
// (curveTextKey chunk included), byte for byte when the browser's GL draws
// the lines on the same pixels as the renderer's driver.
//
// The page's state is the one FlowPage below, the only state of this file;
// bytes and strings returned point into it, good until the next call of the
// same kind. Single-threaded: everything runs in the page's one thread.
#include <GL/glut.h>
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/image_file.h"
#include "common/web/gl_gaps.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/flow_svg.h"
#include "flowsketch/sketch_window.h"

static const int rgbaBytes = 4;
static const int rgbBytes = 3;

struct FlowPage {
    SketchWindow window;             // the sketch, its size and trace clock
    unsigned int fieldSeed;          // random state when the current field started
    FunctionEntry entries[maxFunctionEntries];
    int entryCount;
    unsigned char* rgba;             // the canvas read back, window.width x window.height
    unsigned char* rgb;              // the same without alpha
    unsigned char* png;              // the latest flow_save_png, from malloc
    size_t pngSize;
    char* svg;                       // the latest flow_save_svg, from malloc
    size_t svgSize;
    int savedCount;                  // trajectories in the latest download
    char message[maxCurveMessage];   // why the latest call failed
    char fileName[maxFieldFileName]; // the latest flow_file_name
};

static FlowPage page;

static void list_entries()
{
    page.entryCount = function_entries(*page.window.sketch, page.entries);
}

// The window's menu callback: the field, its store emptied, a redraw.
static void select_field(FlowFieldId field)
{
    select_flow_field(*page.window.sketch, field);
    page.fieldSeed = page.window.sketch->random.state;
    draw_sketch(*page.window.sketch);
}

static const FunctionEntry& entry(int i)
{
    static const FunctionEntry none = {"", -1};
    return i >= 0 && i < page.entryCount ? page.entries[i] : none;
}

static size_t picture_pixels()
{
    return static_cast<size_t>(page.window.width) * static_cast<size_t>(page.window.height);
}

extern "C" {

// The window's start-up at page time now (ms): the window, the menus' entries,
// the GL state and view, the trace clock, then a first redraw. Returns 1, or
// 0 after a line on standard error.
EMSCRIPTEN_KEEPALIVE int flow_start(int now)
{
    page.window.sketch = new_sketch();
    page.rgba = static_cast<unsigned char*>(malloc(picture_pixels() * rgbaBytes));
    page.rgb = static_cast<unsigned char*>(malloc(picture_pixels() * rgbBytes));
    if (page.window.sketch == nullptr || page.rgba == nullptr || page.rgb == nullptr) {
        fprintf(stderr, "flowsketch: no memory for the trajectory store\n");
        return 0;
    }
    page.fieldSeed = page.window.sketch->random.state;
    int argc = 1;
    char name[] = "flowsketch";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(page.window.width, page.window.height);
    if (glutCreateWindow(windowTitle) == 0) {
        fprintf(stderr, "flowsketch: no WebGL context\n");
        return 0;
    }
    list_entries();
    set_sketch_gl_state();
    set_sketch_view(page.window.width, page.window.height);
    page.window.lastTraceTime = now;
    draw_sketch(*page.window.sketch);
    return 1;
}

// The idle tick at page time now (ms): 1 when it traced a trajectory and
// drew it. The window redraws the whole store then; the page's buffer keeps
// the picture, so the page draws the new trajectory over it, which gives the
// same pixels (draw_trajectories_from), and draws nothing once the store is
// full.
EMSCRIPTEN_KEEPALIVE int flow_tick(int now)
{
    const int count = page.window.sketch->trajectoryCount;
    if (!trace_when_due(page.window, now) || page.window.sketch->trajectoryCount == count) {
        return 0;
    }
    draw_trajectories_from(*page.window.sketch, count);
    return 1;
}

// The window's whole redraw of the store, which the page's drawing of one
// trajectory at a time must match.
EMSCRIPTEN_KEEPALIVE void flow_redraw()
{
    draw_sketch(*page.window.sketch);
}

// The "Functions" entries, as the window's menu lists them: the nine fields,
// then "Curve" once the page has a curve.
EMSCRIPTEN_KEEPALIVE int flow_entry_count()
{
    return page.entryCount;
}

EMSCRIPTEN_KEEPALIVE const char* flow_entry_label(int i)
{
    return entry(i).label;
}

EMSCRIPTEN_KEEPALIVE int flow_entry_value(int i)
{
    return entry(i).value;
}

// A menu entry chosen: value is an entry's value (flow_entry_value).
// Returns 1, or 0 for a value no entry has, changing nothing.
EMSCRIPTEN_KEEPALIVE int flow_select(int value)
{
    for (int i = 0; i < page.entryCount; i++) {
        if (page.entries[i].value == value) {
            select_field(static_cast<FlowFieldId>(value));
            return 1;
        }
    }
    return 0;
}

// length bytes of text as --curve: compiled as the sketch's curve, which it
// then traces (the "Curve" entry listed from now on), and null; or, for a
// bad formula, compile_curve's message, the sketch kept as it was.
EMSCRIPTEN_KEEPALIVE const char* flow_set_curve(const char* text, int length)
{
    Formula curve;
    if (!compile_curve(text, static_cast<size_t>(length), curve, page.message, sizeof page.message)) {
        return page.message;
    }
    page.window.sketch->curve = curve;
    list_entries();
    select_field(curveField);
    return nullptr;
}

EMSCRIPTEN_KEEPALIVE int flow_field()
{
    return page.window.sketch->field;
}

// 1 when the current field is the sketch's curve.
EMSCRIPTEN_KEEPALIVE int flow_is_curve()
{
    return page.window.sketch->field == curveField ? 1 : 0;
}

// The current field's menu label.
EMSCRIPTEN_KEEPALIVE const char* flow_label()
{
    return flow_field_label(page.window.sketch->field);
}

// The name a download of the current field gets: flowsketch-render's
// default name, with extension (".png", ".svg").
EMSCRIPTEN_KEEPALIVE const char* flow_file_name(const char* extension)
{
    field_file_name(page.window.sketch->field, extension, page.fileName);
    return page.fileName;
}

EMSCRIPTEN_KEEPALIVE unsigned int flow_field_seed()
{
    return page.fieldSeed;
}

EMSCRIPTEN_KEEPALIVE int flow_count()
{
    return page.window.sketch->trajectoryCount;
}

// The curve as compiled, "" when none.
EMSCRIPTEN_KEEPALIVE const char* flow_curve()
{
    return formula_text(page.window.sketch->curve);
}

// The picture shown as flowsketch-render's PNG file, with the curve in the
// curveTextKey chunk for the Curve field: flow_saved_size(0) bytes, or null
// with the reason in flow_message().
EMSCRIPTEN_KEEPALIVE const unsigned char* flow_save_png()
{
    free(page.png);
    page.png = nullptr;
    page.pngSize = 0;
    const Sketch& sketch = *page.window.sketch;
    read_pixels_rgb(page.window.width, page.window.height, page.rgba, page.rgb);
    const RgbImage picture = {page.rgb, page.window.width, page.window.height, bottomRowFirst};
    const bool curve = sketch.field == curveField && formula_compiled(sketch.curve);
    FileError error;
    if (!encode_png_memory(picture, curve ? curveTextKey : nullptr,
                           curve ? formula_text(sketch.curve) : nullptr, &page.png, &page.pngSize,
                           &error)) {
        snprintf(page.message, sizeof page.message, "cannot make the PNG file: %s", error.reason);
        return nullptr;
    }
    page.savedCount = sketch.trajectoryCount;
    return page.png;
}

// The store as flowsketch-render's SVG file at the window's size:
// flow_saved_size(1) bytes, or null with the reason in flow_message().
EMSCRIPTEN_KEEPALIVE const char* flow_save_svg()
{
    free(page.svg);
    page.svg = nullptr;
    page.svgSize = 0;
    FILE* file = open_memstream(&page.svg, &page.svgSize);
    if (file == nullptr) {
        snprintf(page.message, sizeof page.message, "cannot make the SVG file: no memory");
        return nullptr;
    }
    FileError error;
    const bool written =
        write_sketch_svg(*page.window.sketch, file, page.window.width, page.window.height, &error);
    if (fclose(file) != 0 || !written) {
        snprintf(page.message, sizeof page.message, "cannot make the SVG file: %s",
                 written ? "no memory" : error.reason);
        free(page.svg);
        page.svg = nullptr;
        return nullptr;
    }
    page.savedCount = page.window.sketch->trajectoryCount;
    return page.svg;
}

// Bytes of the latest SVG (svg 1) or PNG (svg 0) made.
EMSCRIPTEN_KEEPALIVE int flow_saved_size(int svg)
{
    return static_cast<int>(svg != 0 ? page.svgSize : page.pngSize);
}

// Trajectories in the latest PNG or SVG made, whichever came last.
EMSCRIPTEN_KEEPALIVE int flow_saved_count()
{
    return page.savedCount;
}

EMSCRIPTEN_KEEPALIVE const char* flow_message()
{
    return page.message;
}

}  // extern "C"
