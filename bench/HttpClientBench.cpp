// 1,000 keep-alive GETs of a 100 KiB page by our HTTP client against curl fetching the same 1,000
// URLs in one process, both from Debian's nginx on 127.0.0.1, started for the run with a
// temporary configuration and stopped at the end. Prints both times and their ratio.
#include "engine/http/HttpClient.h"
#include "engine/http/HttpSettings.h"
#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRequests = 1000;
constexpr std::size_t kPageSize = 100 * 1024;
constexpr int kRounds = 3;

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string pageText() {
    std::string page = "<html><body>\n";
    for (int line = 0; page.size() < kPageSize; ++line)
        page += "<p>Result " + std::to_string(line) + ": www.example.com/whales blue ocean</p>\n";
    page.resize(kPageSize);
    return page;
}

int freePort() {
    tidemark::net::TcpListener probe("127.0.0.1");
    return probe.localAddress().port;
}

pid_t spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// nginx in the foreground in a temporary folder; stopped and removed with the object.
class Nginx final {
public:
    Nginx() {
        char pattern[] = "/tmp/tidemark-nginx-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        fs::create_directories(folder_ / "www");
        writeText(folder_ / "www/page.html", pageText());
        port_ = freePort();
        const std::string dir = folder_.string();
        writeText(folder_ / "nginx.conf",
                  "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                  "pid " +
                      dir + "/nginx.pid;\nerror_log " + dir +
                      "/error.log;\n"
                      "events { worker_connections 64; }\n"
                      "http {\n  access_log off;\n  default_type text/html;\n"
                      "  client_body_temp_path " +
                      dir + "/body;\n  proxy_temp_path " + dir + "/proxy;\n  fastcgi_temp_path " +
                      dir + "/fastcgi;\n  uwsgi_temp_path " + dir + "/uwsgi;\n  scgi_temp_path " +
                      dir +
                      "/scgi;\n"
                      "  keepalive_requests 100000;\n"
                      "  server {\n    listen 127.0.0.1:" +
                      std::to_string(port_) + ";\n    root " + dir + "/www;\n  }\n}\n");
        pid_ = spawn(
            {"/usr/sbin/nginx", "-p", dir, "-e", dir + "/error.log", "-c", dir + "/nginx.conf"});
        waitUntilListening();
    }

    ~Nginx() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitFor(pid_);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string url(int index) const {
        return "http://127.0.0.1:" + std::to_string(port_) +
               "/page.html?i=" + std::to_string(index);
    }
    const fs::path& folder() const { return folder_; }

private:
    void waitUntilListening() {
        for (int attempt = 0; attempt < 200; ++attempt) {
            try {
                tidemark::net::TcpConnection::open("127.0.0.1", port_, 100);
                return;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        throw std::runtime_error("nginx did not start; see " + (folder_ / "error.log").string());
    }

    fs::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

double ourClientSeconds(const Nginx& nginx) {
    tidemark::http::HttpSettings settings;
    settings.readTimeout = 5000;
    settings.acceptEncoding = "*";
    settings.asciiFilter = true;
    tidemark::http::HttpClient client(settings);
    const auto start = Clock::now();
    std::size_t bytes = 0;
    for (int i = 0; i < kRequests; ++i)
        bytes += client.Get(nginx.url(i)).size();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (bytes != kRequests * kPageSize)
        throw std::runtime_error("our client received " + std::to_string(bytes) + " bytes");
    return seconds;
}

double curlSeconds(const Nginx& nginx) {
    const fs::path config = nginx.folder() / "curl.cfg";
    std::string lines;
    for (int i = 0; i < kRequests; ++i)
        lines += "url = \"" + nginx.url(i) + "\"\noutput = \"/dev/null\"\n";
    writeText(config, lines);
    const auto start = Clock::now();
    const int status =
        waitFor(spawn({"/usr/bin/curl", "--silent", "--fail", "--config", config.string()}));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0)
        throw std::runtime_error("curl failed with status " + std::to_string(status));
    return seconds;
}

} // namespace

int main() {
    try {
        Nginx nginx;
        double ours = 1e9;
        double curl = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            ours = std::min(ours, ourClientSeconds(nginx));
            curl = std::min(curl, curlSeconds(nginx));
        }
        std::printf("%d GETs of a %zu KiB page over keep-alive, best of %d rounds\n", kRequests,
                    kPageSize / 1024, kRounds);
        std::printf("  our client: %8.1f ms\n", ours * 1000);
        std::printf("  curl:       %8.1f ms\n", curl * 1000);
        std::printf("  ratio (ours / curl): %.2f %s\n", ours / curl,
                    ours <= curl ? "(not slower than curl)" : "(SLOWER than curl)");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_http_client: %s\n", e.what());
        return 1;
    }
}
