#pragma once
#include <string>

/// A picture asset, named by its key in the game's sprite set (data/sprites.json, see
/// `SpriteSet`): "coin", "star", "sound_on"… Empty means no picture (the element is drawn as a
/// plain quad in its colour). The renderer resolves and caches the pictures; the UI model only
/// carries the name.
using Sprite = std::string;
