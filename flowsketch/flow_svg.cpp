// SVG writer of the trajectory store; see flow_svg.h.
#include "flowsketch/flow_svg.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/vec3.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"

static const double channelMax = 255.0;  // 8-bit colour channel
static const int colourTextSize = 8;     // "#rrggbb" and its zero
static const double viewSize = 1.0;      // side of the view square in view units

struct SvgPicture {
    const Sketch* sketch;
    int width;
    int height;
};

// "#rrggbb": each channel as the window stores it, rounded from double.
static void colour_text(const Rgba& colour, char* text)
{
    const float channels[3] = {colour.r, colour.g, colour.b};
    int bytes[3];
    for (int i = 0; i < 3; i++) {
        // The product is taken in double because a float product can round up across a half: 0.7f
        // is slightly below 0.7, so 0.7f * 255 is just under 178.5 and gives 178 (b2), where
        // single precision would reach 178.5 and give 179.
        bytes[i] = static_cast<int>(std::lround(static_cast<double>(channels[i]) * channelMax));
    }
    // Seven characters and the zero fill the buffer exactly, which holds for channels in 0 .. 1.
    snprintf(text, colourTextSize, "#%02x%02x%02x", bytes[0], bytes[1], bytes[2]);
}

// text as XML character data: &, < and > as entities.
static bool write_xml_text(FILE* file, const char* text)
{
    for (const char* c = text; *c != '\0'; c++) {
        const char* entity = *c == '&' ? "&amp;" : *c == '<' ? "&lt;" : *c == '>' ? "&gt;" : nullptr;
        // The two calls report failure differently, fputs by a negative value and fputc by EOF, so
        // each branch has its own test. Quotes pass unchanged, as the text stands in element
        // content, not in an attribute.
        if (entity != nullptr ? fputs(entity, file) < 0 : fputc(*c, file) == EOF) {
            return false;
        }
    }
    return true;
}

// The <desc> of a sketch of the Curve field: its formula; nothing for the
// built-in fields.
static bool write_curve_description(FILE* file, const Sketch& sketch)
{
    // Having nothing to describe counts as success; false would make write_header give up the
    // whole picture.
    if (sketch.field != curveField || !formula_compiled(sketch.curve)) {
        return true;
    }
    return fputs("<desc>", file) >= 0 && write_xml_text(file, formula_text(sketch.curve)) &&
           fputs("</desc>\n", file) >= 0;
}

static bool write_header(FILE* file, const SvgPicture& picture)
{
    char background[colourTextSize];
    colour_text(backgroundColour, background);
    int shorter = picture.width < picture.height ? picture.width : picture.height;
    // In view units, one pixel of the shorter side: 800 x 600 gives 1/600, about 0.001666667. The
    // stretched view makes that 1.33 pixels along the longer side.
    double lineWidth = viewSize / shorter;
    // The group opened here stays open for the trajectories; write_svg closes it.
    return fprintf(file,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%d\" height=\"%d\" "
                   "viewBox=\"-0.5 -0.5 1 1\" preserveAspectRatio=\"none\">\n",
                   picture.width, picture.height) >= 0 &&
           write_curve_description(file, *picture.sketch) &&
           fprintf(file,
                   "<rect x=\"-0.5\" y=\"-0.5\" width=\"1\" height=\"1\" fill=\"%s\"/>\n"
                   "<g transform=\"scale(1,-1)\" fill=\"none\" stroke-width=\"%.7g\">\n",
                   background, lineWidth) >= 0;
}

static bool write_trajectory(FILE* file, const Trajectory& trajectory, const char* marker, const char* line)
{
    // Point 0 is read unconditionally, relying on pointCount being at least 1. The points
    // attribute is left open for the loop below.
    if (fprintf(file,
                "<circle cx=\"%.7g\" cy=\"%.7g\" r=\"%.7g\" stroke=\"%s\"/>\n"
                "<polyline stroke=\"%s\" points=\"",
                trajectory.points[0].x, trajectory.points[0].y, markerRadius, marker, line) < 0) {
        return false;
    }
    // A point that left the diamond sits at index pointCount, so this bound keeps it out of the
    // picture.
    for (int n = 0; n < trajectory.pointCount; n++) {
        const char* separator = n == 0 ? "" : " ";
        if (fprintf(file, "%s%.7g,%.7g", separator, trajectory.points[n].x, trajectory.points[n].y) < 0) {
            return false;
        }
    }
    return fputs("\"/>\n", file) >= 0;
}

// The callback form that write_file_atomically takes. The error argument is unused: a failure is
// reported by false alone, and the caller finds the reason.
static bool write_svg(FILE* file, void* context, FileError*)
{
    const SvgPicture& picture = *static_cast<const SvgPicture*>(context);
    char marker[colourTextSize];
    char line[colourTextSize];
    colour_text(markerColour, marker);
    colour_text(trajectoryColour, line);
    if (!write_header(file, picture)) {
        return false;
    }
    const Sketch& sketch = *picture.sketch;
    for (int t = 0; t < sketch.trajectoryCount; t++) {
        if (!write_trajectory(file, sketch.trajectories[t], marker, line)) {
            return false;
        }
    }
    return fputs("</g>\n</svg>\n", file) >= 0;
}

bool save_sketch_svg(const Sketch& sketch, const char* path, int width, int height, FileError* error)
{
    SvgPicture picture = {&sketch, width, height};
    return write_file_atomically(path, write_svg, &picture, error);
}

bool write_sketch_svg(const Sketch& sketch, FILE* file, int width, int height, FileError* error)
{
    SvgPicture picture = {&sketch, width, height};
    error->reason[0] = '\0';
    // Cleared so that a value left by some earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    if (!write_svg(file, &picture, error)) {
        return errno_error(error, errno);
    }
    return true;
}
