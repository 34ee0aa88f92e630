#pragma once
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/SceneNode.h"
#include "core/physics/Collider.h"
#include "core/physics/Collision.h"

/// Records every trigger-enter and collision-begin its node receives as "<self> trigger <other>"
/// or "<self> collision <other>".
class ContactLogger : public Behaviour {
 public:
  explicit ContactLogger(std::vector<std::string>* out = nullptr) : out_(out) {}
  std::vector<std::string> seen;
  void OnTriggerEnter(Collider& other) override { Note("trigger", other.Node().Name()); }
  void OnCollisionEnter(Collision& c) override { Note("collision", c.node->Name()); }

 private:
  void Note(const char* what, const std::string& other) {
    std::string line = Node().Name() + " " + what + " " + other;
    seen.push_back(line);
    if (out_) out_->push_back(line);
  }
  std::vector<std::string>* out_;
};
