// The view camera; see view.h.
#include "painter/render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// The field-of-view formula uses this literal rather than pi.
static const double piLiteral = 3.14;

ViewParams viewParams = defaultViewParams;

double view_fovy()
{
    return std::atan(1.0 / viewParams.focalLength) * 360.0 / piLiteral;
}

void apply_view_camera(double zFar)
{
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(view_fovy(), 1.0, 1.0, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -viewParams.cameraDistance);
    glRotatef(viewParams.angleX * 0.1f, 1.0f, 0.0f, 0.0f);
    glRotatef(viewParams.angleY * 0.1f, 0.0f, 1.0f, 0.0f);
}
