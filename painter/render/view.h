// View settings and the camera shared by the painting and the rotate view.
//
// The camera looks at the scene origin from cameraDistance along the view
// axis, turned by angleX about x and then angleY about y. The angles are in
// tenths of a degree; only dragging in the rotate view changes them.
#ifndef PAINTER_RENDER_VIEW_H
#define PAINTER_RENDER_VIEW_H

struct ViewParams {
    int canvasWidth;       // window, viewport and canvas width in pixels
    int canvasHeight;      // window, viewport and canvas height in pixels
    float background[3];   // clear colour (alpha 0) and canvas fill colour
    float focalLength;     // fovy = atan(1 / focalLength) * 360 / 3.14 degrees
    float rotateFar;       // far clipping plane of the rotate view
    float cameraDistance;  // eye distance from the origin
    int angleX;            // rotation about x, tenths of a degree
    int angleY;            // rotation about y, tenths of a degree
};

constexpr ViewParams defaultViewParams = {
    800, 800, {0.5f, 0.4f, 0.3f}, 4.0f, 8.0f, 5.75f, -100, 450
};

extern ViewParams viewParams;

// Far plane of the painting camera.
const double paintFar = 10000.0;

// Vertical field of view of the camera in degrees (28.0867 for the default).
double view_fovy();

// Pushes the model-view matrix, then loads the camera into the projection
// and model-view matrices. The caller pops the model-view matrix after
// drawing. Leaves the model-view matrix current.
void apply_view_camera(double zFar);

#endif
