#include "lua/CallBatch.h"

#include "lua/State.h"

namespace lua
{

namespace
{
// The core of a batch opened on nothing: no interpreter, so every call answers false.
const std::shared_ptr<StateCore>& NoCore()
{
    static const std::shared_ptr<StateCore> none = std::make_shared<StateCore>();
    return none;
}
} // namespace

CallBatch::CallBatch(std::shared_ptr<StateCore> core, Scope scope)
    : m_Core(core ? std::move(core) : NoCore()), m_Scope(scope)
{
    lua_State* L = m_Core->L;
    if (!L)
        return;
    if (lua_tocfunction(L, 1) == m_Core->traceback)
        m_Handler = 1;
    else
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_Core->tracebackRef);
        m_Handler = lua_gettop(L);
        m_Pushed = true;
    }
    if (m_Scope == Scope::Frame)
    {
        m_OuterFrameHandler = m_Core->frameHandler;
        m_Core->frameHandler = m_Handler;
    }
}

CallBatch::CallBatch(const State& state, Scope scope) : CallBatch(state.Core(), scope) {}

void CallBatch::Close()
{
    if (m_Handler == 0)
        return;
    if (m_Scope == Scope::Frame)
        m_Core->frameHandler = m_OuterFrameHandler;
    // Whatever a call may have left above it stays; only the handler this batch pushed goes.
    if (m_Pushed && IsHandlerAt(*m_Core, m_Handler))
        lua_remove(m_Core->L, m_Handler);
    m_Handler = 0;
    m_Pushed = false;
}

void CallBatch::RunStepCallAlone(const StateCore& core, int32_t functionRef, int32_t argumentRef)
{
    // Outside a frame's batch (a world stepped without the looper) the call finds the handler itself.
    CallBatch batch(std::const_pointer_cast<StateCore>(core.shared_from_this()));
    if (!batch.IsOpen())
        return;
    lua_State* L = core.L;
    if (argumentRef == NO_ARGUMENT)
    {
        const engine::ProfileScope profile(engine::ProfilePart::Scripts);
        lua_rawgeti(L, LUA_REGISTRYINDEX, functionRef);
        Finish(L, lua_pcall(L, 0, 0, batch.Handler()));
    }
    else
        CallWithSelfAt(L, batch.Handler(), functionRef, argumentRef);
}

bool CallBatch::Call(const Function& f, const Args& args, Args* results) const
{
    const RefData* data = f.m_Data.get();
    if (!data || data->core.get() != m_Core.get() || data->ref < 0 || m_Handler == 0 || !m_Core->L)
        return false;
    return Function::CallAt(m_Core->L, m_Handler, data->ref, args, results);
}

} // namespace lua
