/*
 * Owns the scene's objects in one vector and drives them frame by frame through lists of raw
 * pointers into it: roots, templates, components, tickers, queues. Objects and components come in
 * through creation or copying, wait in the activation queue, then tick in creation order while
 * live. Changes of state set flags and counters that later steps pick up, so lists are not rebuilt
 * in the middle of a pass. Destruction runs its hooks first, then clears the pointer lists, then
 * frees. A scene load happens after the ticks and routines of a frame, when no loop over
 * components is running.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"
#include "platform/core/Resident.h"
#include "platform/core/Subsystem.h"

namespace cd {

namespace detail {
Clocks& CurrentClocks() {
  // One instance for the whole process; Frame overwrites it before any hook of that frame runs.
  static Clocks c;
  return c;
}
}  // namespace detail

namespace {
// Tolerance in seconds for clocks that are sums of steps. Ten steps of 0.1 add up to
// 0.9999999999999999, and without it a wait until 1.0 would end a frame late.
constexpr double kTimeEpsilon = 1e-9;

// Appends each parent before its children. DestroyNow walks the result backwards to free children
// first.
void CollectTree(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (GameObject* c : o->Children()) CollectTree(c, out);
}
}  // namespace

Engine::Engine() = default;

// The hooks run by DestroyAll still need the engine's lists, so this happens in the body, before
// the members are destroyed.
Engine::~Engine() {
  // Scripts may still hold routines and reference each other; end them all before freeing.
  DestroyAll();
  objects_.clear();
}

// Objects -----------------------------------------------------------------------------------

GameObject* Engine::NewObject(std::string name, GameObject* parent, bool isTemplate) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this)));
  GameObject* o = objects_.back().get();
  // The object's own index in objects_, which lets DestroyNow remove it without a search. It must
  // be updated whenever the object moves in the vector.
  o->slot_ = objects_.size() - 1;
  o->name = std::move(name);
  // Being a template is inherited, so whatever is built under a template stays out of the live
  // scene.
  o->template_ = isTemplate || (parent && parent->template_);
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  } else if (o->template_) {
    templates_.push_back(o);
  } else {
    roots_.push_back(o);
  }
  return o;
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  GameObject* o = NewObject(std::move(name), parent, false);
  // NewObject does not activate anything; this step does, and it follows the parent's state, so an
  // object made under an inactive parent stays inactive.
  o->RefreshActive(parent ? parent->activeInScene_ : true);
  return o;
}

GameObject* Engine::CreateTemplate(std::string name) {
  return NewObject(std::move(name), nullptr, true);
}

void Engine::Reparent(GameObject& o, GameObject* parent) {
  // The transform version must grow under the new parent as well: it sums the chain's moves.
  const unsigned before = o.TransformVersion();
  const unsigned above = parent ? parent->TransformVersion() : 0;
  // With a version of 10 before and a new parent at 4, the own part becomes 7 and the sum 11. With
  // a parent at 15 it wraps below zero, and the unsigned sum is still 11. The old sum has to be
  // read before parent_ changes.
  o.transformVersion_ = before - above + 1;  // so the new sum is before + 1 (modulo 2^32)
  auto& from = o.parent_ ? o.parent_->children_ : (o.template_ ? templates_ : roots_);
  // Keeps the order of the remaining siblings; the object goes to the end of its new list.
  std::erase(from, &o);
  o.parent_ = parent;
  if (parent)
    parent->children_.push_back(&o);
  else
    (o.template_ ? templates_ : roots_).push_back(&o);
}

void Engine::Register(Component* c) {
  // Numbers grow with creation and components_ is only appended to or erased in order, so it stays
  // sorted by order_. Ticks and searches take their scene order from this.
  c->order_ = nextOrder_++;
  components_.push_back(c);
  // A component on an inactive object is not queued here; ObjectActiveChanged queues it once the
  // object becomes active. The queued_ flag keeps it from entering the queue twice.
  if (c->object_->activeInScene_ && !c->queued_) {
    c->queued_ = true;
    activationQueue_.push_back(c);
  }
}

// Copies the structure only and notes each pair of original and copy. Field values wait until
// Spawn has the whole tree, because a field may refer to an object that is cloned later.
GameObject* Engine::CloneTree(const GameObject& src, GameObject* parent, Remap& remap,
                              std::vector<std::pair<const Component*, Component*>>& comps) {
  GameObject* o = NewObject(src.name, parent, false);
  o->tag = src.tag;
  o->layer = src.layer;
  o->activeSelf_ = src.activeSelf_;
  o->localPosition_ = src.localPosition_;
  o->localRotation_ = src.localRotation_;
  o->localScale_ = src.localScale_;
  remap.pairs.emplace_back(src.handle(), o->handle());
  for (const auto& c : src.components_) {
    Component* copy = o->AddComponent(*c->type_);
    remap.pairs.emplace_back(c->handle(), copy->handle());
    comps.emplace_back(c.get(), copy);
  }
  for (const GameObject* child : src.children_) CloneTree(*child, o, remap, comps);
  return o;
}

GameObject* Engine::Spawn(const GameObject& source) {
  return Spawn(source, source.Position(), source.Rotation());
}

std::string Engine::Running() const {
  if (!running_) return "no script";
  return running_->type().name + " of " + running_->gameObject().Path();
}

Engine::SpawnLimit Engine::SpawnRefusal(const GameObject& source, const GameObject* parent,
                                        size_t& size) const {
  // The wave is 0 outside activation, so this stops copies only while scripts start: waves 1 to 32
  // may copy, wave 33 may not.
  if (activationWave_ > SpawnLimits::kNestedActivations) return SpawnLimit::Nested;
  // The cheap answers first: once a budget is spent, every further try costs next to nothing.
  if (copiedThisFrame_ >= SpawnLimits::kObjectsPerFrame) return SpawnLimit::PerFrame;
  if (objects_.size() >= SpawnLimits::kObjects) return SpawnLimit::InScene;
  // Counts the ancestors the copy will have. Under a root object that is 1, so the copy's own root
  // is checked at depth 2.
  int depth = 0;
  for (const GameObject* p = parent; p; p = p->parent_) ++depth;
  // The size and height of the tree without recursion, and no further than the budgets allow.
  const size_t room = std::min(SpawnLimits::kObjectsPerFrame - copiedThisFrame_,
                               SpawnLimits::kObjects - objects_.size());
  // Only meaningful when the result is None; on a refusal the count stops part way.
  size = 0;
  std::vector<std::pair<const GameObject*, int>> stack{{&source, depth + 1}};
  while (!stack.empty()) {
    const auto [o, d] = stack.back();
    stack.pop_back();
    // Depth 256 itself is still allowed.
    if (d > SpawnLimits::kDepth) return SpawnLimit::Depth;
    // With 9,990 objects already copied this frame the room is at most 10. If it is 10, the
    // eleventh object ends the walk, and 9,990 + 11 is over 10,000, so the frame budget is named;
    // otherwise the scene's limit was the tighter one. The early returns above ensure the
    // subtractions for room do not wrap.
    if (++size > room)
      return copiedThisFrame_ + size > SpawnLimits::kObjectsPerFrame ? SpawnLimit::PerFrame
                                                                     : SpawnLimit::InScene;
    for (const GameObject* c : o->children_) stack.emplace_back(c, d + 1);
  }
  return SpawnLimit::None;
}

void Engine::RefuseSpawn(const GameObject& source, SpawnLimit why) {
  // One line for each kind of refusal, however often scripts ask again: by the name of what is
  // copied and the kind of script, as copies of copies have paths of their own.
  const ComponentType* type = running_ ? &running_->type() : nullptr;
  // The size test comes first, so the set stops growing at 100 entries and later refusals are
  // silent until a scene load clears it. A failed insert means this refusal was already reported.
  if (refusals_.size() >= 100 ||
      !refusals_.emplace(std::hash<std::string>{}(source.name), type, int(why)).second)
    return;
  std::string what;
  switch (why) {
    case SpawnLimit::Nested:
      what = "copies that make copies as they start, nested more than " +
             std::to_string(SpawnLimits::kNestedActivations) + " deep";
      break;
    case SpawnLimit::PerFrame:
      what = "more than " + std::to_string(SpawnLimits::kObjectsPerFrame) +
             " objects copied in one frame";
      break;
    case SpawnLimit::InScene:
      what = "more than " + std::to_string(SpawnLimits::kObjects) + " objects in the scene";
      break;
    case SpawnLimit::Depth:
      what = "objects nested more than " + std::to_string(SpawnLimits::kDepth) + " deep";
      break;
    case SpawnLimit::None:
      return;
  }
  Log::Error("Spawn refused: " + source.Path() + " copied by " + Running() + " would make " + what +
             "; the game goes on without the copy.");
}

GameObject* Engine::Spawn(const GameObject& source, Vec3 position, Quat rotation,
                          GameObject* parent) {
  size_t size = 0;
  if (const SpawnLimit why = SpawnRefusal(source, parent, size); why != SpawnLimit::None) {
    RefuseSpawn(source, why);
    return nullptr;
  }
  // Charged before anything is built; Frame sets the count back to 0.
  copiedThisFrame_ += size;
  Remap remap;
  std::vector<std::pair<const Component*, Component*>> comps;
  // Built detached and inactive, so that no script of the copy is queued before its settings
  // are in place.
  GameObject* root = NewObject(source.name, nullptr, true);
  // Must be cleared before the children are cloned, since NewObject passes the flag on to them.
  // The root then moves from the template list to the live roots.
  root->template_ = false;
  std::erase(templates_, root);
  roots_.push_back(root);
  root->tag = source.tag;
  root->layer = source.layer;
  root->activeSelf_ = source.activeSelf_;
  root->localScale_ = source.localScale_;
  remap.pairs.emplace_back(source.handle(), root->handle());
  for (const auto& c : source.components_) {
    Component* copy = root->AddComponent(*c->type_);
    remap.pairs.emplace_back(c->handle(), copy->handle());
    comps.emplace_back(c.get(), copy);
  }
  for (const GameObject* child : source.children_) CloneTree(*child, root, remap, comps);
  // All pairs are known by now, so a reference from the first child to the last one can be
  // redirected as well.
  remap.Sort();
  for (auto& [from, to] : comps) {
    for (const FieldInfo& f : from->type_->fields) {
      void* holderFrom = const_cast<Component*>(from);
      f.copy(f.addr(to), f.addr(holderFrom), remap);
    }
  }
  // The order matters: the parent first, as attaching changes the chain the transform depends on,
  // then the pose, and activation last, when settings and place are final.
  if (parent) Reparent(*root, parent);
  root->SetPositionAndRotation(position, rotation);
  root->RefreshActive(parent ? parent->activeInScene_ : true);
  return root;
}

void Engine::Destroy(GameObject* object, double delay) {
  if (!object) return;
  if (delay > 0) {
    // Held by Ref, so an object that is destroyed earlier by other means just drops out. At level
    // time 12.0 a delay of 1.5 falls due at 13.5.
    delayed_.push_back({Ref<GameObject>(object), time.levelTime + delay});
    return;
  }
  destroyQueue_.push_back(object);
}

void Engine::KeepAcrossLoads(GameObject* root) {
  if (!root) return;
  // UnloadScene reads the flag on roots only, so setting it on a child would not keep that child.
  // The check disappears in builds with NDEBUG.
  assert(!root->parent_ && "only a root object can live across scene loads");
  root->persistent_ = true;
}

GameObject* Engine::Find(std::string_view name) const {
  // Pushing in reverse makes the stack pop in scene order, parents before children: for root A
  // with children A1 and A2, then root B, the visit goes A, A1, A2, B.
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (o->activeInScene_ && o->name == name) return o;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

GameObject* Engine::FindPath(std::string_view path) const {
  if (path.empty() || path[0] != '/') return nullptr;
  path.remove_prefix(1);
  const size_t slash = path.find('/');
  // "/Root/Child/Leaf" splits into "Root" and "Child/Leaf". Without a second slash the root itself
  // is the answer, and "/Root/" gives the same.
  const std::string_view rootName = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  // Live roots are tried before templates. When several roots share the name, the search goes on
  // to the next one if the rest of the path is not found below the first.
  for (const auto* list : {&roots_, &templates_})
    for (GameObject* r : *list)
      if (r->name == rootName)
        if (GameObject* found = rest.empty() ? r : r->FindChild(rest)) return found;
  return nullptr;
}

std::vector<GameObject*> Engine::Roots() const {
  return roots_;
}

// Activation and ticks ----------------------------------------------------------------------

void Engine::ObjectActiveChanged(GameObject& o) {
  // A component is activated once, through the queue, and from then on switches between live and
  // not live at once, through OnReactivate and OnDeactivate.
  tickListsDirty_ = true;
  if (o.activeInScene_) {
    for (auto& up : o.components_) {
      Component* c = up.get();
      if (!c->activated_) {
        if (!c->queued_) {
          c->queued_ = true;
          activationQueue_.push_back(c);
        }
      } else if (!c->live_) {
        ++liveGeneration_;
        // Set before the hook, because StartRoutine refuses an owner that is not live.
        c->live_ = true;
        c->OnReactivate();
      }
    }
  } else {
    for (auto& up : o.components_) {
      Component* c = up.get();
      if (!c->live_) continue;
      ++liveGeneration_;
      // Cleared before the hook, so OnDeactivate cannot start a routine that would outlive the
      // stop below.
      c->live_ = false;
      StopRoutines(*c);
      c->OnDeactivate();
    }
  }
}

void Engine::RunActivation() {
  std::vector<Component*> batch;
  activationWave_ = 0;
  while (!activationQueue_.empty()) {
    // Copies past the nesting budget are refused, so the waves end; only a script that adds
    // components as it starts could go on, and what it adds waits for the next frame.
    if (++activationWave_ > 2 * SpawnLimits::kNestedActivations) break;
    // Hooks may add to the queue while the batch runs; those entries form the next wave.
    batch.swap(activationQueue_);
    activationQueue_.clear();
    // The queue holds components in the order they became active, which can differ from scene
    // order.
    std::sort(batch.begin(), batch.end(),
              [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    for (Component* c : batch) {
      // Reset even when the component is then skipped. If its object went inactive in the
      // meantime, becoming active again must be able to queue it anew.
      c->queued_ = false;
      if (c->activated_ || !c->object_->activeInScene_) continue;
      c->activated_ = true;
      ++liveGeneration_;
      c->live_ = true;
      tickListsDirty_ = true;
      running_ = c;
      c->OnActivate();
      running_ = nullptr;
    }
    batch.clear();
  }
  activationWave_ = 0;
}

void Engine::RebuildTickLists() {
  frameTickers_.clear();
  physicsTickers_.clear();
  for (Component* c : components_) {
    // Filtering components_ in place order keeps both lists in scene order.
    if (!c->live_) continue;
    if (c->type_->hasFrameTick) frameTickers_.push_back(c);
    if (c->type_->hasPhysicsTick) physicsTickers_.push_back(c);
  }
  tickListsDirty_ = false;
}

// Routines ----------------------------------------------------------------------------------

void Engine::StartRoutine(Component& owner, Routine routine) {
  if (!owner.live_) {
    Log::Error("A routine was started on " + owner.type_->name + " of " + owner.object_->Path() +
               " while it is not active; it does not run.");
    return;
  }
  // From here on the entry in routines_ owns the coroutine, and CompactRoutines destroys it.
  Routine::Handle h = routine.Release();
  if (!h) return;
  // Listed before the first resume, so that a StopRoutines call from inside the routine's first
  // stretch finds it.
  routines_.push_back({h, &owner});
  ++owner.routines_;
  // Runs up to the first wait right here, inside the caller.
  h.resume();
  if (h.done()) {
    // Looked up again by handle, as the routine may have started others and made the vector grow.
    // The search runs from the back, where new entries are.
    for (auto it = routines_.rbegin(); it != routines_.rend(); ++it)
      if (it->handle == h) {
        it->cancelled = true;
        break;
      }
  }
  if (!runningRoutines_) CompactRoutines();
}

void Engine::StopRoutines(Component& owner) {
  if (owner.routines_ == 0) return;
  // Only marks the entries. The routine that is running may be among them, and a coroutine must
  // not be destroyed while it runs.
  for (RoutineEntry& e : routines_)
    if (e.owner == &owner) e.cancelled = true;
}

size_t Engine::RoutineCount() const {
  size_t n = 0;
  for (const RoutineEntry& e : routines_) n += e.cancelled ? 0 : 1;
  return n;
}

void Engine::CompactRoutines() {
  // RunRoutines walks by index, and moving entries now would make it skip or repeat some. It
  // compacts by itself when done.
  if (runningRoutines_) return;
  size_t w = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (e.cancelled) {
      e.handle.destroy();
      // Touches the owner, so this has to run before the owner is freed; DestroyNow keeps that
      // order.
      --e.owner->routines_;
    } else {
      // Closes gaps without changing the order: of A, B and C with B cancelled, C moves to index 1
      // and the size becomes 2.
      routines_[w++] = e;
    }
  }
  routines_.resize(w);
}

void Engine::RunRoutines() {
  runningRoutines_ = true;
  const size_t n = routines_.size();  // routines started now wait at least until next frame
  for (size_t i = 0; i < n; ++i) {
    if (routines_[i].cancelled) continue;
    Routine::Handle h = routines_[i].handle;
    const WaitState& w = h.promise().wait;
    // A wait begun in this frame is not over in the same frame, even one of zero length. Kinds of
    // wait without a clock test below are ready as soon as this passes.
    if (w.frame >= time.frame) continue;
    bool ready = true;
    // Measured on gameClock, which a scene load does not reset, so the waits of objects kept
    // across loads still end on time.
    if (w.kind == WaitKind::GameTime) ready = time.gameClock + kTimeEpsilon >= w.until;
    if (w.kind == WaitKind::RealTime) ready = time.realTime + kTimeEpsilon >= w.until;
    if (!ready) continue;
    running_ = routines_[i].owner;
    h.resume();
    running_ = nullptr;
    // Indexed afresh, because the resume may have started routines and moved the vector's storage.
    if (h.done()) routines_[i].cancelled = true;
  }
  // Must come before CompactRoutines, which does nothing while the flag is set.
  runningRoutines_ = false;
  CompactRoutines();
}

// Destruction and scene loads ---------------------------------------------------------------

void Engine::DestroyNow(GameObject* root) {
  DestroyNow(std::vector<GameObject*>{root});
}

void Engine::DestroyNow(const std::vector<GameObject*>& roots) {
  // All trees in one pass over the engine's lists: a scene of many thousand roots must not cost
  // their square to unload.
  std::vector<GameObject*> tree;
  for (GameObject* root : roots) CollectTree(root, tree);
  // Marked for the whole set before any hook runs; the list clean-up below goes by this flag.
  for (GameObject* o : tree) o->destroying_ = true;
  for (GameObject* o : tree) {
    for (auto& up : o->components_) {
      Component* c = up.get();
      StopRoutines(*c);
      if (c->live_) {
        ++liveGeneration_;
        c->live_ = false;
        c->OnDeactivate();
      }
      // A component that was not activated gets no OnDestroy.
      if (c->activated_) c->OnDestroy();
    }
  }
  // Destroys the routines stopped above while their owners still exist.
  CompactRoutines();
  const auto destroying = [](const GameObject* o) { return o->destroying_; };
  for (GameObject* root : roots) {
    if (root->parent_) std::erase(root->parent_->children_, root);
    root->parent_ = nullptr;
  }
  std::erase_if(roots_, destroying);
  std::erase_if(templates_, destroying);
  std::erase_if(activationQueue_, [](const Component* c) { return c->object_->destroying_; });
  std::erase_if(components_, [](const Component* c) { return c->object_->destroying_; });
  tickListsDirty_ = true;
  ++liveGeneration_;
  // Free children before parents; every reference to them reads as empty from now on.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* o = *it;
    const size_t slot = o->slot_;
    // Removal without shifting: to free slot 2 of 5, the object in slot 4 moves to 2 and has its
    // slot_ corrected, then the last entry is dropped. The slot is read just before, since earlier
    // rounds may have moved this object. If it is already last, the swap changes nothing.
    std::swap(objects_[slot], objects_.back());
    objects_[slot]->slot_ = slot;
    objects_.pop_back();
  }
}

void Engine::EndOfFrameDestruction() {
  for (DelayedDestroy& d : delayed_)
    if (d.object && time.levelTime + kTimeEpsilon >= d.due) {
      destroyQueue_.push_back(d.object.get());
      d.object.reset();
    }
  // Drops those just queued, which were reset above, along with those whose object has gone by
  // other means.
  std::erase_if(delayed_, [](const DelayedDestroy& d) { return !d.object; });
  while (!destroyQueue_.empty()) {
    // Turned into Refs before the first destruction, so a duplicate, or a child whose parent goes
    // first in the batch, reads empty and is skipped. Objects queued by the hooks meanwhile are
    // handled in the next round, still in this frame.
    std::vector<Ref<GameObject>> batch(destroyQueue_.begin(), destroyQueue_.end());
    destroyQueue_.clear();
    for (Ref<GameObject>& r : batch)
      if (GameObject* o = r.get()) DestroyNow(o);
  }
}

void Engine::UnloadScene() {
  for (Subsystem* s : subsystems_) s->SceneUnloading();
  std::vector<GameObject*> going;
  for (GameObject* r : roots_)
    if (!r->persistent_) going.push_back(r);
  DestroyNow(going);
  // A copy of the list, because DestroyNow erases from templates_ while it works.
  DestroyNow(std::vector<GameObject*>(templates_));
  // Due times are on the level time, which the load sets back to 0.
  delayed_.clear();
  destroyQueue_.clear();
}

void Engine::LoadScene(int sceneIndex) {
  pendingScene_ = sceneIndex;
}

bool Engine::LoadSceneNow(int sceneIndex) {
  // Cleared first, so a LoadScene call made while unloading or building stays pending for the end
  // of a frame.
  pendingScene_ = -1;
  UnloadScene();
  sceneIndex_ = sceneIndex;
  time.levelTime = 0;
  physicsAccumulator_ = 0;
  // Makes the next Frame take a step of 0, so the time spent loading does not count as game time.
  firstFrameOfScene_ = true;
  releaseAfterFrame_ = true;
  refusals_.clear();
  if (!builder_) {
    Log::Error("No scene builder is set; scene " + std::to_string(sceneIndex) + " is empty.");
    sceneOk_ = false;
    return false;
  }
  sceneOk_ = builder_(*this, sceneIndex);
  return sceneOk_;
}

void Engine::DestroyAll() {
  for (auto& e : routines_) e.cancelled = true;
  CompactRoutines();
  // Takes every root without looking at persistent_, unlike UnloadScene.
  DestroyNow(std::vector<GameObject*>(roots_));
  DestroyNow(std::vector<GameObject*>(templates_));
  delayed_.clear();
  destroyQueue_.clear();
  activationQueue_.clear();
}

void Engine::RemoveSubsystem(Subsystem* s) {
  std::erase(subsystems_, s);
}

void Engine::Shutdown() {
  for (Subsystem* s : subsystems_) s->Shutdown();
}

// The frame ---------------------------------------------------------------------------------

void Engine::Frame(double realStep) {
  // 1. Time
  if (firstFrameOfScene_) {
    time.realStep = 0;
    firstFrameOfScene_ = false;
  } else {
    time.realStep = std::clamp(realStep, 0.0, Time::kMaxRealStep);
  }
  // A negative time scale counts as 0, so game time does not run backwards.
  time.gameStep = time.realStep * std::max(0.0, time.timeScale);
  time.levelTime += time.gameStep;
  time.gameClock += time.gameStep;
  time.realTime += time.realStep;
  ++time.frame;
  copiedThisFrame_ = 0;
  detail::Clocks& clocks = detail::CurrentClocks();
  clocks = {time.gameClock, time.realTime, time.frame};

  // 2. Activation
  RunActivation();

  // 3. Physics
  physicsAccumulator_ += time.gameStep;
  // Time left over carries into the next frame. With a fixed step of 0.02 s, for example, 0.05 s
  // would give two steps and keep 0.01 s.
  while (physicsAccumulator_ + kTimeEpsilon >= Time::kFixedStep) {
    physicsAccumulator_ -= Time::kFixedStep;
    // Checked before each step, as the ticks or contacts of the previous one may have changed
    // which components are live.
    if (tickListsDirty_) RebuildTickLists();
    time.inPhysicsTick = true;
    for (size_t i = 0; i < physicsTickers_.size(); ++i)
      if (physicsTickers_[i]->live_) {
        // The list stays as it is during the loop, so live_ is tested at each turn: an earlier
        // tick may have deactivated a later component.
        running_ = physicsTickers_[i];
        physicsTickers_[i]->OnPhysicsTick();
      }
    running_ = nullptr;
    for (Subsystem* s : subsystems_) s->StepPhysics(Time::kFixedStep);
    for (Subsystem* s : subsystems_) s->DeliverContacts();
    time.inPhysicsTick = false;
  }
  // The tolerance in the loop can take one step slightly too early and leave a tiny negative rest.
  if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;

  // 4. Frame ticks
  if (tickListsDirty_) RebuildTickLists();
  for (size_t i = 0; i < frameTickers_.size(); ++i)
    if (frameTickers_[i]->live_) {
      running_ = frameTickers_[i];
      frameTickers_[i]->OnFrameTick();
    }
  running_ = nullptr;

  // 5. Routines
  RunRoutines();

  // 6. Destruction, scene load
  EndOfFrameDestruction();
  // Comes after the due destructions and before the subsystems' end-of-frame work, so they already
  // render the new scene in this frame.
  if (pendingScene_ >= 0) LoadSceneNow(pendingScene_);

  // 7. End of frame
  for (Subsystem* s : subsystems_) s->EndFrame();
  for (Subsystem* s : subsystems_) s->Render();

  // 8. The new scene drawn once: what loading it freed (the parsed level, the shader compiles)
  //    goes back to the system rather than staying in the heap for the whole level.
  if (releaseAfterFrame_) {
    releaseAfterFrame_ = false;
    ReleaseFreeMemory();
  }
}

}  // namespace cd
