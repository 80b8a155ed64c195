// Blob blends: each input value v becomes the density e^-v; the blended
// surface is where the (weighted) densities sum to 1.
#include <math.h>

#include "painter/field/field.h"

void blob_pair_blend(float values[3], Vec3 gradients[3])
{
    const float e0 = expf(-values[0]);
    const float e1 = expf(-values[1]);
    values[2] = e0 + e1;
    values[2] = values[2] - 1.0f;
    Vec3& g = gradients[2];
    g = Vec3{0.0f, 0.0f, 0.0f};
    g.x = g.x - gradients[0].x * e0;
    g.y = g.y - gradients[0].y * e0;
    g.z = g.z - gradients[0].z * e0;
    g.x = g.x - gradients[1].x * e1;
    g.y = g.y - gradients[1].y * e1;
    g.z = g.z - gradients[1].z * e1;
    values[0] = -values[2];
    gradients[0] = Vec3{-g.x, -g.y, -g.z};
}

// The input whose value is nearest zero; the earliest on ties.
static int nearest_input(const float values[], int n)
{
    int nearest = 0;
    for (int i = 1; i < n; i++) {
        if (fabsf(values[i]) < fabsf(values[nearest])) {
            nearest = i;
        }
    }
    return nearest;
}

void blob_blend(float values[], Vec3 gradients[], Rgba colours[],
                const int weights[], int n)
{
    Rgba& mixed = colours[n];
    Vec3& g = gradients[n];
    mixed = Rgba{0.0f, 0.0f, 0.0f, 0.0f};
    g = Vec3{0.0f, 0.0f, 0.0f};
    float weightTotal = 0.0f;
    float largestWeight = 0.0f;
    Rgba dominant = {0.0f, 0.0f, 0.0f, 0.0f};
    float value = 0.0f;
    for (int i = 0; i < n; i++) {
        const float density = expf(-values[i]);
        const float colourWeight = expf(-(values[i] * values[i]));
        if (colourWeight > largestWeight) {
            largestWeight = colourWeight;
            dominant = colours[i];
        }
        weightTotal = weightTotal + colourWeight;
        mixed.r = mixed.r + colourWeight * colours[i].r;
        mixed.g = mixed.g + colourWeight * colours[i].g;
        mixed.b = mixed.b + colourWeight * colours[i].b;
        mixed.a = mixed.a + colourWeight * colours[i].a;
        const float w = (float)weights[i];
        value = value + w * density;
        g.x = g.x - w * gradients[i].x * density;
        g.y = g.y - w * gradients[i].y * density;
        g.z = g.z - w * gradients[i].z * density;
    }
    values[n] = value - 1.0f;
    if (weightTotal > 0.0f) {
        mixed = Rgba{mixed.r / weightTotal, mixed.g / weightTotal,
                     mixed.b / weightTotal, mixed.a / weightTotal};
        const float a = dominant.a;
        mixed = Rgba{mixed.r * (1.0f - a) + a * dominant.r, mixed.g * (1.0f - a) + a * dominant.g,
                     mixed.b * (1.0f - a) + a * dominant.b, mixed.a * (1.0f - a) + a * dominant.a};
    } else {
        // Every colour weight underflowed (far from all inputs): no average
        // exists, so the surface nearest in field terms lends its colour.
        mixed = colours[nearest_input(values, n)];
    }
}
