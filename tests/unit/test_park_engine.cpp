#include "park/engine.h"

#include <gtest/gtest.h>

TEST(Cylinder, DecodeExamples) { EXPECT_EQ(decode_cylinder(0x0000), 0); }
