/*
 * Adds its coin to the stored total at creation, then spends its frames moving towards a world
 * point fixed at that moment. The target node steers it in two ways: its position pulls the coin
 * when close, and its absence stops all movement.
 */
#include "game/run/CoinMove.h"

#include <algorithm>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/services/Services.h"
#include "core/camera/Camera.h"
#include "core/data/TypeBuilder.h"
#include "core/physics/Collider.h"
#include "core/ui/Canvas.h"
#include "game/persistence/SLS.h"

void CoinMove::Describe(TypeBuilder<CoinMove>& b) {
  b.Field("_distance", &CoinMove::_distance)
      .Field("_moveSpeed", &CoinMove::_moveSpeed)
      .Field("_targetTag", &CoinMove::_targetTag);
}

void CoinMove::OnCreated() {
  _targetTransform = Ref<SceneNode>(GetWorld().FindWithTag(_targetTag));
  SetUICoordTo3D();
  StoredValue<int>& coins = SLS::Data().Game.Coins;
  const int before = coins.Value();
  coins.SetValue(before + 1);
  if (coins.Value() > before) GetWorld().GetServices().OnSoundCue.Invoke("coin");
}

void CoinMove::SetUICoordTo3D() {
  _coinUITransform = Ref<SceneNode>(GetWorld().FindWithTag("CoinUI"));
  if (SceneNode* ui = _coinUITransform.Get()) {
    _coinPoint = ui->Position() + Vec3(0, 0, 5);
    if (const Canvas* canvas = ui->GetComponentInParent<Canvas>()) {  // canvas to screen pixels
      const Vec2 px = canvas->CanvasToScreen(Vec2(_coinPoint.x, _coinPoint.y));
      _coinPoint.x = px.x;
      _coinPoint.y = px.y;
    }
  }
  // Needs the screen point worked out above. Without a main camera the earlier target stays, (0,
  // 0, 0) at first.
  if (Camera* cam = Camera::Main(GetWorld())) _targetPosition = cam->ScreenToWorldPoint(_coinPoint);
}

void CoinMove::Update() {
  SceneNode* target = _targetTransform.Get();
  if (!target) return;
  const float dt = GetWorld().GetTime().DeltaTime();
  SceneNode& self = Node();
  auto lerp = [&](const Vec3& to, float k) {
    self.SetPosition(self.Position() + (to - self.Position()) * std::clamp(k, 0.0f, 1.0f));
  };
  // Compares squared lengths, which spares the square root: the default distance 5 is tested as
  // 25.
  auto near = [&](const Vec3& to) {
    const Vec3 d = to - self.Position();
    return glm::dot(d, d) < _distance * _distance;
  };
  // The pulls act one after the other, the second starting where the first ended. With dt 0.02 and
  // speed 5 the coin goes 10% of the way to the node, then 10% of what is left to the counter's
  // point.
  if (near(target->Position())) lerp(target->Position(), dt * _moveSpeed);
  lerp(_targetPosition, dt * 5.0f);
  if (near(_targetPosition)) self.SetActive(false);
}

void CoinMove::OnTriggerEnter(Collider& other) {
  if (other.Node().CompareTag(_targetTag)) GetWorld().Destroy(Node());
}
