// View settings and the camera shared by the painting and the rotate view.
//
// The camera looks at the scene origin from cameraDistance along the view
// axis, turned by angleX about x and then angleY about y. The angles are in
// tenths of a degree; dragging in the rotate view changes them. A zoom
// narrows the field of view (the perspective stays), a shift moves the
// picture in the frame; at zoom 1 and no shift the camera is the window's.
// Each painting session holds its own ViewParams.
#ifndef PAINTER_SHADING_VIEW_H
#define PAINTER_SHADING_VIEW_H

struct ViewParams {
    int canvasWidth;       // window, viewport and canvas width in pixels
    int canvasHeight;      // window, viewport and canvas height in pixels
    float background[3];   // clear colour (alpha 0) and canvas fill colour
    float focalLength;     // fovy = atan(1 / focalLength) * 360 / 3.14 degrees
    float rotateFar;       // far clipping plane of the rotate view
    float cameraDistance;  // eye distance from the origin
    int angleX;            // rotation about x, tenths of a degree
    int angleY;            // rotation about y, tenths of a degree
    float zoom = 1.0f;     // above 1 closer: the field of view's tangent divided by it
    float shiftX = 0.0f;   // the picture moved across the frame, in its half-widths
    float shiftY = 0.0f;   // and half-heights, after the zoom
    // A tile of a larger picture: the drawable (canvasWidth x canvasHeight)
    // holds the pixels of a pictureWidth x pictureHeight picture from
    // column tileX and row tileY (from the top). A pictureWidth of 0 is the
    // whole picture, drawn exactly as without these.
    int pictureWidth = 0;
    int pictureHeight = 0;
    int tileX = 0;
    int tileY = 0;
};

// The window's view: zoom 1 and no shift give its camera exactly.
constexpr ViewParams defaultViewParams = {
    800, 800, {0.5f, 0.4f, 0.3f}, 4.0f, 8.0f, 5.75f, -100, 450
};

// Zoom and shift within these; a larger zoom has no picture left to show.
const float minZoom = 0.01f;
const float maxZoom = 100.0f;
const float maxShift = 10.0f;

// Far plane of the painting camera.
const double paintFar = 10000.0;

// 180 / pi, for the camera's turns between radians and degrees.
const double degreesPerRadian = 57.29577951308232;

// Turns the view as a drag of dx, dy pixels in the rotate view does: a
// tenth of a degree a pixel, across about y, up and down about x.
void turn_view_by_drag(ViewParams& view, int dx, int dy);

// Vertical field of view of the camera in degrees (28.0867 for the default).
double view_fovy(const ViewParams& view);

// Pushes the model-view matrix, then loads the camera into the projection
// and model-view matrices; for a tile, the projection first scales and
// moves the picture so that the tile's part of it fills the drawable. The caller pops the model-view matrix after
// drawing. Leaves the model-view matrix current.
void apply_view_camera(const ViewParams& view, double zFar);

#endif
