/*
 * Pins down two blends that sum e^-v over the input field values. blob_pair_blend takes its inputs
 * in slots 0 and 1, and leaves 1 minus the sum in slot 0 and the negation of that in slot 2.
 * blob_blend takes n weighted inputs and writes the weighted sum minus 1 to slot n, leaving the
 * inputs alone, so its sign is that of the pair's slot 2. The colour in slot n favours the input
 * whose value is nearest zero, even when all of them are far from it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "painter/field/field.h"
#include "tests/support/near.h"
#include "tests/support/case_name.h"

namespace {

const Rgba red = {1.0f, 0.0f, 0.0f, 0.5f};
const Rgba blue = {0.0f, 0.0f, 1.0f, 0.5f};

TEST(BlobPairBlend, SurfaceInputsGiveMinusOneAndSummedGradients)
{
    // Slot 2 starts with junk that must be overwritten, not added to. With both inputs on the
    // surface, e^0 + e^0 gives 1 - 2 = -1 in slot 0.
    float values[3] = {0.0f, 0.0f, 7.0f};
    Vec3 gradients[3] = {{1.0f, 2.0f, 3.0f}, {-0.5f, 0.25f, 4.0f}, {9.0f, 9.0f, 9.0f}};
    const Vec3 input1 = gradients[1];
    blob_pair_blend(values, gradients);
    EXPECT_FLOAT_EQ(values[0], -1.0f);
    EXPECT_VEC3_NEAR(gradients[0], (Vec3{0.5f, 2.25f, 7.0f}));
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_TRUE(same_bits(gradients[1], input1));
    EXPECT_FLOAT_EQ(values[2], 1.0f);
    EXPECT_VEC3_NEAR(gradients[2], (Vec3{-0.5f, -2.25f, -7.0f}));
}

TEST(BlobPairBlend, WeighsEachGradientByItsDensity)
{
    struct Case {
        float v0, v1;
        float value;  // 1 - e^-v0 - e^-v1
        float e0, e1;
    } cases[] = {
        {1.0f, 1.0f, 0.26424112f, 0.36787944f, 0.36787944f},
        {0.5f, -0.25f, -0.89055608f, 0.60653066f, 1.28402542f},
    };
    for (const Case& c : cases) {
        float values[3] = {c.v0, c.v1, 0.0f};
        Vec3 gradients[3] = {{1.0f, 0.0f, -2.0f}, {0.0f, 3.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
        blob_pair_blend(values, gradients);
        EXPECT_FIELD_NEAR(values[0], c.value);
        EXPECT_VEC3_NEAR(gradients[0], (Vec3{c.e0, 3.0f * c.e1, -2.0f * c.e0 + c.e1}));
        EXPECT_EQ(values[1], c.v1);
    }
}

// Results of one blend of up to three inputs.
struct BlendCase {
    const char* name;
    int n;
    float values[3];
    // These scale the value and gradient but not the colour: the row with weight -2 expects the
    // same colour as NearerInputDominates, whose weights are both 1.
    int weights[3];
    Rgba colours[3];
    float value;
    Rgba colour;
};

// The colours fit shares proportional to e^(-v*v), then a mix of that average with the dominant
// colour by the dominant alpha. For v = 0 and 1 the shares are 0.731 and 0.269; with alpha 0.5,
// red is 0.5 * 0.731 + 0.5 = 0.866 and blue is 0.134.
const BlendCase blendCases[] = {
    {"SingleInputOnSurfaceKeepsItsColour", 1, {0.0f}, {1},
     {{0.3f, 0.6f, 0.9f, 0.25f}}, 0.0f, {0.3f, 0.6f, 0.9f, 0.25f}},
    {"SingleInputOffSurface", 1, {0.7f}, {1},
     {{0.3f, 0.6f, 0.9f, 0.25f}}, -0.50341470f, {0.3f, 0.6f, 0.9f, 0.25f}},
    {"NearerInputDominates", 2, {0.0f, 1.0f}, {1, 1}, {red, blue},
     0.36787944f, {0.86552928f, 0.0f, 0.13447072f, 0.5f}},
    {"EqualWeightsFirstDominates", 2, {0.5f, 0.5f}, {1, 1}, {red, blue},
     0.21306132f, {0.75f, 0.0f, 0.25f, 0.5f}},
    // Colour weights tie (v = 0.5 and -0.5): the first stays dominant, so its
    // alpha 0.5 mixes; the second (alpha 1) would return pure blue.
    {"ColourWeightTieFirstDominatesAlphaMixed", 2, {0.5f, -0.5f}, {1, 1},
     {red, {0.0f, 0.0f, 1.0f, 1.0f}}, 1.25525193f, {0.75f, 0.0f, 0.25f, 0.625f}},
    {"MiddleInputDominatesWithItsAlpha", 3, {2.0f, 0.1f, -0.3f}, {1, 1, 1},
     {{1.0f, 0.0f, 0.0f, 0.2f}, {0.0f, 1.0f, 0.0f, 0.6f}, {0.0f, 0.0f, 1.0f, 0.4f}},
     1.39003151f, {0.00381120f, 0.80601395f, 0.19017485f, 0.56044055f}},
    {"CarvingWeightMinusTwo", 2, {0.0f, -1.0f}, {-2, 1}, {red, blue},
     -0.28171817f, {0.86552928f, 0.0f, 0.13447072f, 0.5f}},
};

class BlobBlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlobBlendTest, GivesWeightedValueTrueGradientAndMixedColour)
{
    const BlendCase& c = GetParam();
    // One slot more than the three inputs, for the result at index n.
    float values[4];
    Vec3 gradients[4];
    Rgba colours[4];
    const Vec3 inputGradients[3] = {{1.0f, -1.0f, 0.5f}, {0.0f, 2.0f, -3.0f}, {4.0f, 0.0f, 1.0f}};
    for (int i = 0; i < c.n; i++) {
        values[i] = c.values[i];
        gradients[i] = inputGradients[i];
        colours[i] = c.colours[i];
    }
    // Junk in the result slot shows up if the blend adds to it instead of setting it.
    values[c.n] = 123.0f;
    gradients[c.n] = Vec3{7.0f, 7.0f, 7.0f};
    colours[c.n] = Rgba{7.0f, 7.0f, 7.0f, 7.0f};

    blob_blend(values, gradients, colours, c.weights, c.n);

    Vec3 expectedGradient = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < c.n; i++) {
        // The derivative of weight * e^-v is -weight * e^-v times the gradient of v, so a negative
        // weight flips the direction.
        const float scale = -(float)c.weights[i] * std::exp(-c.values[i]);
        expectedGradient.x += scale * inputGradients[i].x;
        expectedGradient.y += scale * inputGradients[i].y;
        expectedGradient.z += scale * inputGradients[i].z;
        EXPECT_TRUE(same_bits(values[i], c.values[i])) << "input " << i;
        EXPECT_TRUE(same_bits(gradients[i], inputGradients[i])) << "input " << i;
        EXPECT_TRUE(same_bits(colours[i], c.colours[i])) << "input " << i;
    }
    EXPECT_FIELD_NEAR(values[c.n], c.value);
    EXPECT_VEC3_NEAR(gradients[c.n], expectedGradient);
    EXPECT_RGBA_NEAR(colours[c.n], c.colour);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlobBlendTest, ::testing::ValuesIn(blendCases),
                         case_name<BlendCase>);

TEST(BlobBlendFarFromEveryInput, TakesTheNearestInputsColourWithoutNaN)
{
    // Colour shares of e^(-v*v) are at most e^-121 here, which is zero in float, and dividing by
    // their sum would give NaN; the smallest magnitude of v picks the colour instead.
    struct Case {
        float values[3];
        int nearest;
    } cases[] = {
        {{12.0f, -11.0f, 30.0f}, 1},
        {{-11.0f, 11.0f, 20.0f}, 0},  // equal magnitudes: the earlier input
        {{40.0f, 25.0f, -12.5f}, 2},
    };
    const Rgba inputColours[3] = {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.9f, 0.0f, 0.5f, 1.0f}};
    const int weights[3] = {1, -2, 1};
    for (const Case& c : cases) {
        float values[4] = {c.values[0], c.values[1], c.values[2], 0.0f};
        Vec3 gradients[4] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
        Rgba colours[4] = {inputColours[0], inputColours[1], inputColours[2], {0.0f, 0.0f, 0.0f, 0.0f}};
        blob_blend(values, gradients, colours, weights, 3);
        EXPECT_TRUE(same_bits(colours[3], inputColours[c.nearest])) << "nearest " << c.nearest;
        double expectedValue = -1.0;
        for (int i = 0; i < 3; i++) {
            expectedValue += weights[i] * std::exp(-(double)c.values[i]);
        }
        EXPECT_FIELD_NEAR(values[3], (float)expectedValue);
        // Input 1 alone has a y gradient, and its weight is -2, so y is 2 * e^-v1.
        EXPECT_FIELD_NEAR(gradients[3].y, (float)(2.0 * std::exp(-(double)c.values[1])));
        EXPECT_FALSE(std::isnan(values[3]));
        EXPECT_FALSE(std::isnan(gradients[3].x) || std::isnan(gradients[3].y) || std::isnan(gradients[3].z));
    }
}

}  // namespace
