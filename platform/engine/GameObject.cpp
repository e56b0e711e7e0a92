/*
 * Keeps the tree of scene objects and turns changes of its active state into Awake, OnEnable and
 * OnDisable calls. The owning pointer of an object moves between its parent's children and the
 * engine's roots, while raw pointers to it stay valid. SetActive and SetParent compare the state
 * in the hierarchy before and after, and run PropagateActivation only when it differs. Instantiate
 * builds the whole copy first, and only then remaps, places, registers and activates it.
 */
#include "platform/engine/GameObject.h"

#include <fmt/format.h>

#include <algorithm>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  // The constructor is private, so std::make_unique cannot reach it.
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = object.get();
  Engine& engine = Engine::Current();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(object));
  } else {
    // Only the value on a root counts, so a child keeps the default -1; see sceneIndex().
    raw->sceneIndex_ = engine.activeScene().buildIndex;
    engine.AdoptRoot(std::move(object));
  }
  return raw;
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* at = this; at; at = at->parent_) {
    if (!at->activeSelf_) return false;
  }
  return true;
}

// Under an inactive parent only the flag changes: was and now are both false, so no lifecycle call
// runs until an ancestor is switched on.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  const bool now = activeInHierarchy();
  if (was != now) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool nowActive) {
  // Indexes, not iterators: a lifecycle call may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* component = components_[i].get();
    // Checked on every step, because an earlier call in this loop may have begun to destroy this
    // component.
    if (component->destroying_) continue;
    if (nowActive) {
      ActivateComponent(component);
    } else {
      DeactivateComponent(component);
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    GameObject* child = children_[i].get();
    // A child that is switched off itself was inactive before and stays so, which means its whole
    // subtree sees no change.
    if (child->activeSelf_ && !child->destroyPending_) child->PropagateActivation(nowActive);
  }
}

// A disabled component on an active object still gets its Awake, but no OnEnable.
void GameObject::ActivateComponent(Component* component) {
  Engine& engine = Engine::Current();
  if (!activeInHierarchy() || component->destroying_) return;
  if (!component->awoken_) {
    // Set before the call, so that an Awake which toggles its own object cannot run a second time.
    component->awoken_ = true;
    engine.Guarded(component, "Awake", [&] { component->Awake(); });
  }
  // Awake may have disabled or destroyed the component or deactivated the object, so everything is
  // tested again.
  if (component->enabled_ && !component->onEnableCalled_ && !component->destroying_ && activeInHierarchy()) {
    // Also set before the call: if OnEnable deactivates the object, DeactivateComponent sees the
    // flag and still pairs it with OnDisable.
    component->onEnableCalled_ = true;
    engine.MarkEnabled(component, true);
    engine.QueueStart(component);
    engine.Guarded(component, "OnEnable", [&] { component->OnEnable(); });
  }
}

void GameObject::DeactivateComponent(Component* component) {
  // Deactivating an object ends the routines of its components; disabling a component does not.
  component->StopAllCoroutines();
  if (component->onEnableCalled_) {
    component->onEnableCalled_ = false;
    Engine::Current().MarkEnabled(component, false);
    Engine::Current().Guarded(component, "OnDisable", [&] { component->OnDisable(); });
  }
}

// The component is linked, stored and registered before Awake can run, so Awake can already use
// its object and find its siblings. On an inactive object Awake waits for PropagateActivation.
void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  Engine::Current().Register(raw);
  if (activeInHierarchy()) ActivateComponent(raw);
}

GameObject* GameObject::root() {
  GameObject* at = this;
  while (at->parent_) at = at->parent_;
  return at;
}

int GameObject::sceneIndex() const {
  const GameObject* at = this;
  while (at->parent_) at = at->parent_;
  return at->sceneIndex_;
}

bool GameObject::keptAcrossLoads() const { return sceneIndex() == Engine::kKeptAcrossLoads; }

// The walk starts at the parent, so an object is not its own child; a null ancestor gives false.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* at = parent_; at; at = at->parent_) {
    if (at == ancestor) return true;
  }
  return false;
}

// Needs a parent. The caller receives ownership and must store the result, or the object dies with
// it.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  std::unique_ptr<GameObject> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

void GameObject::SetParent(GameObject* newParent) {
  if (newParent == parent_) return;
  // A cycle would cut the subtree off from the roots and leave it owning itself.
  if (newParent == this || (newParent && newParent->IsChildOf(this))) {
    Log::Error(fmt::format("Cannot parent \"{}\" under its own descendant \"{}\"", name, newParent->name));
    return;
  }
  Engine& engine = Engine::Current();
  const bool was = activeInHierarchy();
  // Read while still attached: afterwards the walk to the root would end here and return this
  // object's own, possibly outdated, value.
  const int scene = sceneIndex();
  std::unique_ptr<GameObject> self = parent_ ? DetachFromParent() : engine.ReleaseRoot(this);
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
  } else {
    // An object that becomes a root stays in the scene of its former root, which need not be the
    // active one.
    sceneIndex_ = scene;
    engine.AdoptRoot(std::move(self));
  }
  ++engine.hierarchyVersion_;
  const bool now = activeInHierarchy();
  if (was != now) PropagateActivation(now);
}

int GameObject::GetSiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : Engine::Current().roots_;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& siblings = parent_ ? parent_->children_ : Engine::Current().roots_;
  const int from = GetSiblingIndex();
  // Passing this test also proves the list is not empty, so the upper bound for the clamp is at
  // least 0.
  if (from < 0) return;
  const int last = static_cast<int>(siblings.size()) - 1;
  // The index means the position after the move. With A, B, C, D, moving A to 2 first leaves B, C,
  // D and then gives B, C, A, D. Negative values go to the front, too large ones to the end.
  const int to = std::clamp(index, 0, last);
  if (to == from) return;
  std::unique_ptr<GameObject> self = std::move(siblings[from]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + to, std::move(self));
}

void GameObject::SetAsLastSibling() {
  const auto& siblings = parent_ ? parent_->children_ : Engine::Current().roots_;
  SetSiblingIndex(static_cast<int>(siblings.size()) - 1);
}

// Each step takes the first child of that name and never goes back: with two children "a", of
// which only the second holds "b", "a/b" finds nothing. An empty path gives null, and "a/" finds
// the same as "a".
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& child : at->children_) {
      if (child->name == part) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<GameObject*>(at);
}

// A whole branch is searched before the next sibling, so a deep match under the first child wins
// over a direct second child.
GameObject* GameObject::FindDescendantObject(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->name == name) return child.get();
    if (GameObject* found = child->FindDescendantObject(name)) return found;
  }
  return nullptr;
}

GameObject* GameObject::Find(std::string_view name) { return Engine::Current().FindObject(name); }

void GameObject::DontDestroyOnLoad(GameObject* object) {
  // The mark goes on the root, so the entire tree around the object is kept.
  if (object) object->root()->sceneIndex_ = Engine::kKeptAcrossLoads;
}

// Builds a detached copy that the engine does not know yet, so no lifecycle call runs here. Each
// original and its copy are entered in remap; components and children already being destroyed are
// left out.
std::unique_ptr<GameObject> GameObject::CopyTree(ObjectRemap& remap) const {
  auto copy = std::unique_ptr<GameObject>(new GameObject(name));
  copy->activeSelf_ = activeSelf_;
  remap.Add(this, copy.get());
  for (const auto& component : components_) {
    if (component->destroying_) continue;
    std::unique_ptr<Component> clone = component->Clone();
    if (!clone) {
      Log::Error(fmt::format("Component {} on \"{}\" cannot be copied; the copy goes without it",
                             typeid(*component).name(), name));
      continue;
    }
    clone->gameObject_ = copy.get();
    remap.Add(component.get(), clone.get());
    copy->components_.push_back(std::move(clone));
  }
  for (const auto& child : children_) {
    if (child->destroyPending_) continue;
    auto childCopy = child->CopyTree(remap);
    childCopy->parent_ = copy.get();
    copy->children_.push_back(std::move(childCopy));
  }
  return copy;
}

namespace {

// The visitor must not add or remove components of the visited object, since the range loop holds
// iterators into its list.
void ForEachComponent(GameObject* object, const std::function<void(Component*)>& visit) {
  for (const auto& component : object->components()) visit(component.get());
  for (size_t i = 0; i < object->childCount(); ++i) ForEachComponent(object->GetChild(i), visit);
}

}  // namespace

GameObject* GameObject::Instantiate(const GameObject& original, GameObject* parent) {
  Engine& engine = Engine::Current();
  ObjectRemap remap;
  std::unique_ptr<GameObject> copy = original.CopyTree(remap);
  GameObject* raw = copy.get();
  // Waits until the tree is complete, because a component may refer to an object that is copied
  // after it.
  ForEachComponent(raw, [&](Component* c) { c->RemapReferences(remap); });
  if (parent) {
    raw->parent_ = parent;
    // Attached only after copying, so a parent inside the original does not make the copy contain
    // itself.
    parent->children_.push_back(std::move(copy));
  } else {
    raw->sceneIndex_ = engine.activeScene().buildIndex;
    engine.AdoptRoot(std::move(copy));
  }
  // Every component is registered before the first Awake of the copy runs.
  ForEachComponent(raw, [&](Component* c) { engine.Register(c); });
  // A copy of a switched-off object stays silent until it is activated.
  if (raw->activeInHierarchy()) raw->PropagateActivation(true);
  return raw;
}
