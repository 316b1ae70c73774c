#pragma once
// Scene objects: a named node of the scene tree with a transform and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Math.h"
#include "engine/Task.h"

namespace tarnwick::engine {

class GameObject;
class Scene;
class Component;
struct Collision;

// A reference that turns null once its object is destroyed, so holders never touch freed memory.
template <typename T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(T* object) : object_(object) {
    if (object) life_ = object->LifeToken();
  }
  T* get() const { return life_.expired() ? nullptr : object_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* object_ = nullptr;
  std::weak_ptr<void> life_;
};

// Position, rotation and uniform scale relative to the parent, and the place in the tree.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  glm::vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& position) { localPosition_ = position; }
  glm::quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& rotation) { localRotation_ = glm::normalize(rotation); }
  float localScale() const { return localScale_; }
  void SetLocalScale(float scale) { localScale_ = scale; }

  glm::vec3 position() const;
  void SetPosition(const glm::vec3& position);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& rotation);
  float lossyScale() const;
  glm::vec3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }

  glm::vec3 forward() const { return rotation() * kForward; }
  glm::vec3 up() const { return rotation() * kUp; }
  glm::vec3 right() const { return rotation() * kRight; }

  void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
  // Turns about an axis of the object's own space.
  void Rotate(const glm::vec3& localAxis, float degrees);
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& up = kUp);

  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }

  Transform* parent() const { return parent_; }
  // With worldPositionStays the object keeps its place in the world, else its local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_;
  glm::vec3 localPosition_{0};
  glm::quat localRotation_{1, 0, 0, 0};
  float localScale_ = 1;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

// Behaviour attached to a scene object. Copyable components can be cloned with their object.
class Component {
 public:
  Component() = default;
  // A copy belongs to no object until added to one.
  Component(const Component& other) : kind_(other.kind_), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // Runs the task now until its first wait; it belongs to this component and dies with it.
  TaskId StartCoroutine(Task task);
  void StopCoroutine(TaskId id);
  void StopAllCoroutines();

  // Called when added (Awake), once before the first Update (Start), every frame while active
  // and enabled (Update), when the interface is drawn (OnGUI) and when destroyed (OnDestroy).
  virtual void Awake() {}
  virtual void Start() {}
  // The base versions note that the component has none, so the frame loop stops calling them.
  virtual void Update() { noUpdate_ = true; }
  virtual void OnGUI() { noGUI_ = true; }
  virtual void OnDestroy() {}
  // The object's moving body first touched a collider, or a body first touched this object.
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  // A named operation sent to the object (GameObject::SendMessage); true when handled.
  virtual bool OnMessage(std::string_view /*name*/) { return false; }

  std::weak_ptr<void> LifeToken() const { return life_; }

 protected:
  // The kinds the scene keeps lists of, known from the constructor: registering and retiring a
  // component then asks no cast.
  enum class Kind : uint8_t { Plain, Body, Camera };
  explicit Component(Kind kind) : kind_(kind) {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  Kind kind_ = Kind::Plain;
  bool enabled_ = true;
  bool started_ = false;
  bool destroyed_ = false;
  bool noUpdate_ = false;
  bool noGUI_ = false;
  // Places in the scene's lists of components to update and to draw; kNoSlot once left out.
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  size_t updateSlot_ = kNoSlot;
  size_t guiSlot_ = kNoSlot;
  uint64_t order_ = 0;  // registration order in its scene
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Scene& scene() const { return *scene_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return active_; }
  // Active itself and every ancestor active.
  bool activeInHierarchy() const;
  void SetActive(bool active);
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool destroyed() const { return destroyed_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Runs the named operation on every component that knows it; logs an error when none does.
  void SendMessage(std::string_view name);

  std::weak_ptr<void> LifeToken() const { return life_; }

 private:
  friend class Scene;
  using Cloner = std::unique_ptr<Component> (*)(const Component&);
  void Attach(std::unique_ptr<Component> component, Cloner cloner);
  // Itself and every ancestor active.
  bool ActiveChain() const;
  template <typename T>
  void Collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  Scene* scene_;
  std::string name_;
  std::string tag_;
  bool active_ = true;
  // activeInHierarchy without the object's own destruction, as of the scene's activation count.
  mutable bool activeChain_ = false;
  mutable uint64_t activeChainAt_ = 0;
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
  bool keepOnLoad_ = false;
  int layer_ = 0;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  static constexpr size_t kFirstComponents = 4;
  std::vector<Cloner> cloners_;  // null for components that cannot be copied
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  Cloner cloner = nullptr;
  if constexpr (std::is_copy_constructible_v<T>)
    cloner = [](const Component& c) -> std::unique_ptr<Component> {
      return std::make_unique<T>(static_cast<const T&>(c));
    };
  Attach(std::move(component), cloner);
  raw->Awake();
  return raw;
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
  return out;
}

template <typename T>
void GameObject::Collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !active_) return;
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* typed = dynamic_cast<T*>(c.get())) {
      out.push_back(typed);
      if (firstOnly) return;
    }
  }
  for (Transform* child : transform_.children_) {
    child->owner_->Collect(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  std::vector<T*> out;
  Collect(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (includeInactive || activeInHierarchy()) Collect(out, includeInactive, false);
  return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* found = t->owner_->GetComponent<T>()) return found;
  return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace tarnwick::engine
