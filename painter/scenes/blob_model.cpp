// The blended ellipsoid models; see blob_model.h.
#include "painter/scenes/blob_model.h"

// The result keeps a pointer to the rows and a copy of nothing but the frames, so centres, colours
// and weights are still read from the caller's table at every sample. Frames past count stay zero.
PreparedBlobModel prepare_blob_model(const BlobComponent components[], int count)
{
    PreparedBlobModel model = {};
    model.rows = components;
    model.count = count;
    for (int i = 0; i < count; ++i) {
        model.frames[i] = ellipsoid_frame(components[i].axes, components[i].radii);
    }
    return model;
}

float prepared_blob_model_field(const PreparedBlobModel& model, const Vec3& position,
                                Vec3& gradient, Rgba& colour)
{
    // One slot more than the rows: blended_sample finds the result in slot count, so a full model
    // of 14 rows uses slots 0 to 13 as inputs and slot 14 for the blend. The weights need no such
    // slot.
    float values[maxBlobComponents + 1];
    Vec3 gradients[maxBlobComponents + 1];
    Rgba colours[maxBlobComponents + 1];
    int weights[maxBlobComponents];

    const int count = model.count;
    for (int i = 0; i < count; ++i) {
        const BlobComponent& component = model.rows[i];
        colours[i] = component.colour;
        values[i] = ellipsoid_frame_field(position, gradients[i], colours[i], component.centre,
                                          model.frames[i]);
        weights[i] = component.weight;
    }
    return blended_sample(values, gradients, colours, weights, count, gradient, colour);
}

float blended_sample(float values[], Vec3 gradients[], Rgba colours[], const int weights[],
                     int count, Vec3& gradient, Rgba& colour)
{
    // Slot count is written here, so the caller's three arrays must hold count + 1 entries; their
    // contents are working space, not to be reused afterwards.
    blob_blend(values, gradients, colours, weights, count);
    // The blend is positive inside; the sample follows the usual sign.
    float value = values[count];
    // A blend of 0.5, inside, becomes -0.5, and the gradient turns with it so that it still
    // belongs to the value. The value is a local copy, but the gradient is flipped in the caller's
    // array.
    field_negate(value, gradients[count]);
    gradient = gradients[count];
    colour = colours[count];
    return value;
}

float blob_model_field(const BlobComponent components[], int count, const Vec3& position,
                       Vec3& gradient, Rgba& colour)
{
    const PreparedBlobModel model = prepare_blob_model(components, count);
    return prepared_blob_model_field(model, position, gradient, colour);
}
