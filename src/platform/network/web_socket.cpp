// Built as C++17: the WebSocket library's headers predate C++20.
#include "platform/network/web_socket.h"

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

namespace cd {

using WsClient = websocketpp::client<websocketpp::config::asio_client>;

// Keeps the library's types out of the header. `open` is changed only by the handlers, so it
// follows what Poll has run so far; `started` is set once a connection has been handed to the
// client.
struct WebSocket::Impl {
    WsClient client;
    websocketpp::connection_hdl hdl;
    bool open = false;
    bool started = false;
};

WebSocket::WebSocket() : impl_(std::make_unique<Impl>()) {
    impl_->client.clear_access_channels(websocketpp::log::alevel::all);
    impl_->client.clear_error_channels(websocketpp::log::elevel::all);
}

WebSocket::~WebSocket() = default;

bool WebSocket::Open(const std::string& uri, Handlers handlers, std::string& error) {
    Impl& s = *impl_;
    websocketpp::lib::error_code ec;
    s.client.init_asio(ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // One set of callbacks, shared by the four handlers below, which the client still holds after
    // Open has returned.
    auto shared = std::make_shared<Handlers>(std::move(handlers));
    s.client.set_open_handler([this, shared](websocketpp::connection_hdl) {
        impl_->open = true;
        if (shared->opened) shared->opened();
    });
    s.client.set_message_handler([shared](websocketpp::connection_hdl, WsClient::message_ptr msg) {
        if (shared->frame) shared->frame(msg->get_payload());
    });
    s.client.set_fail_handler([this, shared](websocketpp::connection_hdl h) {
        impl_->open = false;
        // The handler is given only a handle, so the reason is read from the connection behind it.
        std::string why = impl_->client.get_con_from_hdl(h)->get_ec().message();
        if (shared->failed) shared->failed(why);
    });
    s.client.set_close_handler([this, shared](websocketpp::connection_hdl h) {
        impl_->open = false;
        auto con = impl_->client.get_con_from_hdl(h);
        if (shared->closed) shared->closed(con->get_remote_close_code(), con->get_remote_close_reason());
    });
    auto con = s.client.get_connection(uri, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    s.hdl = con->get_handle();
    // This only starts the attempt: true from Open means it is under way, and the outcome arrives
    // in a later Poll through the open or the fail handler.
    s.client.connect(con);
    s.started = true;
    return true;
}

bool WebSocket::isOpen() const { return impl_->open; }

bool WebSocket::Send(const std::string& bytes, std::string& error) {
    if (!impl_->open) {
        error = "not open";
        return false;
    }
    websocketpp::lib::error_code ec;
    // This overload reports a refused frame through `ec` instead of throwing.
    impl_->client.send(impl_->hdl, bytes.data(), bytes.size(), websocketpp::frame::opcode::binary, ec);
    if (ec) error = ec.message();
    return !ec;
}

void WebSocket::Close() {
    // `open` turns false only when the close handler runs inside a Poll, not when this returns.
    if (!impl_->open) return;
    websocketpp::lib::error_code ec;
    impl_->client.close(impl_->hdl, websocketpp::close::status::normal, "", ec);
}

void WebSocket::Poll() {
    // Until Open has succeeded there is no connection to drive.
    if (!impl_->started) return;
    // The I/O service stops whenever it runs out of work; it is started again for every poll.
    impl_->client.reset();
    impl_->client.poll();
}

}  // namespace cd
