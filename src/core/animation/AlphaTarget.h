#pragma once

/// A component whose alpha the "alpha" tracks of animation clips key (a UI graphic, a fade
/// group). When a node holds several, the one with the highest `AlphaPriority` takes the keys
/// (the first of those in attach order).
class AlphaTarget {
 public:
  /// Alpha as the clip reads and blends it, 0..1.
  virtual float ClipAlpha() const = 0;
  virtual void SetClipAlpha(float alpha) = 0;
  /// Rank among the alpha targets of one node.
  virtual int AlphaPriority() const = 0;

 protected:
  AlphaTarget() = default;
  AlphaTarget(const AlphaTarget&) = default;
  AlphaTarget& operator=(const AlphaTarget&) = default;
  ~AlphaTarget() = default;
};
