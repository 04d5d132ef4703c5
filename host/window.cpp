#include "host/window.hpp"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/bridge.hpp"
#include "host/config.hpp"

namespace tevaro::host {
namespace {

struct Host {
  WindowOptions options;
  std::optional<CommandBridge> bridge;
  PageTokens tokens;
  std::string pending_token;  // the token of the document being loaded
  bool committed_since_start = false;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  OpenerSettings outside_opener;
};

void reap_with_glib(pid_t pid) {
  g_child_watch_add(
      pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
}

OpenerSettings opener_settings() {
  OpenerSettings settings = OpenerSettings::from_environment();
  settings.adopt_child = reap_with_glib;
  return settings;
}

void open_outside(const Host& host, const char* uri) {
  if (auto error = start_program(host.outside_opener.opener, uri, host.outside_opener.adopt_child))
    std::fprintf(stderr, "tevaro-host: не вдалося відкрити %s у браузері: %s\n", uri,
                 error->c_str());
}

void add_script(Host& host, const std::string& source, WebKitUserScriptInjectionTime when) {
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr);
  webkit_user_content_manager_add_script(host.content, script);
  webkit_user_script_unref(script);
}

// The marker and the bridge go only into a document of a permitted origin:
// a foreign page must not even learn that it runs in the host. Decided again
// at every redirect, since the document that arrives is the last address's.
void install_bridge_script(Host& host, const char* uri) {
  webkit_user_content_manager_remove_all_scripts(host.content);
  if (!uri || !host.bridge->origins().permits(uri)) return;
  add_script(host, bridge_script(origin_text(host.options.server_origin), host.pending_token),
             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  if (!host.options.test_script.empty())
    add_script(host, host.options.test_script, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
}

bool is_extra_origin(const Host& host, const char* uri) {
  if (host.options.extra_origin.empty()) return false;
  auto url = parse_url(uri);
  return url && origin_text(*url) == host.options.extra_origin;
}

Navigation verdict(const Host& host, WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri) return Navigation::block;
  if (is_extra_origin(host, uri)) return Navigation::stay;
  bool user =
      webkit_navigation_action_is_user_gesture(action) ||
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  return navigation_for(host.bridge->origins(), uri, user);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  switch (verdict(host, action)) {
    case Navigation::stay:
      webkit_policy_decision_use(decision);
      break;
    case Navigation::open_outside:
      open_outside(host, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
      webkit_policy_decision_ignore(decision);
      break;
    case Navigation::block:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    // A fresh token for the document about to be made; the one still shown
    // loses its token now, since the view already reports the new address.
    host.committed_since_start = false;
    host.pending_token = host.tokens.begin_load();
    install_bridge_script(host, webkit_web_view_get_uri(view));
  } else if (event == WEBKIT_LOAD_REDIRECTED) {
    install_bridge_script(host, webkit_web_view_get_uri(view));
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    host.committed_since_start = true;
    host.tokens.committed();
  }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  if (!host.committed_since_start) host.tokens.failed_before_commit();
  return FALSE;
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto& host = *static_cast<Host*>(data);
  BridgeReply answer;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    // Checked against the address shown right now, not one remembered earlier.
    const char* uri = webkit_web_view_get_uri(host.view);
    answer = host.bridge->handle(text ? text : "", uri ? uri : "", host.tokens);
    g_free(text);
  } else {
    answer.error = "Некоректне повідомлення команди";
  }
  std::string json = answer.to_json();
  JSCValue* result = jsc_value_new_string(jsc_value_get_context(value), json.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}

// Test runs print what an alert says and dismiss it, so no modal dialog
// waits for a user on a virtual display.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT) return FALSE;
  std::printf("alert: %s\n", webkit_script_dialog_get_message(dialog));
  std::fflush(stdout);
  return TRUE;
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(view);
  std::printf("title: %s\n", title ? title : "");
  std::fflush(stdout);
}

// Popups (print previews, documents the UI opens in a new window) get a view
// of their own with no bridge: they never carry the host marker.
GtkWidget* on_create(WebKitWebView* parent, WebKitNavigationAction*, gpointer data) {
  WebKitUserContentManager* plain = webkit_user_content_manager_new();
  auto* popup = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", parent,
                                             "user-content-manager", plain, nullptr));
  g_object_unref(plain);
  g_signal_connect(popup, "decide-policy", G_CALLBACK(on_decide_policy), data);
  g_signal_connect(popup, "ready-to-show", G_CALLBACK(+[](WebKitWebView* view, gpointer) {
                     GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
                     gtk_window_set_title(GTK_WINDOW(window), config::kWindowTitle.data());
                     gtk_window_set_default_size(GTK_WINDOW(window), config::kWindowWidth,
                                                 config::kWindowHeight);
                     gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
                     gtk_widget_show_all(window);
                   }),
                   nullptr);
  g_signal_connect(popup, "close", G_CALLBACK(+[](WebKitWebView* view, gpointer) {
                     GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
                     gtk_widget_destroy(gtk_widget_is_toplevel(top) ? top : GTK_WIDGET(view));
                   }),
                   nullptr);
  return GTK_WIDGET(popup);
}

std::string resource_path_for(const char* path) {
  std::string p = path && *path ? path : "/";
  // The page shell refers to its files under the server's path; the carried
  // copy answers to both forms.
  if (p.rfind(config::kWebPath, 0) == 0) p = p.substr(config::kWebPath.size() - 1);
  if (p.back() == '/') p += "index.html";
  return std::string(config::kResourcePrefix) + p;
}

void serve_carried_file(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto url = parse_url(uri ? uri : "");
  const char* path = webkit_uri_scheme_request_get_path(request);
  GError* error = nullptr;
  GBytes* bytes = nullptr;
  std::string resource = resource_path_for(path);
  if (url && url->host == "app" && resource.find("..") == std::string::npos)
    bytes = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
  if (!bytes) {
    if (error) g_error_free(error);
    GError* missing =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Файл не знайдено: %s", path ? path : "");
    webkit_uri_scheme_request_finish_error(request, missing);
    g_error_free(missing);
    return;
  }
  gsize size = 0;
  const void* data = g_bytes_get_data(bytes, &size);
  gboolean uncertain = FALSE;
  gchar* type =
      g_content_type_guess(resource.c_str(), static_cast<const guchar*>(data), size, &uncertain);
  gchar* mime = g_content_type_get_mime_type(type);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size),
                                   mime ? mime : "application/octet-stream");
  g_object_unref(stream);
  g_free(mime);
  g_free(type);
  g_bytes_unref(bytes);
}

void list_folder(const std::string& folder) {
  char** children =
      g_resources_enumerate_children(folder.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!children) return;
  for (char** child = children; *child; ++child) {
    std::string path = folder + *child;
    if (path.back() == '/') {
      list_folder(path);
      continue;
    }
    gsize size = 0;
    if (g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &size, nullptr, nullptr))
      std::printf("%s %zu\n", path.substr(config::kResourcePrefix.size()).c_str(),
                  static_cast<std::size_t>(size));
  }
  g_strfreev(children);
}

}  // namespace

WebKitWebContext* make_web_context() {
  // The user's own data folder, readable by nobody else: it holds the
  // session cookie.
  std::string base = std::string(g_get_user_data_dir()) + "/" + std::string(config::kIdentifier);
  std::string cache = std::string(g_get_user_cache_dir()) + "/" + std::string(config::kIdentifier);
  g_mkdir_with_parents(base.c_str(), 0700);
  g_chmod(base.c_str(), 0700);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", (base + "/web").c_str(),
                                      "base-cache-directory", (cache + "/web").c_str(), nullptr);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
  // Without a persistent store the server's session cookie dies with the
  // window while the stored login survives it.
  webkit_cookie_manager_set_persistent_storage(cookies, (base + "/cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(context, config::kAppScheme.data(), serve_carried_file,
                                         nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), config::kAppScheme.data());
  return context;
}

void list_carried_web_ui() {
  list_folder(std::string(config::kResourcePrefix) + "/");
}

void open_main_window(WebKitWebContext* context, const WindowOptions& options) {
  // Lives as long as the process: the window is the program.
  auto* host = new Host();
  host->options = options;
  host->outside_opener = opener_settings();
  host->bridge.emplace(
      PermittedOrigins::for_server(options.server_origin, config::kServerIp, options.development),
      opener_settings());

  host->content = webkit_user_content_manager_new();
  g_signal_connect(host->content, "script-message-with-reply-received::tevaro",
                   G_CALLBACK(on_script_message), host);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      host->content, kMessageHandler.data(), nullptr);

  host->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", host->content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(host->view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (options.print_title)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  g_signal_connect(host->view, "decide-policy", G_CALLBACK(on_decide_policy), host);
  g_signal_connect(host->view, "load-changed", G_CALLBACK(on_load_changed), host);
  g_signal_connect(host->view, "load-failed", G_CALLBACK(on_load_failed), host);
  g_signal_connect(host->view, "create", G_CALLBACK(on_create), host);
  if (options.print_title) {
    g_signal_connect(host->view, "notify::title", G_CALLBACK(on_title), nullptr);
    g_signal_connect(host->view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  }

  host->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(host->window, config::kWindowLabel.data());
  gtk_window_set_role(GTK_WINDOW(host->window), config::kWindowLabel.data());
  gtk_window_set_title(GTK_WINDOW(host->window), config::kWindowTitle.data());
  gtk_window_set_default_size(GTK_WINDOW(host->window), config::kWindowWidth,
                              config::kWindowHeight);
  gtk_window_set_icon_name(GTK_WINDOW(host->window), config::kIdentifier.data());
  g_signal_connect(host->window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(host->view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) {
                     gtk_widget_destroy(GTK_WIDGET(window));
                   }),
                   host->window);
  gtk_container_add(GTK_CONTAINER(host->window), GTK_WIDGET(host->view));
  gtk_widget_show_all(host->window);
  webkit_web_view_load_uri(host->view, options.content_url.c_str());
}

}  // namespace tevaro::host
