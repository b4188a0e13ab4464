// `tessary run --console`: Lua lines typed by an author, from standard input or from one client of
// a loopback port, each run in the game's interpreter between frames with its values and prints
// written back. The port listens on 127.0.0.1 only and a client must send the token printed at the
// start as its first line. Nothing here uses a thread: the player asks between frames.
#pragma once

#include <optional>
#include <string>

namespace Tessary
{

class Console
{
public:
    struct Options
    {
        bool standardInput = false;
        std::optional<int> port; // 0: any free port
    };

    Console() = default;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    ~Console();

    // Starts reading; with a port, listens and prints the address and token on standard output.
    // False with a one-line reason.
    bool Open(const Options& options, std::string& error);
    // Runs the whole lines that arrived since the last call. Lines wait while the scripts have not
    // started.
    void RunPending();

    int Port() const { return m_Port; }
    const std::string& Token() const { return m_Token; }

    // A line longer than this is dropped with a message.
    static constexpr size_t MAX_LINE = 1 << 16;

private:
    struct Reader
    {
        int fd = -1;
        std::string buffer;  // bytes not yet a whole line
        std::string pending; // lines of a chunk that is not whole yet
        bool dropping = false;
    };
    // Reads what is there without waiting; false at the end of the stream or on an error.
    bool Fill(Reader& reader);
    // Runs reader's whole lines; `reply` writes an answer back.
    void RunLines(Reader& reader, bool isClient);
    void Reply(bool toClient, const std::string& text);
    void Accept();
    void DropClient();

    bool m_StandardInput = false;
    Reader m_Stdin;
    int m_Listen = -1;
    int m_Port = 0;
    std::string m_Token;
    Reader m_Client;
    bool m_ClientTrusted = false;
};

} // namespace Tessary
