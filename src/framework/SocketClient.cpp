/*
 * Runs one TCP connection on its own thread and exchanges length-prefixed frames. Connect starts
 * Run, which opens the socket, reports the connection, then cuts received bytes into frames and
 * passes each to the handler until the stream ends, fails or is stopped. The handler is called on
 * that thread, while Send writes on its caller's thread. m_SendMutex keeps concurrent frames from
 * mixing and stops Close from closing the descriptor during a send. m_Stop tells the thread to
 * finish and suppresses its final event.
 */
#include "framework/SocketClient.h"

#include "framework/Protocal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tessary
{

SocketClient::SocketClient(Handler handler) : m_Handler(std::move(handler)) {}

SocketClient::~SocketClient()
{
    Close();
}

std::vector<uint8_t> SocketClient::Frame(int code, const std::vector<uint8_t>& body)
{
    // The length counts the two code bytes and the body, but not itself. Code 101 with a 3-byte
    // body gives 00 00 00 05 00 65 and then the body, 9 bytes in all. Only the low 16 bits of a
    // code are sent.
    const uint32_t length = uint32_t(body.size() + 2);
    std::vector<uint8_t> frame;
    frame.reserve(body.size() + 6);
    for (int i = 3; i >= 0; --i)
        frame.push_back(uint8_t(length >> (8 * i)));
    frame.push_back(uint8_t(uint32_t(code) >> 8));
    frame.push_back(uint8_t(code));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

void SocketClient::Connect(const std::string& host, int port)
{
    // Joins the earlier thread first, since assigning to a joinable std::thread terminates the
    // program. Lowering m_Stop before that could let the old thread carry on.
    Close();
    m_Stop = false;
    m_Thread = std::thread(&SocketClient::Run, this, host, port);
}

void SocketClient::Close()
{
    // Raised before the lock is taken, so OpenSocket either sees it under the same lock and closes
    // its own socket, or has already stored the descriptor for the exchange below to take.
    m_Stop = true;
    {
        std::lock_guard<std::mutex> lock(m_SendMutex);
        const int fd = m_Fd.exchange(-1);
        if (fd >= 0)
        {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
    }
    // A thread cannot join itself, so Close must not be called from inside the handler.
    if (m_Thread.joinable())
        m_Thread.join();
    m_Connected = false;
}

bool SocketClient::Send(int code, const std::vector<uint8_t>& body)
{
    if (body.size() + 2 > MAX_FRAME_LENGTH)
        return false;
    const std::vector<uint8_t> frame = Frame(code, body);
    std::lock_guard<std::mutex> lock(m_SendMutex);
    const int fd = m_Fd.load();
    if (fd < 0 || !m_Connected)
        return false;
    size_t sent = 0;
    while (sent < frame.size())
    {
        // The socket is non-blocking and may accept only part of the frame, so the loop resumes at
        // the first unsent byte. MSG_NOSIGNAL turns a write to a closed connection into an error
        // instead of a SIGPIPE.
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

bool SocketClient::OpenSocket(const std::string& host, int port, std::string& error)
{
    if (port <= 0 || port > 65535)
    {
        error = "invalid port " + std::to_string(port);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list); rc != 0)
    {
        error = std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
        return false;
    }
    bool ok = false;
    for (addrinfo* a = list; a && !ok && !m_Stop; a = a->ai_next)
    {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS)
        {
            // Wait in short slices so that Close() is never held up by a slow connect.
            for (int waited = 0; waited < CONNECT_TIMEOUT_MS && !m_Stop; waited += 50)
            {
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, 50) > 0)
                {
                    // Being writable only means the attempt has ended; SO_ERROR tells whether it
                    // succeeded.
                    int soError = 0;
                    socklen_t len = sizeof soError;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                    rc = soError == 0 ? 0 : -1;
                    errno = soError;
                    break;
                }
                rc = -1;
                errno = ETIMEDOUT;
            }
        }
        if (rc == 0)
        {
            std::lock_guard<std::mutex> lock(m_SendMutex);
            if (m_Stop)
            {
                ::close(fd);
                break;
            }
            m_Fd = fd;
            ok = true;
        }
        else
        {
            error = std::string("cannot connect to ") + host + ":" + std::to_string(port) + ": " +
                    std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(list);
    return ok;
}

void SocketClient::Run(std::string host, int port)
{
    std::string error;
    if (!OpenSocket(host, port, error))
    {
        if (!m_Stop)
            m_Handler(Protocal::Exception, {});
        return;
    }
    // Set before the event, so Send already works when the handler learns of the connection.
    m_Connected = true;
    m_Handler(Protocal::Connect, {});

    std::vector<uint8_t> pending;
    uint8_t chunk[16384];
    int endCode = Protocal::Disconnect;
    while (!m_Stop)
    {
        const int fd = m_Fd.load();
        if (fd < 0)
            break;
        pollfd p{fd, POLLIN, 0};
        // The 100 ms limit lets the loop notice m_Stop while the peer is silent.
        const int ready = ::poll(&p, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        if (ready < 0)
        {
            endCode = Protocal::Exception;
            break;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
        {
            // A close in the middle of a frame loses a message: report it as a failure.
            endCode = (n == 0 && pending.empty()) ? Protocal::Disconnect : Protocal::Exception;
            break;
        }
        pending.insert(pending.end(), chunk, chunk + n);
        size_t at = 0;
        bool bad = false;
        // One read may hold several frames or part of one. With 9-byte frames, 20 bytes give two
        // handler calls, and the last 2 bytes stay in pending for the next read.
        while (pending.size() - at >= 4)
        {
            const uint32_t length = uint32_t(pending[at]) << 24 | uint32_t(pending[at + 1]) << 16 |
                                    uint32_t(pending[at + 2]) << 8 | uint32_t(pending[at + 3]);
            // The length is checked before anything is allocated for the frame.
            if (length < 2 || length > MAX_FRAME_LENGTH)
            {
                bad = true;
                break;
            }
            if (pending.size() - at - 4 < length)
                break;
            // Codes arrive as 0 to 65535, so one sent as -1 is received as 65535.
            const int code = int(uint16_t(pending[at + 4] << 8 | pending[at + 5]));
            std::vector<uint8_t> body(pending.begin() + long(at + 6),
                                      pending.begin() + long(at + 4 + length));
            at += 4 + length;
            m_Handler(code, std::move(body));
        }
        pending.erase(pending.begin(), pending.begin() + long(at));
        if (bad)
        {
            endCode = Protocal::Exception;
            break;
        }
    }
    // Cleared before the final event, so Send already refuses when the handler hears of the end.
    m_Connected = false;
    if (!m_Stop)
        m_Handler(endCode, {});
}

} // namespace Tessary
