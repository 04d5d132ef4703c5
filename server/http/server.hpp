#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/http/forwarded.hpp"
#include "server/http/router.hpp"
#include "server/result.hpp"

namespace tevaro::http {

struct Limits {
  // The request line and headers; trailers of a chunked body count against it too.
  std::size_t header_limit = 16 * 1024;
  std::size_t body_limit = 1024 * 1024;  // routes may declare more (uploads)
  // The most a request without a session may send, whatever its route says.
  std::size_t anonymous_body_limit = 64 * 1024;
  // Bytes all bodies being read or handled may take together; past it a new
  // upload is answered 503 before its body is read.
  std::size_t bodies_in_flight = 256u * 1024 * 1024;
  // Open connections in all and from one address. At either cap the
  // connection that has waited longest without sending a whole request is
  // dropped for the new one; when there is none, the new one is closed.
  std::size_t max_connections = 2048;
  std::size_t max_connections_per_address = 256;
  // For the header and body of a request; a client that sends nothing is
  // dropped when it passes.
  std::chrono::milliseconds read_timeout{15000};
  // Wait for the next request on a kept-alive connection.
  std::chrono::milliseconds idle_timeout{60000};
  std::chrono::milliseconds write_timeout{30000};
};

struct TlsFiles {
  std::string certificate_chain;  // PEM
  std::string private_key;        // PEM
};

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8080;  // 0 = any free port
  Limits limits;
  int io_threads = 2;
  std::size_t workers = 4;
  std::size_t queue_capacity = 256;
  // Handlers of routes marked slow (password hashing, sending a code).
  std::size_t slow_workers = 2;
  std::size_t slow_queue_capacity = 64;
  std::optional<TlsFiles> tls;
  // Proxies whose X-Forwarded-For names the client (login throttling).
  TrustedProxies trusted_proxies;
  std::filesystem::path web_root;
  // One line per answered request; empty = no request log.
  std::function<void(const std::string&)> log;
};

// The HTTP(S) front of the plant server: asynchronous Beast connections on a
// few I/O threads, handlers on a bounded worker pool.
class Server {
 public:
  Server(ServerOptions options, const Router& router);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts serving; answers the bound port.
  Result<std::uint16_t> start();
  // Stops accepting, lets the requests in progress finish and answer, then
  // stops the I/O threads.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace tevaro::http
