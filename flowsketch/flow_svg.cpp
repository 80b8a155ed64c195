// SVG writer of the trajectory store; see flow_svg.h.
#include "flowsketch/flow_svg.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/polyline_simplify.h"
#include "common/vec3.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"

static const double channelMax = 255.0;  // 8-bit colour channel
static const int colourTextSize = 8;     // "#rrggbb" and its zero
static const double viewSize = 1.0;      // side of the view square in view units
static const double toleranceInPixels = 0.05;  // how far a simplified polyline strays, at most
static const int hundredthsOfAPixel = 100;     // coordinates are written to this fraction of a pixel

// The picture, how closely it is drawn, and the work arrays of the
// simplification, sized once for the longest trajectory.
struct SvgPicture {
    const Sketch* sketch;
    int width;
    int height;
    double tolerance;  // in view units
    int decimals;      // of every coordinate
    Point2* points;
    int* kept;
    int* stack;
};

// The tolerance and the decimals at the picture's size: a pixel of the
// longer side is the smaller one in view units.
static void set_precision(SvgPicture& picture)
{
    const int longer = picture.width > picture.height ? picture.width : picture.height;
    picture.tolerance = toleranceInPixels * viewSize / longer;
    long scale = 1;
    picture.decimals = 0;
    while (scale < static_cast<long>(longer) * hundredthsOfAPixel) {
        scale *= 10;
        picture.decimals++;
    }
}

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

// The start marker, then the polyline through the points that matter: up
// to where the trajectory settles, simplified within the tolerance.
static bool write_trajectory(FILE* file, SvgPicture& picture, const Trajectory& trajectory,
                             const char* marker, const char* line)
{
    const int d = picture.decimals;
    if (fprintf(file,
                "<circle cx=\"%.*f\" cy=\"%.*f\" r=\"%.7g\" stroke=\"%s\"/>\n"
                "<polyline stroke=\"%s\" points=\"",
                d, trajectory.points[0].x, d, trajectory.points[0].y, markerRadius, marker, line) < 0) {
        return false;
    }
    for (int n = 0; n < trajectory.pointCount; n++) {
        picture.points[n] = Point2{trajectory.points[n].x, trajectory.points[n].y};
    }
    const int length = settled_length(picture.points, trajectory.pointCount, picture.tolerance);
    const int kept = simplify_polyline(picture.points, length, picture.tolerance, picture.kept,
                                       picture.stack);
    for (int k = 0; k < kept; k++) {
        const FlowPoint& point = trajectory.points[picture.kept[k]];
        if (fprintf(file, "%s%.*f,%.*f", k == 0 ? "" : " ", d, point.x, d, point.y) < 0) {
            return false;
        }
    }
    return fputs("\"/>\n", file) >= 0;
}

static bool write_svg(FILE* file, void* context, FileError*)
{
    SvgPicture& picture = *static_cast<SvgPicture*>(context);
    char marker[colourTextSize];
    char line[colourTextSize];
    colour_text(markerColour, marker);
    colour_text(trajectoryColour, line);
    if (!write_header(file, picture)) {
        return false;
    }
    const Sketch& sketch = *picture.sketch;
    for (int t = 0; t < sketch.trajectoryCount; t++) {
        if (!write_trajectory(file, picture, sketch.trajectories[t], marker, line)) {
            return false;
        }
    }
    return fputs("</g>\n</svg>\n", file) >= 0;
}

// Runs write on the picture with its work arrays; false with error filled
// when they cannot be had.
static bool with_picture(const Sketch& sketch, int width, int height, FileError* error,
                         bool (*write)(SvgPicture& picture, void* target, FileError* error),
                         void* target)
{
    SvgPicture picture = {&sketch, width, height, 0.0, 0, nullptr, nullptr, nullptr};
    set_precision(picture);
    picture.points = static_cast<Point2*>(malloc(sizeof(Point2) * maxTrajectoryPoints));
    picture.kept = static_cast<int*>(malloc(sizeof(int) * maxTrajectoryPoints));
    picture.stack = static_cast<int*>(malloc(sizeof(int) * 2 * maxTrajectoryPoints));
    const bool ok = picture.points != nullptr && picture.kept != nullptr &&
                            picture.stack != nullptr
                        ? write(picture, target, error)
                        : errno_error(error, ENOMEM);
    free(picture.stack);
    free(picture.kept);
    free(picture.points);
    return ok;
}

static bool write_to_path(SvgPicture& picture, void* path, FileError* error)
{
    return write_file_atomically(static_cast<const char*>(path), write_svg, &picture, error);
}

static bool write_to_stream(SvgPicture& picture, void* file, FileError* error)
{
    error->reason[0] = '\0';
    errno = 0;
    if (!write_svg(static_cast<FILE*>(file), &picture, error)) {
        return errno_error(error, errno);
    }
    return true;
}

bool save_sketch_svg(const Sketch& sketch, const char* path, int width, int height, FileError* error)
{
    return with_picture(sketch, width, height, error, write_to_path, const_cast<char*>(path));
}

bool write_sketch_svg(const Sketch& sketch, FILE* file, int width, int height, FileError* error)
{
    return with_picture(sketch, width, height, error, write_to_stream, file);
}
