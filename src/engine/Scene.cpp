/*
 * Owns the game objects, calls their components' code frame by frame, and keeps the tables of
 * prefab factories and scene builders. A new component waits in unstarted_ until a start pass
 * finds it active, and joins updates_ after its Start. updates_ and guis_ hold raw pointers, and a
 * component stores its own index in each, so retiring one only nulls its entries; Compact and
 * JoinUpdates renumber later. Destruction has two steps: marking and OnDestroy come first, then
 * FreeDestroyed purges the raw lists before it releases the memory.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <iterator>

#include "engine/GUI.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Time.h"

namespace tarnwick::engine {
namespace {

// Linked through previous_: making scene A and then B leaves B current, and A is current again
// when B ends.
Scene* g_current = nullptr;

// Built on first use, so a registration made during static initialisation elsewhere still finds a
// constructed table. std::less<> lets find() take a string_view without building a string.
std::map<std::string, Prefabs::Factory, std::less<>>& PrefabTable() {
  static std::map<std::string, Prefabs::Factory, std::less<>> table;
  return table;
}

std::map<std::string, std::function<void(Scene&)>, std::less<>>& SceneTable() {
  static std::map<std::string, std::function<void(Scene&)>, std::less<>> table;
  return table;
}

// Runs engine-called game code; what it throws is logged and the frame goes on.
template <typename F>
void Guarded(const char* what, F&& f) {
  // One throwing callback costs only its own call; the loops in RunFrame and DrawGUI carry on with
  // the next component.
  try {
    f();
  } catch (...) {
    Log::Exception(std::string("Uncaught exception in ") + what + ": " +
                   DescribeException(std::current_exception()));
  }
}

// A parent comes before its children in the output, so DestroyNow runs a parent's OnDestroy calls
// before those of its descendants.
void CollectSubtree(GameObject* object, std::vector<GameObject*>& out) {
  out.push_back(object);
  for (Transform* child : object->transform().children()) CollectSubtree(&child->gameObject(), out);
}

}  // namespace

// ---- Prefabs ----

void Prefabs::Register(std::string path, Factory factory) {
  // Registering a path again replaces its factory.
  PrefabTable()[std::move(path)] = std::move(factory);
}

void Prefabs::Unregister(std::string_view path) {
  if (auto it = PrefabTable().find(path); it != PrefabTable().end()) PrefabTable().erase(it);
}

bool Prefabs::Exists(std::string_view path) { return Get(path) != nullptr; }

// The pointer refers into the table and is valid until the path is unregistered.
const Prefabs::Factory* Prefabs::Get(std::string_view path) {
  auto it = PrefabTable().find(path);
  return it == PrefabTable().end() ? nullptr : &it->second;
}

// ---- Scene ----

Scene::Scene() : previous_(g_current) { g_current = this; }

// Destroys the objects here so that each OnDestroy runs while the scene's members still exist. The
// previous scene is restored only if MakeCurrent or a newer scene has not put another in front.
Scene::~Scene() {
  for (GameObject* root : RootObjects()) DestroyNow(root);
  FreeDestroyed();
  if (g_current == this) g_current = previous_;
}

Scene& Scene::Current() {
  if (!g_current) throw std::logic_error("no current scene");
  return *g_current;
}

Scene* Scene::CurrentOrNull() { return g_current; }

void Scene::MakeCurrent() { g_current = this; }

void Scene::Register(GameObject* object) { order_.push_back(object); }

// The growing order_ number is what later sorts and merges rely on. The component enters guis_ at
// once but updates_ only after Start, so OnGUI can run before Start. NoteActivation makes the next
// frame look at unstarted_ again.
void Scene::RegisterComponent(Component* component) {
  component->order_ = nextOrder_++;
  component->guiSlot_ = guis_.size();
  guis_.push_back(component);
  unstarted_.push_back(component);
  NoteActivation();
  if (component->kind_ == Component::Kind::Body) ++liveBodies_;
  if (component->kind_ == Component::Kind::Camera) cameras_.push_back(static_cast<Camera*>(component));
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = object.get();
  // owned_ finds an object by address when it is destroyed; order_ keeps the creation order, which
  // a hash map does not have.
  owned_.emplace(raw, std::move(object));
  Register(raw);
  if (parent) raw->transform().SetParent(parent, false);
  return raw;
}

// Builds the copy without calling Awake; the new components are gathered in `created`, an object's
// own before those of its children.
GameObject* Scene::CloneTree(const GameObject& original, Transform* parent,
                             std::vector<Component*>& created) {
  // Taken first: the copy may be going under the original itself.
  const std::vector<Transform*> children = original.transform().children();
  GameObject* copy = CreateGameObject(original.name(), nullptr);
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->active_ = original.active_;
  NoteActivation();
  Transform& t = copy->transform();
  t.localPosition_ = original.transform().localPosition_;
  t.localRotation_ = original.transform().localRotation_;
  t.localScale_ = original.transform().localScale_;
  if (parent) t.SetParent(parent, false);
  for (size_t i = 0; i < original.components_.size(); ++i) {
    const Component& component = *original.components_[i];
    // A component can still be in the list while its OnDestroy runs; it must not be copied then.
    if (component.destroyed_) continue;
    // cloners_ runs parallel to components_, with an empty entry for a type that cannot be copied.
    // Attach gets the cloner too, so that the copy can itself be copied.
    if (GameObject::Cloner cloner = original.cloners_[i]) {
      auto clone = cloner(component);
      created.push_back(clone.get());
      copy->Attach(std::move(clone), cloner);
    } else {
      Log::Warning("A component of " + original.name() + " cannot be copied and was left out");
    }
  }
  for (Transform* child : children) CloneTree(child->gameObject(), &t, created);
  return copy;
}

GameObject* Scene::Instantiate(const GameObject& original, Transform* parent) {
  std::vector<Component*> created;
  GameObject* copy = CloneTree(original, parent, created);
  // Awake waits until the whole tree is copied, so it can already reach children and sibling
  // components. An earlier Awake may have destroyed a later component, hence the check.
  for (Component* component : created)
    if (!component->destroyed_) component->Awake();
  return copy;
}

GameObject* Scene::Instantiate(const GameObject& original, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent) {
  // Awake has run by the time this returns, so it sees the original's local values and not the
  // position and rotation set below.
  GameObject* copy = Instantiate(original, parent);
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  return copy;
}

GameObject* Scene::Instantiate(std::string_view prefabPath, Transform* parent) {
  const Prefabs::Factory* factory = Prefabs::Get(prefabPath);
  if (!factory) {
    Log::Error("No object template at " + std::string(prefabPath));
    return nullptr;
  }
  GameObject* object = (*factory)(*this);
  // The factory builds the object without knowing the parent; it is attached afterwards. A factory
  // that returns null makes the whole call return null.
  if (object && parent) object->transform().SetParent(parent, false);
  return object;
}

GameObject* Scene::Instantiate(std::string_view prefabPath, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent) {
  GameObject* object = Instantiate(prefabPath, parent);
  if (object) {
    object->transform().SetPosition(position);
    object->transform().SetRotation(rotation);
  }
  return object;
}

void Scene::Destroy(GameObject* object) {
  // pendingDestroy_ keeps an object from being queued twice in one frame.
  if (!object || object->destroyed_ || object->pendingDestroy_) return;
  if (!inFrame_) return DestroyNow(object);
  object->pendingDestroy_ = true;
  pendingObjects_.push_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  if (!inFrame_) return DestroyComponentNow(component);
  // A component may be queued twice; DestroyComponentNow ignores the second entry because
  // destroyed_ is set by then.
  pendingComponents_.push_back(component);
}

void Scene::DestroyImmediate(GameObject* object) {
  if (object) DestroyNow(object);
}

void Scene::DestroyImmediate(Component* component) {
  if (component) DestroyComponentNow(component);
}

// Callers must check destroyed_ first: a second call would count a body down twice and run
// OnDestroy again. The flag is set before OnDestroy, so a destroy request made from there for the
// same component does nothing.
void Scene::Retire(Component* component) {
  component->destroyed_ = true;
  component->life_.reset();
  tasks_.StopOwnedBy(component);
  // The entry is nulled, not erased, because RunFrame or DrawGUI may be walking the list by index
  // and erasing would shift the rest.
  if (component->updateSlot_ != Component::kNoSlot) updates_[component->updateSlot_] = nullptr;
  if (component->guiSlot_ != Component::kNoSlot) guis_[component->guiSlot_] = nullptr;
  if (component->kind_ == Component::Kind::Body) --liveBodies_;
  if (component->kind_ == Component::Kind::Camera) std::erase(cameras_, static_cast<Camera*>(component));
  hasDead_ = true;
  Guarded("OnDestroy", [component] { component->OnDestroy(); });
}

void Scene::DestroyNow(GameObject* object) {
  if (object->destroyed_) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(object, subtree);
  // The whole subtree is marked before any OnDestroy runs, so a nested call for one of its objects
  // returns at once.
  for (GameObject* o : subtree) {
    o->destroyed_ = true;
    o->life_.reset();
  }
  hasDead_ = true;
  NoteActivation();
  // By index: OnDestroy may add components.
  for (GameObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i)
      if (!o->components_[i]->destroyed_) Retire(o->components_[i].get());
  // Only the top object is unlinked; links inside the subtree stay as they are and go with it.
  if (Transform* parent = object->transform().parent_) std::erase(parent->children_, &object->transform());
  object->transform().parent_ = nullptr;
  for (GameObject* o : subtree) {
    auto it = owned_.find(o);
    if (it == owned_.end()) continue;
    // Ownership moves to the dead list, so pointers held by code still running stay valid until
    // FreeDestroyed.
    deadObjects_.push_back(std::move(it->second));
    owned_.erase(it);
  }
}

void Scene::DestroyComponentNow(Component* component) {
  if (component->destroyed_) return;
  Retire(component);
  GameObject& owner = *component->owner_;
  // The index is looked up after Retire because OnDestroy may have added or removed components on
  // the owner. Both parallel lists must lose the same index.
  for (size_t i = 0; i < owner.components_.size(); ++i)
    if (owner.components_[i].get() == component) {
      deadComponents_.push_back(std::move(owner.components_[i]));
      owner.components_.erase(owner.components_.begin() + static_cast<std::ptrdiff_t>(i));
      owner.cloners_.erase(owner.cloners_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

// The mark goes on the root because PerformLoad looks only at roots; the whole tree around the
// object is therefore kept.
void Scene::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform* root = &object->transform();
  while (root->parent()) root = root->parent();
  root->gameObject().keepOnLoad_ = true;
}

// "Canvas/Panel/Button" looks for "Panel/Button" under each active root called "Canvas" until one
// has an active match. A name without a slash matches at any depth, the earliest created object
// first.
GameObject* Scene::Find(std::string_view name) const {
  if (const size_t slash = name.find('/'); slash != std::string_view::npos) {
    const std::string_view rootName = name.substr(0, slash);
    for (GameObject* root : RootObjects())
      if (root->name() == rootName && root->activeInHierarchy())
        if (Transform* found = root->transform().Find(name.substr(slash + 1)))
          if (found->gameObject().activeInHierarchy()) return &found->gameObject();
    return nullptr;
  }
  for (GameObject* object : order_)
    if (!object->destroyed_ && object->name() == name && object->activeInHierarchy()) return object;
  return nullptr;
}

std::vector<GameObject*> Scene::Objects() const {
  std::vector<GameObject*> out;
  for (GameObject* object : order_)
    if (!object->destroyed_) out.push_back(object);
  return out;
}

// Returns a fresh list, so callers can destroy the roots while walking it.
std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* object : order_)
    if (!object->destroyed_ && !object->transform().parent()) out.push_back(object);
  return out;
}

int Scene::AddFrameStartHook(std::function<void()> hook) {
  // Ids only grow and the map is sorted by id, so hooks run in the order they were added.
  const int id = nextHookId_++;
  frameStartHooks_.emplace(id, std::move(hook));
  return id;
}

void Scene::RemoveFrameStartHook(int id) { frameStartHooks_.erase(id); }

// The task has no owning component, whereas Retire stops tasks by their component.
TaskId Scene::StartTask(Task task) { return tasks_.Start(std::move(task), nullptr, {}); }

void Scene::RunFrame(std::optional<double> deltaSeconds) {
  if (inFrame_) {
    Log::Error("A frame cannot run inside another frame");
    return;
  }
  // Clears the flag on every way out, an exception included; otherwise all later frames would be
  // refused and destruction would stay deferred.
  struct FrameGuard {
    bool& flag;
    explicit FrameGuard(bool& f) : flag(f) { flag = true; }
    ~FrameGuard() { flag = false; }
  } guard(inFrame_);

  if (deltaSeconds)
    Time::AdvanceBy(*deltaSeconds);
  else
    Time::Advance();
  Guarded("input", [] { Input::BeginFrame(); });

  // Hooks run from a copy, so one may add or remove hooks. A hook removed during this pass still
  // runs this frame.
  std::vector<std::function<void()>> hooks;
  for (auto& [id, hook] : frameStartHooks_) hooks.push_back(hook);
  for (auto& hook : hooks) Guarded("a frame-start hook", hook);
  Guarded("a collision", [this] { Physics::Step(*this); });

  // Components added during the pass start next frame.
  // Only components that have not started are looked at; they keep registration order.
  // While nothing was added, switched on or enabled, no waiting component can have become ready.
  if (unstartedSeenAt_ != activation_) {
    // Noted before the Start calls: if one of them activates something, the counts differ again
    // and the next frame takes another look. The initial values 0 and 1 make the first frame look.
    unstartedSeenAt_ = activation_;
    std::vector<Component*> started;
    // Taken before the loop, since Start may append to unstarted_.
    const size_t waiting = unstarted_.size();
    for (size_t i = 0; i < waiting; ++i) {
      Component* c = unstarted_[i];
      if (!c->destroyed_ && !c->started_ && c->isActiveAndEnabled()) {
        c->started_ = true;
        started.push_back(c);
        Guarded("Start", [c] { c->Start(); });
      }
    }
    std::erase_if(unstarted_, [](Component* c) { return c->started_; });
    if (!started.empty()) JoinUpdates(started);
  }
  if (!woken_.empty()) {
    // Sleeping and waking twice between frames lists a component twice. Sorting by the unique
    // order_ puts the duplicates side by side for std::unique, and gives JoinUpdates the order it
    // needs.
    std::vector<Component*> woken = std::exchange(woken_, {});
    std::sort(woken.begin(), woken.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    woken.erase(std::unique(woken.begin(), woken.end()), woken.end());
    // A component put to sleep and woken inside its own Start is in both lists; the join above has
    // already given it a slot, so it is dropped here.
    std::erase_if(woken, [](const Component* c) { return c->destroyed_ || c->noUpdate_ || c->updateSlot_ != Component::kNoSlot; });
    if (!woken.empty()) JoinUpdates(woken);
  }
  const size_t count = updates_.size();
  for (size_t i = 0; i < count; ++i) {
    // Null when an earlier Update in this pass destroyed the component.
    Component* c = updates_[i];
    if (c && !c->noUpdate_ && c->started_ && c->isActiveAndEnabled()) {
      Guarded("Update", [c] { c->Update(); });
      if (c->noUpdate_) hasIdle_ = true;
    }
  }

  tasks_.ResumeFrameTasks();
  tasks_.ResumeEndOfFrameTasks();
  RunDeferredDestruction();

  for (auto& load : asyncLoads_) {
    // A load takes at least two frames: the first raises progress from 0 to 0.9, and a later one
    // finishes it once allowSceneActivation is true. Until then it stays at 0.9.
    if (load->progress < 0.9f) {
      load->progress = 0.9f;
    } else if (load->allowSceneActivation) {
      pendingLoad_ = load->name;
      load->progress = 1;
      load->isDone = true;
    }
  }
  std::erase_if(asyncLoads_, [](const auto& load) { return load->isDone; });
  // The request is cleared before the load runs, so a LoadScene call made by the builder is kept
  // for the end of the next frame.
  if (pendingLoad_) PerformLoad(*std::exchange(pendingLoad_, std::nullopt));
  FreeDestroyed();
}

void Scene::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

bool Scene::RunUntil(const std::function<bool()>& predicate, int maxFrames) {
  // With maxFrames 3, at most three frames run and the predicate is checked up to four times, the
  // last time after the final frame.
  for (int i = 0; i < maxFrames; ++i) {
    if (predicate()) return true;
    RunFrame();
  }
  return predicate();
}

void Scene::DrawGUI() {
  GUI::BeginPass();
  bool idle = false;
  // The size is read on each turn, so a component added by an OnGUI call is drawn in this same
  // pass. Compacting waits until after the loop because it moves entries.
  for (size_t i = 0; i < guis_.size(); ++i) {
    Component* c = guis_[i];
    if (c && !c->noGUI_ && c->isActiveAndEnabled()) {
      Guarded("OnGUI", [c] { c->OnGUI(); });
      if (c->noGUI_) idle = true;
    }
  }
  if (idle) Compact(guis_, &Component::guiSlot_, [](const Component* c) { return c->noGUI_; });
}

void Scene::SleepUpdates(Component* component) {
  if (!component || component->destroyed_ || !component->started_) return;
  // Only the flag changes here; the entry leaves updates_ when FreeDestroyed or JoinUpdates next
  // rebuilds the list.
  component->noUpdate_ = true;
  hasIdle_ = true;
}

void Scene::WakeUpdates(Component* component) {
  if (!component || component->destroyed_ || !component->noUpdate_) return;
  component->noUpdate_ = false;
  // Still in the list when it slept in this very frame: nothing to join.
  if (component->started_ && component->updateSlot_ == Component::kNoSlot) woken_.push_back(component);
}

// Expects `started` sorted by order_, as std::merge requires. Orders 2 and 7 joined by 5 give 2,
// 5, 7, with slots 0, 1, 2.
void Scene::JoinUpdates(const std::vector<Component*>& started) {
  // Both lists are in registration order, and the frame keeps that order.
  std::vector<Component*> joined;
  joined.reserve(updates_.size() + started.size());
  // Also applied to the newcomers, as one may have been destroyed or put to sleep during its own
  // Start.
  auto kept = [](Component* c) { return c && !c->destroyed_ && !c->noUpdate_; };
  auto before = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
  std::vector<Component*> current;
  current.reserve(updates_.size());
  for (Component* c : updates_)
    if (kept(c))
      current.push_back(c);
    else if (c)
      c->updateSlot_ = Component::kNoSlot;
  std::vector<Component*> fresh;
  for (Component* c : started)
    if (kept(c)) fresh.push_back(c);
  std::merge(current.begin(), current.end(), fresh.begin(), fresh.end(), std::back_inserter(joined), before);
  updates_ = std::move(joined);
  for (size_t i = 0; i < updates_.size(); ++i) updates_[i]->updateSlot_ = i;
}

// One routine serves both lists: `slot` names the index member that belongs to `list`. It reads
// destroyed_ through the pointers, so it must run before the dead are released.
void Scene::Compact(std::vector<Component*>& list, size_t Component::*slot, bool (*idle)(const Component*)) {
  std::erase_if(list, [&](Component* c) {
    if (!c) return true;
    if (!c->destroyed_ && !idle(c)) return false;
    c->*slot = Component::kNoSlot;
    return true;
  });
  for (size_t i = 0; i < list.size(); ++i) list[i]->*slot = i;
}

void Scene::RunDeferredDestruction() {
  // OnDestroy may ask for more destruction: repeat until nothing is left.
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    // Each queue is emptied into a local list first, because OnDestroy may append to the member
    // while the loop runs.
    auto components = std::exchange(pendingComponents_, {});
    for (Component* c : components) DestroyComponentNow(c);
    auto objects = std::exchange(pendingObjects_, {});
    for (GameObject* o : objects) DestroyNow(o);
  }
}

// The raw lists are purged while the dead still exist, since the tests read destroyed_; the two
// clear() calls must stay last.
void Scene::FreeDestroyed() {
  // Most frames destroy nothing: the lists are only compacted when something went.
  if (hasIdle_ || hasDead_)
    Compact(updates_, &Component::updateSlot_, [](const Component* c) { return c->noUpdate_; });
  hasIdle_ = false;
  if (!hasDead_) return;
  hasDead_ = false;
  std::erase_if(unstarted_, [](Component* c) { return c->destroyed_; });
  std::erase_if(woken_, [](Component* c) { return c->destroyed_; });
  std::erase_if(order_, [](GameObject* o) { return o->destroyed_; });
  Compact(guis_, &Component::guiSlot_, [](const Component* c) { return c->noGUI_; });
  deadComponents_.clear();
  deadObjects_.clear();
}

void Scene::RegisterScene(std::string name, std::function<void(Scene&)> builder) {
  SceneTable()[std::move(name)] = std::move(builder);
}

void Scene::UnregisterScene(std::string_view name) {
  if (const auto it = SceneTable().find(name); it != SceneTable().end()) SceneTable().erase(it);
}

// Inside a frame the switch waits, so running components do not lose their objects midway; of
// several calls in one frame the last name wins.
void Scene::LoadScene(std::string_view name) {
  if (inFrame_)
    pendingLoad_ = std::string(name);
  else
    PerformLoad(std::string(name));
}

std::shared_ptr<SceneLoad> Scene::LoadSceneAsync(std::string_view name) {
  auto load = std::make_shared<SceneLoad>();
  load->name = std::string(name);
  asyncLoads_.push_back(load);
  return load;
}

// An unknown name is rejected before anything is destroyed, so the present objects stay.
void Scene::PerformLoad(const std::string& name) {
  auto it = SceneTable().find(name);
  if (it == SceneTable().end()) {
    Log::Error("Scene " + name + " is not registered");
    return;
  }
  for (GameObject* root : RootObjects())
    if (!root->keepOnLoad_) DestroyNow(root);
  activeSceneName_ = name;
  // Called through a copy, so the builder may replace or unregister its own entry while it runs.
  auto builder = it->second;
  builder(*this);
}

}  // namespace tarnwick::engine
