// tevaro-host: the desktop window on the plant server's web UI.

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/config.hpp"
#include "host/origin.hpp"
#include "host/window.hpp"

namespace {

// Returns the exit status as well as printing, so main can report and leave in one statement.
int fail(const std::string& error) {
  std::fprintf(stderr, "Під час роботи застосунку сталася помилка: %s\n", error.c_str());
  return 1;
}

// An empty value counts as missing, so an option or variable set to "" falls through to the
// fallback. The null test must come first, because getenv and unset options give null.
std::string text_or(const char* value, std::string_view fallback) {
  return value && *value ? value : std::string(fallback);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tevaro::host;
  // GOption stores newly allocated strings here, which stay valid after the context is freed and
  // are released with g_free.
  gchar* server = nullptr;
  gchar* test_url = nullptr;
  gchar* test_script = nullptr;
  // GOption writes a gboolean, which is an int, through these pointers; a C++ bool would be too
  // small for it.
  gboolean print_title = FALSE;
  gboolean dev = FALSE;
  gboolean version = FALSE;
  gboolean list_bundle = FALSE;
  GOptionEntry entries[] = {
      {"server", 0, 0, G_OPTION_ARG_STRING, &server,
       "Адреса сервера заводу, http(s)://вузол[:порт] (також TEVARO_SERVER_ORIGIN)", "ORIGIN"},
      {"dev", 0, 0, G_OPTION_ARG_NONE, &dev, "Відкрити сервер розробки веб-інтерфейсу", nullptr},
      {"version", 0, 0, G_OPTION_ARG_NONE, &version, "Показати версію", nullptr},
      {"list-bundle", 0, 0, G_OPTION_ARG_NONE, &list_bundle,
       "Перелічити файли вбудованого веб-інтерфейсу", nullptr},
      {"test-url", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_STRING, &test_url,
       "Лише для тестів: відкрити цю адресу (шлях від адреси сервера або повну адресу)", "URL"},
      {"test-script", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_FILENAME, &test_script,
       "Лише для тестів: виконувати цей скрипт у кожній сторінці дозволеної адреси", "FILE"},
      {"print-title", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, &print_title,
       "Лише для тестів: друкувати заголовок сторінки", nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};

  GOptionContext* context = g_option_context_new(nullptr);
  g_option_context_add_main_entries(context, entries, nullptr);
  // FALSE keeps option parsing from opening the display, so --version and --list-bundle also work
  // without one. gtk_init_check opens it further down.
  g_option_context_add_group(context, gtk_get_option_group(FALSE));
  GError* error = nullptr;
  bool parsed = g_option_context_parse(context, &argc, &argv, &error);
  g_option_context_free(context);
  if (!parsed) {
    // The message is copied into a string before g_error_free releases the original.
    std::string message = error ? error->message : "некоректні параметри";
    if (error) g_error_free(error);
    return fail(message);
  }
  if (version) {
    // %s reads up to a zero byte, so both constants must be zero-terminated.
    std::printf("%s %s\n", tevaro::host::config::kProductName.data(),
                tevaro::host::config::kVersion.data());
    return 0;
  }
  if (list_bundle) {
    if (tevaro::host::config::kWebBundleEmpty)
      std::fprintf(stderr, "tevaro-host: вбудований веб-інтерфейс порожній\n");
    list_carried_web_ui();
    return 0;
  }

  // The order of preference is --server, then TEVARO_SERVER_ORIGIN, then the built-in origin. An
  // empty value at either of the first two steps is skipped, not reported as an invalid address.
  std::string origin_value =
      text_or(server, text_or(std::getenv("TEVARO_SERVER_ORIGIN"), config::kServerOrigin));
  auto origin = parse_server_origin(origin_value);
  if (!origin)
    return fail("некоректна адреса сервера «" + origin_value +
                "»: потрібна http://вузол[:порт] або https://вузол[:порт]");

  WindowOptions options;
  options.server_origin = *origin;
  options.print_title = print_title;
  options.development = dev;
  if (test_script && *test_script) {
    gchar* source = nullptr;
    GError* read_error = nullptr;
    if (!g_file_get_contents(test_script, &source, nullptr, &read_error)) {
      std::string message = read_error ? read_error->message : test_script;
      if (read_error) g_error_free(read_error);
      return fail("не вдалося прочитати скрипт тесту: " + message);
    }
    // The buffer is freed on the next line, so options must hold its own copy of the text.
    options.test_script = source;
    g_free(source);
  }
  g_free(test_script);
  // Later assignments win: the server's web path is the default, --dev replaces it, and --test-url
  // replaces both.
  options.content_url = origin_text(*origin) + std::string(config::kWebPath);
  if (dev) options.content_url = std::string(config::kDevelopmentUrl);
  if (test_url && *test_url) {
    std::string url = test_url;
    // A leading slash means a path on the chosen server: "/t.html" is appended to the server's
    // origin, and no extra origin is set. Anything else must parse as a full URL, whose origin is
    // then recorded in extra_origin.
    if (url.front() == '/') {
      options.content_url = origin_text(*origin) + url;
    } else {
      auto parsed_url = parse_url(url);
      if (!parsed_url) return fail("некоректна адреса для тесту «" + url + "»");
      options.content_url = url;
      options.extra_origin = origin_text(*parsed_url);
    }
  }
  g_free(server);
  g_free(test_url);

  // Unlike gtk_init, gtk_init_check returns FALSE instead of ending the process, which leaves room
  // for this program's own message. DISPLAY is named in it only when set and not empty.
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    return fail(std::string("не вдалося відкрити графічний дисплей") +
                (display && *display ? std::string(" «") + display + "»" : std::string()));
  }
  open_main_window(make_web_context(), options);
  // A session's end (or a test) asks with SIGTERM: close like the window's
  // own button does, so the web engine writes its cookies and storage out.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(
        signal,
        +[](gpointer) -> gboolean {
          // GLib runs this callback from the main loop and not inside the signal handler, so
          // calling GTK is allowed. Quitting makes gtk_main return, and main then ends with status
          // 0.
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  gtk_main();
  return 0;
}
