// What an HTTPS reachability check costs the main thread. The server on
// 127.0.0.1 accepts the connection and hangs up during the TLS handshake, so
// each check goes as far as setting up TLS (loading the certificate store)
// on its worker and then fails, as a broken network would.
//
// BM_CheckMainThread: manual time is the main thread's share only (the call
// that starts the check and the frames that poll it), with the longest frame
// as a counter. BM_BlockingRequest: the same request made in one blocking
// call, which is what a frame would stall for if it ran there.
#include <curl/curl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "engine/core/Core.h"
#include "framework/utilities/InternetReachabilityService.h"
#include "tests/support/Loopback.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;
using Halvik::Utilities::InternetReachabilityService;

class HangUpServer {
 public:
  HangUpServer() {
    fd_ = TestSupport::BindLoopback(port_);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const int c = accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        char buf[4096];
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 500) > 0) (void)recv(c, buf, sizeof buf, 0);  // the ClientHello
        close(c);
      }
    });
  }
  ~HangUpServer() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_CheckMainThread(benchmark::State& state) {
  Statics::ResetAll();
  Log::SetEcho(false);
  HangUpServer server;
  GameObject* o = GameObject::Create("Reachability");
  o->SetActive(false);
  o->AddComponent<InternetReachabilityService>()->m_Endpoint = server.Url();
  o->SetActive(true);
  // The first frame starts the component's own check; the loop starts the rest.
  Runtime::Frame(1.0 / 60.0);
  while (InternetReachabilityService::IsChecking()) Runtime::Frame(1.0 / 60.0);
  double longestFrame = 0.0, longestStart = 0.0;
  for (auto _ : state) {
    double mainThread = 0.0;
    auto t0 = Clock::now();
    InternetReachabilityService::CheckConnection();
    const double start = std::chrono::duration<double>(Clock::now() - t0).count();
    longestStart = std::max(longestStart, start);
    mainThread += start;
    do {
      t0 = Clock::now();
      Runtime::Frame(1.0 / 60.0);
      const double frame = std::chrono::duration<double>(Clock::now() - t0).count();
      mainThread += frame;
      longestFrame = std::max(longestFrame, frame);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    } while (InternetReachabilityService::IsChecking());
    state.SetIterationTime(mainThread);
  }
  state.counters["longest_frame_us"] = longestFrame * 1e6;
  state.counters["longest_start_us"] = longestStart * 1e6;
  Statics::ResetAll();
  Log::SetEcho(true);
}
BENCHMARK(BM_CheckMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

void BM_BlockingRequest(benchmark::State& state) {
  HangUpServer server;
  const std::string url = server.Url();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  for (auto _ : state) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 3000L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    benchmark::DoNotOptimize(curl_easy_perform(easy));
    curl_easy_cleanup(easy);
  }
}
BENCHMARK(BM_BlockingRequest)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
