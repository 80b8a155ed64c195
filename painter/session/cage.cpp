// The orientation cage; see cage.h.
#include "painter/session/cage.h"

#include <GL/gl.h>

static const float cageColour[4] = {0.2f, 0.2f, 0.2f, 1.0f};
static const float lattice[3] = {-1.0f, 0.0f, 1.0f};

// Segment families in drawing order: the axis each family runs along, then
// the outer and inner axes that its two fixed coordinates vary over.
static const int families[3][3] = {
    // along, outer, inner
    {2, 0, 1},  // z-lines over x, then y
    {1, 0, 2},  // y-lines over x, then z
    {0, 1, 2},  // x-lines over y, then z
};

void draw_orientation_cage()
{
    glColor4fv(cageColour);
    for (const int* family : families) {
        for (float outer : lattice) {
            for (float inner : lattice) {
                float from[3];
                float to[3];
                from[family[1]] = to[family[1]] = outer;
                from[family[2]] = to[family[2]] = inner;
                from[family[0]] = -1.0f;
                to[family[0]] = 1.0f;
                glBegin(GL_LINES);
                glVertex3fv(from);
                glVertex3fv(to);
                glEnd();
            }
        }
    }
}
