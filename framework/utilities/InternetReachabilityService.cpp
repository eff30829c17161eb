#include "framework/utilities/InternetReachabilityService.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "engine/core/Log.h"
#include "engine/core/Statics.h"

namespace Halvik::Utilities {

// One GET on its own thread. The component keeps a shared handle and looks at
// `done` each frame; the thread keeps the other, so a component destroyed
// mid-transfer only asks it to stop and never waits for it.
class ReachabilityProbe {
 public:
  std::atomic<bool> done{false};
  std::atomic<bool> cancel{false};
  bool reachable = false;  // written by the thread before `done`
  std::string error;

  static std::shared_ptr<ReachabilityProbe> Start(const std::string& url, const std::string& caFile) {
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto probe = std::make_shared<ReachabilityProbe>();
    probe->multi_ = curl_multi_init();
    std::thread([probe, url, caFile] { probe->Run(url, caFile); }).detach();
    return probe;
  }

  void Stop() {
    cancel = true;
    std::lock_guard<std::mutex> lock(wake_);
    if (multi_) curl_multi_wakeup(multi_);
  }

  ~ReachabilityProbe() {
    if (multi_) curl_multi_cleanup(multi_);
  }

 private:
  // Any byte of the body means a response came: stop reading there.
  static size_t OnBody(char*, size_t, size_t, void* user) {
    static_cast<ReachabilityProbe*>(user)->answered_ = true;
    return 0;
  }

  void Run(const std::string& url, const std::string& caFile) {
    CURL* easy = curl_easy_init();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, InternetReachabilityService::TIMEOUT_MS);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ReachabilityProbe::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_multi_add_handle(multi_, easy);

    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished && !cancel) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &queued))
        if (msg->msg == CURLMSG_DONE) {
          result = msg->data.result;
          finished = true;
        }
      if (!finished && !cancel) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Aborting the body read is ours, not the network's.
    reachable = finished && (result == CURLE_OK || (result == CURLE_WRITE_ERROR && answered_)) && status > 0;
    if (finished && !reachable) error = errorText[0] ? errorText : curl_easy_strerror(result);
    {
      std::lock_guard<std::mutex> lock(wake_);
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
    }
    done = true;
  }

  CURLM* multi_ = nullptr;
  std::mutex wake_;
  bool answered_ = false;
};

namespace {
const Engine::StaticReset resetReachability([] { InternetReachabilityService::ResetState(); });
}  // namespace

InternetReachabilityService::InternetReachabilityService() = default;
InternetReachabilityService::~InternetReachabilityService() = default;

void InternetReachabilityService::ResetState() {
  Instance_ = nullptr;
  _IsChecking = false;
  IsInternetReachable_ = false;
}

void InternetReachabilityService::Awake() { Instance_ = this; }

void InternetReachabilityService::Start() { CheckConnection(); }

void InternetReachabilityService::CheckConnection() {
  InternetReachabilityService* self = Instance_.Get();
  if (!self || _IsChecking) return;
  _IsChecking = true;
  Engine::Tasks::Start(self, self->Check());
}

Engine::Task InternetReachabilityService::Check() {
  _probe = ReachabilityProbe::Start(m_Endpoint, m_CaFile);
  while (!_probe->done) co_await Engine::NextFrame();
  if (!_probe->reachable) Engine::Log::Info(LOG_PREFIX + _probe->error);
  IsInternetReachable_ = _probe->reachable;
  _probe.reset();
  _IsChecking = false;
}

void InternetReachabilityService::OnDestroy() {
  if (_probe) {
    // Cut short: the result stays as it was, and the next check may run.
    _probe->Stop();
    _probe.reset();
    _IsChecking = false;
  }
  if (Instance_.Get() == this) Instance_ = nullptr;
}

}  // namespace Halvik::Utilities
