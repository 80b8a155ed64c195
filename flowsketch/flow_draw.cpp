// Start markers and trajectory polylines; see flow_draw.h.
#include "flowsketch/flow_draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

static const double viewHalfSize = 0.5;  // the view spans -0.5 .. 0.5 on both axes

// Computed once, so that each marker vertex costs a few multiplications instead of a sine and a
// cosine.
const float markerCos = static_cast<float>(std::cos(markerStepAngle));
const float markerSin = static_cast<float>(std::sin(markerStepAngle));

void rotate_vector_2d(float& u, float& v, float c, float s)
{
    // The second formula needs u from before the turn. With c = 0 and s = 1, (1, 0) becomes (0,
    // 1); using the new u would give (0, 0).
    float oldU = u;
    u = c * oldU - s * v;
    v = s * oldU + c * v;
}

// Starts at (cx + r, cy) and turns by markerStepAngle for each further vertex. The first point is
// not repeated at the end, so the outline must be drawn as a GL_LINE_LOOP, which closes it.
void marker_vertices(float cx, float cy, float r, float vertices[markerVertexCount][2])
{
    float u = r;
    float v = 0.0f;
    for (int i = 0; i < markerVertexCount; i++) {
        vertices[i][0] = cx + u;
        vertices[i][1] = cy + v;
        rotate_vector_2d(u, v, markerCos, markerSin);
    }
}

void draw_circle(float cx, float cy, float r)
{
    float vertices[markerVertexCount][2];
    marker_vertices(cx, cy, r, vertices);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < markerVertexCount; i++) {
        glVertex2f(vertices[i][0], vertices[i][1]);
    }
    glEnd();
}

void draw_trajectory_store_immediate(const Sketch& sketch)
{
    for (int t = 0; t < sketch.trajectoryCount; t++) {
        const Trajectory& trajectory = sketch.trajectories[t];
        glColor3f(markerColour.r, markerColour.g, markerColour.b);
        // The marker sits on the first point, so every stored trajectory must have at least one.
        draw_circle(trajectory.points[0].x, trajectory.points[0].y, markerRadius);
        glColor3f(trajectoryColour.r, trajectoryColour.g, trajectoryColour.b);
        glBegin(GL_LINE_STRIP);
        for (int n = 0; n < trajectory.pointCount; n++) {
            glVertex2f(trajectory.points[n].x, trajectory.points[n].y);
        }
        glEnd();
    }
}

// The polylines are drawn straight from the store, whose points are pairs of
// floats back to back; the markers from one small array each, which
// glDrawArrays has read before it returns.
void draw_trajectory_store(const Sketch& sketch)
{
    draw_trajectories_from(sketch, 0);
}

// Draws the trajectories from index first on. A negative first counts as 0, and one at or beyond
// trajectoryCount draws nothing.
void draw_trajectories_from(const Sketch& sketch, int first)
{
    float marker[markerVertexCount][2];
    // Keeps the caller's vertex array enable from being changed by the lines below; the pop at the
    // end must stay paired with it.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (int t = first < 0 ? 0 : first; t < sketch.trajectoryCount; t++) {
        const Trajectory& trajectory = sketch.trajectories[t];
        marker_vertices(trajectory.points[0].x, trajectory.points[0].y, markerRadius, marker);
        glColor3f(markerColour.r, markerColour.g, markerColour.b);
        // Set again for every trajectory, because the polyline below points the vertex array into
        // the store.
        glVertexPointer(2, GL_FLOAT, 0, marker);
        glDrawArrays(GL_LINE_LOOP, 0, markerVertexCount);
        glColor3f(trajectoryColour.r, trajectoryColour.g, trajectoryColour.b);
        // The stride steps from one FlowPoint to the next, reading x and the float right after it
        // as y.
        glVertexPointer(2, GL_FLOAT, sizeof(FlowPoint), &trajectory.points[0].x);
        glDrawArrays(GL_LINE_STRIP, 0, trajectory.pointCount);
    }
    glPopClientAttrib();
}

void set_sketch_gl_state()
{
    glClearColor(backgroundColour.r, backgroundColour.g, backgroundColour.b, backgroundColour.a);
    glDisable(GL_DEPTH_TEST);
    // With lighting on, glColor3f would not set the line colours directly.
    glDisable(GL_LIGHTING);
}

void set_sketch_view(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    // gluOrtho2D multiplies the current matrix, so without this reset repeated calls would pile up
    // their scalings.
    glLoadIdentity();
    glViewport(0, 0, width, height);
    gluOrtho2D(-viewHalfSize, viewHalfSize, -viewHalfSize, viewHalfSize);
    // Leaves the modelview matrix current, which is the one draw_sketch then pushes and pops.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void draw_sketch(const Sketch& sketch)
{
    // Clears to the colour set by set_sketch_gl_state, which therefore has to run before the first
    // drawing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPushMatrix();
    draw_trajectory_store(sketch);
    glPopMatrix();
}
