/*
 * Downloads files through curl's multi interface, without a thread of its own: the engine's Poll
 * system moves the transfers along. Start opens a temporary file beside the target and hands curl
 * a Transfer, whose callbacks write the body, feed the optional check and note when bytes last
 * came. Once a transfer is in the map, Finish is its way out, whether it succeeded, failed,
 * stalled or was cancelled. Finish settles the error, renames or removes the temporary file, and
 * completes the request. HttpClient owns the core, while a request refers to it weakly.
 */
#include "platform/io/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/app_static.h"
#include "platform/core/engine.h"

namespace cd {
namespace {

// Big enough that a fast local transfer is not one callback per 16 KiB, small enough to not matter.
constexpr long kReceiveBufferBytes = 128 * 1024;

// curl's global setup has to come before other curl use and should run once per process, however
// many clients are made.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The reason may be empty, as HTTP/2 sends none: the result is then "HTTP 404" instead of "HTTP
// 404 Not Found".
std::string StatusText(long code, const std::string& reason) {
    if (reason.empty()) return fmt::format("HTTP {}", code);
    return fmt::format("HTTP {} {}", code, reason);
}

using Clock = std::chrono::steady_clock;

// curl keeps raw pointers to this object and its errorBuffer, so it must stay at one address while
// the easy handle lives. The destructor frees the handle and the open file but leaves the
// temporary file on disk; removing that is up to Start and Finish.
struct Transfer {
    std::shared_ptr<HttpRequest> request;
    // Starts at creation, so time spent connecting counts towards a stall too.
    Clock::time_point lastActivity = Clock::now();
    CURL* easy = nullptr;
    FILE* file = nullptr;
    std::filesystem::path tempPath;
    std::unique_ptr<HttpClient::BodyCheck> check;
    bool http = false;
    double stallSeconds = 0;
    std::string writeError;
    std::string reason;  // the reason phrase of the last status line
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (file) std::fclose(file);
    }
};

}  // namespace

class HttpClientCore {
public:
    explicit HttpClientCore(HttpOptions options) : options_(options) {
        GlobalInit();
        multi_ = curl_multi_init();
        if (!multi_) throw std::runtime_error("HttpClient: curl_multi_init failed");
    }

    ~HttpClientCore() {
        // What still runs is cancelled; its callbacks only reach a running engine.
        bool notify = Engine::TryCurrent() != nullptr;
        while (!transfers_.empty()) Finish(transfers_.begin()->first, CURLE_OK, "the download was cancelled", notify);
        // Finish has taken the easy handles out by now, which curl wants before the multi handle
        // is cleaned up.
        curl_multi_cleanup(multi_);
    }

    // Returns a request even when the download cannot start; it is then already complete and
    // carries the error. `self` is this same core as a shared pointer, from which the request gets
    // its weak reference.
    std::shared_ptr<HttpRequest> Download(std::shared_ptr<HttpClientCore> self, std::string url,
                                          std::filesystem::path path, std::unique_ptr<HttpClient::BodyCheck> check) {
        auto request = std::make_shared<HttpRequest>();
        request->url_ = std::move(url);
        request->path_ = std::move(path);
        request->client_ = self;
        std::string error = Start(request, std::move(check));
        if (!error.empty()) request->Complete(std::move(error));
        return request;
    }

    // Lets curl move data first, then ends what is done, then what has stalled. In this order,
    // bytes that waited through a long frame refresh lastActivity before the stall clock is read.
    void Poll() {
        if (transfers_.empty()) return;
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi_, &running);
        if (mc != CURLM_OK) {
            // The multi handle itself broke; nothing will move again, so end every transfer.
            std::string text = fmt::format("download failed: {}", curl_multi_strerror(mc));
            while (!transfers_.empty()) Finish(transfers_.begin()->first, CURLE_OK, text, true);
            return;
        }
        for (auto& [easy, t] : transfers_) UpdateProgress(*t);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            // The message is curl's and may not outlive the removal of the handle inside Finish,
            // so the handle and result are passed by value.
            if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result, {}, true);
        }
        // curl's own low-speed check averages over several seconds, so a transfer that stops after
        // a good start would run on well past the setting; this one counts from the last byte.
        auto now = Clock::now();
        // Collected before any is ended, because Finish takes the transfer out of the map and
        // would invalidate the iterator of the loop over it.
        std::vector<CURL*> stalled;
        for (auto& [easy, t] : transfers_)
            if (std::chrono::duration<double>(now - t->lastActivity).count() > t->stallSeconds) stalled.push_back(easy);
        for (CURL* easy : stalled) {
            double seconds = transfers_.at(easy)->stallSeconds;
            Finish(easy, CURLE_OK, fmt::format("the transfer stalled: nothing arrived for {:g} s", seconds), true);
        }
    }

    // Sleeps until a transfer has something to do or the time is up; it moves no data, so Poll
    // must follow. Without transfers it returns at once, and a negative timeout counts as 0.
    void Wait(int timeoutMs) {
        if (transfers_.empty()) return;
        curl_multi_poll(multi_, nullptr, 0, std::max(0, timeoutMs), nullptr);
    }

    void Cancel(HttpRequest* request) {
        for (auto& [easy, t] : transfers_) {
            if (t->request.get() == request) {
                Finish(easy, CURLE_OK, "the download was cancelled", true);
                // Finish has removed the entry this loop stands on, so the loop must not go on.
                return;
            }
        }
    }

    size_t activeCount() const { return transfers_.size(); }
    // Read when a download starts, so a change applies to later downloads; running ones keep the
    // values they began with.
    HttpOptions options_;

private:
    // Runs inside curl_multi_perform. Returning a count other than the one given makes curl fail
    // the transfer; writeError keeps the system's reason, which Finish prefers to curl's general
    // message. The check is fed after the write, so it sees the bytes that were handed to the
    // file, in the same order.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (std::fwrite(data, 1, bytes, t->file) != bytes) {
            t->writeError = std::strerror(errno);
            return 0;  // aborts the transfer
        }
        if (t->check) t->check->Feed(reinterpret_cast<const std::byte*>(data), bytes);
        t->request->bytesReceived_ += static_cast<int64_t>(bytes);
        t->lastActivity = Clock::now();
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        t->lastActivity = Clock::now();
        // curl passes one header line at a time without a terminating zero, hence the view with an
        // explicit length.
        std::string_view line(data, size * count);
        if (line.substr(0, 5) == "HTTP/") {
            // "HTTP/1.1 404 Not Found": keep the phrase of the last response (after redirects).
            t->reason.clear();
            auto codeAt = line.find(' ');
            // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the phrase starts at 13.
            // Without a second space the reason stays empty.
            auto reasonAt = codeAt == std::string_view::npos ? codeAt : line.find(' ', codeAt + 1);
            if (reasonAt != std::string_view::npos) {
                auto reason = line.substr(reasonAt + 1);
                while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.remove_suffix(1);
                t->reason = std::string(reason.substr(0, 100));
            }
        }
        return size * count;
    }

    // curl reports -1 while the length is unknown; contentLength_ then keeps its value. With 50 of
    // 200 bytes the progress is 0.25, and without a positive length it stays at 0.
    static void UpdateProgress(Transfer& t) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
            t.request->contentLength_ = length;
        int64_t total = t.request->contentLength_;
        float p = total > 0 ? static_cast<float>(static_cast<double>(t.request->bytesReceived_) / total) : 0.0f;
        t.request->SetProgress(std::clamp(p, 0.0f, 1.0f));
    }

    // An empty text when the transfer is on its way.
    std::string Start(const std::shared_ptr<HttpRequest>& request, std::unique_ptr<HttpClient::BodyCheck> check) {
        const auto& path = request->path_;
        // A path that is empty or ends in a separator, such as "maps/", has no file name.
        if (path.filename().empty()) return fmt::format("cannot download into '{}': not a file path", path.string());
        auto t = std::make_unique<Transfer>();
        t->request = request;
        t->check = std::move(check);
        // A setting of 0 or less means 30 seconds, not that stalls are allowed.
        t->stallSeconds = options_.stallSeconds > 0 ? options_.stallSeconds : 30.0;
        t->http = StartsWithIgnoreCase(request->url_, "http://") || StartsWithIgnoreCase(request->url_, "https://");

        // Beside the target, so the final rename stays on one file system; hidden and unique, so two
        // downloads of one name never write into each other.
        std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        std::string hidden = ".";
        hidden += path.filename().string();
        hidden += ".XXXXXX.part";
        std::string templ = (dir / hidden).string();
        // The 5 is the length of ".part", which mkstemps leaves alone while it replaces the six X
        // in place: "map.zip" may become ".map.zip.a1B2c3.part". That is why tempPath is taken
        // from templ after the call.
        int fd = mkstemps(templ.data(), 5);
        if (fd < 0) return fmt::format("cannot create a file in '{}': {}", dir.string(), std::strerror(errno));
        t->tempPath = templ;
        t->file = fdopen(fd, "wb");
        if (!t->file) {
            // Saved first, because close and remove may overwrite errno. When fdopen fails the
            // descriptor is still ours to close; when it succeeds, fclose does it.
            int err = errno;
            ::close(fd);
            std::filesystem::remove(t->tempPath);
            return fmt::format("cannot write '{}': {}", t->tempPath.string(), std::strerror(err));
        }

        t->easy = curl_easy_init();
        std::string error;
        if (!t->easy) error = "curl_easy_init failed";
        CURLcode rc = CURLE_OK;
        // After the first failure the remaining options are skipped, so one test of rc at the end
        // covers them all. curl_easy_setopt is variadic and converts nothing, so numbers must be
        // passed as long.
        auto set = [&](CURLoption opt, auto value) {
            if (rc == CURLE_OK) rc = curl_easy_setopt(t->easy, opt, value);
        };
        if (error.empty()) {
            set(CURLOPT_URL, request->url_.c_str());
            set(CURLOPT_PROTOCOLS_STR, "http,https,file");
            set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            set(CURLOPT_FOLLOWLOCATION, 1L);
            set(CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
            // The main thread must never get a SIGALRM from the resolver's timeouts.
            set(CURLOPT_NOSIGNAL, 1L);
            set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(1, options_.connectTimeoutSeconds)));
            set(CURLOPT_LOW_SPEED_LIMIT, 1L);
            set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(std::max(1.0, t->stallSeconds))));
            set(CURLOPT_SSL_VERIFYPEER, 1L);
            set(CURLOPT_SSL_VERIFYHOST, 2L);
            // Stops at an error status before the body; the status is checked again when done,
            // because this alone lets some statuses through.
            set(CURLOPT_FAILONERROR, 1L);
            set(CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
            set(CURLOPT_USERAGENT, "citydrive");
            set(CURLOPT_ERRORBUFFER, t->errorBuffer);
            set(CURLOPT_WRITEFUNCTION, &HttpClientCore::OnBody);
            set(CURLOPT_WRITEDATA, t.get());
            set(CURLOPT_HEADERFUNCTION, &HttpClientCore::OnHeader);
            set(CURLOPT_HEADERDATA, t.get());
            set(CURLOPT_PRIVATE, t.get());
            if (rc != CURLE_OK) error = fmt::format("cannot set up the download: {}", curl_easy_strerror(rc));
        }
        if (error.empty()) {
            CURLMcode mc = curl_multi_add_handle(multi_, t->easy);
            if (mc != CURLM_OK) error = fmt::format("cannot start the download: {}", curl_multi_strerror(mc));
        }
        // The transfer never reached the map, so Finish will not see it and its file is removed
        // here. Clearing t->file keeps the destructor from closing it twice; the destructor frees
        // the easy handle.
        if (!error.empty()) {
            std::fclose(t->file);
            t->file = nullptr;
            std::error_code ec;
            std::filesystem::remove(t->tempPath, ec);
            return error;
        }
        // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to curl
        // above stay valid.
        CURL* easy = t->easy;
        transfers_.emplace(easy, std::move(t));
        return {};
    }

    // Ends a transfer: decides its error, moves the file into place or removes it, completes.
    void Finish(CURL* easy, CURLcode result, std::string error, bool notify) {
        // Taken out of the map first, so a second Finish for the same handle finds nothing and
        // returns, and activeCount no longer includes it when the request completes.
        auto node = transfers_.extract(easy);
        if (node.empty()) return;
        Transfer& t = *node.mapped();
        HttpRequest& r = *t.request;
        curl_multi_remove_handle(multi_, easy);
        UpdateProgress(t);
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        r.statusCode_ = code;

        // The first cause found wins, from most to least specific. A text from the caller stands
        // as it is; a write error comes before the curl failure it caused, and a status of 400 or
        // more before curl's own wording for it. A transfer curl calls fine still fails on a
        // status outside 200 to 299, or on a short body: "the body ended after 500 of 800 bytes".
        if (error.empty()) {
            if (!t.writeError.empty())
                error = fmt::format("cannot write '{}': {}", t.tempPath.string(), t.writeError);
            else if (t.http && code >= 400)
                error = StatusText(code, t.reason);
            else if (result != CURLE_OK)
                error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(result));
            else if (t.http && (code < 200 || code >= 300))
                error = StatusText(code, t.reason);
            else if (r.contentLength_ >= 0 && r.bytesReceived_ != r.contentLength_)
                error = fmt::format("the body ended after {} of {} bytes", r.bytesReceived_, r.contentLength_);
        }
        if (t.file) {
            // A full disk may only show when the last buffered bytes are written.
            bool failed = std::fclose(t.file) != 0;
            // Read right after fclose, before another call can change it; it is used only when
            // closing failed.
            int err = errno;
            t.file = nullptr;
            if (failed && error.empty())
                error = fmt::format("cannot write '{}': {}", t.tempPath.string(), std::strerror(err));
        }
        // Runs on the closed temporary file, so buffered bytes have been written out and a
        // rejected body never reaches the target path. A returned text or an exception both count
        // as failure.
        if (error.empty() && t.check) {
            try {
                error = t.check->Finish(t.tempPath);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        std::error_code ec;
        if (error.empty()) {
            // On POSIX this replaces an existing target in one step; after an earlier error it is
            // skipped and the old file stays.
            std::filesystem::rename(t.tempPath, r.path_, ec);
            if (ec) error = fmt::format("cannot move the download into '{}': {}", r.path_.string(), ec.message());
        }
        if (!error.empty()) std::filesystem::remove(t.tempPath, ec);

        auto request = t.request;  // the transfer goes; the request lives on with its caller
        // Ends the life of `t` and `r`, which refer into the node, and frees the easy handle and
        // the check before the request completes. Nothing below may use them.
        node.mapped().reset();
        if (notify) request->Complete(std::move(error));
    }

    CURLM* multi_ = nullptr;
    // Keyed by the easy handle, since that is what curl's messages name; the order is by address,
    // not by start.
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

// Does nothing once the request is done or the client is gone. The locked pointer keeps the core
// alive during the call.
void HttpRequest::Cancel() {
    if (isDone()) return;
    if (auto core = client_.lock()) core->Cancel(this);
}

HttpClient::HttpClient(HttpOptions options) : core_(std::make_shared<HttpClientCore>(options)) {
    engine_ = &Engine::Current();
    // The system holds a plain pointer to the core, so the destructor has to remove it before
    // core_ is released.
    systemId_ = engine_->AddSystem(SystemSlot::Poll, [core = core_.get()] { core->Poll(); });
}

HttpClient::~HttpClient() {
    // engine_ is used only while it is still the current engine; otherwise it may no longer exist.
    if (Engine::TryCurrent() == engine_) engine_->RemoveSystem(systemId_);
}

std::shared_ptr<HttpRequest> HttpClient::Download(std::string url, std::filesystem::path path,
                                                  std::unique_ptr<BodyCheck> check) {
    return core_->Download(core_, std::move(url), std::move(path), std::move(check));
}

void HttpClient::Poll() { core_->Poll(); }
void HttpClient::Wait(int timeoutMs) { core_->Wait(timeoutMs); }
size_t HttpClient::activeCount() const { return core_->activeCount(); }
void HttpClient::SetOptions(HttpOptions options) { core_->options_ = options; }
const HttpOptions& HttpClient::options() const { return core_->options_; }

// Makes the client when the slot is empty. Its constructor registers with Engine::Current(), so
// that call needs a current engine.
HttpClient& HttpClient::Shared() {
    static AppStatic<std::shared_ptr<HttpClient>> shared;
    if (!*shared) shared = std::make_shared<HttpClient>();
    return **shared;
}

}  // namespace cd
