// Polyline simplification for vector output (SVG and pen plots): the
// Ramer-Douglas-Peucker algorithm, and the cut of a settled tail.
//
// simplify_polyline keeps the first and the last point and, between two
// kept points, the point farthest from the segment joining them whenever
// it lies farther than tolerance from it, recursively; every dropped point
// lies within tolerance of the segment of kept points around it, so the
// simplified polyline stays within tolerance of the original everywhere.
// Distances are to the segment (not the whole line), so a path that comes
// back to its start keeps its far end. The arithmetic is plain double
// additions, subtractions, multiplications, divisions and comparisons (no
// square root, no library function), so every platform keeps the same
// points. Ties keep the earlier point.
//
// settled_length gives the length of the polyline once its settled tail is
// cut: a path that has come to rest (a trajectory at a sink of its field)
// keeps adding points that all lie within tolerance of where it came to
// rest, and those add nothing. Neither function allocates: the caller gives
// the work arrays.
#ifndef COMMON_POLYLINE_SIMPLIFY_H
#define COMMON_POLYLINE_SIMPLIFY_H

struct Point2 {
    double x;
    double y;
};

// Writes the indices of the points kept, in increasing order, to kept
// (count of them at most) and returns how many there are: 1 for a single
// point, 0 for none. stack holds at least 2 * count ints of work. A
// tolerance of 0 or below keeps every point but those exactly on the
// segment around them.
int simplify_polyline(const Point2* points, int count, double tolerance, int* kept, int* stack);

// The number of points of the polyline that matter once it has settled:
// m + 1 for the smallest m such that every point from m on, and every
// point from any later m' on, lies within tolerance of point m (of m');
// count when not even the last two points are that close. (Measured
// against the box around those points: a little short of the tolerance
// may count as beyond it, never the other way.) At
// least 1 for a count of 1 or more, 0 for none.
int settled_length(const Point2* points, int count, double tolerance);

#endif
