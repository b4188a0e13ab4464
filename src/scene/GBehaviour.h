// The base of every scene object the scripts drive: three script callbacks (creation, every frame,
// destruction), the dispose contract, show/hide and hierarchy helpers, and transform operations that
// take and give plain floats so scripts never build vector objects on the hot path.
#pragma once

#include "engine/reflect/ClassInfo.h"
#include "engine/scene/ScriptComponent.h"
#include "lua/CallBatch.h"
#include "lua/GEmptyLuaFunction.h"

#include <string>

namespace engine
{
class Transform;
}

namespace game
{

class GBehaviour : public engine::ScriptComponent
{
public:
    GBehaviour();
    ~GBehaviour() override;

    lua::Function onAwake;
    lua::Function onDestroy;
    // The per-frame callback, `onUpdate` to scripts. Never empty in spirit: "no per-frame callback"
    // is the shared empty function, which costs no call.
    const lua::Function& GetOnUpdate() const { return m_OnUpdate; }
    void SetOnUpdate(const lua::Function& f);

    // Marks the object disposed and asks the world to destroy its scene object at the end of the
    // frame. Subclasses extend it and always call this first.
    virtual void Dispose();
    bool IsDisposed() const { return m_IsDisposed; }
    virtual void Show();
    virtual void Hide();

    // Keeps the local pose, so the world pose follows the new parent.
    void SetParent(engine::Transform* p);
    // The descendant at a "/"-separated path below the own transform, or null.
    engine::Transform* FindChild(const std::string& child) const;
    engine::Component* GetChildComponent(const std::string& objName,
                                         const engine::reflect::ClassInfo* t) const;
    template <typename T> T* GetChildComponent(const std::string& objName) const
    {
        return dynamic_cast<T*>(GetChildComponent(objName, engine::reflect::ClassOf<T>()));
    }

    void LookAt(float x, float y, float z);
    void LookDir(float x, float z);
    void SetPosition(float x, float y, float z);
    void GetPosition(float& x, float& y, float& z) const;
    void SetRotation(float x, float y, float z, float w);
    void GetRotation(float& x, float& y, float& z, float& w) const;
    void SetEuler(float x, float y, float z);
    void GetEuler(float& x, float& y, float& z) const;
    void SetLocalScale(float x, float y, float z);
    // Turning speeds are radians per second, scaled by the frame's delta time.
    void RotateTowards2D(float dirX, float dirZ, float turningSpeed);
    void RotateTowards(float dirX, float dirY, float dirZ, float turningSpeed);
    void CopyTransformTo(GBehaviour* gb) const;
    void Translate(float x, float y, float z);
    void TransformPoint(float x, float y, float z, float& tx, float& ty, float& tz) const;
    void InverseTransformPoint(float x, float y, float z, float& tx, float& ty, float& tz) const;
    void SetForward(float x, float y, float z);
    void GetForward(float& x, float& y, float& z) const;
    void GetRight(float& x, float& y, float& z) const;
    // The object's own layer; children keep theirs.
    void SetLayer(int layer);

    static constexpr const char* UNDISPOSED_MESSAGE = "GBehaviour on destroy without call Dispose: ";

    // The steps are public because the world reads which steps a class overrides; only the world
    // calls them. Creation step: calls onAwake.
    void Awake() override;
    // Destruction step: clears the callbacks, calls onDestroy, reports a missing Dispose.
    void OnDestroy() override;
    // Per-frame step: calls onUpdate.
    void Update() override;

protected:
    // onUpdate(), against the frame's traceback handler when one is open. For subclasses whose own
    // per-frame step still calls the script.
    void CallOnUpdate() const { lua::CallBatch::CallInFrame(m_OnUpdate); }
    // A plain GBehaviour's per-frame step is onUpdate alone: the world calls it from its step list.
    engine::StepCall FlatStep(engine::FrameStep step) const override;

private:
    void StoreOnUpdate(const lua::Function& f);
    void TurnTowards(const engine::Vector3& target, float turningSpeed);

    lua::Function m_OnUpdate = lua::GEmptyLuaFunction::Instance;
    // An own reference to the same function for the world's flat call, which nobody else can
    // release while the call stands.
    lua::Function m_FrameUpdate;
    bool m_IsDisposed = false;
};

// Throws the argument error the binding reports as "<Class>.<Operation>: ..." for a missing object.
template <typename T> T& RequireArg(T* object, const char* name)
{
    if (!object)
        throw std::invalid_argument(std::string("argument '") + name + "' is nil or destroyed");
    return *object;
}

} // namespace game
