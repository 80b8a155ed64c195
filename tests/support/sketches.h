// Sketches a test owns for a scope: make_sketch() is new_sketch() with
// free_sketch() when the holder goes; nullptr when there is no memory. And
// the check every traced trajectory must pass. Link vp_flow_field.
#ifndef TESTS_SUPPORT_SKETCHES_H
#define TESTS_SUPPORT_SKETCHES_H

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "flowsketch/flow_field.h"

using SketchHolder = std::unique_ptr<Sketch, void (*)(Sketch*)>;

inline SketchHolder make_sketch()
{
    return SketchHolder(new_sketch(), free_sketch);
}

// Trajectory i of a store: 1 to maxTrajectoryPoints points, every stored
// point finite (the one past the end too, when there is room for it), and
// every point after the start inside |x| + |y| <= 1.
// Fatal failures: call it under ASSERT_NO_FATAL_FAILURE.
inline void check_stored_trajectory(const Trajectory& t, int i)
{
    ASSERT_GE(t.pointCount, 1) << "trajectory " << i;
    ASSERT_LE(t.pointCount, maxTrajectoryPoints) << "trajectory " << i;
    const int stored = t.pointCount < maxTrajectoryPoints ? t.pointCount + 1 : t.pointCount;
    for (int n = 0; n < stored; n++) {
        ASSERT_TRUE(std::isfinite(t.points[n].x) && std::isfinite(t.points[n].y))
            << "trajectory " << i << " point " << n;
    }
    for (int n = 1; n < t.pointCount; n++) {
        ASSERT_LE(std::fabs(t.points[n].x) + std::fabs(t.points[n].y), 1.0f)
            << "trajectory " << i << " point " << n;
    }
}

#endif
