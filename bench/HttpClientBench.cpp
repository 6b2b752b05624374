// Our HTTP client against libcurl in the same process, each keeping every body in memory, both
// from Debian's nginx on 127.0.0.1, started for the run with a temporary configuration and stopped
// at the end: 1,000 keep-alive GETs of a 100 KiB page, and GETs of a 10 MiB page. The two clients
// take turns within each round; prints the median time of each and the median of the rounds'
// ratios, which must be at most 1.
#include "bench/InProcessCurl.h"
#include "bench/PairedRatio.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpSettings.h"
#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"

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

constexpr int kRounds = 9;

// One kind of transfer: `requests` GETs of the page `file` of `size` bytes.
struct Transfer {
    const char* title;
    const char* file;
    std::size_t size;
    int requests;
};

const Transfer kTransfers[] = {
    {"1,000 keep-alive GETs of a 100 KiB page", "page.html", 100 * 1024, 1000},
    {"20 keep-alive GETs of a 10 MiB page", "large.html", 10 * 1024 * 1024, 20},
};

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string pageText(std::size_t size) {
    std::string page = "<html><body>\n";
    for (int line = 0; page.size() < size; ++line)
        page += "<p>Result " + std::to_string(line) + ": www.example.com/whales blue ocean</p>\n";
    page.resize(size);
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
        for (const Transfer& transfer : kTransfers)
            writeText(folder_ / "www" / transfer.file, pageText(transfer.size));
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

    std::string url(const char* file, int index) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + file +
               "?i=" + std::to_string(index);
    }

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

// Fetches every URL of `transfer` with `get` and returns the seconds it took.
template <typename Get>
double secondsFor(const Nginx& nginx, const Transfer& transfer, const char* client, Get get) {
    const auto start = Clock::now();
    std::size_t bytes = 0;
    for (int i = 0; i < transfer.requests; ++i)
        bytes += get(nginx.url(transfer.file, i)).size();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (bytes != transfer.requests * transfer.size)
        throw std::runtime_error(std::string(client) + " received " + std::to_string(bytes) +
                                 " bytes");
    return seconds;
}

// The client as a poll run configures it from the demo's network settings.
tidemark::http::HttpSettings ourSettings() {
    tidemark::http::HttpSettings settings;
    settings.readTimeout = 5000;
    settings.acceptEncoding = "*";
    settings.asciiFilter = true;
    return settings;
}

} // namespace

int main() {
    try {
        Nginx nginx;
        bool allFaster = true;
        for (const Transfer& transfer : kTransfers) {
            // A fresh client for each turn, as each poll run has one; connections are kept alive
            // within the turn. Turns alternate, so neither client always runs on a warmer machine.
            const auto times = tidemark::bench::runPairedTimed(
                kRounds,
                [&] {
                    tidemark::http::HttpClient client(ourSettings());
                    return secondsFor(nginx, transfer, "our client",
                                      [&](const std::string& url) { return client.Get(url); });
                },
                [&] {
                    tidemark::bench::InProcessCurl reference;
                    return secondsFor(nginx, transfer, "libcurl",
                                      [&](const std::string& url) { return reference.get(url); });
                });
            const auto figures = tidemark::bench::summarize(times);
            const double mebibytes =
                static_cast<double>(transfer.requests * transfer.size) / (1024 * 1024);
            std::printf("%s, median of %d paired rounds (ours %.0f MiB/s, libcurl %.0f MiB/s)\n",
                        transfer.title, kRounds, mebibytes / figures.ours,
                        mebibytes / figures.reference);
            allFaster =
                tidemark::bench::report("  our client / libcurl", figures, 1.0) && allFaster;
        }
        return allFaster ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_http_client: %s\n", e.what());
        return 1;
    }
}
