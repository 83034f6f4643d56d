#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "addin/impose/quick_impose.h"

namespace ovelin {
namespace {

using testing::ElementsAre;

TEST(QuickGrid, MixedObjectsFillRowsUnderTheLine) {
    // Four 10 x 20 objects, 2 x 2, gaps 3 and 5: the first row's top is a row and a gap below object 1.
    const std::vector<Box> objects(4, Box{0, 100, 10, 20});
    EXPECT_THAT(mixedGridCorners(objects, 2, 2, 3, 5),
                ElementsAre(Point{0, 95}, Point{13, 95}, Point{0, 70}, Point{13, 70}));
    // One row of four, object 1 unmoved; one column of four going down.
    EXPECT_THAT(mixedGridCorners(objects, 4, 0, 3, 5),
                ElementsAre(Point{0, 120}, Point{13, 120}, Point{26, 120}, Point{39, 120}));
    EXPECT_THAT(mixedGridCorners(objects, 0, 4, 3, 5),
                ElementsAre(Point{0, 120}, Point{0, 95}, Point{0, 70}, Point{0, 45}));
}

TEST(QuickGrid, UnequalObjectsDoNotOverlap) {
    const std::vector<Box> objects = {{0, 0, 30, 10}, {50, 0, 10, 10}, {80, 0, 20, 10}};
    EXPECT_THAT(mixedGridCorners(objects, 3, 0, 2, 0),
                ElementsAre(Point{0, 10}, Point{32, 10}, Point{44, 10}));
}

TEST(QuickGrid, RepeatsRowByRow) {
    EXPECT_THAT(repeatOffsets({50, 90}, 3, 2, 2, 4),
                ElementsAre(Point{52, 0}, Point{104, 0}, Point{0, -94}, Point{52, -94}, Point{104, -94}));
    EXPECT_THAT(repeatOffsets({50, 90}, 0, 3, 0, 0), ElementsAre(Point{0, -90}, Point{0, -180}));
    EXPECT_TRUE(repeatOffsets({50, 90}, 1, 1, 0, 0).empty());
}

}  // namespace
}  // namespace ovelin
