#pragma once
#include <vector>

#include "core/Behaviour.h"
#include "core/Ref.h"
#include "core/data/TemplateRef.h"
#include "game/flow/ILevelProvider.h"

class SceneNode;
template <class T>
class TypeBuilder;

/// Level provider whose levels are object templates, one per level: the current level is a live
/// copy of one of them, a root node of the active scene. Everything happens within the call: the
/// old copy is marked for destruction (it goes at the end of the frame) and the new copy's
/// objects are created beside it; they get their first frame on the next frame.
class TemplateLevelsProvider : public Behaviour, public ILevelProvider {
 public:
  /// Number of templates in `levels`.
  int LevelsCount() const override { return static_cast<int>(levels.size()); }
  /// Makes `number` current, puts a fresh copy of its template in place and raises
  /// `OnLevelLoaded`. An index with no template is refused with an error in the debug log: the
  /// present level stays and no `OnLevelLoaded` follows.
  void LoadLevel(int number) override;
  /// Puts a fresh copy of the current level in place and raises `OnLevelLoaded` (refused like
  /// `LoadLevel` when the current index has no template).
  void Reload() override;
  /// Destroys the live copy (if any) and makes a new copy of `levels[index]` with the template's
  /// own placement. Returns whether a copy was made; an index outside `levels`, or a template
  /// that fails to load, is reported in the debug log and returns false (the present copy is
  /// kept when the index is refused).
  bool Load(int index);

  /// Root of the live copy of the current level; empty before the first load.
  SceneNode* CurrentLevel() const { return currentLevel.Get(); }
  int CurrentLevelIndex() const { return currentLevelIndex; }

  /// Scene-data field "levels": a list of templates (`[{"template": "levels/l1.json"}, ...]`).
  static void Describe(TypeBuilder<TemplateLevelsProvider>& b);

 private:
  std::vector<TemplateRef> levels;
  Ref<SceneNode> currentLevel;
  int currentLevelIndex = 0;
};
