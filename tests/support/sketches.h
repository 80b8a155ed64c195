// Sketches a test owns for a scope: make_sketch() is new_sketch() with
// free_sketch() when the holder goes; nullptr when there is no memory.
// Link vp_flow_field.
#ifndef TESTS_SUPPORT_SKETCHES_H
#define TESTS_SUPPORT_SKETCHES_H

#include <memory>

#include "flowsketch/flow_field.h"

using SketchHolder = std::unique_ptr<Sketch, void (*)(Sketch*)>;

inline SketchHolder make_sketch()
{
    return SketchHolder(new_sketch(), free_sketch);
}

#endif
