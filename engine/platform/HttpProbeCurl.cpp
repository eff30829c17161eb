#include <atomic>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "engine/platform/HttpProbe.h"

namespace Engine {

namespace {

// One GET on its own thread over libcurl's multi interface. The caller keeps
// a shared handle and looks at `done_`; the thread keeps the other, so a
// caller that gives up only asks it to stop and never waits for it.
class CurlProbe : public HttpProbe, public std::enable_shared_from_this<CurlProbe> {
 public:
  void Begin(const std::string& url, const HttpProbeOptions& options) {
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    std::thread([self = shared_from_this(), url, options] { self->Run(url, options); }).detach();
  }

  ~CurlProbe() override {
    if (multi_) curl_multi_cleanup(multi_);
  }

  bool Done() const override { return done_; }
  bool Reachable() const override { return reachable_; }
  std::string Error() const override { return done_ ? error_ : std::string(); }

  void Stop() override {
    cancel_ = true;
    std::lock_guard<std::mutex> lock(wake_);
    if (multi_) curl_multi_wakeup(multi_);
  }

 private:
  // Any byte of the body means a response came: stop reading there.
  static size_t OnBody(char*, size_t, size_t, void* user) {
    static_cast<CurlProbe*>(user)->answered_ = true;
    return 0;
  }

  void Run(const std::string& url, const HttpProbeOptions& options) {
    CURL* easy = curl_easy_init();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlProbe::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_multi_add_handle(multi_, easy);

    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished && !cancel_) {
      int running = 0;
      curl_multi_perform(multi_, &running);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &queued))
        if (msg->msg == CURLMSG_DONE) {
          result = msg->data.result;
          finished = true;
        }
      if (!finished && !cancel_) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Aborting the body read is ours, not the network's.
    reachable_ = finished && (result == CURLE_OK || (result == CURLE_WRITE_ERROR && answered_)) && status > 0;
    if (finished && !reachable_) error_ = errorText[0] ? errorText : curl_easy_strerror(result);
    {
      std::lock_guard<std::mutex> lock(wake_);
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
    }
    done_ = true;
  }

  std::atomic<bool> done_{false};
  std::atomic<bool> cancel_{false};
  bool reachable_ = false;  // written by the thread before `done_`
  std::string error_;
  CURLM* multi_ = nullptr;
  std::mutex wake_;
  bool answered_ = false;
};

}  // namespace

std::shared_ptr<HttpProbe> HttpProbe::Start(const std::string& url, const HttpProbeOptions& options) {
  auto probe = std::make_shared<CurlProbe>();
  probe->Begin(url, options);
  return probe;
}

}  // namespace Engine
