#pragma once

#include <functional>
#include <memory>
#include <string>

namespace cd {

// One client WebSocket (binary frames), polled: nothing happens between calls of Poll, which
// runs whatever became ready and never waits. Callbacks run inside Poll. The socket must not be
// destroyed from inside one of its own callbacks.
class WebSocket {
public:
    struct Handlers {
        std::function<void()> opened;
        std::function<void(const std::string& frame)> frame;
        // A connection that never opened (failed) or one that was closed by either side.
        std::function<void(const std::string& why)> failed;
        std::function<void(int code, const std::string& reason)> closed;
    };

    WebSocket();
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // False with the reason in `error` when the address cannot even be tried.
    bool Open(const std::string& uri, Handlers handlers, std::string& error);
    bool isOpen() const;
    // False with the reason when the frame could not be queued.
    bool Send(const std::string& bytes, std::string& error);
    // Starts a normal close; what is queued still goes at the next Poll.
    void Close();
    void Poll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cd
