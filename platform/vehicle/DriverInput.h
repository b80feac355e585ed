#pragma once
// Where the cars and the walking character read the player's controls. The input module
// implements it and provides it on the engine: engine.Provide<cd::DriverInput>(&input).
// With none provided, player-controlled cars and characters simply get no input.
#include <string_view>

namespace cd {

struct DriverInput {
  virtual ~DriverInput() = default;
  /// The current value of a named axis: "Throttle", "Brake", "Handbrake" 0..1, "Steering"
  /// -1 (left) .. 1 (right); the walking character reads "MoveX", "MoveY", "LookX", "LookY"
  /// -1..1. An axis nobody feeds reads 0.
  virtual float Axis(std::string_view name) const = 0;
};

}  // namespace cd
