// tidemark-demo-engine: the local demo search engine that the demo, the end-to-end tests and the
// benchmarks poll. It serves made-up result pages on 127.0.0.1 until it gets SIGINT or SIGTERM.
#include "tools/demoengine/DemoServer.h"
#include "tools/demoengine/DemoSite.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <signal.h>

namespace {

// Prints to standard error, naming every engine id from demoEngines() as the valid ENGINE values.
void usage() {
    std::cerr << "usage: tidemark-demo-engine [--port N] [--bind ADDRESS] [--port-file FILE]\n"
                 "                            [--slow-ms N] [--fail ENGINE:KIND,KIND...]...\n"
                 "KIND is 500, 503, close, slow, short or empty; ENGINE is one of:";
    for (const auto& info : tidemark::demo::demoEngines())
        std::cerr << ' ' << info.id;
    std::cerr << '\n';
}

// Accepts only a whole decimal string from 0 to 65535000 with nothing after it: "80x" fails
// because end stops at 'x', and "-1" fails the sign test. The upper bound keeps the value within
// int.
bool readInt(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 65535 * 1000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

struct Options {
    int port = 0;
    std::string address = "127.0.0.1";
    std::string portFile;
    int slowMillis = 2000;
    std::vector<std::pair<std::string, std::string>> failures;
};

// Every option takes a value, so a final name with no value fails. A value that does not parse for
// its option reaches the final return false. --fail may repeat and is split at its first colon,
// and its kinds are checked later in main.
bool readOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        // --port also rejects values above 65535, which readInt alone would allow.
        if (name == "--port" && readInt(value, options.port) && options.port <= 65535)
            continue;
        if (name == "--slow-ms" && readInt(value, options.slowMillis))
            continue;
        if (name == "--bind") {
            options.address = value;
            continue;
        }
        if (name == "--port-file") {
            options.portFile = value;
            continue;
        }
        const std::string spec = value;
        if (name == "--fail" && spec.find(':') != std::string::npos) {
            options.failures.emplace_back(spec.substr(0, spec.find(':')),
                                          spec.substr(spec.find(':') + 1));
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!readOptions(argc, argv, options)) {
        usage();
        return 2;
    }
    tidemark::demo::DemoSite site;
    site.setSlowMillis(options.slowMillis);
    // Engines and kind lists are checked only here, after all options are read; an unknown one
    // prints usage and exits with 2 before any server exists.
    for (const auto& [engine, kinds] : options.failures) {
        std::vector<tidemark::demo::FailureKind> parsed;
        if (tidemark::demo::findDemoEngine(engine) == nullptr ||
            !tidemark::demo::parseFailureKinds(kinds, parsed)) {
            usage();
            return 2;
        }
        site.scheduleFailures(engine, parsed);
    }

    // The signals are taken by sigwait below, so the server's threads must not receive them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must come before the server is constructed, because threads inherit the signal mask of
    // the thread that creates them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        tidemark::demo::DemoServer server(site, options.address, options.port);
        if (!options.portFile.empty()) {
            // The port is written to a .tmp file and then renamed, so a reader watching the port
            // file finds either no file or a complete line.
            const std::string temporary = options.portFile + ".tmp";
            std::ofstream(temporary) << server.port() << '\n';
            std::rename(temporary.c_str(), options.portFile.c_str());
        }
        std::cout << "tidemark-demo-engine listening on " << server.baseUrl() << "/" << std::endl;
        int received = 0;
        // Blocks the main thread until SIGINT or SIGTERM arrives, then stops the server.
        sigwait(&stopSignals, &received);
        server.stop();
    } catch (const std::exception& error) {
        std::cerr << "tidemark-demo-engine: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
