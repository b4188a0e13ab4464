// Base of the bundle load operations the asset bundle manager hands out: a task waits on one, and
// the manager steps it once per frame through Update() until it answers false.
#pragma once

#include "engine/scene/WaitableOperation.h"

namespace engine
{

class Object;

class AssetBundleLoadOperation : public WaitableOperation
{
public:
    // One step of the manager's frame; false once the operation has nothing more to do.
    virtual bool Update() = 0;
    bool IsDone() const override = 0;

    // Stepping through the operation as a sequence: there is a next value while it is not done; the
    // current value is nothing and a reset does nothing.
    bool MoveNext() { return !IsDone(); }
    Object* Current() const { return nullptr; }
    void Reset() {}
};

} // namespace engine
