// Framing a scene's surface; see framing.h.
#include "painter/scenes/scene_field.h"
#include "painter/shading/framing.h"

#include <cmath>

// Finds where a scene's surface appears in the picture and derives a zoom and shift from it.
// surface_extent samples the field over a cubic grid, turns each sign change between neighbouring
// grid points into a surface point, and passes it to project, which widens one bounding rectangle.
// That rectangle is measured without the view's present zoom or shift, so framing a view again
// does not build on its earlier framing. frame_extent writes the zoom and shift from the rectangle
// but bounds only the zoom; limit_framing, run afterwards, bounds the shifts too.
struct Camera {
    double cosX, sinX, cosY, sinY;  // the view's two turns
    double distance;
    double focal;                   // cot of half the field of view at zoom 1
};

// The view's angles count tenths of a degree: an angleX of 900 is a turn of 90 degrees.
static Camera camera_of(const ViewParams& view)
{
    ViewParams unzoomed = view;
    unzoomed.zoom = 1.0f;
    const double ax = view.angleX * 0.1 / degreesPerRadian;
    const double ay = view.angleY * 0.1 / degreesPerRadian;
    const double halfFovy = view_fovy(unzoomed) / 2.0 / degreesPerRadian;
    return Camera{std::cos(ax), std::sin(ax), std::cos(ay), std::sin(ay), view.cameraDistance,
                  1.0 / std::tan(halfFovy)};
}

// The camera's model-view: the turn about y, then about x, then the eye
// back along z; then the perspective divide.
static void project(const Camera& c, double x, double y, double z, PictureExtent& extent)
{
    const double x1 = x * c.cosY + z * c.sinY;
    const double z1 = -x * c.sinY + z * c.cosY;
    const double y2 = y * c.cosX - z1 * c.sinX;
    const double z2 = y * c.sinX + z1 * c.cosX - c.distance;
    // Refusing zero as well keeps the divisions below from dividing by zero.
    if (z2 >= 0.0) {
        return;  // behind the eye
    }
    const float px = static_cast<float>(c.focal * x1 / -z2);
    const float py = static_cast<float>(c.focal * y2 / -z2);
    // The first point sets all four bounds; widening from the initial zeros would force the
    // picture's centre into every extent.
    if (!extent.found) {
        extent = PictureExtent{true, px, px, py, py};
        return;
    }
    extent.left = px < extent.left ? px : extent.left;
    extent.right = px > extent.right ? px : extent.right;
    extent.bottom = py < extent.bottom ? py : extent.bottom;
    extent.top = py > extent.top ? py : extent.top;
}

struct Grid {
    SceneSampler scene;
    double reach;

    // Runs from -reach at i = 0 through 0 at i = 32 to reach at i = 64; with a reach of 2 the
    // points lie 0.0625 apart.
    double coordinate(int i) const { return reach * (-1.0 + 2.0 * i / framingCells); }
};

static float value_at(const Grid& grid, int i, int j, int k)
{
    const Vec3 p = {static_cast<float>(grid.coordinate(i)), static_cast<float>(grid.coordinate(j)),
                    static_cast<float>(grid.coordinate(k))};
    Vec3 g;
    Rgba c = defaultRowColour;  // the update stage's fill colour
    return sample_scene(grid.scene, p, g, c);
}

// The grid's values, framingCells + 1 a side.
static const int gridSide = framingCells + 1;

PictureExtent surface_extent(const SceneSampler& scene, float reach, const ViewParams& view)
{
    // 65 points a side make 274625 floats, about 1.1 MB, hence the heap rather than the stack.
    static_assert(gridSide * gridSide * gridSide < 300000, "framing grid too fine");
    const Grid grid = {scene, reach};
    float* values = new float[gridSide * gridSide * gridSide];
    for (int i = 0; i < gridSide; i++) {
        for (int j = 0; j < gridSide; j++) {
            for (int k = 0; k < gridSide; k++) {
                values[(i * gridSide + j) * gridSide + k] = value_at(grid, i, j, k);
            }
        }
    }
    const Camera camera = camera_of(view);
    PictureExtent extent = {false, 0.0f, 0.0f, 0.0f, 0.0f};
    // Looking only one step forward along each axis visits every grid edge once.
    const int steps[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < gridSide; i++) {
        for (int j = 0; j < gridSide; j++) {
            for (int k = 0; k < gridSide; k++) {
                const float a = values[(i * gridSide + j) * gridSide + k];
                for (const int* s : steps) {
                    const int ni = i + s[0];
                    const int nj = j + s[1];
                    const int nk = k + s[2];
                    if (ni >= gridSide || nj >= gridSide || nk >= gridSide) {
                        continue;
                    }
                    const float b = values[(ni * gridSide + nj) * gridSide + nk];
                    // Past this test a and b lie on different sides of zero, so a - b below cannot
                    // be zero.
                    if ((a <= 0.0f) == (b <= 0.0f) || !std::isfinite(a) || !std::isfinite(b)) {
                        continue;
                    }
                    // The fraction of the way from a to b where the value crosses zero: a = 0.3
                    // and b = -0.1 give 0.75.
                    const double t = a / (static_cast<double>(a) - b);
                    project(camera, grid.coordinate(i) + t * (grid.coordinate(ni) - grid.coordinate(i)),
                            grid.coordinate(j) + t * (grid.coordinate(nj) - grid.coordinate(j)),
                            grid.coordinate(k) + t * (grid.coordinate(nk) - grid.coordinate(k)),
                            extent);
                }
            }
        }
    }
    delete[] values;
    return extent;
}

// An extent of -0.2 to 0.6 across and -0.1 to 0.3 up has half = 0.4; a fill of 0.8 gives zoom 2
// and shifts -0.4 and -0.2, zoom bounds permitting.
void frame_extent(const PictureExtent& extent, float fill, ViewParams& view)
{
    if (!extent.found) {
        return;
    }
    const float half = std::fmax(extent.right - extent.left, extent.top - extent.bottom) / 2.0f;
    // Written as a negation so that NaN returns too, along with the zero size of a single point.
    if (!(half > 0.0f)) {
        return;
    }
    float zoom = fill / half;
    // Bounded before the shifts are worked out, so they centre the extent at the zoom really used.
    zoom = zoom < minZoom ? minZoom : (zoom > maxZoom ? maxZoom : zoom);
    view.zoom = zoom;
    view.shiftX = -zoom * (extent.left + extent.right) / 2.0f;
    view.shiftY = -zoom * (extent.bottom + extent.top) / 2.0f;
}

static float clamped(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

void limit_framing(ViewParams& view)
{
    const float largestShift = std::fmax(std::fabs(view.shiftX), std::fabs(view.shiftY));
    // The smaller ratio satisfies both bounds: a shift of twice maxShift gives 0.5, halving the
    // zoom and both shifts unless the zoom needs a stronger cut.
    const float scale = std::fmin(largestShift > maxShift ? maxShift / largestShift : 1.0f,
                                  view.zoom > maxZoom ? maxZoom / view.zoom : 1.0f);
    if (scale < 1.0f) {
        view.zoom *= scale;
        view.shiftX *= scale;
        view.shiftY *= scale;
    }
    // Rounding may leave a scaled value a step beyond its bound.
    view.zoom = clamped(view.zoom, minZoom, maxZoom);
    view.shiftX = clamped(view.shiftX, -maxShift, maxShift);
    view.shiftY = clamped(view.shiftY, -maxShift, maxShift);
}
