/*
 * Runs either one administrative command or the server, chosen by the first argument. Command
 * words go to run_command with the standard streams; anything else is read as settings for serve.
 * There the signal mask and umask are set before the App is built, so threads and files it creates
 * start out with them. The main thread then waits for a signal and takes the App down.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "server/app.hpp"
#include "server/commands.hpp"
#include "server/settings.hpp"

namespace {

constexpr const char* kUsage =
    "tevaro-server [--listen HOST:PORT] [--db PATH|postgresql://...] [--data-dir DIR] [--web DIR]\n"
    "              [--tls-cert FILE --tls-key FILE]\n"
    "              [--demo] [--2fa-command CMD | --2fa-webhook URL]\n"
    "              [--nbu-url URL] [--nbu-interval SECONDS]\n"
    "              [--max-connections N] [--max-connections-per-address N]\n"
    "tevaro-server user add NAME --role ROLE [--2fa TARGET] [--db PATH]   (password on stdin)\n"
    "tevaro-server user passwd NAME [--db PATH]                           (password on stdin)\n"
    "tevaro-server user 2fa NAME on TARGET|off [--db PATH]\n"
    "tevaro-server user list [--db PATH]\n"
    "tevaro-server rates import FILE [--db PATH]\n"
    "tevaro-server supplier add NAME | supplier list [--db PATH]\n"
    "tevaro-server wms-code set [--db PATH]   (five digits on standard input)\n";

int serve(const std::vector<std::string>& args) {
  auto settings = tevaro::parse_settings(args, tevaro::process_environment());
  if (!settings) {
    std::cerr << "tevaro-server: " << settings.error() << "\n" << kUsage;
    // Exit code 2 means unusable settings, 1 a failed start, and 0 a stop by signal.
    return 2;
  }
  // Signals are taken by sigwait below, never by a worker thread mid-write.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // New threads inherit this mask, so it has to be set before any are started; sigwait also needs
  // its signals blocked.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the peer has closed then fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  // Whatever the server writes (the database, its journal, uploads) is its
  // owner's alone.
  umask(077);

  auto app = tevaro::App::create(*settings);
  if (!app) {
    std::cerr << "tevaro-server: " << app.error() << std::endl;
    return 1;
  }
  auto port = (*app)->start();
  if (!port) {
    std::cerr << "tevaro-server: " << port.error() << std::endl;
    return 1;
  }
  // An IPv6 address needs brackets in a URL, or its colons would run into the port: ::1 becomes
  // [::1].
  std::string host =
      settings->host.find(':') != std::string::npos ? "[" + settings->host + "]" : settings->host;
  std::cout << "Tevaro plant server listening on " << (settings->tls() ? "https" : "http") << "://"
            << host << ":" << *port << "/tevaro-web/" << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  std::cout << "Tevaro plant server stopping" << std::endl;
  (*app)->stop();
  app->reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The e2e harness reads the console line by line.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (!args.empty() &&
      (args[0] == "user" || args[0] == "rates" || args[0] == "supplier" || args[0] == "wms-code")) {
    return tevaro::run_command(args, std::cin, std::cout, std::cerr);
  }
  return serve(args);
}
