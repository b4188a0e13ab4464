// Small helpers of the content tests: file writes, a bundle built in memory, and
// an HTTP server on 127.0.0.1 serving a folder.
#pragma once

#include "engine/content/AssetBundleBuilder.h"
#include "engine/core/Log.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace engine::testing
{

inline std::vector<uint8_t> Bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Creates the parent folders first and truncates an existing file, so a test can write into a
// fresh folder or rewrite the same path between cases.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The name is pasted in without JSON escaping, so it must hold no quotes or backslashes. "Door"
// gives {"objects":[{"name":"Door"}]}.
inline std::string TemplateJson(const std::string& root)
{
    return R"({"objects":[{"name":")" + root + R"("}]})";
}

// python3 -m http.server on an ephemeral port of 127.0.0.1, serving `folder`; stopped on destruction.
class LocalHttpServer
{
public:
    explicit LocalHttpServer(const std::string& folder)
    {
        // Pick a free port by binding port 0 through Python itself, then serve on it.
        std::string portFile = folder + "/.port";
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // TCPServer is bound and listening before the port file appears, so a client may
            // connect as soon as the port is known. The number is written under a ".tmp" name and
            // renamed, which keeps the parent from reading half of it. Requests are handled one at
            // a time: an endless reply holds up the next request until its client disconnects and
            // the write raises.
            std::string script = "import http.server,socketserver,sys,os\n"
                                 "os.chdir(sys.argv[1])\n"
                                 "import time\n"
                                 "class H(http.server.SimpleHTTPRequestHandler):\n"
                                 "  def log_message(self,*a): pass\n"
                                 // A page without end, fast or a trickle, for the limits of reads.
                                 "  def do_GET(self):\n"
                                 "    if not self.path.startswith(('/endless','/trickle')):\n"
                                 "      return super().do_GET()\n"
                                 "    self.send_response(200); self.end_headers()\n"
                                 "    slow=self.path.startswith('/trickle')\n"
                                 "    try:\n"
                                 "      while True:\n"
                                 "        self.wfile.write(b'x'*(16 if slow else 65536))\n"
                                 "        if slow: time.sleep(0.05)\n"
                                 "    except Exception: pass\n"
                                 "s=socketserver.TCPServer(('127.0.0.1',0),H)\n"
                                 "s.handle_error=lambda *a: None\n"
                                 "open(sys.argv[2]+'.tmp','w').write(str(s.server_address[1]))\n"
                                 "os.rename(sys.argv[2]+'.tmp',sys.argv[2])\n"
                                 "s.serve_forever()\n";
            // With -c, sys.argv[0] is "-c" itself, so the script finds the folder in argv[1] and
            // the port file in argv[2].
            execlp("python3", "python3", "-c", script.c_str(), folder.c_str(), portFile.c_str(),
                   (char*)nullptr);
            // Reached only when exec fails. _exit ends the child without running the exit handlers
            // or flushing the stream buffers copied from the parent, and keeps it from going on
            // with the tests.
            _exit(127);
        }
        // Polls for up to 200 x 25 ms, about 5 seconds. If the file never appears the port stays
        // 0, so a test must check port() before it builds URLs.
        for (int i = 0; i < 200 && m_Port == 0; ++i)
        {
            std::ifstream in(portFile);
            if (in >> m_Port)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~LocalHttpServer()
    {
        // After a failed fork m_Pid is -1, and kill(-1, ...) would signal every process this user
        // may signal. Waiting after the signal reaps the child, so no zombie is left.
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    int port() const { return m_Port; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_Port) + "/" + path;
    }

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
};

} // namespace engine::testing
