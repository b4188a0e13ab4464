// The network manager ("NetworkManager"): one TCP connection to SocketAddress:SocketPort. Its
// events reach the main thread through the engine's dispatcher, in order, and each is sent as the
// facade message "DispatchMessage" with a SocketEvent body.
#pragma once

#include "framework/ByteBuffer.h"
#include "framework/Manager.h"
#include "framework/SocketClient.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

namespace Tessary
{

// The body of "DispatchMessage": the event code and the message bytes (empty for connection events).
using SocketEvent = std::pair<int, std::shared_ptr<ByteBuffer>>;

class NetworkManager : public Manager
{
public:
    NetworkManager();
    ~NetworkManager() override;

    // Connects to the configured SocketAddress and SocketPort.
    void SendConnect();
    void Connect(const std::string& host, int port);
    // Sends `buffer`'s bytes as one message with `code`; false when not connected.
    bool SendMessage(int code, ByteBuffer* buffer);
    void Close();
    bool IsConnected() const { return m_Client && m_Client->IsConnected(); }

    void OnDestroy() override;

private:
    std::unique_ptr<SocketClient> m_Client;
    std::shared_ptr<std::atomic<bool>> m_Live;
};

} // namespace Tessary
