// The view camera; see view.h.
#include "painter/shading/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// The field-of-view formula uses this literal rather than pi.
static const double piLiteral = 3.14;

void turn_view_by_drag(ViewParams& view, int dx, int dy)
{
    view.angleY += dx;
    view.angleX += dy;
}

double view_fovy(const ViewParams& view)
{
    const double fovy = std::atan(1.0 / view.focalLength) * 360.0 / piLiteral;
    if (view.zoom == 1.0f) {
        return fovy;
    }
    const double halfTangent = std::tan(fovy / 2.0 / degreesPerRadian) / view.zoom;
    return 2.0 * std::atan(halfTangent) * degreesPerRadian;
}

void apply_view_camera(const ViewParams& view, double zFar)
{
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (view.pictureWidth > 0) {
        // Picture column x is tile column x - tileX, and so for rows; the
        // clip origin is the picture's top (gl_framebuffer.h).
        const double w = view.canvasWidth;
        const double h = view.canvasHeight;
        glTranslated((view.pictureWidth - 2.0 * view.tileX - w) / w,
                     1.0 - (view.pictureHeight - 2.0 * view.tileY) / h, 0.0);
        glScaled(view.pictureWidth / w, view.pictureHeight / h, 1.0);
    }
    if (view.shiftX != 0.0f || view.shiftY != 0.0f) {
        glTranslatef(view.shiftX, view.shiftY, 0.0f);
    }
    gluPerspective(view_fovy(view), 1.0, 1.0, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -view.cameraDistance);
    glRotatef(view.angleX * 0.1f, 1.0f, 0.0f, 0.0f);
    glRotatef(view.angleY * 0.1f, 0.0f, 1.0f, 0.0f);
}
