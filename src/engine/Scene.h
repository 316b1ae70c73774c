#pragma once
// The scene: its objects, the frame loop, the task scheduler, templates and scene changes.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"

namespace tarnwick::engine {

class Camera;

// Object templates ("prefabs"): factories that build a new object into a scene, by resource path.
class Prefabs {
 public:
  using Factory = std::function<GameObject*(Scene&)>;
  static void Register(std::string path, Factory factory);
  static void Unregister(std::string_view path);
  static bool Exists(std::string_view path);
  static const Factory* Get(std::string_view path);
};

// Progress of a background scene load; headless loads finish at the end of the next frame.
struct SceneLoad {
  std::string name;
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
};

class Scene {
 public:
  // A new scene becomes the current one; the previous one is current again when it ends.
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  static Scene& Current();
  static Scene* CurrentOrNull();
  void MakeCurrent();

  // Objects.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // A deep copy of the object and its children with copies of their copyable components,
  // placed under `parent` keeping its local values. References between the copied components
  // still point at the original's objects.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                          Transform* parent = nullptr);
  // A new object from the template registered under `path`; null (and an error logged) when none.
  GameObject* Instantiate(std::string_view prefabPath, Transform* parent = nullptr);
  GameObject* Instantiate(std::string_view prefabPath, const glm::vec3& position, const glm::quat& rotation,
                          Transform* parent = nullptr);

  // At the end of the frame (at once when called outside a frame).
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Now; the memory is released after the frame, so code still running on it is safe.
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);
  // Kept when another scene is loaded.
  void DontDestroyOnLoad(GameObject* object);

  // An active object by name, or by a path of names from a root object ("Canvas/Panel").
  GameObject* Find(std::string_view name) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // The scene's one component of a kind, made on an object of its own when there is none.
  template <typename T>
  T& OneOf(std::string name);
  // Every live object in creation order.
  std::vector<GameObject*> Objects() const;
  std::vector<GameObject*> RootObjects() const;

  // Frame loop. Each frame: scene time advances and input is read; frame-start hooks; collisions
  // of moving bodies; Start of new components, then Update of every active component in
  // registration order; tasks waiting for a frame, for time or for a condition; end-of-frame
  // tasks; deferred destruction; a pending scene load.
  int AddFrameStartHook(std::function<void()> hook);
  void RemoveFrameStartHook(int id);
  // A fixed step of 1 / target frame rate, or the measured frame time when given.
  void RunFrame(std::optional<double> deltaSeconds = std::nullopt);
  void RunFrames(int count);
  // Runs frames until the predicate holds (checked before each frame); false when maxFrames ran out.
  bool RunUntil(const std::function<bool()>& predicate, int maxFrames);
  bool inFrame() const { return inFrame_; }
  // Whether any live rigid body is in the scene: the collision sweep has nothing to do without one.
  bool hasBodies() const { return liveBodies_ > 0; }
  // The live cameras in the order they were made: the per-frame look-up of the main camera
  // reads this short list instead of walking every object.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // Immediate-mode interface pass of every active component (the window back end calls it):
  // clears the GUI command list, then runs each OnGUI.
  void DrawGUI();

  // Takes a started component out of the frame's updates until WakeUpdates: a component that
  // has nothing to do for a while costs the frame nothing meanwhile.
  void SleepUpdates(Component* component);
  // Puts it back; its Update runs again from the next frame on.
  void WakeUpdates(Component* component);
  // Changes whenever something may have become active or inactive: switched, enabled, moved to
  // another parent, destroyed.
  uint64_t activationStamp() const { return activation_; }

  // Tasks that belong to the scene rather than to one component.
  TaskId StartTask(Task task);
  TaskScheduler& tasks() { return tasks_; }

  // Named scenes: a builder fills the scene with its objects.
  static void RegisterScene(std::string name, std::function<void(Scene&)> builder);
  // Forgets the builder; a later load of the name fails as for any unknown scene.
  static void UnregisterScene(std::string_view name);
  // Replaces every object not kept on load with the named scene's; at the end of the frame
  // when called inside one.
  void LoadScene(std::string_view name);
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
  const std::string& activeSceneName() const { return activeSceneName_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  // Something may have become active or inactive: what was read of the tree is read again.
  void NoteActivation() { ++activation_; }
  void Register(GameObject* object);
  void RegisterComponent(Component* component);
  void DestroyNow(GameObject* object);
  void DestroyComponentNow(Component* component);
  // Marks the component gone, stops its tasks, then runs its OnDestroy.
  void Retire(Component* component);
  void RunDeferredDestruction();
  void PerformLoad(const std::string& name);
  void FreeDestroyed();
  // Puts components that have just started among those updated each frame.
  void JoinUpdates(const std::vector<Component*>& started);
  // Drops the destroyed and the idle from a list of components and renumbers their places.
  static void Compact(std::vector<Component*>& list, size_t Component::*slot, bool (*idle)(const Component*));
  GameObject* CloneTree(const GameObject& original, Transform* parent, std::vector<Component*>& created);

  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> owned_;
  std::vector<GameObject*> order_;     // creation order; null where destroyed
  // Registration order; null where destroyed. The started components are updated, every one
  // while it may do work: one whose Update or OnGUI turned out to be the base's leaves that
  // list, so a frame walks only what does work, however many objects wait switched off.
  std::vector<Component*> updates_;
  uint64_t nextOrder_ = 0;
  std::vector<Component*> guis_;
  std::vector<Component*> unstarted_;  // registration order; compacted with the dead
  std::vector<Component*> woken_;      // to join the updates at the next frame
  bool hasIdle_ = false;
  uint64_t activation_ = 1;
  // The activation count when the components waiting to start were last looked at.
  uint64_t unstartedSeenAt_ = 0;
  int liveBodies_ = 0;
  std::vector<Camera*> cameras_;
  bool hasDead_ = false;
  std::vector<GameObject*> pendingObjects_;
  std::vector<Component*> pendingComponents_;
  std::vector<std::unique_ptr<GameObject>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::map<int, std::function<void()>> frameStartHooks_;
  int nextHookId_ = 1;
  TaskScheduler tasks_;
  bool inFrame_ = false;
  std::string activeSceneName_;
  std::optional<std::string> pendingLoad_;
  std::vector<std::shared_ptr<SceneLoad>> asyncLoads_;
  Scene* previous_ = nullptr;
};

template <typename T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  for (GameObject* object : order_)
    if (object && !object->destroyed() && (includeInactive || object->activeInHierarchy()))
      if (T* found = object->GetComponent<T>()) return found;
  return nullptr;
}

template <typename T>
T& Scene::OneOf(std::string name) {
  if (T* found = FindObjectOfType<T>(true)) return *found;
  return *CreateGameObject(std::move(name))->AddComponent<T>();
}

template <typename T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* object : order_)
    if (object && !object->destroyed() && (includeInactive || object->activeInHierarchy()))
      for (T* found : object->GetComponents<T>()) out.push_back(found);
  return out;
}

}  // namespace tarnwick::engine
