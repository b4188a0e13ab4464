/*
 * Keeps at most one socket client and carries its events from the socket thread to the facade on
 * the main thread. Connect closes the old client, then builds a new one around a fresh live flag.
 * The handler posts each event with a copy of that flag, and Close clears the flag, so events
 * still queued from an earlier connection are discarded.
 */
#include "framework/NetworkManager.h"

#include "engine/core/MainThreadDispatcher.h"
#include "framework/AppFacade.h"
#include "framework/HostSettings.h"

namespace Tessary
{

NetworkManager::NetworkManager() = default;

NetworkManager::~NetworkManager()
{
    Close();
}

void NetworkManager::SendConnect()
{
    Connect(HostSettings::SocketAddress(), HostSettings::SocketPort());
}

void NetworkManager::Connect(const std::string& host, int port)
{
    Close();
    // Events already on their way when the connection is closed are dropped, not delivered late.
    auto live = std::make_shared<std::atomic<bool>>(true);
    m_Live = live;
    // The lambdas capture the flag and the buffer, not this, so a queued event stays valid after
    // the manager is gone.
    m_Client = std::make_unique<SocketClient>(
        [live](int code, std::vector<uint8_t> body)
        {
            auto buffer = std::make_shared<ByteBuffer>(std::move(body));
            engine::MainThreadDispatcher::Instance().Post(
                [live, code, buffer]
                {
                    if (*live)
                        AppFacade::Instance().SendMessageCommand("DispatchMessage",
                                                                 SocketEvent(code, buffer));
                });
        });
    m_Client->Connect(host, port);
}

bool NetworkManager::SendMessage(int code, ByteBuffer* buffer)
{
    if (!m_Client)
        return false;
    static const std::vector<uint8_t> EMPTY;
    // A null buffer sends an empty body.
    return m_Client->Send(code, buffer ? buffer->Data() : EMPTY);
}

void NetworkManager::Close()
{
    // Cleared before the client closes, so an event posted during shutdown is dropped too.
    if (m_Live)
        *m_Live = false;
    m_Live.reset();
    if (m_Client)
        m_Client->Close();
    m_Client.reset();
}

void NetworkManager::OnDestroy()
{
    Close();
}

TESSARY_REFLECT(NetworkManager)
{
    using namespace engine::reflect;
    Register<NetworkManager>("NetworkManager")
        .Base<Manager>()
        .Method("SendConnect", &NetworkManager::SendConnect)
        .Method("Connect", &NetworkManager::Connect, {"host", "port"})
        .Method("SendMessage", &NetworkManager::SendMessage, {"code", "buffer"})
        .Method("Close", &NetworkManager::Close)
        .Property("isConnected", &NetworkManager::IsConnected);
}

} // namespace Tessary
