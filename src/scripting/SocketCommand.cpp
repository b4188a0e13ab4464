#include "scripting/SocketCommand.h"

#include "engine/core/Log.h"
#include "framework/NetworkManager.h"
#include "scripting/Util.h"

namespace Tessary
{

void SocketCommand::Execute(const Message& message)
{
    if (!message.HasBody())
        return;
    const SocketEvent* event = message.BodyAs<SocketEvent>();
    if (!event)
    {
        engine::Log::Warning("SocketCommand: the body of {} is not a socket event", message.GetName());
        return;
    }
    // An empty buffer rather than nil, so scripts read every event the same way.
    const std::shared_ptr<ByteBuffer> buffer = event->second ? event->second : std::make_shared<ByteBuffer>();
    lua::Args args;
    args.Add(event->first);
    args.Add(static_cast<engine::Object*>(buffer.get()));
    Util::CallMethod("Network", "OnSocket", args);
}

} // namespace Tessary
