/*
 * Checks that field_union keeps the smaller and field_intersect the larger of two samples, where a
 * sample is a value with its gradient and colour. Slot 0 holds the running result and slot 1 the
 * candidate; a chain of components is folded by refilling slot 1 and combining again. The
 * candidate replaces slot 0 as a whole, and only when strictly better, so ties go to the earliest
 * component. Negating a sample before intersecting carves its shape out.
 */
#include <gtest/gtest.h>

#include "painter/field/field.h"
#include "tests/support/near.h"
#include "tests/support/case_name.h"

namespace {

typedef void (*Combinator)(float values[2], Vec3 gradients[2], Rgba colours[2]);

struct CombineCase {
    const char* name;
    Combinator combine;
    float accumulator;
    float candidate;
    bool candidateWins;
};

// The signed-zero rows count as ties because 0.0 and -0.0 compare equal; a copy made by mistake
// would show as a changed sign bit.
const CombineCase combineCases[] = {
    {"UnionTieKeepsAccumulator", field_union, 0.5f, 0.5f, false},
    {"UnionSignedZeroTieKeepsAccumulator", field_union, 0.0f, -0.0f, false},
    {"UnionGreaterCandidateIgnored", field_union, -1.0f, 2.0f, false},
    {"UnionSmallerCandidateWins", field_union, 1.0f, -0.25f, true},
    {"IntersectTieKeepsAccumulator", field_intersect, -0.75f, -0.75f, false},
    {"IntersectSignedZeroTieKeepsAccumulator", field_intersect, -0.0f, 0.0f, false},
    {"IntersectSmallerCandidateIgnored", field_intersect, 3.0f, -3.0f, false},
    {"IntersectGreaterCandidateWins", field_intersect, -2.0f, 0.125f, true},
};

class CombinatorTest : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombinatorTest, CopiesTheWholeCandidateOnlyOnAStrictWinAndNeverTouchesIt)
{
    const CombineCase& c = GetParam();
    float values[2] = {c.accumulator, c.candidate};
    Vec3 gradients[2] = {{1.0f, -2.0f, 3.0f}, {-0.1f, 0.2f, -0.3f}};
    Rgba colours[2] = {{0.9f, 0.8f, 0.7f, 0.6f}, {0.1f, 0.2f, 0.3f, 0.4f}};
    // Taken before the call, since combine writes into these arrays.
    const float candidateValue = values[1];
    const Vec3 candidateGradient = gradients[1];
    const Rgba candidateColour = colours[1];
    const float expectedValue = c.candidateWins ? values[1] : values[0];
    const Vec3 expectedGradient = c.candidateWins ? gradients[1] : gradients[0];
    const Rgba expectedColour = c.candidateWins ? colours[1] : colours[0];

    c.combine(values, gradients, colours);

    // Compares bits rather than using ==, which would let 0.0 pass for -0.0.
    EXPECT_TRUE(same_bits(values[0], expectedValue));
    EXPECT_TRUE(same_bits(gradients[0], expectedGradient));
    EXPECT_TRUE(same_bits(colours[0], expectedColour));
    EXPECT_TRUE(same_bits(values[1], candidateValue));
    EXPECT_TRUE(same_bits(gradients[1], candidateGradient));
    EXPECT_TRUE(same_bits(colours[1], candidateColour));
}

INSTANTIATE_TEST_SUITE_P(Cases, CombinatorTest, ::testing::ValuesIn(combineCases),
                         case_name<CombineCase>);

TEST(FieldChain, TiesKeepTheEarliestComponentInUnionAndIntersection)
{
    // Components 1 and 3 share the smallest value, 0 and 2 the largest.
    const float componentValues[4] = {2.0f, -1.0f, 2.0f, -1.0f};
    struct Chain {
        Combinator combine;
        // Union goes from 2 to -1, ignores 2 and ties at -1, so component 1 stays; intersection
        // starts at 2, ignores -1 and ties at 2, so component 0 stays.
        int expectedWinner;
    } chains[] = {{field_union, 1}, {field_intersect, 0}};
    for (const Chain& chain : chains) {
        float values[2] = {componentValues[0], 0.0f};
        Vec3 gradients[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        Rgba colours[2] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
        for (int i = 1; i < 4; i++) {
            values[1] = componentValues[i];
            // The index goes into the gradient and colour, so the result tells which component was
            // kept even where values are equal.
            gradients[1] = Vec3{(float)i, 0.0f, 0.0f};
            colours[1] = Rgba{(float)i, (float)i, (float)i, (float)i};
            chain.combine(values, gradients, colours);
        }
        EXPECT_EQ(values[0], componentValues[chain.expectedWinner]);
        EXPECT_EQ(gradients[0].x, (float)chain.expectedWinner);
        EXPECT_EQ(colours[0].a, (float)chain.expectedWinner);
    }
}

TEST(FieldNegate, NegatesValueAndEveryGradientComponent)
{
    float value = 0.375f;
    Vec3 gradient = {1.5f, -2.0f, 0.0f};
    field_negate(value, gradient);
    EXPECT_EQ(value, -0.375f);
    EXPECT_EQ(gradient.x, -1.5f);
    EXPECT_EQ(gradient.y, 2.0f);
    EXPECT_EQ(gradient.z, -0.0f);
}

TEST(FieldSubtraction, SmallSphereCarvedFromUnitSphereShowsTheCandidateColour)
{
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    const Vec3 p = {0.25f, 0.0f, 0.0f};
    float values[2];
    Vec3 gradients[2];
    Rgba colours[2] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.2f, 0.4f, 0.6f, 0.8f}};
    values[0] = sphere_field(p, gradients[0], colours[0], origin, 1.0f);
    values[1] = sphere_field(p, gradients[1], colours[1], origin, 0.5f);
    // Turns the small sphere inside out: its value 0.0625 - 0.25 = -0.1875 becomes 0.1875, which
    // beats the unit sphere's -0.9375. It must come before the intersection, which would otherwise
    // keep the -0.1875 of the overlap.
    field_negate(values[1], gradients[1]);
    field_intersect(values, gradients, colours);
    EXPECT_FIELD_NEAR(values[0], 0.1875f);
    EXPECT_VEC3_NEAR(gradients[0], (Vec3{-0.25f, 0.0f, 0.0f}));
    EXPECT_TRUE(same_bits(colours[0], (Rgba{0.2f, 0.4f, 0.6f, 0.8f})));
}

}  // namespace
