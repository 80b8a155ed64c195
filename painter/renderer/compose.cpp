// The transparent picture; see compose.h.
#include "painter/renderer/compose.h"

// Recovers each pixel's alpha and colour from its values on black and on white, in whole numbers.
void compose_transparent(const unsigned char* k, const unsigned char* w, unsigned char* rgba,
                         size_t pixels)
{
    for (size_t i = 0; i < pixels; i++) {
        int difference = 0;
        for (int c = 0; c < 3; c++) {
            difference += w[3 * i + c] - k[3 * i + c];
        }
        const int alpha = 255 - (difference + 1) / 3;
        const int a = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
        for (int c = 0; c < 3; c++) {
            // Rounds to nearest: k 50 and w 205 in every channel give a = 100 and colour (12750 +
            // 50) / 100 = 128.
            const int colour = a == 0 ? 0 : (k[3 * i + c] * 255 + a / 2) / a;
            rgba[4 * i + c] = static_cast<unsigned char>(colour > 255 ? 255 : colour);
        }
        rgba[4 * i + 3] = static_cast<unsigned char>(a);
    }
}
