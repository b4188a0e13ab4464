// Step-wise tasks: C++20 coroutines owned by a component. A task hands control back to the frame
// loop with `co_await NextFrame{}`, `co_await Seconds{t}` (scaled time), `co_await EndOfFrame{}`,
// `co_await operation` (any WaitableOperation) or `co_await OtherTask()`, and resumes in a later frame.
// It stops (its frame is destroyed, locals run their destructors) when its owner is destroyed or
// its object deactivated.
#pragma once

#include "engine/scene/WaitableOperation.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine
{

class Component;

struct NextFrame
{
};
struct EndOfFrame
{
};
struct Seconds
{
    double seconds;
};
// Unscaled (real) seconds.
struct RealSeconds
{
    double seconds;
};
// Resumes in the first frame the predicate answers true (checked once per frame). It refers to the
// callable without owning it: the callable is a local of the task or a temporary of the co_await
// expression, and both live until the task resumes. Capture by reference in a temporary lambda
// (`co_await WaitUntil{[&] { return done; }}`); a lambda that captures objects with destructors by
// value belongs in a named local, since the compiler mishandles such temporaries in co_await.
struct WaitUntil
{
    template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<bool, const F&>>>
    WaitUntil(const F& predicate)
        : object(&predicate), call([](const void* o) -> bool { return (*static_cast<const F*>(o))(); })
    {
    }
    bool operator()() const { return call(object); }

    const void* object;
    bool (*call)(const void*);
};

class Task;

namespace detail
{

enum class WaitKind
{
    None,
    NextFrame,
    Time,
    RealTime,
    EndOfFrame,
    Operation,
    Predicate
};

// What the scheduler knows of one running root task and its nested children.
struct TaskRecord : std::enable_shared_from_this<TaskRecord>
{
    std::coroutine_handle<> root;
    std::coroutine_handle<> current; // innermost suspended coroutine
    WaitKind wait = WaitKind::None;
    double wakeTime = 0.0;
    AsyncOperationPtr operation;
    const void* predicateObject = nullptr;
    bool (*predicateCall)(const void*) = nullptr;
    Component* owner = nullptr;
    uint64_t scheduledFrame = 0;
    bool done = false;
    bool cancelled = false;
    bool running = false;

    ~TaskRecord();
};

void Schedule(TaskRecord& record);
// Stops the task: its frames are destroyed now, or right after it yields when it is running.
void Cancel(TaskRecord& record);

struct PromiseBase
{
    TaskRecord* record = nullptr;
    std::coroutine_handle<> parent;
    std::exception_ptr exception;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }
    void return_void() noexcept {}

    struct FinalAwaiter
    {
        bool await_ready() noexcept { return false; }
        template <typename P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept
        {
            PromiseBase& p = h.promise();
            if (p.parent)
            {
                p.record->current = p.parent;
                return p.parent;
            }
            p.record->done = true;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    struct WaitAwaiter
    {
        TaskRecord* record;
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept
        {
            record->current = h;
            Schedule(*record);
        }
        void await_resume() noexcept {}
    };

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(EndOfFrame);
    WaitAwaiter await_transform(Seconds s);
    WaitAwaiter await_transform(RealSeconds s);
    WaitAwaiter await_transform(WaitUntil w);
    WaitAwaiter await_transform(AsyncOperationPtr op);
    template <typename Op, typename = std::enable_if_t<std::is_base_of_v<WaitableOperation, Op>>>
    WaitAwaiter await_transform(const std::shared_ptr<Op>& op)
    {
        return await_transform(AsyncOperationPtr(op));
    }
    struct ChildAwaiter;
    ChildAwaiter await_transform(Task&& child);
    ChildAwaiter await_transform(Task& child);
};

} // namespace detail

class [[nodiscard]] Task
{
public:
    struct promise_type : detail::PromiseBase
    {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };

    Task() = default;
    Task(Task&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other)
        {
            Destroy();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    ~Task() { Destroy(); }

    bool Valid() const { return static_cast<bool>(m_Handle); }
    std::coroutine_handle<promise_type> Handle() const { return m_Handle; }
    std::coroutine_handle<promise_type> Release() { return std::exchange(m_Handle, {}); }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : m_Handle(h) {}
    void Destroy()
    {
        if (m_Handle)
            m_Handle.destroy();
        m_Handle = {};
    }
    std::coroutine_handle<promise_type> m_Handle;
};

namespace detail
{
struct PromiseBase::ChildAwaiter
{
    Task child;
    TaskRecord* record;
    bool await_ready() noexcept { return !child.Valid() || child.Handle().done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        auto& p = child.Handle().promise();
        p.parent = awaiting;
        p.record = record;
        record->current = child.Handle();
        return child.Handle();
    }
    void await_resume()
    {
        if (child.Valid() && child.Handle().promise().exception)
            std::rethrow_exception(child.Handle().promise().exception);
    }
};
} // namespace detail

// A running task as its owner sees it: can be stopped, and tells whether it has finished.
class TaskHandle
{
public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<detail::TaskRecord> record) : m_Record(std::move(record)) {}
    bool IsRunning() const
    {
        auto r = m_Record.lock();
        return r && !r->done && !r->cancelled;
    }
    std::weak_ptr<detail::TaskRecord> Record() const { return m_Record; }

private:
    std::weak_ptr<detail::TaskRecord> m_Record;
};

} // namespace engine
