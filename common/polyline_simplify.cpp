// Polyline simplification; see polyline_simplify.h.
#include "common/polyline_simplify.h"

// Squared distance from p to the segment a-b.
static double segment_distance_squared(const Point2& p, const Point2& a, const Point2& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = 0.0;
    if (length > 0.0) {
        t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    }
    const double ex = p.x - (a.x + t * dx);
    const double ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// The stack holds pairs (first, last) of spans still to look at; the left
// span is pushed last, so spans come off in order along the polyline and
// each span's first point is emitted as the span is accepted.
int simplify_polyline(const Point2* points, int count, double tolerance, int* kept, int* stack)
{
    if (count <= 0) {
        return 0;
    }
    if (count == 1) {
        kept[0] = 0;
        return 1;
    }
    const double limit = tolerance > 0.0 ? tolerance * tolerance : 0.0;
    int keptCount = 0;
    int depth = 0;
    stack[depth++] = 0;
    stack[depth++] = count - 1;
    while (depth > 0) {
        const int last = stack[--depth];
        const int first = stack[--depth];
        int farthest = -1;
        double farthestDistance = limit;
        for (int i = first + 1; i < last; i++) {
            const double d = segment_distance_squared(points[i], points[first], points[last]);
            if (d > farthestDistance) {
                farthest = i;
                farthestDistance = d;
            }
        }
        if (farthest < 0) {
            kept[keptCount++] = first;
        } else {
            stack[depth++] = farthest;
            stack[depth++] = last;
            stack[depth++] = first;
            stack[depth++] = farthest;
        }
    }
    kept[keptCount++] = count - 1;
    return keptCount;
}

static double larger(double a, double b)
{
    return a > b ? a : b;
}

static double smaller(double a, double b)
{
    return a < b ? a : b;
}

// The suffix's bounding box grows point by point from the end; p is within
// tolerance of every point of it when the box's farthest corner is.
int settled_length(const Point2* points, int count, double tolerance)
{
    if (count <= 1) {
        return count < 0 ? 0 : count;
    }
    const double limit = tolerance > 0.0 ? tolerance * tolerance : 0.0;
    double minX = points[count - 1].x;
    double maxX = minX;
    double minY = points[count - 1].y;
    double maxY = minY;
    int start = count - 1;
    for (int m = count - 2; m >= 0; m--) {
        const Point2& p = points[m];
        const double lowX = smaller(p.x, minX);
        const double highX = larger(p.x, maxX);
        const double lowY = smaller(p.y, minY);
        const double highY = larger(p.y, maxY);
        const double dx = larger(p.x - lowX, highX - p.x);
        const double dy = larger(p.y - lowY, highY - p.y);
        if (dx * dx + dy * dy > limit) {
            break;
        }
        minX = lowX;
        maxX = highX;
        minY = lowY;
        maxY = highY;
        start = m;
    }
    return start == count - 1 ? count : start + 1;
}
