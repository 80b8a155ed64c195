// The blended ellipsoid models; see blob_model.h.
#include "painter/scenes/blob_model.h"

float blob_model_field(const BlobComponent components[], int count, const Vec3& position,
                       Vec3& gradient, Rgba& colour)
{
    float values[maxBlobComponents + 1];
    Vec3 gradients[maxBlobComponents + 1];
    Rgba colours[maxBlobComponents + 1];
    int weights[maxBlobComponents];

    for (int i = 0; i < count; ++i) {
        const BlobComponent& component = components[i];
        // A fresh copy: the ellipsoid normalises its axes in place.
        Vec3 axes[2] = {component.axes[0], component.axes[1]};
        colours[i] = component.colour;
        values[i] = ellipsoid_field(position, gradients[i], colours[i], component.centre, axes,
                                    component.radii);
        weights[i] = component.weight;
    }
    blob_blend(values, gradients, colours, weights, count);

    // The blend is positive inside; the model follows the usual sign.
    float value = values[count];
    field_negate(value, gradients[count]);
    gradient = gradients[count];
    colour = colours[count];
    return value;
}
