/*
 * Feeds one Input a few hand-made frames and checks how pointer samples become down, held and up
 * flags and a delta.
 */
#include <gtest/gtest.h>

#include "core/input/Input.h"

TEST(PointerInputTest, FrameFlagsDeltaAndGyro) {
  Input in;
  in.BeginFrame();
  in.SetPointer(false, {10, 10});
  in.SetPointer(false, {90, 10});  // hovering mouse: no press, no delta
  EXPECT_FALSE(in.PointerDown() || in.PointerHeld() || in.PointerUp());
  EXPECT_EQ(in.PointerDelta(), Vec2(0, 0));

  in.SetPointer(true, {100, 50});
  in.SetPointer(true, {130, 50});
  EXPECT_TRUE(in.PointerDown() && in.PointerHeld() && !in.PointerUp());
  EXPECT_EQ(in.PointerDelta(), Vec2(30, 0)) << "counted from the press";

  in.BeginFrame();  // a frame without events: still held, nothing went down
  EXPECT_TRUE(!in.PointerDown() && in.PointerHeld() && !in.PointerUp());
  EXPECT_EQ(in.PointerDelta(), Vec2(0, 0));
  EXPECT_EQ(in.PointerPosition(), Vec2(130, 50));

  in.BeginFrame();
  in.SetPointer(false, {120, 40});
  EXPECT_TRUE(!in.PointerDown() && !in.PointerHeld() && in.PointerUp());
  // The count of one shows that BeginFrame dropped the samples of earlier frames.
  EXPECT_EQ(in.PointerSamples().size(), 1u);

  in.SetGyro({0.1f, -0.2f, 0});
  EXPECT_EQ(in.GyroRotationRate(), Vec3(0)) << "off until switched on";
  in.SetGyroEnabled(true);
  // The rate given while the gyro was off is kept, so switching it on reveals it without another
  // SetGyro.
  EXPECT_EQ(in.GyroRotationRate(), Vec3(0.1f, -0.2f, 0));
}
