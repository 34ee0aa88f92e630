#include "game/autoplay/BotSteering.h"

#include <algorithm>
#include <cmath>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/input/Input.h"
#include "core/ui/Canvas.h"
#include "game/flow/LevelController.h"

namespace {
constexpr float kLaneStep = 0.25f;     // candidate lanes across the track, metres apart
constexpr float kReach = 0.9f;         // half width of what the roller sweeps up, metres
// Lateral clearance kept between the player's centre and a blade's: the player's body is 0.3
// in radius and a blade about 0.06 thick, the rest covers the steering's lag. The roller is
// wider than that, so its ends may pass through a blade, which then cuts them off.
constexpr float kBladeMargin = 0.8f;
// Half the length along the track over which a blade can touch the player (its own half depth
// and the player's radius), and how far sideways the player gets per metre run on its way to a
// lane (a cautious figure: it gets there faster in practice).
constexpr float kBladeReachZ = 1.0f;
constexpr float kSwervePerMetre = 2.0f;
constexpr float kEdgePixels = 40.0f;   // lift the finger this close to the screen's side
constexpr int kLookEvery = 4;          // frames between two looks at the track (about 15 a second)
}  // namespace

BotSteering::BotSteering(World& world) : world_(world) {}

void BotSteering::Start() {
  active_ = true;
  release_ = pressed_;  // a finger still down from before is lifted first
}

void BotSteering::Stop() {
  active_ = false;
  release_ = pressed_;
}

Vec2 BotSteering::Centre() const {
  return Vec2(Canvas::kDesignResolution.x * 0.5f, Canvas::kDesignResolution.y * 0.5f) *
         world_.ScreenScale();
}

float BotSteering::ChooseLane(const SceneNode& playerNode, float bound) {
  const Vec3 player = playerNode.Position();
  collectibles_.clear();
  hazards_.clear();
  auto gather = [&](std::string_view tag, float worth) {  // worth > 0 to collect, < 0 to avoid
    for (SceneNode* n : world_.TaggedNodes(tag)) {
      // Items riding on the roller keep their tag until they are shed or laid down.
      if (n->IsChildOf(playerNode)) continue;
      const Vec3 p = n->Position();
      const float dz = p.z - player.z;
      const float behind = worth < 0 ? -kBladeReachZ : -0.5f;  // a blade beside the player still counts
      if (!(dz > behind && dz < kLookAhead)) continue;
      const float near = 1.0f / (1.0f + 0.3f * std::max(0.0f, dz));  // nearer things count more
      if (worth < 0)
        hazards_.push_back({p.x, dz - kBladeReachZ, worth * near});
      else
        collectibles_.push_back({p.x, worth * near});
    }
  };
  gather("Item", 3.0f);
  gather("Pickup", 5.0f);
  gather("Coin", 3.0f);
  gather("Blade", -100.0f);

  float best = player.x;
  float bestScore = -1e30f;
  const int lanes = static_cast<int>(std::floor(bound / kLaneStep));
  for (int i = -lanes; i <= lanes; ++i) {
    const float x = static_cast<float>(i) * kLaneStep;
    float score = -0.05f * std::fabs(x - player.x);  // prefer staying put when all else is equal
    // Metres run before the player has reached this lane.
    const float transit = std::fabs(x - player.x) / kSwervePerMetre;
    for (const Collectible& c : collectibles_)
      if (std::fabs(c.x - x) < kReach) score += c.gain;
    for (const Hazard& b : hazards_) {
      // A blade that the player comes alongside before it has reached the lane may be met
      // anywhere on the way there: the closest point of the way counts.
      float dx = std::fabs(b.x - x);
      if (b.alongside < transit) {
        const float lo = std::min(x, player.x), hi = std::max(x, player.x);
        dx = b.x < lo ? lo - b.x : (b.x > hi ? b.x - hi : 0.0f);
      }
      if (dx < kBladeMargin) score += b.weight * (kBladeMargin - dx);
    }
    if (score > bestScore) {
      bestScore = score;
      best = x;
    }
  }
  return best;
}

bool BotSteering::Feed() {
  Input& input = world_.GetInput();
  if (release_) {
    input.SetPointer(false, pointer_);
    pressed_ = release_ = false;
    return true;
  }
  if (!active_) return false;
  if (!pressed_) {
    pointer_ = Centre();
    input.SetPointer(true, pointer_);
    pressed_ = true;
    return true;
  }
  SceneNode* player = world_.FindWithTag("Player");
  LevelController* level = LevelController::Instance.Get();
  if (player && level) {
    const Vec3 p = player->Position();
    if (lookIn_-- <= 0) {
      targetX_ = ChooseLane(*player, std::max(0.0f, level->trackBoundsX));
      lookIn_ = kLookEvery - 1;
    }
    const float drag = std::clamp((targetX_ - p.x) * kPixelsPerMetre, -kMaxDragPixels, kMaxDragPixels);
    pointer_.x += drag * world_.ScreenScale();
  }
  const float width = Canvas::kDesignResolution.x * world_.ScreenScale();
  const float edge = kEdgePixels * world_.ScreenScale();
  if (pointer_.x < edge || pointer_.x > width - edge) {
    pointer_.x = std::clamp(pointer_.x, 0.0f, width);
    release_ = true;  // this report still drags; the finger lifts on the next
  }
  input.SetPointer(true, pointer_);
  return true;
}
