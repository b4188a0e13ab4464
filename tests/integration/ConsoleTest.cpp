// The console of a running game: Lua lines through a pipe, through a terminal (tmux, as a person
// types them) and through the loopback port with its token; values and prints come back, errors
// are answers and never end the game, not even under --strict.
#include "PlayerFiles.h"
#include "engine/content/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts the real player as a child process and checks what its console answers, with three ways
// in: a redirected file, a socket and a tmux pane. Each test writes the same small script into a
// temporary folder, runs the player there, feeds it lines and searches the collected text for the
// answers. The piped run ends by itself, so its output is read once afterwards; the other two run
// alongside the test, which therefore polls with a deadline. Each game is ended by a console line
// calling App.Quit, and its exit status is part of the check. The child of the port test inherits
// this environment.
extern char** environ;

namespace
{

namespace fs = std::filesystem;
using engine::testing::TempFolder;
using tessary::integration::Player;
using tessary::integration::Put;
using tessary::integration::Slurp;

// The score of 41 is what the tests compute from: 42 by adding one, 82 by doubling.
const char* MAIN = "Main = { score = 41 }\nfunction Main.main() end\n";

// Wraps text for the shell, which then expands nothing in it. The text must hold no single quote
// itself, as that would end the quoting early.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// Returns the command's exit code, or -1 when the shell did not exit normally or could not be
// started.
int Sh(const std::string& command)
{
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Polls about every 30 ms and asks once more after the deadline, so a condition met during the
// last sleep still counts. The condition runs many times but never again after it first returns
// true.
bool WaitFor(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return done();
}

// A loopback client of the console: whole lines out, whatever came back in.
class Client
{
public:
    explicit Client(int port)
    {
        m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        // A failed connection leaves the descriptor at -1, which Connected() reports and the
        // destructor skips.
        if (::connect(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        {
            ::close(m_Fd);
            m_Fd = -1;
        }
    }
    ~Client()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    bool Connected() const { return m_Fd >= 0; }
    // The newline ends the console line. MSG_NOSIGNAL turns a write to a closed peer into an error
    // instead of a SIGPIPE that would kill the test program.
    void Send(const std::string& line) { ::send(m_Fd, (line + "\n").data(), line.size() + 1, MSG_NOSIGNAL); }
    // Reads until `text` came or the peer closed; everything received so far.
    std::string ReadUntil(const std::string& text, bool* closed = nullptr)
    {
        // The limit applies to each recv, so a silent game ends the read after 10 s instead of
        // hanging the test.
        timeval tv{10, 0};
        ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // Searches everything received since connecting, so text split over two reads is found,
        // and text that came earlier satisfies the call at once.
        while (m_Received.find(text) == std::string::npos)
        {
            char buffer[1024];
            const ssize_t n = ::recv(m_Fd, buffer, sizeof buffer, 0);
            if (n <= 0)
            {
                // Zero means the peer closed the connection; a negative result, such as the
                // timeout, reports false.
                if (closed)
                    *closed = n == 0;
                break;
            }
            m_Received.append(buffer, static_cast<size_t>(n));
        }
        return m_Received;
    }

private:
    int m_Fd = -1;
    std::string m_Received;
};

} // namespace

TEST(Console, LinesThroughAPipeAnswerValuesPrintsAndErrorsAndTheGameGoesOn)
{
    TempFolder dir;
    Put(dir / "src/lua/Main.lua", MAIN);
    // The unfinished "local x = " takes the next line into its chunk, which is why that syntax
    // error is expected at console:2. The later assignment and read show that errors do not stop
    // the lines after them.
    Put(dir / "lines.txt", "Main.score + 1\n"
                           "print('frame', Time.frame > 0)\n"
                           "function Double(x)\n"
                           "  return x * 2\n"
                           "end\n"
                           "Double(21), 'and', nil\n"
                           "nil + 1\n"
                           "local x = \n"
                           "= broken\n"
                           "error('boom')\n"
                           "Main.score = 7\n"
                           "Main.score\n"
                           "App.Quit(5)\n");
    const std::string out = dir / "out.txt";
    const int status =
        Sh("cd " + Quote(dir.path()) + " && " + Quote(Player()) +
           " run src --data data --console --strict --log-level warning <lines.txt >out.txt 2>&1");
    const std::string text = Slurp(out);
    // Status 5 comes from the last line, so the whole input was worked through and --strict did
    // not replace the code.
    EXPECT_EQ(status, 5) << text;
    EXPECT_NE(text.find("42\n"), std::string::npos) << text;
    EXPECT_NE(text.find("frame\ttrue\n"), std::string::npos) << text;
    // A function over three lines is one chunk.
    EXPECT_NE(text.find("42\tand\tnil\n"), std::string::npos) << text;
    EXPECT_NE(text.find("error: console:1: attempt to perform arithmetic on a nil value"), std::string::npos)
        << text;
    EXPECT_NE(text.find("error: console:2: unexpected symbol near '='"), std::string::npos) << text;
    EXPECT_NE(text.find("error: boom"), std::string::npos) << text;
    EXPECT_NE(text.find("\n7\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("--strict"), std::string::npos) << "a console error is not the game's:\n" << text;
}

TEST(Console, ThePortListensOnLoopbackAndTakesOnlyItsToken)
{
    TempFolder dir;
    Put(dir / "src/lua/Main.lua", MAIN);
    const std::string log = dir / "player.log";
    const std::string src = dir / "src", data = dir / "data";
    std::vector<std::string> args{Player(),         "run", src,          "--data",    data,
                                  "--console-port", "0",   "--realtime", "--seconds", "60"};
    // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // list has to end in a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1, so that standard error joins the log and not the
    // test's own output.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);

    std::smatch m;
    const std::regex line("console: 127\\.0\\.0\\.1:([0-9]+), token ([0-9a-f]{32})");
    std::string text;
    // The match keeps iterators into text, so text lives outside the lambda and stays untouched
    // until port and token are copied out.
    ASSERT_TRUE(WaitFor([&] { return std::regex_search(text = Slurp(log), m, line); }, 20)) << text;
    const int port = std::stoi(m[1]);
    const std::string token = m[2];

    {
        Client wrong(port);
        ASSERT_TRUE(wrong.Connected());
        // The first line sent is taken as the token, so this script line is refused and 41 never
        // comes back.
        wrong.Send("Main.score");
        bool closed = false;
        // Waiting for a word that is not expected makes the read go on until the game closes the
        // connection.
        const std::string got = wrong.ReadUntil("never", &closed);
        EXPECT_NE(got.find("console: wrong token"), std::string::npos) << got;
        EXPECT_EQ(got.find("41"), std::string::npos) << got;
        EXPECT_TRUE(closed);
    }
    Client client(port);
    ASSERT_TRUE(client.Connected());
    client.Send(token);
    EXPECT_NE(client.ReadUntil("console: ready\n").find("console: ready\n"), std::string::npos);
    {
        // Refused while the first client is still open, before it has sent anything.
        Client second(port);
        bool closed = false;
        EXPECT_NE(second.ReadUntil("never", &closed).find("another client is connected"), std::string::npos);
    }
    client.Send("print('score', Main.score)");
    EXPECT_NE(client.ReadUntil("score\t41\n").find("score\t41\n"), std::string::npos);
    client.Send("Main.nope()");
    EXPECT_NE(client.ReadUntil("attempt to call field 'nope'").find("error: "), std::string::npos);
    client.Send("App.Quit()");
    int status = -1;
    // With WNOHANG, waitpid returns 0 while the child runs and its pid once it is reaped; polling
    // stops there, as a second wait would find no child.
    ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20)) << Slurp(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(log);
    // Printed in the answer, not on the game's own output.
    EXPECT_EQ(Slurp(log).find("score\t41"), std::string::npos);
}

TEST(Console, APersonTypesIntoARunningGameInATerminal)
{
    if (Sh("command -v tmux >/dev/null") != 0)
        GTEST_SKIP() << "tmux is not installed";
    TempFolder dir;
    Put(dir / "src/lua/Main.lua", MAIN);
    // The process id gives this run a tmux server of its own, so kill-server at the end touches no
    // other session.
    const std::string session = "tessary-console-" + std::to_string(getpid());
    const std::string tmux = "tmux -L " + session + " ";
    // The pane's shell prints the player's exit code after "ended", and the sleep keeps the pane
    // open long enough to capture it.
    ASSERT_EQ(
        Sh(tmux + "new-session -d -s main -x 120 -y 30 -c " + Quote(dir.path()) + " " +
           Quote(Player() + " run src --data data --console --realtime --log-level warning; echo ended $?; "
                            "sleep 30")),
        0);
    auto screen = [&]
    {
        const std::string shot = dir / "screen.txt";
        Sh(tmux + "capture-pane -p -t main > " + Quote(shot));
        return Slurp(shot);
    };
    Sh(tmux + "send-keys -t main 'Main.score * 2' Enter");
    // The leading newline asks for 82 at the start of a screen line, as an answer and not part of
    // typed text.
    EXPECT_TRUE(WaitFor([&] { return screen().find("\n82") != std::string::npos; }, 20)) << screen();
    // The score is a number, so going further into it raises an index error, and the next line
    // typed must still work.
    Sh(tmux + "send-keys -t main 'Main.score.x.y' Enter");
    EXPECT_TRUE(
        WaitFor([&] { return screen().find("error: console:1: attempt to index") != std::string::npos; }, 20))
        << screen();
    Sh(tmux + "send-keys -t main 'App.Quit(4)' Enter");
    EXPECT_TRUE(WaitFor([&] { return screen().find("ended 4") != std::string::npos; }, 20)) << screen();
    Sh(tmux + "kill-server");
}
