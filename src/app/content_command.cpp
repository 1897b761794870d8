/*
 * Offers two subcommands: one serves a folder over HTTP on the loopback address, the other loads a
 * single bundle through the game's own loader and lists its entries. When serving, each GET goes
 * through Resolve and the file is then streamed in chunks, while a helper thread runs the accept
 * loop and the calling thread waits for a stop signal. Loading steps an Engine until the request
 * is done or its time is up. Both return 2 for bad options, 1 for a failure and 0 for success,
 * which RunGuarded hands on to the parser.
 */
#include "app/content_command.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_paths.h"
#include "app/command_guard.h"
#include "asset_bundles/asset_bundle_cache.h"
#include "asset_bundles/asset_bundle_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/io/http_client.h"

namespace cd::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLoopback = "127.0.0.1";
constexpr size_t kChunkBytes = 256 * 1024;

struct ServeOptions {
    std::string folder;
    int port = 8080;
};

struct LoadOptions {
    std::string name;
    std::string server;
    std::string dataDir;
    std::string resources;
    double timeout = 60.0;
};

// Compares whole path components, not characters, so /srv/ab is not inside /srv/a. The root itself
// counts as inside. Both paths should be canonical, since "..", if left in, would be compared as a
// plain name.
bool Inside(const fs::path& path, const fs::path& root) {
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

// The file a request path names inside the served folder, or the status that refuses it.
struct Resolved {
    fs::path file;
    int status = 200;
};

// Builds the path part by part below root, then lets canonical follow the links and checks where
// it ended. The root must already be canonical for that check to hold. A malformed path gives 400,
// a missing file or a folder 404, and a target outside the root 403.
Resolved Resolve(const fs::path& root, const std::string& requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') return {{}, 400};
    fs::path file = root;
    size_t at = 1;
    // For "/a/b" the parts are "a" and "b". For "/" the single part is empty and skipped, which
    // leaves the root, and that is refused below as no regular file. Doubled slashes are skipped
    // in the same way.
    while (at <= requestPath.size()) {
        size_t end = requestPath.find('/', at);
        if (end == std::string::npos) end = requestPath.size();
        std::string part = requestPath.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        // No climbing out, and nothing a file system would read in another way.
        if (part == "." || part == ".." || part.find_first_of(std::string("\\\0", 2)) != std::string::npos)
            return {{}, 400};
        file /= part;
    }
    std::error_code ec;
    fs::path real = fs::canonical(file, ec);
    if (ec) return {{}, 404};
    // A symbolic link inside the folder must not lead out of it either.
    if (!Inside(real, root)) return {{}, 403};
    if (!fs::is_regular_file(real, ec)) return {{}, 404};
    return {real, 200};
}

int Serve(const ServeOptions& o) {
    std::error_code ec;
    if (!fs::is_directory(o.folder, ec)) {
        std::cerr << "content serve: '" << o.folder << "' is not a folder\n";
        return 2;
    }
    if (o.port < 0 || o.port > 65535) {
        std::cerr << "content serve: --port must be 0 to 65535\n";
        return 2;
    }
    // Resolved once here, so that Inside compares two paths in the same form even if the folder
    // was given as a relative path or a link.
    fs::path root = fs::canonical(o.folder);

    // Blocked before the server starts its threads, so only sigwait below sees them.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);

    std::mutex logMutex;  // the log is not thread-safe; the server answers on several threads
    httplib::Server server;
    // The library's default also sets SO_REUSEPORT, which lets a second server on a taken port
    // start and silently take half its connections; a taken port must fail instead.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.Get(R"(/.*)", [&root](const httplib::Request& req, httplib::Response& res) {
        Resolved r = Resolve(root, req.path);
        if (r.status != 200) {
            res.status = r.status;
            return;
        }
        // The stream and the buffer are shared with the content provider, which the server calls
        // after this handler has returned. Each response has its own pair, so answers on different
        // threads do not disturb each other.
        auto in = std::make_shared<std::ifstream>(r.file, std::ios::binary);
        std::error_code sizeError;
        auto size = fs::file_size(r.file, sizeError);
        if (!*in || sizeError) {
            res.status = 500;
            return;
        }
        // Streamed in chunks: a big bundle never sits in memory.
        auto buffer = std::make_shared<std::vector<char>>(kChunkBytes);
        res.set_content_provider(static_cast<size_t>(size), "application/octet-stream",
                                 [in, buffer](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // The server calls this again with a new offset until the
                                     // whole length is sent. A file of 600 KiB goes out as 256,
                                     // 256 and 88 KiB.
                                     in->seekg(static_cast<std::streamoff>(offset));
                                     in->read(buffer->data(),
                                              static_cast<std::streamsize>(std::min(length, kChunkBytes)));
                                     std::streamsize n = in->gcount();
                                     // Nothing could be read although bytes were still due, for
                                     // example because the file was shortened after its size was
                                     // taken; false ends the transfer.
                                     if (n <= 0) return false;
                                     return sink.write(buffer->data(), static_cast<size_t>(n));
                                 });
    });
    server.set_logger([&logMutex](const httplib::Request& req, const httplib::Response& res) {
        std::lock_guard lock(logMutex);
        Log::Infof("{} {} {} -> {}", req.remote_addr, req.method, req.path, res.status);
    });

    int port = o.port;
    // Binding is kept apart from listening, so a taken port is reported here and a freely chosen
    // one is known before the line below prints it. Both ways mark failure with a port that is not
    // positive.
    if (port == 0)
        port = server.bind_to_any_port(kLoopback);
    else if (!server.bind_to_port(kLoopback, port))
        port = -1;
    if (port <= 0) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        std::cerr << "content serve: cannot listen on " << kLoopback << ":" << o.port << "\n";
        return 1;
    }
    // Scripts and tests read the port from this line.
    std::cout << "serving " << root.string() << " on http://" << kLoopback << ":" << port << "/" << std::endl;

    std::atomic<bool> stopping{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> listenEnded{false};
    std::thread listener([&] {
        server.listen_after_bind();
        listenEnded = true;
        // The waiting thread sets stopping before it calls stop(), so finding it still false here
        // means the accept loop ended without being asked to.
        if (!stopping) {
            failed = true;
            kill(getpid(), SIGTERM);  // wakes the wait below
        }
    });
    int signal = 0;
    // The signals have been blocked since before the server was set up, so one that came earlier
    // is still pending and is taken here at once.
    sigwait(&stopSignals, &signal);
    stopping = true;
    // stop() does nothing before the accept loop runs; a signal may come that early.
    while (!server.is_running() && !listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
    // The thread uses this function's locals by reference, so it must end before they do.
    listener.join();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    {
        std::lock_guard lock(logMutex);
        if (failed)
            Log::Error("content serve: the server stopped by itself");
        else
            Log::Infof("content serve: stopped ({})", signal == SIGINT ? "SIGINT" : "SIGTERM");
    }
    return failed ? 1 : 0;
}

int Load(const LoadOptions& o) {
    // Written as a negated comparison so that NaN is refused too; the finite test stops infinity,
    // which would not fit in a deadline.
    if (!(o.timeout > 0) || !std::isfinite(o.timeout)) {
        std::cerr << "content load: --timeout must be a positive number of seconds\n";
        return 2;
    }
    EngineOptions eo;
    eo.resources = ResolveResources(o.resources);
    Engine engine(eo);
    ResolveDataDir(o.dataDir);
    using AssetBundleLoading::AssetBundleLoader;
    // Set before LoadAsync, so the load starts out with the server given on the command line.
    if (!o.server.empty()) AssetBundleLoader::UseServer(o.server);
    auto load = AssetBundleLoader::LoadAsync(o.name);
    // A steady clock, so a change of the system time neither shortens nor stretches the wait. The
    // deadline is checked between frames, and a frame under way is not cut short.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.timeout);
    // Headless: no frame pacing, so wait on the network between frames instead of spinning.
    while (!load->isDone() && std::chrono::steady_clock::now() < deadline) {
        engine.Step();
        HttpClient::Shared().Wait(10);
    }
    if (!load->isDone()) {
        std::cerr << "content load: gave up on '" << o.name << "' after " << o.timeout << " s\n";
        return 1;
    }
    if (load->failed()) {
        std::cerr << "content load: " << load->error() << "\n";
        return 1;
    }
    // A load can be done without reporting an error and still hold no bundle, so this is checked
    // before the entries are read.
    if (!load->result) {
        std::cerr << "content load: bundle '" << o.name << "' could not be loaded\n";
        return 1;
    }
    const auto& entries = load->result->Entries();
    std::cout << "bundle " << o.name << ": " << entries.size() << (entries.size() == 1 ? " entry" : " entries")
              << ", cached at " << AssetBundleLoading::AssetBundleCache::GetPath(o.name) << "\n";
    for (auto& e : entries) std::cout << "  " << e << "\n";
    return 0;
}

}  // namespace

void AddContentCommand(CLI::App& app) {
    CLI::App* content = app.add_subcommand("content", "Content delivery: serve bundles, load one like the game does");
    content->require_subcommand(1);

    // Each subcommand has its own options object, shared with its callback because parsing happens
    // after this function has returned.
    auto serve = std::make_shared<ServeOptions>();
    CLI::App* s = content->add_subcommand(
        "serve", "Serve a folder of bundles (VERSION/PLATFORM/NAME) over HTTP on 127.0.0.1 until interrupted");
    s->add_option("DIR", serve->folder, "Folder to serve")->required();
    s->add_option("--port", serve->port, "Port (0: any free one; the first line of output names it)");
    s->callback([serve] { RunGuarded("content serve", [&] { return Serve(*serve); }); });

    auto load = std::make_shared<LoadOptions>();
    CLI::App* l = content->add_subcommand(
        "load", "Load one bundle through the cache, downloading it when missing, and list its entries");
    l->add_option("NAME", load->name, "Bundle name")->required();
    l->add_option("--server", load->server, "Content server base URL (default: AssetBundleConfig's serverUrl)");
    l->add_option("--data-dir", load->dataDir, "Persistent data folder that holds the cache");
    l->add_option("--resources", load->resources, "Built-in resources folder");
    l->add_option("--timeout", load->timeout, "Seconds to wait at most (default 60)");
    l->callback([load] { RunGuarded("content load", [&] { return Load(*load); }); });
}

}  // namespace cd::app
