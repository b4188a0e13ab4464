// Debian's nginx started by a test on a free loopback port with a configuration of its own.
#pragma once

#include "engine/content/ContentTestSupport.h"
#include "support/Loopback.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// posix_spawn takes the environment explicitly; passing this one gives nginx the test's own
// variables.
extern char** environ;

namespace Tessary::testing
{

using engine::testing::WriteBytes;

inline constexpr const char* NGINX = "/usr/sbin/nginx";

// Debian's nginx on a free loopback port with a configuration of its own, serving `www`; the folder
// "err500/" answers 500.
class Nginx
{
public:
    // Returns even when nginx could not be started or never answered, so a test has to check
    // Running() before it relies on Url().
    explicit Nginx(const std::string& dir, const std::string& root = {}) : m_Port(FreePort())
    {
        std::filesystem::create_directories(dir + "/www");
        std::filesystem::create_directories(dir + "/tmp");
        std::string conf = dir + "/nginx.conf";
        std::string t = dir + "/tmp";
        // With daemon and master process off, the spawned process is itself the server, so m_Pid
        // is the one to signal and wait for. The pid file, error log and temporary paths all stay
        // inside `dir`.
        WriteBytes(conf,
                   engine::testing::Bytes("daemon off;\nmaster_process off;\nworker_processes 1;\npid " +
                                          dir + "/nginx.pid;\nerror_log " + dir +
                                          "/error.log;\nevents { worker_connections 64; }\n"
                                          "http {\n access_log off;\n client_body_temp_path " +
                                          t + ";\n proxy_temp_path " + t + ";\n fastcgi_temp_path " + t +
                                          ";\n uwsgi_temp_path " + t + ";\n scgi_temp_path " + t +
                                          ";\n server {\n  listen 127.0.0.1:" + std::to_string(m_Port) +
                                          ";\n  root " + (root.empty() ? dir + "/www" : root) +
                                          ";\n  location /err500/ { return 500; }\n }\n}\n"));
        std::string prefix = dir + "/";
        const char* argv[] = {NGINX, "-p", prefix.c_str(), "-c", conf.c_str(), nullptr};
        // A failed spawn leaves m_Pid unspecified, so it is set back to 0, which the wait loop,
        // Running() and the destructor read as no process.
        if (posix_spawn(&m_Pid, NGINX, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            m_Pid = 0;
        // Waits about two seconds at most, 200 tries 10 ms apart, and ends at the first accepted
        // connection.
        for (int i = 0; i < 200 && m_Pid && !Accepting(m_Port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Nginx()
    {
        // kill() with pid 0 would signal the test's whole process group.
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            // Reaps the child, so nginx has ended before the test goes on to remove `dir`.
            waitpid(m_Pid, nullptr, 0);
        }
    }
    bool Running() const { return m_Pid > 0 && Accepting(m_Port); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }

private:
    int m_Port;
    pid_t m_Pid = 0;
};

} // namespace Tessary::testing
