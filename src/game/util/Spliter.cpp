#include "game/util/Spliter.h"

#include "core/SceneNode.h"
#include "core/data/TypeBuilder.h"

void Spliter::Describe(TypeBuilder<Spliter>& b) {
  b.Enum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                      {"UpperCenter", TextAnchor::UpperCenter},
                      {"UpperRight", TextAnchor::UpperRight},
                      {"MiddleLeft", TextAnchor::MiddleLeft},
                      {"MiddleCenter", TextAnchor::MiddleCenter},
                      {"MiddleRight", TextAnchor::MiddleRight},
                      {"LowerLeft", TextAnchor::LowerLeft},
                      {"LowerCenter", TextAnchor::LowerCenter},
                      {"LowerRight", TextAnchor::LowerRight}})
      .Field("textColor", &Spliter::textColor)
      .Field("backgroundColor", &Spliter::backgroundColor)
      .Field("textAlignment", &Spliter::textAlignment)
      .Field("extend", &Spliter::extend);
}

void Spliter::Update() {
  SceneNode& node = Node();
  // Detach front to back so the children keep their order among the roots; the count bounds the
  // loop even if a move were refused.
  for (std::size_t n = node.ChildCount(); n > 0 && node.ChildCount() > 0; --n)
    node.Child(0).SetParent(nullptr, true);
}
