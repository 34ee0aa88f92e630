#pragma once
#include <string>

/// A picture asset, named by its path relative to the data directory ("sprites/coin.png");
/// empty means no picture (the element is drawn as a plain quad in its colour). The renderer
/// resolves and caches the pictures; the UI model only carries the name.
using Sprite = std::string;
