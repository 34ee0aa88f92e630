/*
 * Forwards activation calls to scene nodes and derives new colour and vector values without
 * changing its inputs. The component overloads switch the whole node, not just the component
 * passed in.
 */
#include "game/util/Extensions.h"

#include <cmath>

#include "core/Component.h"
#include "core/SceneNode.h"

Color Extensions::WithAlpha(const Color& c, float alpha) { return Color(c.r, c.g, c.b, alpha); }

void Extensions::SetActive(Component& component) { component.Node().SetActive(true); }

void Extensions::SetInactive(Component& component) { component.Node().SetActive(false); }

void Extensions::SetActive(SceneNode& node) { node.SetActive(true); }

void Extensions::SetInactive(SceneNode& node) { node.SetActive(false); }

Vec3 Extensions::Abs(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
