/*
 * Starts an engine on an in-memory settings store, silent audio and a physics world, then lets a
 * test load a JSON scene, step it and look into it. Load parses the scene and runs one frame.
 * After that a test drives the objects through input and Run, or hands a contact made by Touch
 * straight to a script's handler. Objects are found again by path, and spawned copies are counted
 * among the engine's roots. Settings that scripts read on activation have to be stored before
 * Load.
 */
#pragma once
// A small piece of the open city, built from a scene file so that every setting name is read the
// way the level data writes it: the walking player with its poses, sounds, camera and touch
// controls, a heads-up display, a car, a coin and a gun pick-up, one gang zone and the gang
// templates. Real bodies and triggers, no gravity, frames of a fixed step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/level/Level.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/StoredSettings.h"

// Values that start with a slash are paths, and templates are reached the same way as placed
// objects: "/Gang" finds the template, whose copies are spawned as roots. Tests lean on the
// numbers here. The zone's box is 6 m deep about z = 20, so it spans z 17 to 23; the coin's box
// spans z 5.5 to 6.5, on the walker's straight path. With the zone's own position added, the spawn
// points lie at z = 40. P0 has a tilt that the zone's first Rotation entry, 0, does not share.
inline const char* const kOnFootScene = R"({
  "assets": {
    "Beep": { "type": "AudioClip", "synth": "button" },
    "Steps": { "type": "AudioClip", "synth": "footstep", "seconds": 2 },
    "Red": { "type": "Material", "colour": [1, 0, 0, 1] },
    "Green": { "type": "Material", "colour": [0, 1, 0, 1] },
    "Blue": { "type": "Material", "colour": [0, 0, 1, 1] },
    "Black": { "type": "Material", "colour": [0, 0, 0, 1] },
    "White": { "type": "Material", "colour": [1, 1, 1, 1] }
  },
  "objects": [
    { "name": "TPSCamera", "position": [0, 2, -4], "components": [ { "type": "Camera", "fov": 60 } ] },
    { "name": "OnFootPlayer", "tag": "TPSPerson",
      "components": [
        { "type": "Rigidbody", "mass": 70, "useGravity": false, "freezeRotation": true },
        { "type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0] },
        { "type": "WalkingCharacter" },
        { "type": "Animator" },
        { "type": "TPScontrol", "FistMode1": "/OnFootPlayer/Fist1", "FistMode2": "/OnFootPlayer/Fist2",
          "GunShootMode": "/OnFootPlayer/Shoot", "WalkMode": "/OnFootPlayer/Walk",
          "TPSCamera": "/TPSCamera", "bulletSpawnPoint1": "/OnFootPlayer/Muzzle",
          "bulletPrefab": "/Bullet", "SmokeSpawnPoint": "/OnFootPlayer/Muzzle",
          "SmokePrefab": "/Smoke", "GunSound": "/OnFootPlayer/GunSound",
          "FistSound": "/OnFootPlayer/FistSound", "AIHurt": "/OnFootPlayer/GangCry",
          "PlayerPos": "/OnFootPlayer", "CurrentCoins": "/Hud/Coins",
          "MoneyEarnedSound": "/OnFootPlayer/CoinSound", "PlayerRunningSound": "/OnFootPlayer/Running" },
        { "type": "TPSHurt", "Blood": "/Blood", "BloodPos": "/OnFootPlayer/Muzzle",
          "HurtSound": "/OnFootPlayer/HurtSound", "TPSCamera": "/TPSCamera",
          "WalkPos": "/OnFootPlayer/Walk", "ShootPos": "/OnFootPlayer/Shoot",
          "HurtPos": "/OnFootPlayer/Hurt", "DeathPos": "/OnFootPlayer/Death",
          "DeathScreen": "/Hud/DeathScreen",
          "Healthbar": ["/Hud/Bar0", "/Hud/Bar1", "/Hud/Bar2", "/Hud/Bar3", "/Hud/Bar4"] } ],
      "children": [
        { "name": "Walk" }, { "name": "Shoot", "active": false },
        { "name": "Fist1", "active": false }, { "name": "Fist2", "active": false },
        { "name": "Hurt", "active": false }, { "name": "Death", "active": false },
        { "name": "Muzzle", "position": [0, 1.2, 0.6] },
        { "name": "GunSound", "components": [ { "type": "AudioSource", "clip": "Beep" } ] },
        { "name": "FistSound", "components": [ { "type": "AudioSource", "clip": "Beep" } ] },
        { "name": "GangCry", "components": [ { "type": "AudioSource", "clip": "Beep" } ] },
        { "name": "CoinSound", "components": [ { "type": "AudioSource", "clip": "Beep" } ] },
        { "name": "HurtSound", "components": [ { "type": "AudioSource", "clip": "Beep" } ] },
        { "name": "Running", "components": [ { "type": "AudioSource", "clip": "Steps", "loop": true } ] } ] },
    { "name": "LookStick", "components": [
        { "type": "Joystick", "axisX": "", "axisY": "" },
        { "type": "OnScreenJoystick" } ] },
    { "name": "MoveStick", "components": [
        { "type": "Joystick", "axisX": "", "axisY": "" },
        { "type": "OnScreenJoystick", "WalkingSound": "/MoveStick", "anim": "/OnFootPlayer",
          "CharacterMoveValue": 0.8 },
        { "type": "AudioSource", "clip": "Steps", "loop": true } ] },
    { "name": "TouchControls", "components": [
        { "type": "OnFootTouchController", "mouseJoystick": "/LookStick", "moveJoystick": "/MoveStick",
          "InsideCar": "/TouchControls", "InsideCarCheck": "/PlayerCar/InCarMarker" },
        { "type": "AudioSource", "clip": "Steps", "loop": true } ] },
    { "name": "Hud", "children": [
        { "name": "Coins", "components": [ { "type": "Label" } ] },
        { "name": "DeathScreen", "active": false },
        { "name": "Bar0" }, { "name": "Bar1" }, { "name": "Bar2" }, { "name": "Bar3" }, { "name": "Bar4" },
        { "name": "Mark", "components": [ { "type": "Image" } ] } ] },
    { "name": "Aim", "components": [ { "type": "Crosshair", "CrosshairMark": "/Hud/Mark" } ] },
    { "name": "PlayerCar", "tag": "Car", "position": [30, 0, 0],
      "components": [ { "type": "Rigidbody", "mass": 1200, "useGravity": false, "freezeRotation": true } ],
      "children": [
        { "name": "Collider", "tag": "Car",
          "components": [ { "type": "BoxCollider", "size": [1.8, 1.4, 4], "center": [0, 0.7, 0] } ] },
        { "name": "InCarMarker", "active": false } ] },
    { "name": "Coin", "position": [0, 0, 6],
      "components": [
        { "type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true },
        { "type": "CoinCollect", "MoneyEarned": 50, "ObjectToSetInactive": "/Coin" } ] },
    { "name": "GunPickup", "position": [30, 0, 6],
      "components": [
        { "type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0], "isTrigger": true },
        { "type": "GunSelect", "GunPickup": "/GunPickup" },
        { "type": "AudioSource", "clip": "Beep" } ] },
    { "name": "Zone", "position": [0, 0, 20],
      "components": [
        { "type": "BoxCollider", "size": [6, 4, 6], "center": [0, 2, 0], "isTrigger": true },
        { "type": "AreaControl", "Position": ["/Zone/P0", "/Zone/P1", "/Zone/P2"],
          "Rotation": [0, 90, 180], "AIPrefab": ["/Gang", "/Gang", "/Gang", "/Gang"],
          "OnFoot": "/OnFootPlayer" } ],
      "children": [
        { "name": "P0", "position": [-20, 0, 20], "rotation": [0, 45, 30] },
        { "name": "P1", "position": [-24, 0, 20] },
        { "name": "P2", "position": [-28, 0, 20] } ] }
  ],
  "templates": [
    { "name": "Bullet", "tag": "Gun", "components": [
        { "type": "Rigidbody", "mass": 0.1, "useGravity": false },
        { "type": "SphereCollider", "radius": 0.1, "isTrigger": true } ] },
    { "name": "GangBullet", "tag": "AIGun", "components": [
        { "type": "Rigidbody", "mass": 0.1, "useGravity": false },
        { "type": "SphereCollider", "radius": 0.1 } ] },
    { "name": "Smoke" },
    { "name": "Blood" },
    { "name": "Gang", "tag": "AIPerson",
      "components": [
        { "type": "Rigidbody", "mass": 25, "useGravity": false, "freezeRotation": true },
        { "type": "BoxCollider", "size": [1, 2, 2], "center": [0, 1, 0] },
        { "type": "Animator" },
        { "type": "AICharacter", "anim": "/Gang", "WalkingPos": "/Gang/Walk", "HurtPos": "/Gang/Hurt",
          "ShootPos": "/Gang/Shoot", "MoneyDropped": "/Gang/Money", "Blood": "/Blood",
          "BloodPos": "/Gang/Muzzle", "GunShoot": "/Gang/Shot", "bulletSpawnPoint": "/Gang/Muzzle",
          "bulletPrefab": "/GangBullet", "SmokeSpawnPoint": "/Gang/Muzzle", "SmokePrefab": "/Smoke" },
        { "type": "AIRandomCustomize", "ShirtType": ["/Gang/ShirtA", "/Gang/ShirtB"],
          "PantType": ["/Gang/Pants"], "HeadWear": ["/Gang/Cap", "/Gang/Hat", "/Gang/Band"],
          "ShirtObj": ["/Gang/ShirtA", "/Gang/ShirtB"], "ShirtColor": ["Red", "Green", "Blue", "Black", "White"],
          "PantObj": ["/Gang/Pants"], "PantColor": ["Red", "Green", "Blue", "Black", "White"] },
        { "type": "DestroyAIChar", "LocalTimer": 30 } ],
      "children": [
        { "name": "Walk" }, { "name": "Hurt", "active": false }, { "name": "Shoot", "active": false },
        { "name": "Money", "active": false },
        { "name": "Muzzle", "position": [0, 1.2, 1.4] },
        { "name": "Shot", "components": [ { "type": "AudioSource", "clip": "Beep" } ] },
        { "name": "ShirtA", "components": [ { "type": "MeshRenderer", "visible": false } ] },
        { "name": "ShirtB", "components": [ { "type": "MeshRenderer", "visible": false } ] },
        { "name": "Pants", "components": [ { "type": "MeshRenderer", "visible": false } ] },
        { "name": "Cap" }, { "name": "Hat" }, { "name": "Band" } ] }
  ]
})";

// Members are destroyed in reverse order of declaration, so the engine goes first while the world,
// audio and store it works with still exist. Keep the engine last when adding a service.
struct OnFootFixture : ::testing::Test {
  OnFootFixture() {
    // Coins, health and the gang timer are static members of the scripts; without a reset a test
    // would start with its predecessor's values.
    cd::GameState::ResetAll();
    // Tests count log lines by their text, so lines left by an earlier test would spoil the
    // totals.
    cd::Log::Clear();
    engine.Provide(store.get());
    audio->Attach(engine);
    world.gravity = cd::Vec3(0);
    world.Install(engine);
  }
  ~OnFootFixture() override {
    engine.DestroyAll();  // the bodies leave the world before it goes
    // The world is a member of the fixture, not the engine's own, so both the subsystem entry and
    // the service pointer are withdrawn while it still exists.
    engine.RemoveSubsystem(&world);
    engine.Provide<cd::PhysicsWorld>(nullptr);
    audio->Detach();
    cd::GameState::ResetAll();
  }
  /// Builds the scene above (or another) and runs its first frame, which activates everything.
  void Load(const char* json = kOnFootScene) {
    std::string error;
    ASSERT_TRUE(cd::LoadSceneText(engine, json, "onfoot.json", error)) << error;
    // One step has therefore already passed when Load returns.
    engine.Frame(kStep);
  }
  /// Frames of kStep seconds until `seconds` have passed.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so a quotient that floating point leaves just
    // under 8 still gives 8: 0.16 s is 8 frames and 60.1 s is 3005.
    for (int i = 0; i < int(seconds / kStep + 0.5); ++i) engine.Frame(kStep);
  }
  // A missing path fails the test with the path in the message but does not end it, and null comes
  // back.
  cd::GameObject* At(const char* path) {
    cd::GameObject* o = engine.FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool Active(const char* path) { return At(path)->ActiveInScene(); }
  template <class T>
  T* Get(const char* path) {
    return At(path)->GetComponent<T>();
  }
  /// Live roots with this name (spawned copies are roots).
  int CountRoots(const char* name) {
    int n = 0;
    // The comparison is added as 0 or 1. An object marked for destruction can still be listed,
    // hence the second condition. Templates are not among the roots: a freshly loaded scene counts
    // no "Gang".
    for (cd::GameObject* r : engine.Roots()) n += r->name == name && !r->IsDestroying();
    return n;
  }
  // Sets a name and a tag and nothing else, for calling a handler directly. This tests which
  // bodies a script reacts to without having to move any.
  static cd::Contact Touch(const char* name, const char* tag) {
    cd::Contact c;
    c.otherName = name;
    c.otherTag = tag;
    return c;
  }

  // Fifty frames make a second. Checks on timed effects keep clear of the exact moment: a 0.1 s
  // kick is looked at after 0.08 and 0.12 s.
  static constexpr double kStep = 0.02;
  // The store outlives DestroyAll, so a test that rebuilds its scene meets the keys of its earlier
  // round unless it writes them again.
  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  // Sources still report playing, paused and position, which the sound checks depend on.
  std::unique_ptr<cd::Audio> audio = cd::Audio::CreateSilent();
  cd::PhysicsWorld world;
  cd::EngineRunner engine;
};
