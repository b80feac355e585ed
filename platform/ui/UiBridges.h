#pragma once
// Inside the ui module only: the links to the neighbouring modules (input, render, ads), kept out
// of the public ui headers.
#include <string>

#include "platform/core/Math.h"

namespace cd {

class Engine;
class UiSystem;

/// Writes an axis of the input service when the build has one.
void WriteInputAxis(Engine& engine, const std::string& axis, float value);
/// Projection × view of the scene's first live camera for this aspect (width / height); false
/// when there is none or the build has no renderer.
bool SceneViewProjection(Engine& engine, float aspect, Mat4& out);
/// Points the advert card at the ad service provided on the engine, if there is one by now.
void ConnectAdService(UiSystem& ui);

}  // namespace cd
