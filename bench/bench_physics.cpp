// Physics step of a busy level: a roller pushed at full speed with 150 carried items, 150 items
// lying ahead, 30 rigid bins standing on the track and 10 widening pickups, plus the surface ray
// a pickup casts. Contacts and sweeps included.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/SceneNode.h"
#include "core/World.h"
#include "core/geometry/MeshFactory.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"

namespace {
constexpr float kTrack = 120.0f;
constexpr float kSpeed = 15.0f;  // the fastest forward speed a level uses

// Builds the crowd once, outside the timed loop. The world owns the nodes, so player and body are
// plain pointers into it and stay usable only while world lives.
struct Level {
  World world;
  SceneNode* player = nullptr;
  SceneNode* body = nullptr;
  float z = 0;

  Level() {
    SceneNode& ground = world.CreateNode("Ground");
    // A box 1 high centred at y -0.5 puts the track's surface at y 0, and the extra 20 of length
    // lets it reach from z -10 to 130.
    ground.SetPosition({0, -0.5f, kTrack / 2});
    ground.AddComponent<BoxCollider>().SetSize({8, 1, kTrack + 20});

    player = &world.CreateNode("Player");
    body = &world.CreateNode("Body", player);
    body->SetLayer(8);
    // The height equals the roller's radius of 0.5, so it just touches the track.
    body->SetLocalPosition({0, 0.5f, 1});
    auto& mc = body->AddComponent<MeshCollider>();
    mc.SetMesh(std::make_shared<Mesh>(mesh_factory::Roller(0.5f, 2.5f)));
    mc.SetConvex(true);
    mc.SetTrigger(true);
    body->SetTag("Roller");
    // Being children, all 150 move whenever the player or the body does, although Advance sets
    // only those two nodes. Ten columns span x -1 to 1, and the 0.55 ring lies just outside the
    // roller's radius.
    for (int i = 0; i < 150; ++i) {  // carried: children of the turning body
      SceneNode& item = world.CreateNode("Carried", body);
      const float a = static_cast<float>(i) * 0.7f;
      item.SetLocalPosition({-1.0f + 2.0f * static_cast<float>(i % 10) / 9.0f, 0.55f * std::cos(a), 0.55f * std::sin(a)});
      item.SetLocalScale(Vec3(0.6f));
      item.AddComponent<SphereCollider>().SetRadius(0.15f);
      item.GetComponent<SphereCollider>()->SetTrigger(true);
    }
    // Seven lanes from x -3 to 3; the last item lies at z 5 + 0.7 * 149 = 109.3, still short of
    // kTrack.
    for (int i = 0; i < 150; ++i) {  // lying ahead on the track
      SceneNode& item = world.CreateNode("Item");
      item.SetTag("Item");
      item.SetPosition({-3.0f + 6.0f * static_cast<float>(i % 7) / 6.0f, 0.2f, 5.0f + 0.7f * static_cast<float>(i)});
      item.AddComponent<BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
      item.GetComponent<BoxCollider>()->SetTrigger(true);
    }
    for (int i = 0; i < 30; ++i) {
      SceneNode& bin = world.CreateNode("Bin");
      bin.SetPosition({-2.5f + 5.0f * static_cast<float>(i % 3) / 2.0f, 0.5f, 8.0f + 3.5f * static_cast<float>(i)});
      bin.AddComponent<BoxCollider>().SetSize({0.8f, 1.0f, 0.8f});
      bin.AddComponent<RigidBody>().SetMass(2);
    }
    for (int i = 0; i < 10; ++i) {
      SceneNode& pickup = world.CreateNode("Pickup");
      pickup.SetPosition({0, 0.5f, 10.0f + 10.0f * static_cast<float>(i)});
      pickup.AddComponent<BoxCollider>().SetSize({2.0f, 1.0f, 0.1f});
      pickup.GetComponent<BoxCollider>()->SetTrigger(true);
    }
    world.Step(1.0f / 60.0f);
  }

  // Moves the level on by one frame: 15 / 60 = 0.25 units. After 480 calls z is exactly 120, and
  // the next call wraps it to 0, so a run of any length keeps meeting the same crowd. The sine
  // keeps the player within 2 units of the centre line.
  void Advance() {
    z += kSpeed / 60.0f;
    if (z > kTrack) z = 0;
    player->SetPosition({std::sin(z * 0.3f) * 2.0f, 0, z});
    body->SetLocalRotation(body->LocalRotation() * glm::angleAxis(0.05f, Vec3(1, 0, 0)));
  }
};

// Times the physics step alone plus one ray, without the rest of the world's frame.
void BM_PhysicsStepBusyLevel(benchmark::State& state) {
  Level level;
  PhysicsWorld& physics = level.world.Physics();
  std::size_t sweeps = 0, pairs = 0, steps = 0;
  for (auto _ : state) {
    level.Advance();
    physics.Step(1.0f / 60.0f);
    RaycastHit hit;
    // The ray starts 1 above the body's centre, outside the roller, and the mask limits it to
    // layer 8, which the constructor gives the body.
    benchmark::DoNotOptimize(physics.Raycast(level.body->Position() + Vec3(0, 1, 0), {0, -1, 0}, hit,
                                             INFINITY, LayerMask::Of({8})));
    // Stats are read after every step and summed, so the counters below are averages over the run,
    // while bodies is the last step's figure.
    sweeps += physics.Stats().sweeps;
    pairs += physics.Stats().touchingPairs;
    ++steps;
  }
  state.counters["bodies"] = static_cast<double>(physics.Stats().bodies);
  state.counters["sweeps/step"] = static_cast<double>(sweeps) / static_cast<double>(steps);
  state.counters["pairs/step"] = static_cast<double>(pairs) / static_cast<double>(steps);
}
BENCHMARK(BM_PhysicsStepBusyLevel)->Unit(benchmark::kMicrosecond);

// The same moving level through the world's whole frame, for comparison with the physics step
// alone.
void BM_FrameBusyLevel(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    level.Advance();
    level.world.Step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_FrameBusyLevel)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
