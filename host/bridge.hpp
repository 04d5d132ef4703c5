#pragma once
// The command bridge between the pages in the window and the host: the user
// script that defines the host marker objects, the per-load page token, and
// the checks every call passes before a command runs. No GTK here.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "host/open_pdf.hpp"
#include "host/origin.hpp"

namespace tevaro::host {

inline constexpr std::string_view kMessageHandler = "tevaro";
inline constexpr std::string_view kOpenPdfCommand = "open_pdf_from_bytes";

// 32 hex digits from the kernel's random source.
[[nodiscard]] std::string make_page_token();

// The script injected at document start into the top frame. It defines
// window.__TEVARO_HOST__ (serverOrigin, invoke), window.__TEVARO_IPC__ and
// window.__TEVARO_INTERNALS__; invoke posts {id, command, args, token} and
// settles its promise from the reply with the same id.
[[nodiscard]] std::string bridge_script(std::string_view server_origin, std::string_view token);

// The token a page must present. A new one is made when a load starts; the
// page that is still shown loses its token at that moment (the address the
// view reports is already the new one), and gets it back if the load fails
// before anything was committed.
class PageTokens {
 public:
  std::string begin_load();
  void committed();
  void failed_before_commit();
  [[nodiscard]] bool accepts(std::string_view token) const;

 private:
  std::string m_current;
  std::string m_pending;
  bool m_loading = false;
};

struct BridgeReply {
  nlohmann::json id;  // the call's id, null when the message had none
  bool ok = false;
  std::string error;  // set when !ok

  [[nodiscard]] std::string to_json() const;
};

class CommandBridge {
 public:
  CommandBridge(PermittedOrigins origins, OpenerSettings opener)
      : m_origins(std::move(origins)), m_opener(std::move(opener)) {}

  // `message` is the JSON text the page posted, `page_uri` the web view's
  // current address at the moment of the call.
  [[nodiscard]] BridgeReply handle(std::string_view message, std::string_view page_uri,
                                   const PageTokens& tokens) const;

  [[nodiscard]] const PermittedOrigins& origins() const { return m_origins; }

 private:
  PermittedOrigins m_origins;
  OpenerSettings m_opener;
};

}  // namespace tevaro::host
