#include "platform/network/room_server_backend.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/network/room_messages.h"
#include "platform/network/web_socket.h"

namespace cd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kListingSeconds = 2.0;  // how often the lobby is listed while connected
constexpr long kHttpTimeoutMs = 10000;   // a matchmaking call that takes longer has failed
// Part of the total above, not added to it.
constexpr long kConnectTimeoutMs = 5000;
constexpr double kJoinTimeoutSeconds = 10.0;  // from the seat to the room's welcome

// The moment that many seconds from now.
Clock::time_point SecondsFromNow(double seconds) {
    // Going through a double duration keeps fractions of a second; the cast is needed because such
    // a duration does not convert to integer clock ticks by itself.
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// libcurl may call this several times for one response, so it appends. Returning any count other
// than the one received would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// One HTTP call of the matchmaking, polled.
struct HttpCall {
    // A call lives behind a unique_ptr because libcurl keeps raw pointers to its response, body
    // and error buffer: its address must not change while the transfer runs.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body, response;
    char error[CURL_ERROR_SIZE] = {};
    // The error is empty whenever the transfer itself worked, even for an HTTP 404, so callers
    // check the status as well.
    std::function<void(long status, const std::string& body, const std::string& error)> done;
    ~HttpCall() {
        // The easy handle goes first, as it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// Splits "ws://host:port/path" into the scheme's HTTP twin and "host:port".
struct Endpoint {
    std::string http;  // http://host:port
    std::string ws;    // ws://host:port
};

std::optional<Endpoint> ParseUrl(const std::string& url) {
    auto sep = url.find("://");
    if (sep == std::string::npos) return std::nullopt;
    std::string scheme = url.substr(0, sep);
    std::string rest = url.substr(sep + 3);
    if (auto slash = rest.find('/'); slash != std::string::npos) rest = rest.substr(0, slash);
    if (rest.empty()) return std::nullopt;
    if (scheme == "ws" || scheme == "http") return Endpoint{"http://" + rest, "ws://" + rest};
    return std::nullopt;
}

// Room ids, process ids and session ids go into a URL: the server makes them of these only.
bool IsPlainId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// Allows names, IPv4 and bracketed IPv6 such as "[::1]:80". Without '/', '?' or '@', the text
// cannot add a path, a query or user info to the URL built from it.
bool IsHostPort(const std::string& s) {
    if (s.empty() || s.size() > 255) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != ':' && c != '-' && c != '[' && c != ']')
            return false;
    return true;
}

}  // namespace

class RoomServerConnection {
public:
    explicit RoomServerConnection(std::string url) : url_(std::move(url)) {
        multi_ = curl_multi_init();
        // An address that does not parse leaves endpoint_ empty, and Connect reports it. Requests
        // use endpoint_ unchecked, which holds because they start from Connect or need connected_,
        // which only a listing can set.
        if (auto e = ParseUrl(url_)) endpoint_ = *e;
    }
    ~RoomServerConnection() {
        CloseSocket();
        calls_.clear();
        if (multi_) curl_multi_cleanup(multi_);
    }

    void Connect() {
        if (!endpoint_) {
            Push({.kind = NetEvent::Kind::ConnectFailed,
                  .text = "not a room server address: '" + url_ + "' (ws://host:port)"});
            return;
        }
        lobbyWanted_ = true;
        // Cleared so that the first good listing reports Connected again, even on a repeated
        // Connect.
        connected_ = false;
        ListRooms(true);
    }

    void Disconnect() {
        lobbyWanted_ = false;
        // Read before the flags and the socket are cleared below. A Disconnect before the first
        // listing has answered reports nothing, because there was no connection yet.
        bool was = connected_ || socket_;
        connected_ = false;
        CloseSocket();
        // Dropping the calls drops their callbacks too, so no late answer can bring the lobby
        // back.
        calls_.clear();
        if (was) Push({.kind = NetEvent::Kind::Disconnected});
    }

    // Takes effect with the next EnterRoom; a room already entered is not told.
    void SetNickName(const std::string& name) { nick_ = name; }

    void EnterRoom(NetworkBackend::JoinMode mode, const std::string& name, const RoomOptions& options) {
        using Mode = NetworkBackend::JoinMode;
        if (!connected_) return Push({.kind = NetEvent::Kind::JoinFailed, .text = "not connected"});
        // An earlier room is left before a new seat is asked for, so there is at most one room
        // socket.
        CloseSocket();
        // A random join uses the same method as a named one. What sets it apart is the missing
        // roomName below.
        const char* method = mode == Mode::Create         ? "create"
                             : mode == Mode::Join         ? "join"
                             : mode == Mode::JoinOrCreate ? "joinOrCreate"
                                                          : "join";
        nlohmann::json body = {{"name", nick_}};
        if (mode != Mode::JoinRandom) body["roomName"] = name;
        // A create of a name that is taken fails, as it does in the in-process rooms.
        if (mode == Mode::Create) body["uniqueName"] = true;
        // The options describe a new room, so they are sent only with the modes that can create
        // one.
        if (mode == Mode::Create || mode == Mode::JoinOrCreate) {
            body["visible"] = options.isVisible;
            body["open"] = options.isOpen;
            body["maxPlayers"] = options.maxPlayers;
        }
        // Numbers the attempts so that an old answer can be told apart. If attempt 1 is still
        // waiting when a second EnterRoom makes it 2, the seat for 1 is ignored when it arrives.
        uint64_t attempt = ++attempt_;
        Post(fmt::format("/matchmake/{}/{}", method, RoomServerBackend::kRoomType), body.dump(),
             [this, attempt](long status, const std::string& text, const std::string& error) {
                 if (attempt != attempt_) return;  // left or asked again since
                 OnSeat(status, text, error);
             });
    }

    void LeaveRoom() {
        // Cancels a matchmaking call still under way: its answer will carry an older number.
        ++attempt_;
        if (socket_) {
            // Has to come before CloseSocket, which clears joined_. Giving up before the welcome
            // reports no Left.
            if (joined_) Push({.kind = NetEvent::Kind::Left});
            CloseSocket();
        }
    }

    void Send(const NetRequest& r) {
        // Requests made before the welcome are dropped, not queued for later.
        if (!socket_ || !joined_) return;
        SendFrame(wire::EncodeRequest(r));
    }

    // The order lets one call do as much as it can: a seat that arrives in PollHttp opens the
    // socket, which is polled right after, and the events are handed over last so that they
    // include those raised here.
    void Poll(std::vector<NetEvent>& out) {
        PollHttp();
        if (socket_) {
            // Handlers run here, on the main thread; the poll never waits.
            socket_->Poll();
            // Checked after the socket's poll, so a welcome that arrives in this very poll still
            // counts although the deadline has passed.
            if (!joined_ && socket_ && Clock::now() > joinDeadline_) FailJoin("the room did not answer in time");
        }
        // Handlers run inside the socket's Poll, where destroying it would pull the object from
        // under its own running code. They only set the flag, and the socket goes here, once its
        // Poll has returned.
        if (dropSocket_) {
            dropSocket_ = false;
            socket_.reset();
        }
        if (connected_ && lobbyWanted_ && !listing_ && Clock::now() >= nextListing_) ListRooms(false);
        for (auto& e : events_) out.push_back(std::move(e));
        events_.clear();
    }

private:
    void Push(NetEvent e) { events_.push_back(std::move(e)); }

    // A null body makes a GET, any other a POST. The call is only queued here; PollHttp moves it
    // along and runs done, which therefore never runs inside Request.
    void Request(const std::string& path, const std::string* body,
                 std::function<void(long, const std::string&, const std::string&)> done) {
        auto call = std::make_unique<HttpCall>();
        call->easy = curl_easy_init();
        call->done = std::move(done);
        std::string url = endpoint_->http + path;
        // libcurl copies this string, so the local url may go out of scope. It does not copy the
        // POST fields, which is why the body is stored in the call.
        curl_easy_setopt(call->easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(call->easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(call->easy, CURLOPT_WRITEDATA, &call->response);
        curl_easy_setopt(call->easy, CURLOPT_ERRORBUFFER, call->error);
        curl_easy_setopt(call->easy, CURLOPT_TIMEOUT_MS, kHttpTimeoutMs);
        curl_easy_setopt(call->easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
        // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
        curl_easy_setopt(call->easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(call->easy, CURLOPT_PROTOCOLS_STR, "http,https");
        if (body) {
            call->body = *body;
            call->headers = curl_slist_append(call->headers, "Content-Type: application/json");
            curl_easy_setopt(call->easy, CURLOPT_HTTPHEADER, call->headers);
            curl_easy_setopt(call->easy, CURLOPT_POSTFIELDS, call->body.c_str());
            curl_easy_setopt(call->easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(call->body.size()));
        }
        curl_multi_add_handle(multi_, call->easy);
        calls_.push_back(std::move(call));
    }

    void Post(const std::string& path, const std::string& body,
              std::function<void(long, const std::string&, const std::string&)> done) {
        Request(path, &body, std::move(done));
    }

    void PollHttp() {
        if (calls_.empty()) return;
        int running = 0;
        // Does what can be done now and returns without waiting for the network.
        curl_multi_perform(multi_, &running);
        int left = 0;
        std::vector<std::unique_ptr<HttpCall>> finished;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // The message only names the easy handle, so the call that owns it is looked up.
            for (auto it = calls_.begin(); it != calls_.end(); ++it)
                if ((*it)->easy == msg->easy_handle) {
                    long status = 0;
                    curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
                    std::string error;
                    // The buffer holds the detailed reason if libcurl wrote one; otherwise the
                    // general text for the result code is used.
                    if (msg->data.result != CURLE_OK)
                        error = (*it)->error[0] ? (*it)->error : curl_easy_strerror(msg->data.result);
                    // The message does not survive this call, so its result and the status are
                    // read above.
                    curl_multi_remove_handle(multi_, msg->easy_handle);
                    // Moving the call here keeps its response alive while done reads it by
                    // reference; it is freed when this function returns.
                    finished.push_back(std::move(*it));
                    calls_.erase(it);
                    // The callback may start further calls: it runs with this one out of the list.
                    finished.back()->done(status, finished.back()->response, error);
                    break;
                }
        }
    }

    void ListRooms(bool first) {
        listing_ = true;
        Request(fmt::format("/matchmake/{}", RoomServerBackend::kRoomType), nullptr,
                [this, first](long status, const std::string& text, const std::string& error) {
                    listing_ = false;
                    nextListing_ = SecondsFromNow(kListingSeconds);
                    if (!lobbyWanted_) return;
                    std::vector<RoomListing> rooms;
                    std::string why = error;
                    if (why.empty() && status != 200) why = fmt::format("HTTP status {}", status);
                    if (why.empty()) {
                        auto j = nlohmann::json::parse(text, nullptr, false);
                        if (!j.is_array())
                            why = "the room listing is not a list";
                        else
                            for (auto& r : j) {
                                if (!r.is_object()) continue;
                                RoomListing l;
                                auto meta = r.value("metadata", nlohmann::json::object());
                                if (meta.is_object()) l.name = meta.value("roomName", "");
                                l.players = r.value("clients", 0);
                                l.maxPlayers = r.value("maxClients", 0);
                                rooms.push_back(std::move(l));
                            }
                    }
                    if (!why.empty()) {
                        if (first || connected_) {
                            connected_ = false;
                            lobbyWanted_ = false;
                            Push({.kind = first ? NetEvent::Kind::ConnectFailed : NetEvent::Kind::Disconnected,
                                  .text = "cannot reach the room server at " + url_ + ": " + why});
                        }
                        return;
                    }
                    if (!connected_) {
                        connected_ = true;
                        Push({.kind = NetEvent::Kind::Connected});
                    }
                    CountRooms(std::move(rooms));
                });
    }

    // The counters of every room (the listing leaves out full and private ones), then the lobby
    // event. A server without them: the listing's own counts.
    void CountRooms(std::vector<RoomListing> rooms) {
        listing_ = true;
        Request("/lobby", nullptr,
                [this, rooms = std::move(rooms)](long status, const std::string& text, const std::string& error) {
                    listing_ = false;
                    if (!lobbyWanted_ || !connected_) return;
                    LobbyCounts counts{static_cast<int>(rooms.size()), 0};
                    for (auto& r : rooms) counts.players += r.players;
                    auto j =
                        error.empty() && status == 200 ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
                    auto count = [&](const char* key) {
                        return j.is_object() && j.contains(key) && j[key].is_number_unsigned() &&
                                       j[key].get<uint64_t>() <= 1u << 30
                                   ? static_cast<int>(j[key].get<uint64_t>())
                                   : -1;
                    };
                    if (count("rooms") >= 0 && count("players") >= 0) counts = {count("rooms"), count("players")};
                    Push({.kind = NetEvent::Kind::Lobby, .rooms = rooms, .counts = counts});
                });
    }

    // Checks from the outside in: the transfer, the HTTP status, an error given in the answer,
    // then the fields of the seat. Each failure ends in one JoinFailed.
    void OnSeat(long status, const std::string& text, const std::string& error) {
        if (!error.empty()) return FailJoin("cannot reach the room server at " + url_ + ": " + error);
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (status != 200 || !j.is_object()) return FailJoin(fmt::format("the matchmaking answered HTTP {}", status));
        if (j.contains("error")) {
            std::string why = j["error"].is_string() ? j["error"].get<std::string>() : "refused";
            return FailJoin(why);
        }
        auto room = j.value("room", nlohmann::json::object());
        // value() throws on anything but an object, hence the test before each use.
        std::string roomId = room.is_object() ? room.value("roomId", "") : "";
        std::string processId = room.is_object() ? room.value("processId", "") : "";
        std::string sessionId = j.value("sessionId", "");
        std::string address = room.is_object() ? room.value("publicAddress", "") : "";
        if (!IsPlainId(roomId) || !IsPlainId(processId) || !IsPlainId(sessionId) ||
            (!address.empty() && !IsHostPort(address)))
            return FailJoin("the matchmaking's seat reservation is not readable");
        // Another process of the same server may hold the room: its own address is in the seat.
        std::string base = address.empty() ? endpoint_->ws : "ws://" + address;
        OpenSocket(fmt::format("{}/{}/{}?sessionId={}", base, processId, roomId, sessionId));
    }

    void OpenSocket(const std::string& uri) {
        CloseSocket();
        socket_ = std::make_unique<WebSocket>();
        joined_ = false;
        joinDeadline_ = SecondsFromNow(kJoinTimeoutSeconds);
        WebSocket* s = socket_.get();
        auto current = [this, s] { return socket_.get() == s && !dropSocket_; };
        WebSocket::Handlers h;
        h.frame = [this, current](const std::string& frame) {
            if (current()) OnFrame(frame);
        };
        h.failed = [this, current](const std::string& why) {
            if (current()) FailJoin("cannot open the room's WebSocket: " + why);
        };
        h.closed = [this, current](int code, const std::string& why) {
            if (!current()) return;
            dropSocket_ = true;
            if (joined_) {
                // Not asked for (a leave closes the socket before it hears back): the server went
                // away or let this client go. Out of the room and the lobby, saying why; whoever
                // wants to come back connects again.
                std::string reason =
                    fmt::format("the room closed the connection ({}{}{})", code, why.empty() ? "" : ": ", why);
                Log::Warningf("Network: {}", reason);
                joined_ = false;
                Push({.kind = NetEvent::Kind::Left, .text = why});
                if (connected_) {
                    connected_ = false;
                    lobbyWanted_ = false;
                    Push({.kind = NetEvent::Kind::Disconnected,
                          .text = "lost the connection to the room server at " + url_ + ": " + reason});
                }
            } else {
                Push(
                    {.kind = NetEvent::Kind::JoinFailed, .text = why.empty() ? "the room closed the connection" : why});
            }
        };
        std::string error;
        if (!socket_->Open(uri, std::move(h), error)) FailJoin("cannot open the room's WebSocket: " + error);
    }

    void OnFrame(const std::string& frame) {
        wire::Decoded d;
        try {
            // A frame that does not decode is logged and skipped; the connection goes on.
            d = wire::DecodeServerFrame(frame);
        } catch (const std::exception& e) {
            Log::Warningf("Network: {}", e.what());
            return;
        }
        switch (d.kind) {
            case wire::Decoded::Kind::JoinHandshake:
                // Answering the handshake does not finish the join: joined_ waits for the Joined
                // event.
                SendFrame(wire::EncodeJoinConfirm());
                break;
            case wire::Decoded::Kind::Error:
                // Before the welcome an error means the join was refused. Afterwards it is only
                // logged, and the client stays in the room.
                if (!joined_)
                    FailJoin(d.error);
                else
                    Log::Warningf("Network: the room says: {}", d.error);
                break;
            case wire::Decoded::Kind::Event:
                // Set before the test below so that the Joined event itself passes. Room events
                // that come earlier are dropped.
                if (d.event.kind == NetEvent::Kind::Joined) joined_ = true;
                if (joined_) Push(std::move(d.event));
                break;
            case wire::Decoded::Kind::Leave:
            case wire::Decoded::Kind::Ignored:
                break;
        }
    }

    void SendFrame(const std::string& bytes) {
        if (!socket_ || !socket_->isOpen()) return;
        std::string error;
        if (!socket_->Send(bytes, error)) Log::Warningf("Network: cannot send to the room: {}", error);
    }

    // Also used when no socket exists yet, as for a refused seat. It only marks the socket, since
    // it can be called from the socket's own handlers.
    void FailJoin(const std::string& why) {
        if (socket_) dropSocket_ = true;
        joined_ = false;
        Push({.kind = NetEvent::Kind::JoinFailed, .text = why});
    }

    // Says goodbye to the room (a consented leave) and lets the socket go.
    void CloseSocket() {
        if (!socket_) return;
        // The close this makes is no news: the socket's handlers, run by the poll below, see it
        // as no longer current.
        joined_ = false;
        dropSocket_ = true;
        if (socket_->isOpen()) {
            SendFrame(wire::EncodeLeave());
            socket_->Close();
            // Give the goodbye its chance to leave: what is ready to write goes now.
            socket_->Poll();
        }
        joined_ = false;
        dropSocket_ = false;
        socket_.reset();
    }

    std::string url_;
    std::optional<Endpoint> endpoint_;
    std::string nick_;
    CURLM* multi_ = nullptr;
    std::vector<std::unique_ptr<HttpCall>> calls_;
    bool lobbyWanted_ = false;
    bool connected_ = false;
    bool listing_ = false;
    Clock::time_point nextListing_{};
    std::unique_ptr<WebSocket> socket_;
    bool joined_ = false;
    bool dropSocket_ = false;
    Clock::time_point joinDeadline_{};
    // Raised by EnterRoom and LeaveRoom; a seat answer counts only if it carries the current
    // number.
    uint64_t attempt_ = 0;
    // Waits here, in order, until Poll moves it out.
    std::vector<NetEvent> events_;
};

RoomServerBackend::RoomServerBackend(std::string url) : impl_(std::make_unique<RoomServerConnection>(std::move(url))) {}
// Defined here because destroying the unique_ptr needs the complete connection class, which the
// header only declares.
RoomServerBackend::~RoomServerBackend() = default;
void RoomServerBackend::Connect() { impl_->Connect(); }
void RoomServerBackend::Disconnect() { impl_->Disconnect(); }
void RoomServerBackend::SetNickName(const std::string& name) { impl_->SetNickName(name); }
void RoomServerBackend::EnterRoom(JoinMode mode, const std::string& name, const RoomOptions& options) {
    impl_->EnterRoom(mode, name, options);
}
void RoomServerBackend::LeaveRoom() { impl_->LeaveRoom(); }
void RoomServerBackend::Send(const NetRequest& request) { impl_->Send(request); }
void RoomServerBackend::Poll(std::vector<NetEvent>& events) { impl_->Poll(events); }

}  // namespace cd
