// A pen plot's points and paths, collected frame by frame; see plot.h.
//
// The camera is the painting view's (view.cpp): the turns about x and y,
// the eye cameraDistance back along z, the perspective of the zoomed field
// of view and the shift; a tile of a larger picture (view.h) is not the
// plot's business, the plot takes the whole picture. The depth of the
// surface is found where a cell's centre ray first meets the solid (a
// value of zero or below) inside the reach box, marching by half the
// first-order distance (surface_distance) at least minStep and at most
// maxStep, then halving the last step; a cell's depth is cast when a
// point first needs it and kept until the view changes.
#include "painter/plot/plot_parts.h"

#include <cmath>
#include <new>

#include "painter/brush/advance.h"  // painting_scene
#include "painter/shading/framing.h"  // the reach of the surface
#include "painter/scenes/scenes.h"   // houseSceneId

static const double minStep = 0.002;     // scene units, the march's smallest step
static const double maxStep = 0.1;       // and its largest
static const int refineSteps = 8;        // halvings of the step that crosses the surface
static const double depthSlack = 0.05;   // scene units a point may lie behind the surface's depth
static const float unknownDepth = -1.0f; // a cell not cast yet
static const float noSurface = 1e30f;    // a cell whose ray meets nothing

static_assert(maxBrushes <= 65536, "a plot point keeps its brush in 16 bits");

struct PlotCamera {
    double cosX, sinX, cosY, sinY;
    double distance;
    double focal;    // cot of half the zoomed field of view
    double shiftX;
    double shiftY;
    double eye[3];   // in scene coordinates
};

struct Plot {
    PlotArea area;
    PlotSettings settings;
    std::vector<PlotPoint> points;       // of the closed paths, path after path
    std::vector<PlotPath> paths;         // in the order they were closed
    std::vector<std::vector<PlotPoint>> open;  // each brush's path being drawn, sized by the brushes
    std::vector<Vec3> last;              // each brush's position at the last frame
    std::vector<bool> seen;              // a brush has a last position
    ViewParams view;                     // the view and scene the camera and depths are of
    int sceneId;
    float reach;
    bool viewKnown;
    PlotCamera camera;
    std::vector<float> depths;           // depthCells x depthCells, eye depth of the surface
    unsigned int frames;                 // painting frames taken
    double widthSum;                     // the points' stroke widths on paper, summed
    long widthCount;
};

static bool same_view(const ViewParams& a, const ViewParams& b)
{
    return a.angleX == b.angleX && a.angleY == b.angleY && a.zoom == b.zoom && a.shiftX == b.shiftX &&
           a.shiftY == b.shiftY && a.cameraDistance == b.cameraDistance && a.focalLength == b.focalLength;
}

static PlotCamera camera_of(const ViewParams& view)
{
    PlotCamera c;
    const double ax = view.angleX * 0.1 / degreesPerRadian;
    const double ay = view.angleY * 0.1 / degreesPerRadian;
    c.cosX = std::cos(ax);
    c.sinX = std::sin(ax);
    c.cosY = std::cos(ay);
    c.sinY = std::sin(ay);
    c.distance = view.cameraDistance;
    c.focal = 1.0 / std::tan(view_fovy(view) / 2.0 / degreesPerRadian);
    c.shiftX = view.shiftX;
    c.shiftY = view.shiftY;
    // The eye, (0, 0, distance) from the turned scene, turned back.
    c.eye[0] = -c.distance * c.cosX * c.sinY;
    c.eye[1] = c.distance * c.sinX;
    c.eye[2] = c.distance * c.cosX * c.cosY;
    return c;
}

// Scene point to eye coordinates (x, y right and up, depth > 0 ahead).
static void to_eye(const PlotCamera& c, const double p[3], double e[3])
{
    const double x1 = p[0] * c.cosY + p[2] * c.sinY;
    const double z1 = -p[0] * c.sinY + p[2] * c.cosY;
    e[0] = x1;
    e[1] = p[1] * c.cosX - z1 * c.sinX;
    e[2] = c.distance - (p[1] * c.sinX + z1 * c.cosX);
}

// Eye direction back to scene coordinates.
static void from_eye_direction(const PlotCamera& c, const double e[3], double p[3])
{
    // Inverse of to_eye's turns: about x, then about y; depth is -z.
    const double z = -e[2];
    const double y = e[1] * c.cosX + z * c.sinX;
    const double z1 = -e[1] * c.sinX + z * c.cosX;
    p[0] = e[0] * c.cosY - z1 * c.sinY;
    p[1] = y;
    p[2] = e[0] * c.sinY + z1 * c.cosY;
}

static void use_view(Plot& plot, const ViewParams& view, int sceneId)
{
    if (plot.viewKnown && same_view(plot.view, view) && plot.sceneId == sceneId) {
        return;
    }
    plot.view = view;
    plot.sceneId = sceneId;
    plot.reach = sceneId == houseSceneId ? cageReach : paintedReach;
    plot.viewKnown = true;
    plot.camera = camera_of(view);
    plot.depths.assign(static_cast<size_t>(depthCells) * depthCells, unknownDepth);
}

static float value_at(const SceneSampler& scene, const double p[3], Vec3& gradient)
{
    const Vec3 point = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    Rgba colour = fillColour;
    return sample_scene(scene, point, gradient, colour);
}

// Where the ray from the eye along direction (unit) enters and leaves the
// reach box; false when it misses.
static bool box_span(const double eye[3], const double d[3], double reach, double& enter, double& leave)
{
    enter = 0.0;
    leave = 1e30;
    for (int a = 0; a < 3; a++) {
        if (std::fabs(d[a]) < 1e-12) {
            if (eye[a] < -reach || eye[a] > reach) {
                return false;
            }
            continue;
        }
        double t0 = (-reach - eye[a]) / d[a];
        double t1 = (reach - eye[a]) / d[a];
        if (t0 > t1) {
            const double t = t0;
            t0 = t1;
            t1 = t;
        }
        enter = std::fmax(enter, t0);
        leave = std::fmin(leave, t1);
    }
    return enter < leave;
}

// The eye depth of the surface along cell (i, j)'s centre ray.
static float cast_cell(const Plot& plot, const SceneSampler& scene, int i, int j)
{
    const PlotCamera& c = plot.camera;
    const double ndcX = -1.0 + (i + 0.5) * 2.0 / depthCells;
    const double ndcY = 1.0 - (j + 0.5) * 2.0 / depthCells;
    const double e[3] = {(ndcX - c.shiftX) / c.focal, (ndcY - c.shiftY) / c.focal, 1.0};
    double d[3];
    from_eye_direction(c, e, d);
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& v : d) {
        v /= length;
    }
    double t = 0.0;
    double end = 0.0;
    if (!box_span(c.eye, d, plot.reach, t, end)) {
        return noSurface;
    }
    double previous = t;
    while (t <= end) {
        const double p[3] = {c.eye[0] + t * d[0], c.eye[1] + t * d[1], c.eye[2] + t * d[2]};
        Vec3 g;
        const float f = value_at(scene, p, g);
        if (f <= 0.0f) {
            double low = previous;
            double high = t;
            for (int k = 0; k < refineSteps; k++) {
                const double mid = (low + high) / 2.0;
                const double q[3] = {c.eye[0] + mid * d[0], c.eye[1] + mid * d[1], c.eye[2] + mid * d[2]};
                (value_at(scene, q, g) <= 0.0f ? high : low) = mid;
            }
            // The eye depth of the hit: the distance along the ray times
            // the ray's share of the view axis.
            return static_cast<float>(high / length);
        }
        double step = 0.5 * surface_distance(f, g);
        step = !(step >= minStep) ? minStep : (step > maxStep ? maxStep : step);
        previous = t;
        t += step;
    }
    return noSurface;
}

static float cell_depth(Plot& plot, const SceneSampler& scene, int i, int j)
{
    i = i < 0 ? 0 : (i >= depthCells ? depthCells - 1 : i);
    j = j < 0 ? 0 : (j >= depthCells ? depthCells - 1 : j);
    float& depth = plot.depths[static_cast<size_t>(j) * depthCells + i];
    if (depth == unknownDepth) {
        depth = cast_cell(plot, scene, i, j);
    }
    return depth;
}

// Hidden when the point lies behind the surface's depth at all four cell
// centres around it, by more than the slack.
static bool behind_surface(Plot& plot, const SceneSampler& scene, double ndcX, double ndcY, double depth)
{
    const double u = (ndcX + 1.0) / 2.0 * depthCells - 0.5;
    const double v = (1.0 - ndcY) / 2.0 * depthCells - 0.5;
    const int i = static_cast<int>(std::floor(u));
    const int j = static_cast<int>(std::floor(v));
    float nearest = 0.0f;
    for (int dj = 0; dj < 2; dj++) {
        for (int di = 0; di < 2; di++) {
            nearest = std::fmax(nearest, cell_depth(plot, scene, i + di, j + dj));
        }
    }
    return depth > nearest + depthSlack;
}

Plot* new_plot(const PlotArea& area, const PlotSettings& settings)
{
    Plot* plot = new (std::nothrow) Plot();
    if (plot != nullptr) {
        plot->area = area;
        plot->settings = settings;
    }
    return plot;
}

void free_plot(Plot* plot)
{
    delete plot;
}

static void close_path(Plot& plot, int brush)
{
    std::vector<PlotPoint>& open = plot.open[brush];
    if (open.size() >= 2) {
        plot.paths.push_back(PlotPath{static_cast<long>(plot.points.size()), static_cast<int>(open.size())});
        plot.points.insert(plot.points.end(), open.begin(), open.end());
    }
    open.clear();
}

// Each point in the region takes the colour of the pixel under it.
static void take_colours(std::vector<PlotPoint>& points, const PlotArea& area, const PictureRegion& region)
{
    for (PlotPoint& p : points) {
        const double u = (p.x - area.pictureXMm) / area.pictureWidthMm * region.renderWidth;
        const double v = (p.y - area.pictureYMm) / area.pictureHeightMm * region.renderHeight;
        const int x = static_cast<int>(std::floor(u)) - region.x;
        const int y = static_cast<int>(std::floor(v)) - region.y;
        if (x >= 0 && y >= 0 && x < region.width && y < region.height) {
            const unsigned char* rgb = region.rgb + (static_cast<size_t>(y) * region.width + x) * 3;
            p.rgb[0] = rgb[0];
            p.rgb[1] = rgb[1];
            p.rgb[2] = rgb[2];
        }
    }
}

void plot_take_colours(Plot& plot, const PictureRegion& region)
{
    close_open_paths(plot);
    take_colours(plot.points, plot.area, region);
}

void plot_clean(Plot& plot)
{
    plot.points.clear();
    plot.paths.clear();
    for (std::vector<PlotPoint>& open : plot.open) {
        open.clear();
    }
    plot.widthSum = 0.0;
    plot.widthCount = 0;
}

// The brush's newest point if it is drawn: on the page, with its stroke
// width (its colour comes from the picture, plot_take_colours); false when
// it is off the surface, turned away, hidden or outside the picture.
static bool drawn_point(Plot& plot, const SceneSampler& scene, const Painting& painting, const Brush& brush,
                        int slot, PlotPoint& point, double& width)
{
    const Vec3& position = brush.position[slot];
    Vec3 g;
    const double p[3] = {position.x, position.y, position.z};
    const float f = value_at(scene, p, g);
    if (!(surface_distance(f, g) <= painting.params.surfaceTolerance)) {
        return false;
    }
    const PlotCamera& c = plot.camera;
    const Vec3& n = brush.normal[slot];
    const double towardsEye = n.x * (c.eye[0] - p[0]) + n.y * (c.eye[1] - p[1]) + n.z * (c.eye[2] - p[2]);
    double e[3];
    to_eye(c, p, e);
    if (!(towardsEye > 0.0) || !(e[2] > 0.0)) {
        return false;
    }
    const double ndcX = c.focal * e[0] / e[2] + c.shiftX;
    const double ndcY = c.focal * e[1] / e[2] + c.shiftY;
    if (!(ndcX > -1.0 && ndcX < 1.0 && ndcY > -1.0 && ndcY < 1.0) || behind_surface(plot, scene, ndcX, ndcY, e[2])) {
        return false;
    }
    const PlotArea& a = plot.area;
    point.x = static_cast<float>(a.pictureXMm + (ndcX + 1.0) / 2.0 * a.pictureWidthMm);
    point.y = static_cast<float>(a.pictureYMm + (1.0 - ndcY) / 2.0 * a.pictureHeightMm);

    point.rgb[0] = 0;
    point.rgb[1] = 0;
    point.rgb[2] = 0;
    // A ribbon is the brush's width across, a tube twice that (its diameter).
    const double across = painting.params.style == paint ? 2.0 * brush.width[slot] : brush.width[slot];
    width = across * c.focal / e[2] / 2.0 * a.pictureWidthMm;
    return true;
}

void plot_frame(Plot& plot, const Painting& painting, const ViewParams& view)
{
    use_view(plot, view, painting.params.sceneId);
    const SceneSampler scene = painting_scene(painting, 0);
    const int slot = painting.currentSlot;
    const int ring = painting.params.ringLength;
    const int previous = (slot - 1 + ring) % ring;
    const size_t brushes = static_cast<size_t>(painting.params.brushCount);
    if (plot.open.size() < brushes) {
        plot.open.resize(brushes);
        plot.last.resize(brushes);
        plot.seen.resize(brushes, false);
    }
    for (int b = 0; b < painting.params.brushCount; b++) {
        const Brush& brush = painting.brushes[b];
        const Vec3& start = brush.position[previous];
        const Vec3& last = plot.last[b];
        if (!plot.seen[b] || start.x != last.x || start.y != last.y || start.z != last.z) {
            close_path(plot, b);
        }
        PlotPoint point;
        double width = 0.0;
        point.frame = plot.frames;
        point.brush = static_cast<unsigned short>(b);
        if (drawn_point(plot, scene, painting, brush, slot, point, width)) {
            plot.open[b].push_back(point);
            plot.widthSum += width;
            plot.widthCount++;
        } else {
            close_path(plot, b);
        }
        plot.last[b] = brush.position[slot];
        plot.seen[b] = true;
    }
    plot.frames++;
}

void close_open_paths(Plot& plot)
{
    for (size_t b = 0; b < plot.open.size(); b++) {
        close_path(plot, static_cast<int>(b));
    }
}

const std::vector<PlotPoint>& plot_points(const Plot& plot)
{
    return plot.points;
}

const std::vector<PlotPath>& plot_paths(const Plot& plot)
{
    return plot.paths;
}

const PlotArea& plot_area(const Plot& plot)
{
    return plot.area;
}

const PlotSettings& plot_settings(const Plot& plot)
{
    return plot.settings;
}

double plot_stroke_width(const Plot& plot)
{
    return plot.widthCount > 0 ? plot.widthSum / plot.widthCount : 0.0;
}
