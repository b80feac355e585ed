#pragma once
// Anything the gun can hurt. The gun looks for it on the object that owns the collider its shot
// ray hit (that object only, not its parents or children), so a component that implements it
// must sit on the same object as the collider.
class IDamageable {
 public:
  virtual ~IDamageable() = default;
  /// Called once per shot that hits, with the gun's damage (health points).
  virtual void TakeDamage(float damage) = 0;
};
