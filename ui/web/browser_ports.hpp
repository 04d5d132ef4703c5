/*
 * Declares the browser versions of the ui ports and gathers seven of them in one struct for the
 * application. The port classes hold no data of their own, since pending callbacks live in maps
 * beside the implementation. The id returned by send or by a timer call is the handle for cancel
 * on the same class. BrowserFrames stays outside the struct and is created separately.
 */
#pragma once
// The browser side of every ui port (fetch, timers, Date, localStorage,
// dialogs, windows, clipboard, files, the desktop host bridge) and of Frames.

#include "ui/core/component.hpp"
#include "ui/core/ports.hpp"

namespace web {

class BrowserHttp final : public ui::Http {
 public:
  ui::RequestId send(ui::Request request, std::function<void(ui::Response)> done) override;
  // After this the callback is not called, even if the server still answers.
  void cancel(ui::RequestId id) override;
};

class BrowserTimers final : public ui::Timers {
 public:
  ui::TimerId set_timeout(int ms, std::function<void()> fn) override;
  ui::TimerId set_interval(int ms, std::function<void()> fn) override;
  void cancel(ui::TimerId id) override;
};

class BrowserClock final : public ui::Clock {
 public:
  std::int64_t now_ms() const override;
  ui::LocalDateTime local_now() const override;
};

class BrowserPrefs final : public ui::Prefs {
 public:
  std::optional<std::string> get(const std::string& key) const override;
  void set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
};

class BrowserDialogs final : public ui::Dialogs {
 public:
  void alert(const std::string& message) override;
  bool confirm(const std::string& message) override;
  std::optional<std::string> prompt(const std::string& message,
                                    const std::string& default_value) override;
};

class BrowserLog final : public ui::Log {
 public:
  void info(const std::string& text) override;
  void error(const std::string& text) override;
};

class BrowserPlatform final : public ui::Platform {
 public:
  void open_url(const std::string& url) override;
  // revoke_after_ms is how long the new tab can load the bytes from their temporary URL.
  void open_bytes(const ui::Bytes& bytes, const std::string& media_type,
                  int revoke_after_ms) override;
  void download(const ui::Bytes& bytes, const std::string& file_name,
                const std::string& media_type) override;
  void print() override;
  void print_page(const std::string& title, ui::Node content, const std::string& css) override;
  void print_text(const std::string& title, const std::string& text) override;
  void copy_to_clipboard(const std::string& text, std::function<void(bool)> done = {}) override;
  // done is called only for a file that was chosen and read; a dismissed dialog makes no call.
  void pick_file(const std::string& accept, std::function<void(ui::PickedFile)> done) override;
  bool has_host_marker() const override;
  std::optional<std::string> host_server_origin() const override;
  void host_invoke(const std::string& command, const nlohmann::json& args,
                   std::function<void(ui::HostReply)> done) override;
  std::string page_origin() const override;
  std::string page_port() const override;
  void set_root_class(const std::string& name, bool on) override;
  void set_document_title(const std::string& title) override;
};

class BrowserFrames final : public ui::Frames {
 public:
  void request_frame(std::function<void()> callback) override;
};

// All of them, for main().
struct BrowserPorts {
  BrowserHttp http;
  BrowserTimers timers;
  BrowserClock clock;
  BrowserPrefs prefs;
  BrowserDialogs dialogs;
  BrowserPlatform platform;
  BrowserLog log;
  // Declared last, because members are built in order and this one refers to the seven above. A
  // copy of the struct would still refer to the original's members, so hand it on by reference.
  ui::Ports ports{http, timers, clock, prefs, dialogs, platform, log};
};

}  // namespace web
