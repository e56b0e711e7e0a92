// A scene object: a name, an active switch, a parent with ordered children, and components.
// Objects are owned by their parent, or by the engine when they are roots; `Destroy` removes them
// at the end of the frame, `Instantiate` makes a deep copy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"

class GameObject final : public Object {
 public:
  // Creates an active object in the active scene, as a root or as the last child of `parent`.
  static GameObject* Create(std::string name, GameObject* parent = nullptr);
  // Deep copy of `original` (children and components), as the last child of `parent` or as a root.
  static GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  // The first object with this name that is active in hierarchy, in any loaded scene; a path
  // with "/" walks down from a root.
  static GameObject* Find(std::string_view name);
  // Keeps the object's root across scene loads.
  static void DontDestroyOnLoad(GameObject* object);

  ~GameObject() override;

  std::string name;

  // Active switch.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  GameObject* root();
  void SetParent(GameObject* newParent);
  size_t childCount() const { return children_.size(); }
  GameObject* GetChild(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A child by name, or a path of names separated by "/"; inactive children are found too.
  GameObject* FindChild(std::string_view path) const;
  // The first object below this one, depth first and inactive ones too, named exactly `name`; with
  // a component type, that object's component of the type (none when the object has none).
  template <class T = GameObject>
  T* FindDescendant(std::string_view name) const {
    GameObject* found = FindDescendantObject(name);
    if constexpr (std::is_same_v<T, GameObject>) {
      return found;
    } else {
      return found ? found->GetComponent<T>() : nullptr;
    }
  }
  bool IsChildOf(const GameObject* ancestor) const;
  bool keptAcrossLoads() const;
  int sceneIndex() const;
  bool destroyPending() const { return destroyPending_; }

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = c->template As<T>()) return t;
    }
    return nullptr;
  }
  // Calls `visit` with each component that is a T, in order, without gathering them first (for the walks
  // that run every frame); `visit` must not add or remove components of this object.
  template <class T, class F>
  void VisitComponents(F&& visit) const {
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = c->template As<T>()) visit(t);
    }
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = c->template As<T>()) out.push_back(t);
    }
    return out;
  }
  // Depth first, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (const auto& child : children_) {
      if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* at = this; at; at = at->parent_) {
      if (T* found = at->GetComponent<T>()) return found;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Component;

  explicit GameObject(std::string objectName) : name(std::move(objectName)) {}
  void Attach(std::unique_ptr<Component> component);
  GameObject* FindDescendantObject(std::string_view name) const;
  // Runs the lifecycle calls of this subtree after its active-in-hierarchy state changed.
  void PropagateActivation(bool nowActive);
  void ActivateComponent(Component* component);
  void DeactivateComponent(Component* component);
  std::unique_ptr<GameObject> DetachFromParent();
  std::unique_ptr<GameObject> CopyTree(ObjectRemap& remap) const;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* c : GetComponents<T>()) out.push_back(c);
    for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
  }

  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool freeing_ = false;
  int sceneIndex_ = -1;  // for roots: the scene that owns it; kKeptAcrossLoads when persistent
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
