#pragma once

/// Direction of a swipe on the input surface.
enum class SwipeDirection { Up = 0, Down = 1, Right = 2, Left = 3 };
