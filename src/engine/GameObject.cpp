/*
 * Places objects in the scene tree, tells whether they are active, and ties components to them. A
 * transform stores its pose relative to its parent; world values are worked out on request by
 * recursion up to the root, and the world setters convert back into the parent's space. Switching,
 * enabling or moving something calls the scene's NoteActivation, because each object keeps its
 * activity answer under the scene's activation_ stamp. Components reach their transform, scene and
 * tasks through owner_, so Attach has to come first.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace tarnwick::engine {

// ---- Transform ----

glm::vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& position) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
}

glm::quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const glm::quat& rotation) {
  const glm::quat world = glm::normalize(rotation);
  // World rotation is parent * local, so the parent's inverse goes on the left to get the local
  // part back.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

float Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::Rotate(const glm::vec3& localAxis, float degrees) {
  // Normalizing an axis of almost no length would fill the rotation with NaN, so such a call
  // changes nothing.
  if (glm::length(localAxis) < 1e-12f) return;
  // Multiplying on the right turns about the object's own axis as it stands now, not the parent's.
  SetLocalRotation(localRotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(localAxis)));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& up) {
  SetRotation(LookRotation(worldTarget - position(), up));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return position() + rotation() * (local * lossyScale());
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  const float scale = lossyScale();
  const glm::vec3 local = glm::inverse(rotation()) * (world - position());
  // A zero scale cannot be undone; the unscaled offset is returned instead of infinities.
  return scale != 0 ? local / scale : local;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // The walk starts at this transform, so it counts as its own child. SetParent relies on that to
  // refuse an object as its own parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A destroyed object's memory goes with its tree: nothing may move in or out of it.
  if (owner_->destroyed() || (parent && parent->owner_->destroyed())) {
    Log::Error("Cannot move " + owner_->name() + " into or out of a destroyed object");
    return;
  }
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("Cannot put " + owner_->name() + " under its own descendant");
    return;
  }
  // The place in the world before the move, read only when it is to stay: each walks up the tree.
  glm::vec3 worldPosition(0);
  glm::quat worldRotation(1, 0, 0, 0);
  float worldScale = 1;
  if (worldPositionStays) {
    worldPosition = position();
    worldRotation = rotation();
    worldScale = lossyScale();
  }
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // The new ancestors may be switched off where the old ones were on, so kept activity answers no
  // longer hold.
  owner_->scene().NoteActivation();
  if (worldPositionStays) {
    const float parentScale = parent_ ? parent_->lossyScale() : 1.0f;
    // World scale 2 under a parent of scale 4 gives local scale 0.5.
    localScale_ = parentScale != 0 ? worldScale / parentScale : worldScale;
    SetRotation(worldRotation);
    SetPosition(worldPosition);
  }
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  std::erase(siblings, this);
  const int last = static_cast<int>(siblings.size());
  // Counted after the removal: moving A of A, B, C to 1 leaves B, C and gives B, A, C. A negative
  // or too large index puts it last.
  const int at = index < 0 || index > last ? last : index;
  siblings.insert(siblings.begin() + at, this);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* child : current->children_)
      if (child->owner_->name() == name) {
        next = child;
        break;
      }
    // Only the first child of a given name is followed: with two children "a", "a/b" fails if the
    // first lacks "b", even when the second has it.
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // Still at the start means the path was empty, which finds nothing rather than this transform.
  return current == this ? nullptr : const_cast<Transform*>(current);
}

// ---- Component ----

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
const std::string& Component::name() const { return owner_->name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Attach there is no owner and so no scene to tell.
  if (owner_) owner_->scene().NoteActivation();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

TaskId Component::StartCoroutine(Task task) {
  if (destroyed_ || !owner_) {
    Log::Error("A task cannot start on a destroyed component");
    return 0;
  }
  return scene().tasks().Start(std::move(task), this, life_);
}

void Component::StopCoroutine(TaskId id) { scene().tasks().Stop(id); }
void Component::StopAllCoroutines() { scene().tasks().StopOwnedBy(this); }

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  scene_->NoteActivation();
}

// Destruction is tested outside the kept chain, so it counts at once for this object.
bool GameObject::activeInHierarchy() const { return ActiveChain() && !destroyed_; }

bool GameObject::ActiveChain() const {
  // Asked for every component every frame: the walk up the tree is kept until something in the
  // scene is switched on or off, enabled, disabled, moved to another parent or destroyed.
  if (activeChainAt_ != scene_->activation_) {
    const Transform* parent = transform_.parent();
    // The parent's answer is kept too, so siblings asked under the same stamp share one walk.
    activeChain_ = active_ && (!parent || parent->owner_->ActiveChain());
    activeChainAt_ = scene_->activation_;
  }
  return activeChain_;
}

void GameObject::Attach(std::unique_ptr<Component> component, Cloner cloner) {
  component->owner_ = this;
  Component* raw = component.get();
  // Most objects hold a few components: room for them at once, not a regrowth with each.
  if (components_.capacity() == 0) {
    components_.reserve(kFirstComponents);
    cloners_.reserve(kFirstComponents);
  }
  components_.push_back(std::move(component));
  // Entry i here belongs to components_[i]; the two lists must grow together.
  cloners_.push_back(cloner);
  scene_->RegisterComponent(raw);
}

void GameObject::SendMessage(std::string_view name) {
  // Each live component gets the message, even after one has handled it; the error is logged only
  // when none did.
  bool handled = false;
  // By index: a handler may add components.
  for (size_t i = 0; i < components_.size(); ++i)
    if (!components_[i]->destroyed_ && components_[i]->OnMessage(name)) handled = true;
  if (!handled) Log::Error("SendMessage " + std::string(name) + " has no receiver on " + name_);
}

}  // namespace tarnwick::engine
