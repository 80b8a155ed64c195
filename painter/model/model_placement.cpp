// Where a model stands in a scene; see model_placement.h.
#include "painter/model/model_placement.h"

#include <cmath>

#include "painter/model/model_grids.h"

// Builds a model's placement and carries points between model and scene with it. model_placement
// picks scale and pivot and multiplies three single-axis turns in double precision before storing
// the product as floats. placed_point applies the placement and model_point undoes it in reverse
// order. placed_model_sample takes a scene point back into the model, samples the grids there and
// brings distance and gradient forward again.
static const double radiansPerDegree = 3.14159265358979323846 / 180.0;

// a x b, 3 x 3.
static void multiply(const double a[3][3], const double b[3][3], double out[3][3])
{
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
    }
}

// The turn about one axis by degrees.
static void axis_turn(int axis, double degrees, double out[3][3])
{
    const double c = std::cos(degrees * radiansPerDegree);
    const double s = std::sin(degrees * radiansPerDegree);
    // The other two axes in cyclic order, so the four entries below suit every axis. For y (axis
    // 1) a is 2 and b is 0, which puts s at row 0, column 2 and -s at row 2, column 0.
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            out[i][j] = i == j ? 1.0 : 0.0;
        }
    }
    out[a][a] = c;
    out[a][b] = -s;
    out[b][a] = s;
    out[b][b] = c;
}

ModelPlacement model_placement(const ModelBox& box, bool fitted, float size, const Vec3& centre,
                               const Vec3& turnDegrees)
{
    ModelPlacement p;
    const float side = std::fmax(box.high.x - box.low.x,
                                 std::fmax(box.high.y - box.low.y, box.high.z - box.low.z));
    // A fitted box needs some extent, as its largest side divides: sides 2, 4 and 1 with size 2
    // give scale 0.5.
    p.scale = fitted ? size / side : 1.0f;
    p.pivot = fitted ? Vec3{0.5f * (box.low.x + box.high.x), 0.5f * (box.low.y + box.high.y),
                            0.5f * (box.low.z + box.high.z)}
                     : Vec3{0.0f, 0.0f, 0.0f};
    p.centre = centre;
    // About x first, then y, then z: R = Rz Ry Rx.
    double rx[3][3];
    double ry[3][3];
    double rz[3][3];
    double zy[3][3];
    double r[3][3];
    axis_turn(0, turnDegrees.x, rx);
    axis_turn(1, turnDegrees.y, ry);
    axis_turn(2, turnDegrees.z, rz);
    multiply(rz, ry, zy);
    multiply(zy, rx, r);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            p.turn[i][j] = static_cast<float>(r[i][j]);
        }
    }
    return p;
}

static Vec3 turned(const float m[3][3], const Vec3& v)
{
    return Vec3{m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// R^T v: the turn undone.
static Vec3 turned_back(const float m[3][3], const Vec3& v)
{
    // Reading m by columns inverts it only because it is a pure turn, so the scale must stay out
    // of the matrix.
    return Vec3{m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
                m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Vec3 placed_point(const ModelPlacement& placement, const Vec3& m)
{
    const float s = placement.scale;
    // With pivot (1, 0, 0), scale 2 and 90 degrees about z, the point (2, 0, 0) becomes (2, 0, 0)
    // after scaling and (0, 2, 0) after the turn, before the centre is added.
    const Vec3 r = turned(placement.turn, Vec3{(m.x - placement.pivot.x) * s,
                                               (m.y - placement.pivot.y) * s,
                                               (m.z - placement.pivot.z) * s});
    return Vec3{r.x + placement.centre.x, r.y + placement.centre.y, r.z + placement.centre.z};
}

Vec3 model_point(const ModelPlacement& placement, const Vec3& p)
{
    const Vec3 back = turned_back(placement.turn, Vec3{p.x - placement.centre.x,
                                                       p.y - placement.centre.y,
                                                       p.z - placement.centre.z});
    const float s = placement.scale;
    return Vec3{back.x / s + placement.pivot.x, back.y / s + placement.pivot.y,
                back.z / s + placement.pivot.z};
}

float placed_model_sample(const ModelGrids& grids, const ModelPlacement& placement,
                          const Vec3& p, Vec3& gradient)
{
    Vec3 g;
    const float value = model_grids_sample(grids, model_point(placement, p), g);
    // The gradient is turned but not scaled: the distance grows by the scale while a scene step
    // shrinks by it in the model, and the two cancel.
    gradient = turned(placement.turn, g);
    return value * placement.scale;
}
