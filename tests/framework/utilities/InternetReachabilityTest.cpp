// The reachability check against servers of its own on 127.0.0.1: no
// internet needed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/utilities/InternetReachabilityService.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;
using Halvik::Utilities::InternetReachabilityService;

// A listening socket on a free loopback port. It answers each request with
// the given status, or never answers when silent; it counts the requests.
class LoopbackServer {
 public:
  explicit LoopbackServer(int status, bool silent = false) : status_(status), silent_(silent) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    for (int c : clients_) close(c);
    close(fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/generate_204"; }
  int Requests() const { return requests_; }

  // A port nobody listens on: bound for a moment, then closed.
  static std::string ClosedUrl() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      clients_.push_back(c);
      char buf[2048];
      std::string request;
      // Read up to the end of the headers.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 1000) <= 0) break;
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      ++requests_;
      if (silent_) continue;
      const std::string body = "server error";
      const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " Whatever\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  int status_;
  bool silent_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::vector<int> clients_;
  std::thread thread_;
};

class ReachabilityTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    logObserver_ = Log::AddObserver([this](LogLevel, std::string_view line) {
      if (line.starts_with(InternetReachabilityService::LOG_PREFIX)) failures_.emplace_back(line);
    });
  }
  void TearDown() override {
    Log::RemoveObserver(logObserver_);
    EngineTest::TearDown();
  }
  // A service asking url; its first frame starts the first check.
  InternetReachabilityService* MakeService(const std::string& url) {
    GameObject* o = GameObject::Create("Reachability");
    o->SetActive(false);
    auto* s = o->AddComponent<InternetReachabilityService>();
    s->m_Endpoint = url;
    o->SetActive(true);
    return s;
  }
  // Frames until the check in flight ends (bounded well past the limit);
  // returns the wall time it took.
  static double RunUntilDone() {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000 && (i == 0 || InternetReachabilityService::IsChecking()); ++i) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::vector<std::string> failures_;
  int logObserver_ = 0;
};

TEST_F(ReachabilityTest, AnyHttpStatusIsReachable) {
  LoopbackServer server(500);
  MakeService(server.Url());
  EXPECT_FALSE(InternetReachabilityService::IsInternetReachable()) << "false until a check completes";
  RunUntilDone();
  EXPECT_FALSE(InternetReachabilityService::IsChecking());
  EXPECT_TRUE(InternetReachabilityService::IsInternetReachable());
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(server.Requests(), 1);
}

TEST_F(ReachabilityTest, AClosedPortIsNotReachableAndLogsOnce) {
  MakeService(LoopbackServer::ClosedUrl());
  RunUntilDone();
  EXPECT_FALSE(InternetReachabilityService::IsInternetReachable());
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_GT(failures_[0].size(), std::string(InternetReachabilityService::LOG_PREFIX).size()) << "with the error text";
}

TEST_F(ReachabilityTest, ASilentServerEndsByTheTimeLimit) {
  LoopbackServer silent(200, /*silent=*/true);
  MakeService(silent.Url());
  const double seconds = RunUntilDone();
  EXPECT_FALSE(InternetReachabilityService::IsChecking()) << "ended within " << seconds << " s";
  EXPECT_FALSE(InternetReachabilityService::IsInternetReachable());
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("imed out"), std::string::npos) << failures_[0];
  EXPECT_GE(seconds, 2.9) << "it waited for the limit, not less";
}

TEST_F(ReachabilityTest, ChecksInOneFrameSendOneRequestAndLaterOnesRunAgain) {
  LoopbackServer server(204);
  MakeService(server.Url());
  Frames(1);  // the first frame's check is in flight
  InternetReachabilityService::CheckConnection();
  InternetReachabilityService::CheckConnection();
  RunUntilDone();
  EXPECT_EQ(server.Requests(), 1);
  InternetReachabilityService::CheckConnection();
  RunUntilDone();
  EXPECT_EQ(server.Requests(), 2);
  EXPECT_TRUE(InternetReachabilityService::IsInternetReachable());
}

TEST_F(ReachabilityTest, DestructionMidCheckKeepsTheResultAndFreesTheNextCheck) {
  LoopbackServer silent(200, /*silent=*/true);
  InternetReachabilityService* first = MakeService(silent.Url());
  Frames(1);
  ASSERT_TRUE(InternetReachabilityService::IsChecking());
  GameObject::DestroyImmediate(first->gameObject());
  EXPECT_FALSE(InternetReachabilityService::IsChecking());
  EXPECT_FALSE(InternetReachabilityService::IsInternetReachable());

  LoopbackServer server(404);
  MakeService(server.Url());
  RunUntilDone();
  EXPECT_TRUE(InternetReachabilityService::IsInternetReachable()) << "a later check ran";
  EXPECT_TRUE(failures_.empty()) << "the cut check logs nothing";
}

}  // namespace
