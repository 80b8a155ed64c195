// The frame step; see brush.h.
#include "painter/brush/brush.h"

void frame_step()
{
}
