#include "server/http/server.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <mutex>
#include <thread>
#include <vector>

#include "server/http/front.hpp"
#include "server/http/worker_pool.hpp"

namespace tevaro::http {

namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

struct Shared {
  Shared(ServerOptions o, const Router& r)
      : options(std::move(o)),
        router(r),
        front(r, options.web_root),
        pool(options.workers, options.queue_capacity) {}

  ServerOptions options;
  const Router& router;
  Front front;
  WorkerPool pool;
  // Requests taken in and not yet answered; stop() waits for them.
  std::atomic<int> unanswered{0};
  std::mutex log_mutex;

  void log_line(const Request& request, int status, std::chrono::steady_clock::duration took) {
    if (!options.log) return;
    std::string line = request.method + " " + request.path;
    if (!request.query.empty() && router.log_query(request.method, request.path)) {
      line += "?" + request.query;
    }
    line += " " + std::to_string(status) + " " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
            "ms";
    std::lock_guard lock(log_mutex);
    options.log(line);
  }
};

using HttpResponse = bhttp::response<bhttp::string_body>;

// One client connection; Derived supplies stream() and close() for plain TCP
// or TLS. Every handler runs on the connection's strand.
template <class Derived>
class Connection {
 public:
  Connection(std::shared_ptr<Shared> shared, std::string remote, bool tls)
      : m_shared(std::move(shared)), m_remote(std::move(remote)), m_tls(tls) {}

 protected:
  Derived& self() { return static_cast<Derived&>(*this); }
  const Limits& limits() const { return m_shared->options.limits; }

  void read_header() {
    m_header.emplace();
    m_header->header_limit(static_cast<std::uint32_t>(limits().header_limit));
    // The route's own limit applies once the path is known (on_header).
    m_header->body_limit(boost::none);
    beast::get_lowest_layer(self().stream())
        .expires_after(m_first ? limits().read_timeout : limits().idle_timeout);
    bhttp::async_read_header(
        self().stream(), m_buffer, *m_header,
        [me = self().shared_from_this()](beast::error_code ec, std::size_t) { me->on_header(ec); });
  }

  void on_header(beast::error_code ec) {
    if (ec == bhttp::error::header_limit) return refuse(431, "Заголовки запиту завеликі");
    if (ec == bhttp::error::body_limit) return refuse(413, "Тіло запиту завелике");
    if (ec) {
      bool malformed =
          ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
          ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
      if (malformed) return refuse(400, "Некоректний запит");
      return self().close();
    }

    auto& header = m_header->get();
    std::string target(header.target());
    std::string path = target.substr(0, target.find('?'));
    std::string method(header.method_string());
    std::size_t limit = m_shared->router.body_limit(method, path, limits().body_limit);
    // Refused from the declared length alone: the body is never read.
    if (auto length = m_header->content_length(); length && *length > limit) {
      return refuse(413, "Тіло запиту завелике");
    }
    m_parser.emplace(std::move(*m_header));
    m_header.reset();
    m_parser->body_limit(limit);
    beast::get_lowest_layer(self().stream()).expires_after(limits().read_timeout);
    bhttp::async_read(
        self().stream(), m_buffer, *m_parser,
        [me = self().shared_from_this()](beast::error_code ec, std::size_t) { me->on_body(ec); });
  }

  void on_body(beast::error_code ec) {
    if (ec == bhttp::error::body_limit) return refuse(413, "Тіло запиту завелике");
    if (ec) {
      bool malformed =
          ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
          ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
      if (malformed) return refuse(400, "Некоректний запит");
      return self().close();
    }

    auto message = m_parser->release();
    m_parser.reset();
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    auto q = request.target.find('?');
    request.path = request.target.substr(0, q);
    if (q != std::string::npos) request.query = request.target.substr(q + 1);
    for (const auto& field : message) {
      request.headers.emplace_back(ascii_lower(field.name_string()), std::string(field.value()));
    }
    request.body = std::move(message.body());
    request.remote_address = m_remote;
    request.tls = m_tls;
    bool keep_alive = message.keep_alive();
    unsigned version = message.version();
    bool head = message.method() == bhttp::verb::head;

    ++m_shared->unanswered;
    auto started = std::chrono::steady_clock::now();
    bool queued = m_shared->pool.try_post([me = self().shared_from_this(),
                                           request = std::move(request), keep_alive, version, head,
                                           started]() mutable {
      Response response = me->m_shared->front.handle(request);
      me->m_shared->log_line(request, response.status, std::chrono::steady_clock::now() - started);
      auto executor = me->self().stream().get_executor();
      net::post(executor,
                [me, response = std::move(response), keep_alive, version, head]() mutable {
                  me->write(std::move(response), keep_alive, version, head, true);
                });
    });
    if (!queued) {
      write(text(503, "Сервер перевантажено"), keep_alive, version, head, true);
    }
  }

  // A refusal before the request was taken in: answered, then the connection
  // closes, because the rest of the request was never read.
  void refuse(int status, std::string message) {
    m_header.reset();
    m_parser.reset();
    write(text(status, std::move(message)), false, 11, false, false);
  }

  void write(Response response, bool keep_alive, unsigned version, bool head, bool counted) {
    auto out = std::make_shared<HttpResponse>(static_cast<bhttp::status>(response.status), version);
    out->set(bhttp::field::server, "Tevaro");
    if (!response.content_type.empty()) out->set(bhttp::field::content_type, response.content_type);
    for (const auto& [name, value] : response.headers) out->insert(name, value);
    if (response.headers.empty() ||
        std::none_of(response.headers.begin(), response.headers.end(),
                     [](const auto& h) { return iequals(h.first, "X-Content-Type-Options"); })) {
      out->set("X-Content-Type-Options", "nosniff");
    }
    out->body() = std::move(response.body);
    out->keep_alive(keep_alive);
    out->prepare_payload();
    if (head) {
      // HEAD answers the length of the body it does not send.
      auto size = out->body().size();
      out->body().clear();
      out->content_length(size);
    }
    m_response = out;
    beast::get_lowest_layer(self().stream()).expires_after(limits().write_timeout);
    bhttp::async_write(
        self().stream(), *m_response,
        [me = self().shared_from_this(), counted](beast::error_code ec, std::size_t) {
          if (counted) --me->m_shared->unanswered;
          me->on_write(ec);
        });
  }

  void on_write(beast::error_code ec) {
    bool close = ec || m_response->need_eof();
    m_response.reset();
    if (close) return self().close();
    m_first = false;
    read_header();
  }

  std::shared_ptr<Shared> m_shared;
  std::string m_remote;
  bool m_tls;
  bool m_first = true;
  beast::flat_buffer m_buffer;
  std::optional<bhttp::request_parser<bhttp::empty_body>> m_header;
  std::optional<bhttp::request_parser<bhttp::string_body>> m_parser;
  std::shared_ptr<HttpResponse> m_response;
};

class PlainConnection : public Connection<PlainConnection>,
                        public std::enable_shared_from_this<PlainConnection> {
 public:
  PlainConnection(tcp::socket socket, std::shared_ptr<Shared> shared, std::string remote)
      : Connection(std::move(shared), std::move(remote), false), m_stream(std::move(socket)) {}

  void start() {
    net::dispatch(m_stream.get_executor(), [me = shared_from_this()] { me->read_header(); });
  }
  beast::tcp_stream& stream() { return m_stream; }

  // Like a lingering close: stop sending, then read and discard what the
  // client still sends for a moment, so a refused upload's client sees the
  // answer instead of a reset. Nothing is kept.
  void close() {
    beast::error_code ec;
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return m_stream.close();
    m_stream.expires_after(std::chrono::seconds(2));
    drain();
  }

 private:
  void drain() {
    m_stream.async_read_some(net::buffer(m_scratch),
                             [me = shared_from_this()](beast::error_code ec, std::size_t n) {
                               me->m_drained += n;
                               if (ec || me->m_drained > (8u << 20)) return me->m_stream.close();
                               me->drain();
                             });
  }

  beast::tcp_stream m_stream;
  std::array<char, 4096> m_scratch{};
  std::size_t m_drained = 0;
  friend class Connection<PlainConnection>;
};

class TlsConnection : public Connection<TlsConnection>,
                      public std::enable_shared_from_this<TlsConnection> {
 public:
  TlsConnection(tcp::socket socket, ssl::context& context, std::shared_ptr<Shared> shared,
                std::string remote)
      : Connection(std::move(shared), std::move(remote), true),
        m_stream(std::move(socket), context) {}

  void start() {
    net::dispatch(m_stream.get_executor(), [me = shared_from_this()] {
      beast::get_lowest_layer(me->m_stream).expires_after(me->limits().read_timeout);
      me->m_stream.async_handshake(ssl::stream_base::server, [me](beast::error_code ec) {
        if (ec) return beast::get_lowest_layer(me->m_stream).close();
        me->read_header();
      });
    });
  }
  beast::ssl_stream<beast::tcp_stream>& stream() { return m_stream; }

  void close() {
    beast::get_lowest_layer(m_stream).expires_after(std::chrono::seconds(2));
    m_stream.async_shutdown([me = shared_from_this()](beast::error_code) {
      beast::get_lowest_layer(me->m_stream).close();
    });
  }

 private:
  beast::ssl_stream<beast::tcp_stream> m_stream;
  friend class Connection<TlsConnection>;
};

}  // namespace

struct Server::Impl {
  Impl(ServerOptions options, const Router& router)
      : shared(std::make_shared<Shared>(std::move(options), router)),
        ioc(std::max(1, shared->options.io_threads)),
        acceptor(net::make_strand(ioc)),
        tls_context(ssl::context::tls_server) {}

  void accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
      if (ec) {
        if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
        return accept();
      }
      beast::error_code ignored;
      auto endpoint = socket.remote_endpoint(ignored);
      std::string remote = ignored ? std::string{} : endpoint.address().to_string();
      if (tls) {
        std::make_shared<TlsConnection>(std::move(socket), tls_context, shared, remote)->start();
      } else {
        std::make_shared<PlainConnection>(std::move(socket), shared, remote)->start();
      }
      accept();
    });
  }

  std::shared_ptr<Shared> shared;
  net::io_context ioc;
  tcp::acceptor acceptor;
  ssl::context tls_context;
  bool tls = false;
  std::vector<std::thread> threads;
  bool running = false;
};

Server::Server(ServerOptions options, const Router& router)
    : m_impl(std::make_unique<Impl>(std::move(options), router)) {}

Server::~Server() {
  stop();
}

Result<std::uint16_t> Server::start() {
  auto& impl = *m_impl;
  const auto& options = impl.shared->options;
  using R = Result<std::uint16_t>;
  if (options.tls) {
    beast::error_code ec;
    impl.tls_context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                                 ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                                 ssl::context::no_tlsv1_1);
    impl.tls_context.use_certificate_chain_file(options.tls->certificate_chain, ec);
    if (ec) return R::failure("не вдалося прочитати сертифікат TLS: " + ec.message());
    impl.tls_context.use_private_key_file(options.tls->private_key, ssl::context::pem, ec);
    if (ec) return R::failure("не вдалося прочитати ключ TLS: " + ec.message());
    impl.tls = true;
  }
  beast::error_code ec;
  auto address = net::ip::make_address(options.host, ec);
  if (ec) return R::failure("некоректна адреса " + options.host);
  tcp::endpoint endpoint(address, options.port);
  impl.acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl.acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl.acceptor.bind(endpoint, ec);
  if (!ec) impl.acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec)
    return R::failure("не вдалося слухати " + options.host + ":" + std::to_string(options.port) +
                      ": " + ec.message());
  auto port = impl.acceptor.local_endpoint().port();
  impl.accept();
  for (int i = 0; i < std::max(1, options.io_threads); ++i) {
    impl.threads.emplace_back([&impl] { impl.ioc.run(); });
  }
  impl.running = true;
  return port;
}

void Server::stop() {
  auto& impl = *m_impl;
  if (!impl.running) return;
  impl.running = false;
  net::post(impl.acceptor.get_executor(), [&impl] {
    beast::error_code ignored;
    impl.acceptor.close(ignored);
  });
  impl.shared->pool.stop();
  // Let the answers of finished requests reach their clients.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (impl.shared->unanswered.load() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  impl.ioc.stop();
  for (auto& t : impl.threads) t.join();
  impl.threads.clear();
}

}  // namespace tevaro::http
