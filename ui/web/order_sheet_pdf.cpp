/*
 * Hands PDF work to a JavaScript module and brings the answers back through C++ callbacks. A
 * method stores its callback under a fresh id in g_calls, then passes that id with the input to an
 * EM_JS function. The JavaScript copies the input, waits for the module's promise and reports
 * through tevaroSheetDone to sheet_done, which takes the callback out of the map and runs it. The
 * callback has to be stored first, because a failure in the synchronous part of the JavaScript
 * reports back before that call returns.
 */
#include "ui/web/order_sheet_pdf.hpp"

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "ui/core/json.hpp"

namespace web {

using emscripten::val;

namespace {

// Ids count up and are not reused, so a late report cannot reach another call's callback. They
// cross to JavaScript as doubles, which hold whole numbers exactly up to 2^53.
std::uint64_t g_next = 1;
// One callback per call, by id: (ok, text or bytes, error, merge failed).
std::unordered_map<std::uint64_t, std::function<void(bool, val, std::string, bool)>> g_calls;

// The string serves as a byte buffer: zeros in the PDF are kept.
std::string bytes_of(const val& typed_array) {
  auto v = emscripten::convertJSArrayToNumberVector<std::uint8_t>(typed_array);
  return std::string(v.begin(), v.end());
}

void sheet_done(double id, bool ok, val value, std::string error, bool merge) {
  auto it = g_calls.find(static_cast<std::uint64_t>(id));
  // A second report for the same id ends here, since the first one removed the entry.
  if (it == g_calls.end()) return;
  // Moved out and erased before it runs: the callback may start another call, and inserting into
  // g_calls can invalidate the iterator.
  auto fn = std::move(it->second);
  g_calls.erase(it);
  fn(ok, std::move(value), std::move(error), merge);
}

EMSCRIPTEN_BINDINGS(tevaro_order_sheet) {
  emscripten::function("tevaroSheetDone", &sheet_done);
}

// clang-format off: the body is JavaScript.
// kind: 0 field names, 1 check a drawing, 2 fill. Byte buffers are copied
// out of the heap before anything else runs.
EM_JS(void, tv_sheet_call,
      (double id, int kind, const char* a, int a_len, const char* b, int b_len,
       const char* values_json, const char* c, int c_len),
      {
        var bytes = function(p, n) {
          // slice makes a copy, which the asynchronous steps need because the C++ buffers may be
          // gone by then. Zero length gives null, so a job without a drawing passes null to the
          // module.
          return n > 0 ? HEAPU8.slice(p, p + n) : null;
        };
        var first = bytes(a, a_len), second = bytes(b, b_len), third = bytes(c, c_len);
        var values = kind == 2 ? JSON.parse(UTF8ToString(values_json)) : null;
        var done = function(ok, value, error, merge) {
          Module.tevaroSheetDone(id, ok, value, error, merge);
        };
        var text = function(e) {
          return String((e && e.message) || e);
        };
        try {
          // The import is built from a string. Where the page's policy forbids that, this throws
          // and the catch below reports a failed call.
          var load = new Function("u", "return import(u)");
          load(window.__TEVARO_DIE_ORDER_MODULE__)
              .then(function(m) {
                if (kind == 0)
                  return m.fieldNames(first).then(function(n) { return JSON.stringify(n); });
                if (kind == 1) return m.checkDrawing(first).then(function() { return ""; });
                return m.fill(first, second, values, third);
              })
              .then(
                  function(v) { done(true, v, "", false); },
                  function(e) { done(false, null, text(e), !!(e && e.merge)); });
        } catch (e) {
          done(false, null, text(e), false);
        }
      });

EM_JS(void, tv_text_pdf, (double id, const char* title, const char* text), {
  var done = function(ok, value, error) {
    Module.tevaroSheetDone(id, ok, value, error, false);
  };
  var heading = UTF8ToString(title), body = UTF8ToString(text);
  try {
    var load = new Function("u", "return import(u)");
    Promise.all([ load(window.__TEVARO_DIE_ORDER_MODULE__), fetch("/tevaro-web/arial.ttf") ])
        .then(function(got) {
          // fetch resolves even on a 404, so the status has to be tested here.
          if (!got[1].ok) throw new Error("Не вдалося завантажити шрифт для генерації PDF.");
          return got[1].arrayBuffer().then(
              function(font) { return got[0].textPdf(font, heading, body); });
        })
        .then(
            function(v) { done(true, v, ""); },
            function(e) { done(false, null, String((e && e.message) || e)); });
  } catch (e) {
    done(false, null, String((e && e.message) || e));
  }
});
// clang-format on

std::uint64_t start(std::function<void(bool, val, std::string, bool)> fn) {
  std::uint64_t id = g_next++;
  g_calls[id] = std::move(fn);
  return id;
}

}  // namespace

void BrowserOrderSheetPdf::field_names(
    const std::string& template_pdf,
    std::function<void(std::optional<std::vector<std::string>>, std::string)> done) {
  auto id = start([done = std::move(done)](bool ok, val v, std::string error, bool) {
    if (!ok) return done(std::nullopt, std::move(error));
    // Text that does not parse becomes a JSON null, which the array test below refuses.
    auto names = ui::parse_json(v.as<std::string>()).value_or(nlohmann::json());
    if (!names.is_array()) return done(std::nullopt, "невідома відповідь");
    std::vector<std::string> out;
    for (const auto& n : names)
      if (n.is_string()) out.push_back(n.get<std::string>());
    done(std::move(out), "");
  });
  tv_sheet_call(static_cast<double>(id), 0, template_pdf.data(),
                static_cast<int>(template_pdf.size()), nullptr, 0, "", nullptr, 0);
}

void BrowserOrderSheetPdf::check_drawing(const std::string& pdf,
                                         std::function<void(std::optional<std::string>)> done) {
  auto id = start([done = std::move(done)](bool ok, val, std::string error, bool) {
    // The optional carries the error text, so an empty one means the drawing passed.
    if (ok) return done(std::nullopt);
    done(std::move(error));
  });
  tv_sheet_call(static_cast<double>(id), 1, pdf.data(), static_cast<int>(pdf.size()), nullptr, 0,
                "", nullptr, 0);
}

void BrowserOrderSheetPdf::fill(directories::SheetJob job,
                                std::function<void(directories::SheetResult)> done) {
  nlohmann::json values = nlohmann::json::array();
  // Each pair becomes a two-element array in the order of job.values: name "a" with text "1" gives
  // [["a","1"]].
  for (const auto& [name, text] : job.values) values.push_back({name, text});
  auto id = start([done = std::move(done)](bool ok, val v, std::string error, bool merge) {
    directories::SheetResult r;
    r.ok = ok;
    r.merge_failed = merge;
    r.message = std::move(error);
    // On failure v is null, so it is converted only when ok is set.
    if (ok) r.pdf = bytes_of(v);
    done(std::move(r));
  });
  // The const reference keeps the temporary string alive until the function ends, past the call
  // that reads its bytes.
  const std::string& drawing = job.drawing ? *job.drawing : std::string();
  tv_sheet_call(static_cast<double>(id), 2, job.template_pdf.data(),
                static_cast<int>(job.template_pdf.size()), job.font.data(),
                static_cast<int>(job.font.size()),
                ui::json_text(values).c_str(),
                drawing.data(), static_cast<int>(drawing.size()));
}

void text_pdf(const std::string& title, const std::string& text,
              std::function<void(bool, std::string)> done) {
  auto id = start([done = std::move(done)](bool ok, val v, std::string error, bool) {
    done(ok, ok ? bytes_of(v) : std::move(error));
  });
  tv_text_pdf(static_cast<double>(id), title.c_str(), text.c_str());
}

}  // namespace web
