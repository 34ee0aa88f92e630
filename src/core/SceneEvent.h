#pragma once
// The scene event lives with the scene-data code, which knows how to read its wired listeners;
// this header is the short name game code includes.
#include "core/data/SceneEvent.h"
