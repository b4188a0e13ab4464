// Position, rotation and scale of a scene object relative to its parent, with the world values
// cached and recomputed only after something above them changed.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <string_view>
#include <vector>

namespace engine
{

enum class Space
{
    Self,
    World
};

class Transform : public Component
{
public:
    Transform() = default;
    ~Transform() override;

    bool CanBeDisabled() const override { return false; }

    // ---- local values ----
    const Vector3& GetLocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& GetLocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quaternion& q);
    const Vector3& GetLocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3& s);
    Vector3 GetLocalEulerAngles() const { return Quat::ToEuler(m_LocalRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    // ---- world values ----
    Vector3 GetPosition() const;
    void SetPosition(const Vector3& p);
    Quaternion GetRotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 GetEulerAngles() const { return Quat::ToEuler(GetRotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quat::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    // World scale as far as a scale can describe it (exact without skew).
    Vector3 GetLossyScale() const;

    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;

    Vector3 Forward() const { return GetRotation() * Vector3(0, 0, 1); }
    Vector3 Right() const { return GetRotation() * Vector3(1, 0, 0); }
    Vector3 Up() const { return GetRotation() * Vector3(0, 1, 0); }
    // Turns the object so that +z points along `forward`.
    void SetForward(const Vector3& forward);

    // ---- point and direction transforms ----
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    // Rotation only.
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    // Rotation and scale.
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    // ---- motion ----
    // Moves along the object's own axes (Space::Self) or the world's.
    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3(0, 1, 0));
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0));

    // ---- hierarchy ----
    Transform* GetParent() const { return m_Parent; }
    Transform* parent() const { return m_Parent; }
    // Keeps the world pose by default; with worldPositionStays false keeps the local values.
    // Refuses (and logs) a parent inside its own subtree.
    // (Two overloads rather than a default argument, so the one-argument form can be registered.)
    void SetParent(Transform* parent) { SetParent(parent, true); }
    void SetParent(Transform* parent, bool worldPositionStays);
    const std::vector<Transform*>& Children() const { return m_Children; }
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    int childCount() const { return GetChildCount(); }
    Transform* GetChild(int index) const;
    // Path of child names separated by "/", searched among all children, active or not.
    Transform* Find(std::string_view path) const;
    Transform* GetRoot() const;
    bool IsChildOf(const Transform* ancestor) const;
    // Levels above this transform (a root is 0). No hierarchy goes deeper than MAX_DEPTH: the walks
    // over a hierarchy (matrices, activation, rectangles, copies, destruction) then have a known
    // bound, and making or moving an object past it throws engine::Error (a script error).
    static constexpr int MAX_DEPTH = 1000;
    int GetDepth() const { return static_cast<int>(m_Depth); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Path of names from the root, "Root/A/B".
    std::string GetPath() const;
    void DetachChildren();

    // Counts world-matrix recomputations (for tests and benchmarks of the caching).
    static inline uint64_t s_MatrixComputations = 0;
    // Grows whenever any transform moves (or is marked dirty by a parent) and when one goes away, so
    // a reader that keeps world positions knows, by one comparison, when to read them again.
    static inline uint64_t s_MoveCount = 0;

private:
    friend class SceneObject;
    friend class World;
    void MarkDirty();
    void Recompute() const;
    void RemoveFromParentList();
    void Changed();

    // What moving a root object reads and writes (SetPosition, the dirty marks, the children list's
    // bounds) shares one cache line, apart from the object's header: scripts move thousands of
    // different objects a frame, and each call then fetches one line of its transform instead of
    // three.
    alignas(64) Transform* m_Parent = nullptr;
    Vector3 m_LocalPosition{0.0f};
    mutable bool m_Dirty = true;

public:
    // Set when the transform moved; cleared by whoever consumes it (renderers, rectangles).
    bool hasChanged = true;

private:
    std::vector<Transform*> m_Children;
    Quaternion m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 m_LocalScale{1.0f};

    mutable Matrix4x4 m_LocalToWorld{1.0f};
    mutable Quaternion m_WorldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    uint32_t m_Depth = 0;
};

} // namespace engine
