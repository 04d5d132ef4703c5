/*
 * Accepts TCP or TLS connections, reads HTTP requests from them, passes the requests to worker
 * pools and writes the answers back. Impl runs the accept loop, Registry decides whether a
 * connection fits and which older one gives way, and Connection is the state machine of one
 * client: header, admission, body, hand_over(), write(), then the next header. Workers post their
 * results back to the connection's strand, so the reading and writing steps need no lock. Shared
 * carries the options, pools, body budget and the count of unanswered requests that stop() waits
 * on.
 */
#include "server/http/server.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <iostream>
#include <map>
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

// One read buffer per connection; a header and a chunked body's trailer must
// fit in it (the header limit bounds both), body bytes only pass through.
constexpr std::size_t kReadBuffer = 64 * 1024;

// A connection the registry may drop to make room for a new one.
class Evictable {
 public:
  virtual ~Evictable() = default;
  // Called from the accept loop, not from the connection's own strand, so an implementation has to
  // move its work there before it touches the socket.
  virtual void evict() = 0;
};

// The open connections, for the total and per-address caps.
class Registry {
 public:
  // A connection is waiting_first from join() until its first header is complete, busy from then
  // until the answer is written, and idle while it waits for a further request.
  enum class State { waiting_first, busy, idle };

  void set_caps(std::size_t total, std::size_t per_address) {
    std::lock_guard lock(m_mutex);
    // A cap of 0 becomes 1; otherwise the first join() would look for a victim in an empty
    // registry and refuse everybody.
    m_total_cap = std::max<std::size_t>(1, total);
    m_address_cap = std::max<std::size_t>(1, per_address);
  }

  // Registers a connection; false when it must be closed at once. `victims`
  // get the connections dropped to make room for it.
  bool join(std::uint64_t& id, const std::string& address, std::weak_ptr<Evictable> connection,
            std::vector<std::shared_ptr<Evictable>>& victims) {
    std::lock_guard lock(m_mutex);
    if (m_live >= m_total_cap && !evict_one(nullptr, victims)) return false;
    // Read after the total cap was handled, because that eviction may already have freed a place
    // for this same address.
    if (m_per_address[address] >= m_address_cap && !evict_one(&address, victims)) return false;
    id = m_next++;
    m_entries.emplace(id, Entry{address, std::move(connection), State::waiting_first, false});
    ++m_live;
    ++m_per_address[address];
    return true;
  }

  void set_state(std::uint64_t id, State state) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_entries.find(id); it != m_entries.end()) it->second.state = state;
  }

  void leave(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    // An evicted entry was taken off the counts when it was picked, so only its map entry is left
    // to remove. Counting it again here would let in more connections than the caps allow.
    if (!it->second.evicting) forget(it->second.address);
    m_entries.erase(it);
  }

 private:
  struct Entry {
    std::string address;
    std::weak_ptr<Evictable> connection;
    State state;
    bool evicting;
  };

  void forget(const std::string& address) {
    --m_live;
    // The address is erased at zero, so the map does not keep one entry for each client that ever
    // connected.
    if (auto a = m_per_address.find(address); a != m_per_address.end() && --a->second == 0) {
      m_per_address.erase(a);
    }
  }

  // The oldest connection that never sent a whole request, else the one idle
  // longest between requests; never one with a request in progress.
  bool evict_one(const std::string* address, std::vector<std::shared_ptr<Evictable>>& victims) {
    Entry* pick = nullptr;
    for (auto& [id, entry] : m_entries) {
      if (entry.evicting || entry.state == State::busy) continue;
      if (address && entry.address != *address) continue;
      if (entry.state == State::waiting_first) {
        pick = &entry;
        break;
      }
      // The search goes on after an idle entry, because a later one still waiting for its first
      // request is preferred. With id 3 idle, 5 busy and 8 waiting_first, 8 is picked; without 8
      // it would be 3.
      if (!pick) pick = &entry;
    }
    if (!pick) return false;
    // The registry holds weak references and does not keep a connection alive. A failed lock means
    // the connection is already being destroyed, and its destructor will call leave() itself.
    auto victim = pick->connection.lock();
    if (!victim) return false;
    pick->evicting = true;
    forget(pick->address);
    // The strong reference goes out to the caller. If it were the last one and dropped here, the
    // connection's destructor would call leave() and lock m_mutex a second time on the same
    // thread.
    victims.push_back(std::move(victim));
    return true;
  }

  std::mutex m_mutex;
  std::map<std::uint64_t, Entry> m_entries;  // ids grow: oldest first
  std::map<std::string, std::size_t> m_per_address;
  // Counts entries not marked evicting, so it can be smaller than m_entries.size() until the
  // victims have left.
  std::size_t m_live = 0;
  std::size_t m_total_cap = 2048;
  std::size_t m_address_cap = 256;
  // Starts at 1 because a connection uses id 0 for "not registered".
  std::uint64_t m_next = 1;
};

struct Shared {
  Shared(ServerOptions o, const Router& r)
      : options(std::move(o)),
        router(r),
        front(r, options.web_root, options.tls.has_value()),
        pool(options.workers, options.queue_capacity),
        slow_pool(std::max<std::size_t>(1, options.slow_workers), options.slow_queue_capacity) {}

  // Must stay the first member: front and both pools are built from it, and members are
  // initialised in the order of declaration.
  ServerOptions options;
  // Held by reference, so the router has to outlive the server and its connections.
  const Router& router;
  Front front;
  WorkerPool pool;
  WorkerPool slow_pool;
  Registry registry;
  // Requests taken in and not yet answered; stop() waits for them.
  std::atomic<int> unanswered{0};
  // Body bytes reserved by requests being read or handled.
  std::atomic<std::size_t> body_bytes{0};
  std::mutex log_mutex;

  // Takes a share of the body budget without a lock. A failed exchange reloads `held`, so the
  // limit is checked again against the new total. With 60 of 100 held, 40 more is granted and 50
  // more is refused. Each success must be paired with release_body().
  bool reserve_body(std::size_t bytes) {
    auto held = body_bytes.load();
    do {
      if (held + bytes > options.limits.bodies_in_flight) return false;
    } while (!body_bytes.compare_exchange_weak(held, held + bytes));
    return true;
  }

  void log_line(const Request& request, int status, std::chrono::steady_clock::duration took) {
    if (!options.log) return;
    std::string line = request.method + " " + request.path;
    // The query string is written to the log only where the router agrees for this method and
    // path.
    if (!request.query.empty() && router.log_query(request.method, request.path)) {
      line += "?" + request.query;
    }
    line += " " + std::to_string(status) + " " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
            "ms";
    // The line is built before the lock is taken; the lock only keeps worker and I/O threads from
    // calling the log function at the same time.
    std::lock_guard lock(log_mutex);
    options.log(line);
  }
};

using HttpResponse = bhttp::response<bhttp::span_body<const char>>;
using FileResponse = bhttp::response<bhttp::file_body>;

// True for errors of the HTTP parser itself, which deserve a 400. A peer that closed, in between
// or in the middle of a message, gets no answer, and neither do timeouts and socket errors, whose
// codes belong to other categories.
bool malformed(beast::error_code ec) {
  return ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
         ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
}

// One client connection; Derived supplies stream() and close() for plain TCP
// or TLS. Every completion runs on the connection's strand, inside guarded():
// whatever escapes costs this connection, never the process.
template <class Derived>
class Connection : public Evictable {
 public:
  Connection(std::shared_ptr<Shared> shared, std::string remote, bool tls)
      : m_shared(std::move(shared)),
        m_remote(std::move(remote)),
        m_tls(tls),
        m_buffer(kReadBuffer) {
    // The chunk of size 0 ends a chunked body and only the trailer can follow. The flag lets the
    // body steps tell trailer bytes in the buffer from body bytes.
    m_on_chunk = [this](std::uint64_t size, std::string_view, beast::error_code&) {
      if (size == 0) m_last_chunk = true;
    };
  }
  // Runs when the last pending completion drops its reference. This is where the registry entry
  // goes, and where a reservation is returned if the connection died before write().
  ~Connection() override {
    release_body();
    if (m_id) m_shared->registry.leave(m_id);
  }

  const std::string& remote() const { return m_remote; }
  void set_id(std::uint64_t id) { m_id = id; }

  // Posted to the strand so that the socket is not closed under a running completion. The captured
  // pointer keeps the connection alive until then.
  void evict() override {
    net::post(self().stream().get_executor(),
              [me = self().shared_from_this()] { me->hard_close(); });
  }

 protected:
  Derived& self() { return static_cast<Derived&>(*this); }
  const Limits& limits() const { return m_shared->options.limits; }

  template <class F>
  void guarded(F&& f) noexcept {
    try {
      f();
    } catch (const std::exception& e) {
      std::cerr << "connection from " << m_remote << " dropped: " << e.what() << std::endl;
      hard_close();
    } catch (...) {
      std::cerr << "connection from " << m_remote << " dropped" << std::endl;
      hard_close();
    }
  }

  // Closes the socket with no answer and no TLS shutdown. A pending read or write then completes
  // with an error, and its step ends the connection.
  void hard_close() {
    beast::error_code ignored;
    beast::get_lowest_layer(self().stream()).socket().close(ignored);
  }

  // Starts one request; also entered again after each answer on a kept connection. A parser serves
  // a single message, so a new one is made each time, while m_buffer stays because it may already
  // hold the start of the next request.
  void read_header() {
    m_shared->registry.set_state(m_id,
                                 m_first ? Registry::State::waiting_first : Registry::State::idle);
    m_header.emplace();
    m_header->header_limit(static_cast<std::uint32_t>(limits().header_limit));
    // The body's limit is set once the request is admitted (start_body).
    m_header->body_limit(boost::none);
    // A new connection must send its first header within the read timeout; between later requests
    // the idle timeout applies.
    beast::get_lowest_layer(self().stream())
        .expires_after(m_first ? limits().read_timeout : limits().idle_timeout);
    bhttp::async_read_header(self().stream(), m_buffer, *m_header,
                             [me = self().shared_from_this()](beast::error_code ec, std::size_t) {
                               me->guarded([&] { me->on_header(ec); });
                             });
  }

  void on_header(beast::error_code ec) {
    if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow) {
      return refuse(431, "Заголовки запиту завеликі");
    }
    // Errors that are not the client's bad syntax, such as a timeout or a closed peer, end the
    // connection without an answer.
    if (ec) {
      if (malformed(ec)) return refuse(400, "Некоректний запит");
      return self().close();
    }
    m_shared->registry.set_state(m_id, Registry::State::busy);
    // Time is measured from the complete header, so the logged duration includes reading the body
    // and waiting in a queue, but not the idle time before the request.
    m_started = std::chrono::steady_clock::now();

    auto& header = m_header->get();
    // HTTP/1.1 names its host exactly once; the origin check compares with it.
    if (header.version() >= 11 && header.count(bhttp::field::host) != 1) {
      return refuse(400, "Некоректний запит: потрібен рівно один заголовок Host");
    }
    if (header.count(bhttp::field::transfer_encoding) > 0) {
      // Only a plain chunked body is understood. Anything else would be read
      // as an empty body and its bytes taken for the next request.
      if (header.count(bhttp::field::content_length) > 0) {
        return refuse(400, "Некоректний запит: Transfer-Encoding разом із Content-Length");
      }
      // Case and surrounding blanks do not matter: " Chunked\t" becomes "chunked" and is accepted,
      // while "gzip, chunked" is refused with 501.
      std::string coding = ascii_lower(header[bhttp::field::transfer_encoding]);
      auto blank = [](char c) { return c == ' ' || c == '\t'; };
      while (!coding.empty() && blank(coding.back())) coding.pop_back();
      while (!coding.empty() && blank(coding.front())) coding.erase(coding.begin());
      if (header.count(bhttp::field::transfer_encoding) != 1 || coding != "chunked") {
        return refuse(501, "Кодування передачі не підтримується");
      }
    }

    Request& request = m_request;
    request = Request{};
    request.method = std::string(header.method_string());
    request.target = std::string(header.target());
    // "/api/x?a=1" gives the path "/api/x" and the query "a=1". Without a question mark, npos
    // makes substr() return the whole target.
    auto q = request.target.find('?');
    request.path = request.target.substr(0, q);
    if (q != std::string::npos) request.query = request.target.substr(q + 1);
    for (const auto& field : header) {
      request.headers.emplace_back(ascii_lower(field.name_string()), std::string(field.value()));
    }
    request.remote_address = m_remote;
    // With no trusted proxies configured, X-Forwarded-For has no effect and the peer address of
    // the socket stands. Otherwise the header values are passed on in the order in which they
    // arrived.
    if (!m_shared->options.trusted_proxies.empty()) {
      std::vector<std::string_view> forwarded;
      for (const auto& [name, value] : request.headers)
        if (name == "x-forwarded-for") forwarded.push_back(value);
      request.remote_address = m_shared->options.trusted_proxies.client(m_remote, forwarded);
    }
    request.tls = m_tls;

    auto length = m_header->content_length();
    // A chunked request counts as having a body because its length is not known yet;
    // "Content-Length: 0" does not.
    bool has_body = m_header->chunked() || (length && *length > 0);
    // A request without a body is admitted with its handler, in one job.
    if (!has_body) return start_body();

    // With a body: admitted from the headers first, so a request without a
    // session is refused before a byte of its body is read.
    bool queued = m_shared->pool.try_post([me = self().shared_from_this()] {
      std::optional<Response> refusal;
      // guarded() covers only the steps on the strand, so an exception in this pool job is turned
      // into a 500 here.
      try {
        refusal = me->m_shared->front.admit(me->m_request);
      } catch (const std::exception& e) {
        std::cerr << "admission of " << me->m_request.path << " failed: " << e.what() << std::endl;
        refusal = text(500, "Внутрішня помилка сервера");
      }
      net::post(me->self().stream().get_executor(), [me, refusal = std::move(refusal)]() mutable {
        me->guarded([&] {
          if (refusal) return me->answer_and_close(std::move(*refusal));
          me->start_body();
        });
      });
    });
    if (!queued) refuse(503, "Сервер перевантажено");
  }

  void start_body() {
    const RouteOptions* route = m_shared->front.route_of(m_request);
    // The route's own limit replaces the general one, and without a user the anonymous limit caps
    // the result. With 50 MB for the route and 1 MB for anonymous requests, a logged-in request
    // gets 50 MB and any other gets 1 MB.
    std::size_t limit = route && route->body_limit > 0 ? route->body_limit : limits().body_limit;
    // Only a logged-in request gets a route's large limit.
    if (!m_request.user) limit = std::min(limit, limits().anonymous_body_limit);
    m_too_large = route && !route->too_large_text.empty() ? route->too_large_text
                                                          : std::string("Тіло запиту завелике");
    auto length = m_header->content_length();
    // Refused from the declared length alone: the body is never read.
    if (length && *length > limit) return refuse(413, m_too_large);
    // A body is streamed only after admit() has let the request in, so the sink is not created for
    // a request that skipped that step.
    if (route && route->stream && m_request.admitted) return start_streamed(*route, limit);
    // A declared length is reserved exactly. A chunked body has none, so its whole limit is
    // reserved: with a limit of 1 MB, a chunked body of 10 bytes still holds 1 MB until write().
    std::size_t reserve =
        length ? static_cast<std::size_t>(*length) : (m_header->chunked() ? limit : 0);
    if (reserve > 0) {
      if (!m_shared->reserve_body(reserve)) return refuse(503, "Сервер перевантажено");
      m_reserved = reserve;
    }
    // The header parser is turned into one that stores the body as a string, keeping what was
    // parsed so far. This works only while no body byte has been read.
    m_parser.emplace(std::move(*m_header));
    m_header.reset();
    m_parser->body_limit(limit);
    m_last_chunk = false;
    m_parser->on_chunk_header(m_on_chunk);
    if (m_parser->is_done()) return on_body();  // no body to read
    // Set once for the whole body, since read_body() does not renew it: a body kept in memory must
    // arrive completely within the read timeout.
    beast::get_lowest_layer(self().stream()).expires_after(limits().read_timeout);
    read_body();
  }

  void read_body() {
    bhttp::async_read_some(self().stream(), m_buffer, *m_parser,
                           [me = self().shared_from_this()](beast::error_code ec, std::size_t) {
                             me->guarded([&] { me->on_body_part(ec); });
                           });
  }

  // A streamed body passes through a fixed buffer into the route's sink; it
  // takes no share of the in-memory body budget.
  void start_streamed(const RouteOptions& route, std::size_t limit) {
    // The sink is made from the admitted request before the parser is converted, and a route that
    // gives none is answered with 500.
    auto sink = route.stream(m_request);
    if (!sink) return refuse(500, "Внутрішня помилка сервера");
    m_sink = std::move(sink);
    m_stream_parser.emplace(std::move(*m_header));
    m_header.reset();
    m_stream_parser->body_limit(limit);
    m_last_chunk = false;
    m_stream_parser->on_chunk_header(m_on_chunk);
    m_chunk.resize(kReadBuffer);
    if (m_stream_parser->is_done()) return on_streamed_body();
    read_streamed();
  }

  void read_streamed() {
    // The body parser advances data and lowers size as it fills the piece, so both are set back to
    // the full buffer before each read.
    auto& body = m_stream_parser->get().body();
    body.data = m_chunk.data();
    body.size = m_chunk.size();
    body.more = true;
    // The time limit is per piece: a large upload may take minutes, a stalled one may not.
    beast::get_lowest_layer(self().stream()).expires_after(limits().read_timeout);
    bhttp::async_read_some(self().stream(), m_buffer, *m_stream_parser,
                           [me = self().shared_from_this()](beast::error_code ec, std::size_t) {
                             me->guarded([&] { me->on_streamed_part(ec); });
                           });
  }

  void on_streamed_part(beast::error_code ec) {
    // need_buffer only says that the piece is full. It is the normal outcome of a large upload,
    // and the bytes must still go to the sink.
    if (ec == bhttp::error::need_buffer) ec = {};
    if (ec) {
      m_sink.reset();  // undoes what it wrote
      if (ec == bhttp::error::body_limit) return refuse(413, m_too_large);
      if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow) {
        return refuse(431, "Заголовки запиту завеликі");
      }
      if (malformed(ec)) return refuse(400, "Некоректний запит");
      return self().close();
    }
    // After the last chunk, what remains in the buffer is trailer. It is held to the header limit,
    // so a client cannot send trailer fields without end.
    if (m_last_chunk && !m_stream_parser->is_done() && m_buffer.size() > limits().header_limit) {
      m_sink.reset();
      return refuse(431, "Заголовки запиту завеликі");
    }
    // The size field now holds the space left over. With a piece of 65536 bytes and 60000 left,
    // 5536 bytes were received.
    std::size_t got = m_chunk.size() - m_stream_parser->get().body().size;
    if (got > 0) {
      // The sink may refuse in the middle of an upload. It is dropped and the connection closes
      // after the answer, because the unread rest of the body would otherwise be taken for the
      // next request.
      if (auto refusal = m_sink->write(std::string_view(m_chunk.data(), got))) {
        m_sink.reset();
        return answer_and_close(std::move(*refusal));
      }
    }
    if (!m_stream_parser->is_done()) return read_streamed();
    on_streamed_body();
  }

  void on_streamed_body() {
    auto& message = m_stream_parser->get();
    // Taken before the parser is reset, as the message lives inside it.
    bool keep_alive = message.keep_alive();
    unsigned version = message.version();
    m_stream_parser.reset();
    m_chunk.clear();
    m_chunk.shrink_to_fit();
    Request request = std::move(m_request);
    request.streamed = std::move(m_sink);
    hand_over(std::move(request), keep_alive, version, false);
  }

  void on_body_part(beast::error_code ec) {
    if (ec == bhttp::error::body_limit) return refuse(413, m_too_large);
    if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow ||
        (m_last_chunk && !m_parser->is_done() && m_buffer.size() > limits().header_limit)) {
      return refuse(431, "Заголовки запиту завеликі");
    }
    if (ec) {
      if (malformed(ec)) return refuse(400, "Некоректний запит");
      return self().close();
    }
    if (!m_parser->is_done()) return read_body();
    on_body();
  }

  void on_body() {
    auto message = m_parser->release();
    m_parser.reset();
    Request request = std::move(m_request);
    request.body = std::move(message.body());
    bool keep_alive = message.keep_alive();
    unsigned version = message.version();
    bool head = message.method() == bhttp::verb::head;
    hand_over(std::move(request), keep_alive, version, head);
  }

  // Common end of the buffered and streamed paths: the whole request has been read, so from here
  // the connection can be kept even if the answer is an error.
  void hand_over(Request request, bool keep_alive, unsigned version, bool head) {
    const RouteOptions* route = m_shared->front.route_of(request);
    WorkerPool& pool = route && route->slow ? m_shared->slow_pool : m_shared->pool;
    // Raised before the job is posted; a fast worker could otherwise finish first and the count
    // would fall below zero. The completion of the write lowers it again, also for the 503 below.
    ++m_shared->unanswered;
    auto started = m_started;
    bool queued = pool.try_post([me = self().shared_from_this(), request = std::move(request),
                                 keep_alive, version, head, started]() mutable {
      Response response = me->m_shared->front.handle(request);
      me->m_shared->log_line(request, response.status, std::chrono::steady_clock::now() - started);
      // The body is freed on the worker before the answer is posted, because write() gives its
      // reservation back to the budget before sending.
      request.body.clear();
      request.body.shrink_to_fit();
      request.streamed.reset();
      auto executor = me->self().stream().get_executor();
      net::post(
          executor, [me, response = std::move(response), keep_alive, version, head]() mutable {
            me->guarded([&] { me->write(std::move(response), keep_alive, version, head, true); });
          });
    });
    if (!queued) {
      // This answer does not come from Front::handle(), so it is decorated here. No worker logs it
      // either.
      auto busy = text(503, "Сервер перевантажено");
      decorate(busy, true, m_tls);
      write(std::move(busy), keep_alive, version, head, true);
    }
  }

  // A refusal before the request was taken in: answered, then the connection
  // closes, because the rest of the request was never read.
  void refuse(int status, std::string message) {
    answer_and_close(text(status, std::move(message)));
  }

  void answer_and_close(Response response) {
    decorate(response, true, m_tls);
    // An empty method means that no request line was understood, as when the first header is
    // malformed, so there is nothing to log.
    if (!m_request.method.empty()) {
      m_shared->log_line(m_request, response.status, std::chrono::steady_clock::now() - m_started);
    }
    m_header.reset();
    m_parser.reset();
    m_stream_parser.reset();
    m_sink.reset();
    // Not counted, because unanswered is raised only in hand_over() and this path ends before it.
    // Keep-alive is off, which makes on_write() close the connection.
    write(std::move(response), false, 11, false, false);
  }

  // Setting the amount to zero makes a second call harmless: write() releases first, and the
  // destructor calls it again.
  void release_body() {
    if (m_reserved) m_shared->body_bytes -= m_reserved;
    m_reserved = 0;
  }

  void write(Response response, bool keep_alive, unsigned version, bool head, bool counted) {
    release_body();
    if (!response.file.empty())
      return write_file(std::move(response), keep_alive, version, counted);
    auto out = std::make_shared<HttpResponse>(static_cast<bhttp::status>(response.status), version);
    out->set(bhttp::field::server, "Tevaro");
    if (!response.content_type.empty()) out->set(bhttp::field::content_type, response.content_type);
    // insert() keeps several headers of the same name, such as two Set-Cookie lines, where set()
    // would leave only the last.
    for (const auto& [name, value] : response.headers) out->insert(name, value);
    // The answer's bytes stay with the connection until they are written; a
    // shared body (a cached file) is never copied.
    m_body_shared = std::move(response.shared_body);
    m_body_text = std::move(response.body);
    // The view must be taken from the members, after the moves. A short string stores its
    // characters inside the object, so a view of the response's own string would dangle.
    std::string_view bytes = m_body_shared ? std::string_view(*m_body_shared) : m_body_text;
    out->body() = {bytes.data(), bytes.size()};
    out->keep_alive(keep_alive);
    out->prepare_payload();
    // For a body of 1200 bytes a HEAD answer carries Content-Length 1200 and no bytes. It comes
    // after prepare_payload(), which sets the length from the body it finds.
    if (head) {
      // HEAD answers the length of the body it does not send.
      out->body() = {};
      out->content_length(bytes.size());
    }
    m_response = out;
    beast::get_lowest_layer(self().stream()).expires_after(limits().write_timeout);
    bhttp::async_write(
        self().stream(), *m_response,
        [me = self().shared_from_this(), counted](beast::error_code ec, std::size_t) {
          // Lowered whether or not the write succeeded, so a client that went away does not hold
          // up stop().
          if (counted) --me->m_shared->unanswered;
          me->guarded([&] { me->on_write(ec); });
        });
  }

  // A stored file goes out from disk in pieces, never read into memory whole.
  void write_file(Response response, bool keep_alive, unsigned version, bool counted) {
    beast::error_code ec;
    bhttp::file_body::value_type file;
    file.open(response.file.c_str(), beast::file_mode::scan, ec);
    if (ec) {
      std::cerr << "stored file " << response.file << " not readable: " << ec.message()
                << std::endl;
      auto failure = text(500, "Внутрішня помилка сервера");
      decorate(failure, true, m_tls);
      // The counted flag travels on to write(), so the request is still taken off unanswered
      // exactly once.
      return write(std::move(failure), keep_alive, version, false, counted);
    }
    auto out = std::make_shared<FileResponse>(static_cast<bhttp::status>(response.status), version);
    out->set(bhttp::field::server, "Tevaro");
    if (!response.content_type.empty()) out->set(bhttp::field::content_type, response.content_type);
    for (const auto& [name, value] : response.headers) out->insert(name, value);
    out->body() = std::move(file);
    out->keep_alive(keep_alive);
    out->prepare_payload();
    m_file_response = out;
    // Noted before the write, because the completion releases the message, and with it the open
    // file, before it decides whether to close.
    bool eof = out->need_eof();
    beast::get_lowest_layer(self().stream()).expires_after(limits().write_timeout);
    bhttp::async_write(
        self().stream(), *out,
        [me = self().shared_from_this(), counted, eof](beast::error_code ec, std::size_t) {
          if (counted) --me->m_shared->unanswered;
          me->guarded([&] {
            me->m_file_response.reset();
            if (ec || eof) return me->self().close();
            me->m_first = false;
            me->read_header();
          });
        });
  }

  void on_write(beast::error_code ec) {
    // need_eof() is true when the connection is not kept, so the client learns the end of the
    // answer from the close.
    bool close = ec || m_response->need_eof();
    m_response.reset();
    m_body_shared.reset();
    m_body_text = {};
    if (close) return self().close();
    // From now on the connection waits with the idle timeout and counts as idle in the registry.
    m_first = false;
    read_header();
  }

  std::shared_ptr<Shared> m_shared;
  std::string m_remote;
  bool m_tls;
  bool m_first = true;
  bool m_last_chunk = false;
  std::uint64_t m_id = 0;
  // Body bytes held from Shared::body_bytes; nonzero only between start_body() and release_body().
  std::size_t m_reserved = 0;
  std::chrono::steady_clock::time_point m_started;
  // Limited to kReadBuffer and kept across requests, so bytes that arrived early for the next
  // request are not lost.
  beast::flat_buffer m_buffer;
  // A member because the parser keeps a reference to the callback, not a copy; it must live as
  // long as the parsers do.
  std::function<void(std::uint64_t, std::string_view, beast::error_code&)> m_on_chunk;
  Request m_request;
  std::optional<bhttp::request_parser<bhttp::empty_body>> m_header;
  std::optional<bhttp::request_parser<bhttp::string_body>> m_parser;
  std::optional<bhttp::request_parser<bhttp::buffer_body>> m_stream_parser;
  std::shared_ptr<BodySink> m_sink;
  std::vector<char> m_chunk;
  std::string m_too_large;
  std::shared_ptr<FileResponse> m_file_response;
  std::shared_ptr<HttpResponse> m_response;
  std::shared_ptr<const std::string> m_body_shared;
  std::string m_body_text;
};

class PlainConnection : public Connection<PlainConnection>,
                        public std::enable_shared_from_this<PlainConnection> {
 public:
  PlainConnection(tcp::socket socket, std::shared_ptr<Shared> shared, std::string remote)
      : Connection(std::move(shared), std::move(remote), false), m_stream(std::move(socket)) {}

  void start() {
    net::dispatch(m_stream.get_executor(),
                  [me = shared_from_this()] { me->guarded([&] { me->read_header(); }); });
  }
  beast::tcp_stream& stream() { return m_stream; }

  // Like a lingering close: stop sending, then read and discard what the
  // client still sends for a moment, so a refused upload's client sees the
  // answer instead of a reset. Nothing is kept.
  void close() {
    beast::error_code ec;
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    // If the sending side cannot be shut down, the peer is already gone and there is nothing to
    // wait for.
    if (ec) return m_stream.close();
    m_stream.expires_after(std::chrono::seconds(2));
    drain();
  }

 private:
  void drain() {
    m_stream.async_read_some(net::buffer(m_scratch),
                             [me = shared_from_this()](beast::error_code ec, std::size_t n) {
                               me->m_drained += n;
                               // Ends at end of stream, on an error or after 8 MiB (8388608
                               // bytes). The two seconds set in close() are not renewed, so they
                               // bound the draining as a whole.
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
      me->guarded([&] {
        // Bounds the handshake. The registry still has the connection as waiting_first, so a slow
        // handshake can also be evicted to make room.
        beast::get_lowest_layer(me->m_stream).expires_after(me->limits().read_timeout);
        me->m_stream.async_handshake(ssl::stream_base::server, [me](beast::error_code ec) {
          me->guarded([&] {
            // Without a finished handshake there is no channel for an HTTP answer or a TLS
            // shutdown, so the socket is simply closed.
            if (ec) return beast::get_lowest_layer(me->m_stream).close();
            me->read_header();
          });
        });
      });
    });
  }
  beast::ssl_stream<beast::tcp_stream>& stream() { return m_stream; }

  void close() {
    // The TLS shutdown waits for the peer's reply; the deadline lets the socket close even if none
    // comes.
    beast::get_lowest_layer(m_stream).expires_after(std::chrono::seconds(2));
    m_stream.async_shutdown([me = shared_from_this()](beast::error_code) {
      beast::get_lowest_layer(me->m_stream).close();
    });
  }

 private:
  beast::ssl_stream<beast::tcp_stream> m_stream;
  friend class Connection<TlsConnection>;
};

// Raises the soft limit of open descriptors to the hard one; answers the limit in force.
std::size_t raise_descriptor_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    // An unlimited hard limit is replaced by 1048576, a finite number to ask for. If setrlimit()
    // fails, the old soft limit stays and is returned.
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? (1u << 20) : limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? (1u << 20) : static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

// Owns what the accept loop needs. The accept handlers and the retry timer run on the acceptor's
// strand, so backoff needs no lock. The handlers capture a bare `this`, so stop() must have joined
// the I/O threads before the object goes.
struct Server::Impl {
  Impl(ServerOptions options, const Router& router)
      : shared(std::make_shared<Shared>(std::move(options), router)),
        ioc(std::max(1, shared->options.io_threads)),
        acceptor(net::make_strand(ioc)),
        tls_context(ssl::context::tls_server) {}

  void accept() {
    // Each accepted socket gets a strand of its own: the steps of one connection do not overlap,
    // while different connections run on several threads.
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
      if (ec) {
        if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
        // Out of descriptors or memory: wait before trying again, so the
        // loop does not spin while the condition lasts.
        backoff = std::min<std::chrono::milliseconds>(
            std::chrono::milliseconds(1000),
            backoff.count() ? backoff * 2 : std::chrono::milliseconds(10));
        // The wait doubles with each failure in a row: 10, 20, 40, 80, 160, 320, 640 and then 1000
        // ms, where it stays until an accept succeeds.
        retry.expires_after(backoff);
        retry.async_wait([this](beast::error_code wait_ec) {
          if (!wait_ec && acceptor.is_open()) accept();
        });
        return;
      }
      backoff = std::chrono::milliseconds(0);
      try {
        take(std::move(socket));
      } catch (const std::exception& e) {
        std::cerr << "connection not taken: " << e.what() << std::endl;
      }
      // Reached also when take() threw, so one connection that could not be set up does not end
      // the accept loop.
      accept();
    });
  }

  void take(tcp::socket socket) {
    beast::error_code ignored;
    auto endpoint = socket.remote_endpoint(ignored);
    // The peer may already be gone, and then the address is empty. Such connections share one
    // per-address count under the empty string.
    std::string remote = ignored ? std::string{} : endpoint.address().to_string();
    std::vector<std::shared_ptr<Evictable>> victims;
    std::uint64_t id = 0;
    auto admit = [&](auto connection) {
      // On refusal the only reference ends with this call, which closes the socket; its id is
      // still 0, so the destructor leaves the registry alone. On success the id must be set before
      // start(), because read_header() reports its state under it.
      if (!shared->registry.join(id, remote, connection, victims)) return false;
      connection->set_id(id);
      for (auto& v : victims) v->evict();
      connection->start();
      return true;
    };
    if (tls) {
      admit(std::make_shared<TlsConnection>(std::move(socket), tls_context, shared, remote));
    } else {
      admit(std::make_shared<PlainConnection>(std::move(socket), shared, remote));
    }
  }

  // Declared before ioc, whose thread count is read from these options. Connections hold
  // references of their own to it.
  std::shared_ptr<Shared> shared;
  net::io_context ioc;
  tcp::acceptor acceptor;
  ssl::context tls_context;
  net::steady_timer retry{acceptor.get_executor()};
  std::chrono::milliseconds backoff{0};
  bool tls = false;
  std::vector<std::thread> threads;
  bool running = false;
};

Server::Server(ServerOptions options, const Router& router)
    : m_impl(std::make_unique<Impl>(std::move(options), router)) {}

Server::~Server() {
  stop();
}

// Prepares TLS, opens the port and starts the I/O threads, in that order. Configuration errors
// come back as a failure before any thread exists, and since running is still false, a later
// stop() has nothing to do.
Result<std::uint16_t> Server::start() {
  auto& impl = *m_impl;
  const auto& options = impl.shared->options;
  using R = Result<std::uint16_t>;
  if (options.tls) {
    beast::error_code ec;
    // Leaves TLS 1.2 and later.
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
  // Allows a restart on the same port while old connections are still in TIME_WAIT. Each step runs
  // only if the one before succeeded, so ec keeps the first failure.
  if (!ec) impl.acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl.acceptor.bind(endpoint, ec);
  if (!ec) impl.acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec)
    return R::failure("не вдалося слухати " + options.host + ":" + std::to_string(options.port) +
                      ": " + ec.message());
  // Asked from the socket, because with port 0 the system chooses a free one.
  auto port = impl.acceptor.local_endpoint().port();
  // Leave descriptors for the database, the log and the web folder.
  auto descriptors = raise_descriptor_limit();
  // With 1024 descriptors 960 connections have room; with 100, where taking off 64 would leave too
  // few, it is half, 50. The configured maximum still applies if it is smaller.
  std::size_t room = descriptors > 128 ? descriptors - 64 : descriptors / 2;
  impl.shared->registry.set_caps(std::min(options.limits.max_connections, room),
                                 options.limits.max_connections_per_address);
  // The pending accept must exist before the threads start: run() returns at once when it has no
  // work.
  impl.accept();
  for (int i = 0; i < std::max(1, options.io_threads); ++i) {
    impl.threads.emplace_back([&impl] {
      // An exception out of a completion is caught where it happens; one that
      // still escapes must not end the thread, let alone the process.
      for (;;) {
        try {
          // run() may be called again after an exception without a restart, so the loop carries on
          // with the remaining handlers. It returns normally once stop() has stopped the context.
          impl.ioc.run();
          return;
        } catch (const std::exception& e) {
          std::cerr << "I/O thread: " << e.what() << std::endl;
        } catch (...) {
          std::cerr << "I/O thread: unknown failure" << std::endl;
        }
      }
    });
  }
  impl.running = true;
  return port;
}

// The order matters: first no new connections, then the pools, then the answers, and the I/O
// threads last because they write those answers. A second call returns at once, so the destructor
// may follow an explicit stop().
void Server::stop() {
  auto& impl = *m_impl;
  if (!impl.running) return;
  impl.running = false;
  // Closed on the acceptor's strand, since an accept handler may be running. The pending accept
  // then ends with operation_aborted and is not repeated.
  net::post(impl.acceptor.get_executor(), [&impl] {
    beast::error_code ignored;
    impl.acceptor.close(ignored);
  });
  impl.shared->pool.stop();
  impl.shared->slow_pool.stop();
  // Let the answers of finished requests reach their clients.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The wait is bounded, so a client that reads its answer slowly cannot delay the shutdown by
  // more than five seconds here.
  while (impl.shared->unanswered.load() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Drops what is still pending, such as idle connections waiting for a request. Without it run()
  // would not return while they are open, and join() would wait for them.
  impl.ioc.stop();
  for (auto& t : impl.threads) t.join();
  impl.threads.clear();
}

}  // namespace tevaro::http
