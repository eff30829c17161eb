// The browser's fetch. Requests to another origin are made in no-cors mode:
// the answer is opaque, but that it came at all is what is asked. A network
// failure rejects the fetch; the AbortController cuts it off at the limit.
// The JavaScript side keeps each request's outcome under a number until the
// C++ side has read it.
#include <emscripten.h>

#include <cstdlib>

#include "engine/platform/HttpProbe.h"

namespace {

// clang-format off
EM_JS(int, ostra_probe_start, (const char* url, int timeoutMs), {
  const probes = Module.ostraProbes || (Module.ostraProbes = {next: 1, state: new Map()});
  const id = probes.next++;
  const entry = {state: 0, error: "", controller: null, timer: 0};
  probes.state.set(id, entry);
  if (typeof fetch !== "function" || typeof AbortController !== "function") {
    entry.state = 2;
    entry.error = "this browser has no fetch";
    return id;
  }
  const controller = new AbortController();
  entry.controller = controller;
  let timedOut = false;
  entry.timer = setTimeout(() => { timedOut = true; controller.abort(); }, timeoutMs);
  const target = UTF8ToString(url);
  let sameOrigin = false;
  try { sameOrigin = typeof location !== "undefined" && new URL(target, location.href).origin === location.origin; } catch (e) {}
  const init = {method: "GET", cache: "no-store", redirect: "manual", signal: controller.signal};
  if (typeof window !== "undefined" && !sameOrigin) init.mode = "no-cors";
  fetch(target, init).then((response) => {
    clearTimeout(entry.timer);
    if (entry.state === 3) return;
    entry.state = 1;
    if (response.body && response.body.cancel) response.body.cancel().catch(() => {});
  }, (err) => {
    clearTimeout(entry.timer);
    if (entry.state === 3) return;
    entry.state = 2;
    entry.error = timedOut ? ("no answer within " + timeoutMs + " ms") : String((err && (err.cause && err.cause.message || err.message)) || err);
  });
  return id;
});

// 0 in flight, 1 answered, 2 failed.
EM_JS(int, ostra_probe_state, (int id), {
  const entry = Module.ostraProbes && Module.ostraProbes.state.get(id);
  return entry ? entry.state : 2;
});

EM_JS(char*, ostra_probe_error, (int id), {
  const entry = Module.ostraProbes && Module.ostraProbes.state.get(id);
  const text = entry ? entry.error : "unknown request";
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

EM_JS(void, ostra_probe_forget, (int id, int abort), {
  const probes = Module.ostraProbes;
  const entry = probes && probes.state.get(id);
  if (!entry) return;
  if (abort && entry.state === 0) {
    entry.state = 3;
    clearTimeout(entry.timer);
    if (entry.controller) entry.controller.abort();
  }
  probes.state.delete(id);
});
// clang-format on

class FetchProbe : public Engine::HttpProbe {
 public:
  FetchProbe(const std::string& url, long timeoutMs)
      : id_(ostra_probe_start(url.c_str(), static_cast<int>(timeoutMs))) {}
  ~FetchProbe() override { ostra_probe_forget(id_, 1); }

  bool Done() const override {
    Read();
    return state_ == 1 || state_ == 2;
  }
  bool Reachable() const override {
    Read();
    return state_ == 1;
  }
  std::string Error() const override {
    Read();
    return state_ == 2 ? error_ : std::string();
  }
  void Stop() override {
    if (state_ == 0) ostra_probe_forget(id_, 1);
    state_ = 3;
  }

 private:
  // Copies the outcome once it is known, and lets the JavaScript side drop it.
  void Read() const {
    if (state_ != 0) return;
    const int s = ostra_probe_state(id_);
    if (s == 0) return;
    if (s == 2) {
      char* text = ostra_probe_error(id_);
      error_ = text;
      std::free(text);
    }
    state_ = s;
    ostra_probe_forget(id_, 0);
  }

  int id_;
  mutable int state_ = 0;  // 0 in flight, 1 answered, 2 failed, 3 stopped
  mutable std::string error_;
};

}  // namespace

std::shared_ptr<Engine::HttpProbe> Engine::HttpProbe::Start(const std::string& url, const HttpProbeOptions& options) {
  return std::make_shared<FetchProbe>(url, options.timeoutMs);
}
