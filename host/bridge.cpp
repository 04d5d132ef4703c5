/*
 * Lets a page call one host command, which opens a PDF, through an injected script and a chain of
 * checks. bridge_script embeds the token of the current load and the script sends it with each
 * call; CommandBridge::handle then checks the page address, the token and the command name, in
 * that order. PageTokens decides which token counts: begin_load comes first, then committed or
 * failed_before_commit. A refusal comes back as a reply with an error text, which the script turns
 * into a rejected promise.
 */
#include "host/bridge.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace tevaro::host {

std::string make_page_token() {
  std::uint8_t raw[16];
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, so the loop goes on from where the last call
  // stopped.
  while (got < sizeof raw) {
    ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // No random source means no bridge: an empty token is accepted by nobody.
      return {};
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : raw) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string bridge_script(std::string_view server_origin, std::string_view token) {
  // JSON strings are JS string literals, so the values cannot break out.
  std::string origin = nlohmann::json(std::string(server_origin)).dump();
  std::string tok = nlohmann::json(std::string(token)).dump();
  std::string handler = nlohmann::json(std::string(kMessageHandler)).dump();
  // Without the message channel the script leaves early and defines nothing. The token stays
  // inside the closure and is not placed on window. The objects are frozen and their properties
  // cannot be rewritten, so later page scripts cannot replace invoke.
  return R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers[)JS" +
         handler + R"JS(];
  if (!channel) return;
  // Taken now, before any page script runs, so a page cannot swap them.
  var post = channel.postMessage.bind(channel);
  var stringify = JSON.stringify, parse = JSON.parse;
  var token = )JS" +
         tok + R"JS(;
  var nextId = 1;
  function invoke(command, args) {
    var id = nextId++;
    var message;
    try {
      message = stringify({ id: id, command: String(command),
                            args: args === undefined ? {} : args, token: token });
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    return Promise.resolve(post(message)).then(function (text) {
      var reply = typeof text === 'string' ? parse(text) : text;
      if (!reply || reply.id !== id) throw 'Відповідь застосунку не відповідає виклику';
      if (!reply.ok) throw String(reply.payload);
      return reply.payload;
    }, function (error) {
      throw String(error && error.message ? error.message : error);
    });
  }
  function define(name, value) {
    Object.defineProperty(window, name, { value: Object.freeze(value), writable: false,
                                          configurable: false, enumerable: false });
  }
  define('__TEVARO_HOST__', { serverOrigin: )JS" +
         origin + R"JS(, invoke: invoke });
  define('__TEVARO_IPC__', { invoke: invoke });
  define('__TEVARO_INTERNALS__', { invoke: invoke, handler: )JS" +
         handler + R"JS( });
})();
)JS";
}

// The returned token has to go into the script of this very load. m_current is kept in case the
// load fails, and a second call before a commit drops the earlier pending token.
std::string PageTokens::begin_load() {
  m_pending = make_page_token();
  m_loading = true;
  return m_pending;
}

void PageTokens::committed() {
  // With no load running m_pending is empty, and copying it would wipe the token of the page on
  // show.
  if (!m_loading) return;
  m_current = m_pending;
  m_pending.clear();
  m_loading = false;
}

void PageTokens::failed_before_commit() {
  m_pending.clear();
  m_loading = false;
}

bool PageTokens::accepts(std::string_view token) const {
  const std::string& live = m_loading ? m_pending : m_current;
  // The live token is empty before the first load and when make_page_token failed; then nothing
  // may match, not even an empty string from the page.
  return !live.empty() && token == live;
}

std::string BridgeReply::to_json() const {
  nlohmann::json out{{"id", id}, {"ok", ok}};
  out["payload"] = ok ? nlohmann::json() : nlohmann::json(error);
  // A plain dump throws on text that is not valid UTF-8. Replacing the bad bytes lets an error
  // text that contains them still reach the page.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

BridgeReply CommandBridge::handle(std::string_view message, std::string_view page_uri,
                                  const PageTokens& tokens) const {
  BridgeReply reply;
  // With exceptions switched off, broken JSON gives a discarded value, which is tested next.
  auto envelope = nlohmann::json::parse(message, nullptr, false);
  if (envelope.is_discarded() || !envelope.is_object()) {
    reply.error = "Некоректне повідомлення команди";
    return reply;
  }
  // Copied before the checks so that refusals carry it too; the script treats a reply with a
  // different id as a mismatch and would hide the real error.
  if (auto id = envelope.find("id"); id != envelope.end()) reply.id = *id;

  if (!m_origins.permits(page_uri)) {
    reply.error = "Команду відхилено: сторінка не належить до дозволених адрес";
    return reply;
  }
  auto token = envelope.find("token");
  if (token == envelope.end() || !token->is_string() ||
      !tokens.accepts(token->get_ref<const std::string&>())) {
    reply.error = "Команду відхилено: недійсний ключ сторінки";
    return reply;
  }
  auto command = envelope.find("command");
  if (command == envelope.end() || !command->is_string()) {
    reply.error = "Некоректне повідомлення команди: немає назви команди";
    return reply;
  }
  const auto& name = command->get_ref<const std::string&>();
  if (name != kOpenPdfCommand) {
    reply.error = "Невідома команда: " + name;
    return reply;
  }
  auto args = envelope.find("args");
  // Absent args are passed on as JSON null. A returned value is the error text, and an empty
  // optional means success.
  if (auto error = open_pdf_command(args == envelope.end() ? nlohmann::json() : *args, m_opener)) {
    reply.error = *error;
    return reply;
  }
  reply.ok = true;
  return reply;
}

}  // namespace tevaro::host
