/*
 * Keeps a scene object's place in the hierarchy and turns its local position, rotation and scale
 * into world values on demand. The local values are the source of truth. Setters write them,
 * converting world input through the parent first, and then mark this transform and those below it
 * dirty. A world read on a dirty transform rebuilds its cached matrix and rotation, going up
 * through the parents as far as they are dirty too. Reparenting also keeps depths, sibling lists
 * and the world's root list in step, so parent links must not be changed without them.
 */
#include "engine/scene/Transform.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace engine
{

Transform::~Transform()
{
    ++s_MoveCount;
}

void Transform::MarkDirty()
{
    ++s_MoveCount;
    // Set ahead of the early return, because a consumer may clear hasChanged while the matrix is
    // still dirty, and the next move must show again.
    hasChanged = true;
    // A clean transform has clean ancestors, so a dirty one already has dirty descendants.
    if (m_Dirty)
        return;
    m_Dirty = true;
    for (Transform* child : m_Children)
        child->MarkDirty();
}

void Transform::Changed()
{
    // Mark even when already dirty, so hasChanged reaches every descendant.
    m_Dirty = false;
    MarkDirty();
}

// Const because it only fills the mutable caches; a read that looks harmless may therefore write
// to this transform and to its ancestors.
void Transform::Recompute() const
{
    Matrix4x4 local = Mat4::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    if (m_Parent)
    {
        // Must come before the rotation below: this call refreshes a dirty parent, and with it the
        // m_WorldRotation that the next line reads directly.
        m_LocalToWorld = m_Parent->LocalToWorldMatrix() * local;
        // Built from rotations alone, not extracted from the matrix, so scale never leaks into it.
        m_WorldRotation = Quat::Normalize(m_Parent->m_WorldRotation * m_LocalRotation);
    }
    else
    {
        m_LocalToWorld = local;
        m_WorldRotation = m_LocalRotation;
    }
    m_Dirty = false;
    ++s_MatrixComputations;
}

// The reference points at the cache, so a later move and read change what it shows; copy the
// matrix to keep a pose.
const Matrix4x4& Transform::LocalToWorldMatrix() const
{
    if (m_Dirty)
        Recompute();
    return m_LocalToWorld;
}

Matrix4x4 Transform::WorldToLocalMatrix() const
{
    // Inverted anew on each call, not cached; take it once when converting many points.
    return Mat4::Inverse(LocalToWorldMatrix());
}

void Transform::SetLocalPosition(const Vector3& p)
{
    m_LocalPosition = p;
    Changed();
}

void Transform::SetLocalRotation(const Quaternion& q)
{
    m_LocalRotation = Quat::Normalize(q);
    Changed();
}

void Transform::SetLocalScale(const Vector3& s)
{
    m_LocalScale = s;
    Changed();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q)
{
    m_LocalPosition = p;
    m_LocalRotation = Quat::Normalize(q);
    Changed();
}

Vector3 Transform::GetPosition() const
{
    const Matrix4x4& m = LocalToWorldMatrix();
    // Column 3 of the matrix is the translation.
    return Vector3(m[3]);
}

void Transform::SetPosition(const Vector3& p)
{
    if (!m_Parent && m_Children.empty()) [[likely]]
    {
        // A root without children, the common moving object: Changed() in place, on the one line.
        m_LocalPosition = p;
        // Must leave the same state as Changed() does for a childless transform: anything added to
        // MarkDirty() belongs here too.
        ++s_MoveCount;
        hasChanged = true;
        m_Dirty = true;
        return;
    }
    // Brings the world point into the parent's space. With an unrotated parent at (10, 0, 0) and
    // scale 2, a world x of 14 is stored as local x 2.
    m_LocalPosition = m_Parent ? Mat4::MultiplyPoint3x4(m_Parent->WorldToLocalMatrix(), p) : p;
    Changed();
}

Quaternion Transform::GetRotation() const
{
    // One flag covers both the matrix and the rotation, so refreshing either refreshes both.
    if (m_Dirty)
        Recompute();
    return m_WorldRotation;
}

void Transform::SetRotation(const Quaternion& q)
{
    // World rotation is parent times local, so local is the parent's inverse times world. About
    // one shared axis, a parent at 30 degrees and a wanted 90 leave 60.
    m_LocalRotation =
        m_Parent ? Quat::Normalize(Quat::Inverse(m_Parent->GetRotation()) * q) : Quat::Normalize(q);
    Changed();
}

// Writes both values before a single Changed(), so the subtree is marked once instead of twice.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q)
{
    if (m_Parent)
    {
        m_LocalPosition = Mat4::MultiplyPoint3x4(m_Parent->WorldToLocalMatrix(), p);
        m_LocalRotation = Quat::Normalize(Quat::Inverse(m_Parent->GetRotation()) * q);
    }
    else
    {
        m_LocalPosition = p;
        m_LocalRotation = Quat::Normalize(q);
    }
    Changed();
}

Vector3 Transform::GetLossyScale() const
{
    // Remove the world rotation from the matrix; what is left on the diagonal is the scale.
    Matrix4x4 rs = LocalToWorldMatrix();
    // Drops the translation, leaving only rotation and scale.
    rs[3] = Vector4(0, 0, 0, 1);
    Matrix4x4 inverseRotation = glm::mat4_cast(Quat::Inverse(GetRotation()));
    Matrix4x4 scale = inverseRotation * rs;
    // Under skew the other cells are not zero and are ignored. A mirrored axis keeps its sign: a
    // root with local x scale -2 answers -2.
    return Vector3(scale[0][0], scale[1][1], scale[2][2]);
}

void Transform::SetForward(const Vector3& forward)
{
    SetRotation(Quat::LookRotation(forward, Vector3(0, 1, 0)));
}

Vector3 Transform::TransformPoint(const Vector3& p) const
{
    return Mat4::MultiplyPoint3x4(LocalToWorldMatrix(), p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const
{
    return Mat4::MultiplyPoint3x4(WorldToLocalMatrix(), p);
}

Vector3 Transform::TransformDirection(const Vector3& d) const
{
    return GetRotation() * d;
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const
{
    return Quat::Inverse(GetRotation()) * d;
}

Vector3 Transform::TransformVector(const Vector3& v) const
{
    return Mat4::MultiplyVector(LocalToWorldMatrix(), v);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const
{
    return Mat4::MultiplyVector(WorldToLocalMatrix(), v);
}

void Transform::Translate(const Vector3& delta, Space relativeTo)
{
    // The delta is turned but not scaled, so a step of 1 covers one world unit even under a parent
    // with scale 2.
    if (relativeTo == Space::Self)
        SetPosition(GetPosition() + TransformDirection(delta));
    else
        SetPosition(GetPosition() + delta);
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo)
{
    Quaternion q = Quat::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes and needs only the local value;
    // on the left it turns about the world's axes and needs the world rotation.
    if (relativeTo == Space::Self)
        SetLocalRotation(m_LocalRotation * q);
    else
        SetRotation(q * GetRotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo)
{
    Quaternion q = Quat::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(m_LocalRotation * q);
    else
        SetRotation(q * GetRotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees)
{
    Quaternion q = Quat::AngleAxis(degrees, axis);
    // The offset from the pivot is turned, and the object turns by the same amount. With the pivot
    // at x 1 and the object at x 3, 180 degrees about y moves it to x -1.
    Vector3 offset = GetPosition() - point;
    SetPositionAndRotation(point + q * offset, q * GetRotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp)
{
    Vector3 forward = worldPoint - GetPosition();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation stays
    // as it is.
    if (Vec3::SqrMagnitude(forward) < 1e-12f)
        return;
    SetRotation(Quat::LookRotation(forward, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp)
{
    LookAt(target.GetPosition(), worldUp);
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Children.size()))
    {
        Log::Error("Transform child out of bounds: {}", index);
        return nullptr;
    }
    return m_Children[static_cast<size_t>(index)];
}

// Takes the first child of each name and never backtracks: if two children are called A and only
// the second holds B, "A/B" finds nothing.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* node = this;
    while (!path.empty())
    {
        size_t slash = path.find('/');
        // Without a slash this takes the whole rest. Empty parts are skipped, so "/A//B" reads as
        // "A/B".
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty())
            continue;
        const Transform* next = nullptr;
        for (Transform* child : node->m_Children)
        {
            if (child->GetSceneObject()->GetName() == name)
            {
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        node = next;
    }
    // An empty path, or one of slashes only, names nothing rather than this transform.
    return node == this ? nullptr : const_cast<Transform*>(node);
}

Transform* Transform::GetRoot() const
{
    const Transform* t = this;
    while (t->m_Parent)
        t = t->m_Parent;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself. The answer relies on m_Depth being right along the
// whole chain.
bool Transform::IsChildOf(const Transform* ancestor) const
{
    // A deeper ancestor is impossible, and letting it through would wrap the unsigned subtraction
    // below.
    if (!ancestor || ancestor->m_Depth > m_Depth)
        return false;
    // Only the levels between the two can hold it: a chain built top-down stays linear.
    const Transform* t = this;
    for (uint32_t up = m_Depth - ancestor->m_Depth; up > 0; --up)
        t = t->m_Parent;
    return t == ancestor;
}

int Transform::GetSiblingIndex() const
{
    if (!m_Parent)
    {
        const auto& roots = GetSceneObject()->GetWorld()->Roots();
        auto it = std::find(roots.begin(), roots.end(), GetSceneObject());
        // An object missing from the list answers 0, the same as the first one.
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    const auto& list = m_Parent->m_Children;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

// The index is the place after removal: in A, B, C, D, moving A to 2 gives B, C, A, D. Poses do
// not depend on sibling order, so nothing is marked dirty.
void Transform::SetSiblingIndex(int index)
{
    if (!m_Parent)
    {
        auto& roots = GetSceneObject()->GetWorld()->m_Roots;
        auto it = std::find(roots.begin(), roots.end(), GetSceneObject());
        if (it == roots.end())
            return;
        // Taken before the erase, which invalidates the iterator.
        SceneObject* self = *it;
        roots.erase(it);
        index = std::clamp(index, 0, static_cast<int>(roots.size()));
        roots.insert(roots.begin() + index, self);
        return;
    }
    auto& list = m_Parent->m_Children;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    // Clamped after the erase, so the largest index means the end of the shortened list.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling()
{
    // Far beyond a real count; the clamp turns it into the last place.
    SetSiblingIndex(1 << 30);
}

std::string Transform::GetPath() const
{
    std::string path = GetSceneObject()->GetName();
    for (const Transform* t = m_Parent; t; t = t->m_Parent)
        path = t->GetSceneObject()->GetName() + "/" + path;
    return path;
}

// Leaves m_Parent itself set; the caller must replace or clear it. Roots are listed by the world
// and are not touched here.
void Transform::RemoveFromParentList()
{
    if (m_Parent)
    {
        auto& list = m_Parent->m_Children;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == m_Parent)
        return;
    if (parent && !m_Children.empty() && parent->IsChildOf(this))
    {
        Log::Error("SetParent: a transform cannot become the child of its own descendant: {}",
                   GetSceneObject()->GetName());
        return;
    }
    if (parent && parent->GetSceneObject()->GetWorld() != GetSceneObject()->GetWorld())
    {
        Log::Error("SetParent: the parent belongs to another world: {}", GetSceneObject()->GetName());
        return;
    }
    // A subtree being destroyed is freed as it was collected: an object leaving it would be freed
    // while still listed elsewhere, one joining it would keep a freed parent.
    if (GetSceneObject()->IsDestroying() || (parent && parent->GetSceneObject()->IsDestroying()))
    {
        Log::Warning("SetParent: {} is being destroyed; its place stays as it is: {}",
                     GetSceneObject()->IsDestroying() ? "the object" : "the new parent",
                     GetSceneObject()->GetName());
        return;
    }

    // The subtree's own height, and every depth in it afterwards, without recursion.
    const uint32_t newDepth = parent ? parent->m_Depth + 1 : 0;
    uint32_t height = 0;
    std::vector<Transform*> subtree;
    if (!m_Children.empty())
    {
        subtree.push_back(this);
        // Walks by index because the list grows, and may move in memory, as children are added.
        // Parents land ahead of their children, which the depth update below needs.
        for (size_t i = 0; i < subtree.size(); ++i)
        {
            height = std::max(height, subtree[i]->m_Depth - m_Depth);
            subtree.insert(subtree.end(), subtree[i]->m_Children.begin(), subtree[i]->m_Children.end());
        }
    }
    // Checked before anything is changed. Under a parent at depth 998 the new depth is 999: a
    // subtree with one level below fits at 1000, one with two levels throws.
    if (newDepth + height > static_cast<uint32_t>(MAX_DEPTH))
        throw Error("SetParent: {} would sit {} levels deep, past the limit of {}",
                    GetSceneObject()->GetName(), newDepth + height, MAX_DEPTH);

    // Read while the old parent is still linked, since these values are computed through it.
    Vector3 worldPosition = GetPosition();
    Quaternion worldRotation = GetRotation();
    Vector3 worldScale = GetLossyScale();

    World* world = GetSceneObject()->GetWorld();
    if (m_Parent)
        RemoveFromParentList();
    else
        world->RemoveRoot(GetSceneObject());

    m_Parent = parent;
    // Parents come first in the list, so each child reads a depth that is already updated.
    if (subtree.empty())
        m_Depth = newDepth;
    else
        for (Transform* t : subtree)
            t->m_Depth = t == this ? newDepth : t->m_Parent->m_Depth + 1;
    if (parent)
        parent->m_Children.push_back(this);
    else
        world->AddRoot(GetSceneObject());

    if (worldPositionStays)
    {
        if (parent)
        {
            m_LocalPosition = Mat4::MultiplyPoint3x4(parent->WorldToLocalMatrix(), worldPosition);
            m_LocalRotation = Quat::Normalize(Quat::Inverse(parent->GetRotation()) * worldRotation);
            Vector3 parentScale = parent->GetLossyScale();
            // World scale 6 under parent scale 2 gives local 3. A parent axis of almost zero keeps
            // the world value instead of dividing towards infinity.
            auto safeDiv = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
            m_LocalScale = Vector3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                                   safeDiv(worldScale.z, parentScale.z));
        }
        else
        {
            m_LocalPosition = worldPosition;
            m_LocalRotation = worldRotation;
            m_LocalScale = worldScale;
        }
    }
    // Needed even when the local values are kept, because the cached world values still come from
    // the old parent.
    Changed();

    SceneObject* object = GetSceneObject();
    // Runs last, with links, depths and pose in place. A new root has nothing above to switch it
    // off, hence true.
    object->UpdateActiveInHierarchy(parent ? parent->GetSceneObject()->activeInHierarchy() : true);
}

void Transform::DetachChildren()
{
    // Iterates over a copy, since SetParent erases each child from m_Children.
    for (Transform* child : std::vector<Transform*>(m_Children))
        child->SetParent(nullptr, true);
}

} // namespace engine
