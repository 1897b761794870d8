// Downloading a big bundle from a loopback server into the cache, the way the game does
// (AssetBundleLoader::PreloadAsync: HTTP client polled once a frame, streamed to a temporary file,
// renamed into place), side by side with the curl tool fetching the same file into a fresh file in
// the same run. curl is timed twice: from spawn to exit by our clock ("curl_ms", which counts its
// start-up) and by its own timer, -w %{time_total} ("curl_own_ms", the transfer alone); both ratios
// are reported. Also how much the game process's peak memory rose during the download; that must
// stay flat from 10 MB to 100 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "asset_bundles/asset_bundle_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/io/bundle_packer.h"
#include "platform/io/http_client.h"

extern char** environ;

namespace cd {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Site {
    fs::path root;  // temp folder: site/, resources/, data/, curl/
    int port = 0;
    pid_t server = -1;
};

Site& TheSite() {
    static Site site;
    return site;
}

// A bundle of `megabytes` of random bytes, stored (random data does not compress).
void MakeBundle(const fs::path& site, const std::string& name, size_t megabytes) {
    fs::path src = site.parent_path() / ("src-" + name);
    fs::create_directories(src);
    {
        std::ofstream out(src / "payload.bin", std::ios::binary);
        std::mt19937_64 rng(42);
        std::vector<uint64_t> block(1 << 17);  // 1 MiB
        for (size_t i = 0; i < megabytes; ++i) {
            for (auto& w : block) w = rng();
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
    }
    BundlePacker::Pack(src, site / "1" / "Android" / name, BundlePackOptions{.compress = false});
    fs::remove_all(src);
}

// The server runs in a child process, so its buffers never count as the game's memory.
// Tells the parent its port through the pipe.
[[noreturn]] void ServeForever(const fs::path& site, int portPipe) {
    httplib::Server server;
    server.Get(R"(/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
        fs::path file = site / req.matches[1].str();
        std::error_code ec;
        auto size = fs::file_size(file, ec);
        if (ec || req.path.find("..") != std::string::npos) {
            res.status = 404;
            return;
        }
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        auto buffer = std::make_shared<std::vector<char>>(256 * 1024);
        res.set_content_provider(
            size, "application/octet-stream", [in, buffer](size_t offset, size_t length, httplib::DataSink& sink) {
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(buffer->data(), static_cast<std::streamsize>(std::min(length, buffer->size())));
                return in->gcount() > 0 && sink.write(buffer->data(), in->gcount());
            });
    });
    int port = server.bind_to_any_port("127.0.0.1");
    if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
    close(portPipe);
    server.listen_after_bind();
    _exit(0);
}

// Peak resident memory since the last reset, in bytes (VmHWM), and the current one (VmRSS).
long StatusKiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return -1;
}

bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";  // resets VmHWM to the current resident size
    out.close();
    return static_cast<bool>(out);
}

struct CurlTimes {
    double wall = -1;  // spawn to exit, by our clock
    double own = -1;   // curl's own -w %{time_total}: the transfer without its start-up and exit
};

// Fetches into `out`, which must not exist: curl writes a fresh file, as the game's cache does.
CurlTimes Curl(const std::string& url, const fs::path& out) {
    CurlTimes t;
    fs::path timing = out.string() + ".time";
    std::vector<std::string> args = {"curl", "-s", "-S", "-f", "-o", out.string(), "-w", "%{time_total}", url};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, timing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto t0 = Clock::now();
    pid_t pid;
    int spawned = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return t;
    int status = 0;
    waitpid(pid, &status, 0);
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return t;
    std::ifstream in(timing);
    double own = -1;
    if (!(in >> own)) return t;
    t.wall = wall;
    t.own = own;
    return t;
}

void BM_DownloadIntoCache(benchmark::State& state) {
    Site& site = TheSite();
    const size_t megabytes = static_cast<size_t>(state.range(0));
    const std::string name = "big" + std::to_string(megabytes);
    const std::string url = "http://127.0.0.1:" + std::to_string(site.port) + "/1/Android/" + name;
    const auto bytes = static_cast<double>(fs::file_size(site.root / "site" / "1" / "Android" / name));
    double ours = 0, curlWall = 0, curlOwn = 0;
    long peakRise = 0;
    bool peakKnown = true;
    for (auto _ : state) {
        Engine engine(EngineOptions{.resources = site.root / "resources"});
        Device::SetPersistentDataPath(site.root / "data");
        AssetBundleLoading::AssetBundleLoader::cache().Remove(name);

        long before = StatusKiB("VmRSS:");
        peakKnown = ResetPeak() && peakKnown;
        auto t0 = Clock::now();
        auto download = AssetBundleLoading::AssetBundleLoader::PreloadAsync(name);
        while (!download->isDone()) {
            engine.Step();
            HttpClient::Shared().Wait(5);
        }
        double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        peakRise = std::max(peakRise, StatusKiB("VmHWM:") - before);
        if (!download->result) {
            state.SkipWithError("the game's download failed");
            break;
        }
        // Last run's copy goes first, outside the timing: overwriting a big file costs more.
        fs::path curlOut = site.root / "curl" / name;
        fs::remove(curlOut);
        CurlTimes theirs = Curl(url, curlOut);
        if (theirs.wall < 0) {
            state.SkipWithError("curl failed");
            break;
        }
        state.SetIterationTime(seconds);
        ours += seconds;
        curlWall += theirs.wall;
        curlOwn += theirs.own;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["MB"] = bytes / 1e6;
    state.counters["game_MB/s"] = bytes * n / ours / 1e6;
    state.counters["curl_ms"] = curlWall / n * 1e3;
    state.counters["curl_own_ms"] = curlOwn / n * 1e3;
    state.counters["game/curl"] = ours / curlWall;
    state.counters["game/curl_own"] = ours / curlOwn;
    state.counters["peak_rise_MiB"] = peakKnown ? static_cast<double>(peakRise) / 1024.0 : -1.0;
}
BENCHMARK(BM_DownloadIntoCache)->Arg(10)->Arg(100)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cd

int main(int argc, char** argv) {
    using namespace cd;
    Log::SetConsoleLevel(LogLevel::Warning);
    Site& site = TheSite();
    site.root = fs::temp_directory_path() / ("citydrive-download-bench-" + std::to_string(getpid()));
    fs::create_directories(site.root / "site" / "1" / "Android");
    fs::create_directories(site.root / "curl");
    fs::create_directories(site.root / "resources");
    MakeBundle(site.root / "site", "big10", 10);
    MakeBundle(site.root / "site", "big100", 100);

    int fds[2];
    if (pipe(fds) != 0) return 1;
    site.server = fork();
    if (site.server == 0) {
        close(fds[0]);
        ServeForever(site.root / "site", fds[1]);
    }
    close(fds[1]);
    if (read(fds[0], &site.port, sizeof site.port) != sizeof site.port || site.port <= 0) return 1;
    close(fds[0]);
    std::ofstream(site.root / "resources" / "AssetBundleConfig.json")
        << R"({"kind": "AssetBundleConfig", "version": 1, "serverUrl": "http://127.0.0.1:)" << site.port << R"(/"})";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kill(site.server, SIGKILL);
    waitpid(site.server, nullptr, 0);
    fs::remove_all(site.root);
    return 0;
}
