#pragma once

#include <cstdint>
#include <filesystem>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/async_operation.h"

namespace cd {

class Engine;
class HttpClientCore;

struct HttpOptions {
    // A transfer that receives nothing for this long is given up.
    double stallSeconds = 30.0;
    int connectTimeoutSeconds = 30;
    int maxRedirects = 5;
};

// One download of a URL into a file. The body goes to a temporary file beside the target and is
// renamed into place only when the whole body arrived (and passed the caller's check), so a
// target that exists is complete.
// progress() is the share of the announced length received so far, 0 while the length is unknown.
// Completes on the main thread, in the completion phase of a frame; error() is a readable text.
class HttpRequest : public AsyncOperation {
public:
    const std::string& url() const { return url_; }
    const std::filesystem::path& path() const { return path_; }
    int64_t bytesReceived() const { return bytesReceived_; }
    // -1 until the server announced it.
    int64_t contentLength() const { return contentLength_; }
    // The final HTTP status; 0 for file:// and before the headers came.
    long statusCode() const { return statusCode_; }

    // Stops the transfer, removes the temporary file and completes with an error. Nothing once done.
    void Cancel();

private:
    friend class HttpClientCore;

    std::string url_;
    std::filesystem::path path_;
    int64_t bytesReceived_ = 0;
    int64_t contentLength_ = -1;
    long statusCode_ = 0;
    std::weak_ptr<HttpClientCore> client_;
};

// Downloads over libcurl's multi interface, polled once a frame on the main thread (the engine's
// Poll slot), so nothing runs on another thread and completions arrive between frames.
// http, https (peer and host verified) and file URLs.
class HttpClient {
public:
    // Needs a running engine: polling hooks into its frame.
    explicit HttpClient(HttpOptions options = {});
    // Cancels what is still running.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Looks at a body: Feed sees every byte in order as it arrives (on the main thread, inside the
    // poll, so a check that keeps up costs no second read of the file), Finish the whole file before
    // it is moved into place: "" lets it go; any other text (or an exception) fails the download
    // with that text, and the body is removed.
    class BodyCheck {
    public:
        virtual ~BodyCheck() = default;
        virtual void Feed(const std::byte* data, size_t size) noexcept {
            (void)data;
            (void)size;
        }
        virtual std::string Finish(const std::filesystem::path& body) = 0;
    };

    // Never throws for a failed start: the request then completes with the error.
    std::shared_ptr<HttpRequest> Download(std::string url, std::filesystem::path path,
                                          std::unique_ptr<BodyCheck> check = {});

    // Moves every transfer on; the engine calls it each frame.
    void Poll();
    // Blocks until a transfer has something to do or the time is up; for headless loops that
    // would otherwise spin between frames. Returns at once when nothing runs.
    void Wait(int timeoutMs);
    size_t activeCount() const;

    // For requests started from now on.
    void SetOptions(HttpOptions options);
    const HttpOptions& options() const;

    // The client of this application run, made on first use.
    static HttpClient& Shared();

private:
    std::shared_ptr<HttpClientCore> core_;
    Engine* engine_ = nullptr;
    uint64_t systemId_ = 0;
};

}  // namespace cd
