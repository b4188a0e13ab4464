/*
 * Carries typed lines to the interpreter in two stages: Fill appends arrived bytes to a Reader's
 * buffer, and RunLines takes whole lines off it, evaluates them and hands the output to Reply.
 * RunPending drives both, first for standard input and then, after Accept, for the client. Each
 * source has its own Reader, so their unfinished lines and chunks do not mix. Reply can drop the
 * client in the middle of RunLines, which empties m_Client, so code after a Reply must expect
 * that. Until Open has run there is no descriptor to read and RunPending does nothing.
 */
#include "devtools/Console.h"

#include "engine/core/Log.h"
#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "framework/ManagerName.h"
#include "lua/Evaluate.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tessary
{
namespace
{

// 128 random bits as hex: guessing it over a loopback port is not a way in.
bool MakeToken(std::string& token)
{
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        return false;
    static const char* HEX = "0123456789abcdef";
    token.clear();
    for (unsigned char b : bytes)
    {
        // High half first: the byte 0xA7 becomes "a7", and 16 bytes give 32 characters.
        token += HEX[b >> 4];
        token += HEX[b & 15];
    }
    return true;
}

bool Readable(int fd)
{
    // The timeout of 0 makes poll return at once, so a frame does not wait for input. Hang-ups and
    // errors count as readable because the read that follows is what reports them to Fill.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

lua::State* GameInterpreter()
{
    LuaManager* manager = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    return manager && manager->IsStarted() ? manager->GetState() : nullptr;
}

// Compares without stopping at the first difference.
bool SameToken(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

Console::~Console()
{
    // Only the sockets are closed; standard input belongs to the process.
    DropClient();
    if (m_Listen >= 0)
        ::close(m_Listen);
}

bool Console::Open(const Options& options, std::string& error)
{
    m_StandardInput = options.standardInput;
    if (m_StandardInput)
        m_Stdin.fd = STDIN_FILENO;
    // Without a port m_Listen stays -1, which switches off the client half of RunPending.
    if (!options.port)
        return true;
    if (!MakeToken(m_Token))
    {
        error = "--console-port: no random source for the token";
        return false;
    }
    m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(*options.port));
    const int on = 1;
    // SO_REUSEADDR lets a restarted player bind the same port while connections of the last run
    // are still in TIME_WAIT.
    if (m_Listen < 0 || ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_Listen, 4) != 0)
    {
        error = "--console-port " + std::to_string(*options.port) +
                ": cannot listen on 127.0.0.1: " + std::strerror(errno);
        return false;
    }
    // For port 0 the system picks the number during bind, so the one to print is read back.
    socklen_t length = sizeof address;
    ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    std::printf("console: 127.0.0.1:%d, token %s (send it as the first line)\n", m_Port, m_Token.c_str());
    // Output to a pipe is buffered, and a program waiting there for the port and token would not
    // see them without the flush.
    std::fflush(stdout);
    return true;
}

bool Console::Fill(Reader& reader)
{
    while (Readable(reader.fd))
    {
        char chunk[4096];
        const ssize_t n = ::read(reader.fd, chunk, sizeof chunk);
        // An interrupted or empty read is not the end of the stream; the next call tries again. A
        // read of 0 bytes is the end.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return true;
        if (n <= 0)
            return false;
        reader.buffer.append(chunk, static_cast<size_t>(n));
        if (reader.buffer.size() > MAX_LINE && reader.buffer.find('\n') == std::string::npos)
        {
            // A line too long to be typed: forget it up to its end.
            reader.buffer.clear();
            // The rest of the line may come in later reads. RunLines discards what precedes the
            // next newline, reports the loss once and clears the flag.
            reader.dropping = true;
        }
    }
    return true;
}

void Console::Reply(bool toClient, const std::string& text)
{
    if (!toClient)
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return;
    }
    size_t done = 0;
    while (done < text.size())
    {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error, where SIGPIPE would end
        // the game. One send may take only part of the text, so the loop goes on from `done`.
        const ssize_t n = ::send(m_Client.fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            DropClient();
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void Console::RunLines(Reader& reader, bool isClient)
{
    for (size_t end; (end = reader.buffer.find('\n')) != std::string::npos;)
    {
        std::string line = reader.buffer.substr(0, end);
        reader.buffer.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (reader.dropping)
        {
            reader.dropping = false;
            Reply(isClient, "console: a line longer than 64 KiB was dropped\n");
            continue;
        }
        // The token is checked before the interpreter, so a client can be admitted while the
        // scripts are still starting; its further lines then wait.
        if (isClient && !m_ClientTrusted)
        {
            if (!SameToken(line, m_Token))
            {
                engine::Log::Warning("Console: a client on 127.0.0.1 sent a wrong token; closed");
                Reply(true, "console: wrong token\n");
                DropClient();
                return;
            }
            // Set before the reply, because a failed reply drops the client and must leave the
            // flag false.
            m_ClientTrusted = true;
            Reply(true, "console: ready\n");
            continue;
        }
        lua::State* state = GameInterpreter();
        if (!state)
        {
            // The scripts have not started: the line waits for them.
            reader.buffer.insert(0, line + "\n");
            return;
        }
        // "for i = 1, 2 do", "print(i)" and "end" are evaluated three times: the first two tries
        // are incomplete and go to pending, and the third runs the loop. An empty line is skipped
        // only when no chunk is pending.
        std::string chunk = reader.pending.empty() ? line : reader.pending + "\n" + line;
        if (chunk.empty())
            continue;
        const lua::Evaluation result = lua::Evaluate(*state, chunk);
        // A chunk that has grown to MAX_LINE waits for no more lines: pending is cleared and the
        // result is sent as it is.
        if (result.status == lua::Evaluation::Status::Incomplete && chunk.size() < MAX_LINE)
        {
            reader.pending = chunk;
            continue;
        }
        reader.pending.clear();
        Reply(isClient,
              result.status == lua::Evaluation::Status::Failed ? "error: " + result.output : result.output);
        if (isClient && m_Client.fd < 0)
            return;
    }
}

void Console::Accept()
{
    while (true)
    {
        // The listening socket is non-blocking, so accept4 fails at once when nobody is waiting,
        // which ends the loop.
        const int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (m_Client.fd >= 0)
        {
            const char busy[] = "console: another client is connected\n";
            ::send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL);
            ::close(fd);
            continue;
        }
        m_Client = Reader{};
        m_Client.fd = fd;
        m_ClientTrusted = false;
    }
}

void Console::DropClient()
{
    if (m_Client.fd >= 0)
        ::close(m_Client.fd);
    m_Client = Reader{};
    m_ClientTrusted = false;
}

void Console::RunPending()
{
    if (m_Stdin.fd >= 0)
    {
        const bool open = Fill(m_Stdin);
        RunLines(m_Stdin, false);
        // At the end of the input the game goes on; a last line without its newline still runs.
        if (!open)
        {
            // While the scripts have not started the buffer stays filled and the descriptor is
            // kept, so later calls come back here until the lines have run.
            if (!m_Stdin.buffer.empty() && GameInterpreter())
            {
                m_Stdin.buffer += '\n';
                RunLines(m_Stdin, false);
            }
            if (m_Stdin.buffer.empty())
                m_Stdin.fd = -1;
        }
    }
    if (m_Listen >= 0)
    {
        Accept();
        if (m_Client.fd >= 0)
        {
            const bool open = Fill(m_Client);
            // Runs before the drop, so once the scripts have started a client may send its lines
            // and hang up at once.
            RunLines(m_Client, true);
            if (!open)
                DropClient();
        }
    }
}

} // namespace Tessary
