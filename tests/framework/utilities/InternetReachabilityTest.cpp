// The reachability check against servers of its own on 127.0.0.1: no
// internet needed.
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/utilities/InternetReachabilityService.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Loopback.h"

namespace {

using namespace Engine;
using Halvik::Utilities::InternetReachabilityService;

// A listening socket on a free loopback port. It answers each request with
// the given status, or never answers when silent; it counts the requests.
class LoopbackServer {
 public:
  // Binds first, so the port is known when the constructor returns and the URL can be built. The
  // thread starts in the body, once all the members it uses are initialised.
  explicit LoopbackServer(int status, bool silent = false) : status_(status), silent_(silent) {
    fd_ = TestSupport::BindLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters: the client list has no lock and belongs to the serving thread until the
  // join, so the sockets may be closed only afterwards. Closing the listening socket earlier would
  // pull it away from a poll in progress.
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
    int port = 0;
    // The bind writes the chosen port into the variable, so it has to come before the URL is put
    // together.
    close(TestSupport::BindLoopback(port, false));
    return "http://127.0.0.1:" + std::to_string(port) + "/";
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms limit lets the loop look at the stop flag regularly. Waiting in accept alone
      // would block the destructor's join until another client came.
      if (poll(&p, 1, 20) <= 0) continue;
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      // Connections stay open until the server is destroyed. A silent server depends on this:
      // closing the socket would tell the client at once that no answer is coming, and the time
      // limit would not be tested.
      clients_.push_back(c);
      char buf[2048];
      std::string request;
      // Read up to the end of the headers.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        // Headers may arrive in several pieces, and each may take up to a second. Giving up leaves
        // only the inner loop, so the connection is still counted below.
        if (poll(&q, 1, 1000) <= 0) break;
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      // Counted before the reply goes out, so a client that has its answer finds the number
      // already raised. The counter is atomic because the test's thread reads it while this one
      // writes.
      ++requests_;
      if (silent_) continue;
      const std::string body = "server error";
      const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " Whatever\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      // Without MSG_NOSIGNAL, sending to a client that has already hung up would raise SIGPIPE and
      // end the whole test process.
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


// The HTTPS server of TlsServer.py with a fresh self-signed certificate for
// the given subject names; skipped where python3 or openssl is missing.
class TlsServer {
 public:
  // Makes a certificate, starts the Python server and waits for it to print its port. If a step on
  // the way fails, the port stays 0, which is how a test learns that it has to skip.
  explicit TlsServer(const std::string& subjectAltName) {
    // The process id separates test runs going on at the same time, and the counter separates
    // several servers within one run.
    dir_ = std::filesystem::temp_directory_path() / ("ostra-tls-" + std::to_string(getpid()) + "-" + std::to_string(++count_));
    std::filesystem::create_directories(dir_);
    cert_ = (dir_ / "cert.pem").string();
    const std::string key = (dir_ / "key.pem").string();
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=ostra-test -addext subjectAltName=" +
                             subjectAltName + " -keyout " + key + " -out " + cert_ + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return;
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, which is how the port gets
    // back here.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = std::string(OSTRA_SOURCE_DIR) + "/tests/framework/utilities/TlsServer.py";
    std::string python = "python3";
    char* argv[] = {python.data(), const_cast<char*>(script.c_str()), cert_.data(), const_cast<char*>(key.c_str()),
                    nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end before reading. Otherwise a child that died without
    // printing would never cause an end of file, and the read below would hang.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    int port = 0;
    if (pid_ && f && std::fscanf(f, "%d", &port) == 1) port_ = port;
    if (f) std::fclose(f);
  }
  ~TlsServer() {
    // A pid of 0 means no child was started. It must not reach kill, where 0 stands for the
    // caller's whole process group.
    if (pid_) {
      kill(pid_, SIGTERM);
      // Waits until the server has exited, which leaves no zombie and ensures the directory with
      // its key and certificate is removed only after that.
      waitpid(pid_, nullptr, 0);
    }
    // With an error code passed in, a failed removal is ignored instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool Running() const { return port_ != 0; }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/generate_204"; }
  const std::string& Certificate() const { return cert_; }

 private:
  static inline int count_ = 0;
  std::filesystem::path dir_;
  std::string cert_;
  pid_t pid_ = 0;
  int port_ = 0;
};

// Collects the failure lines the service logs and drives its checks frame by frame. The service is
// asked through static functions, so tests create one, run it to its end and then read the shared
// answer.
class ReachabilityTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    logObserver_ = Log::AddObserver([this](LogLevel, std::string_view line) {
      if (line.starts_with(InternetReachabilityService::LOG_PREFIX)) failures_.emplace_back(line);
    });
  }
  void TearDown() override {
    // The observer holds a pointer to this fixture, so it is removed before the rest is torn down.
    Log::RemoveObserver(logObserver_);
    EngineTest::TearDown();
  }
  // A service asking url; its first frame starts the first check.
  InternetReachabilityService* MakeService(const std::string& url) {
    GameObject* o = GameObject::Create("Reachability");
    // Kept inactive while the endpoint is filled in, so the component does not start work before
    // it has the test's address.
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
    // The first pass runs unconditionally, because a new service begins its check only in its
    // first frame and would otherwise look finished already. The cap of 2000 rounds with at least
    // 5 ms of sleep each allows 10 seconds or more.
    for (int i = 0; i < 2000 && (i == 0 || InternetReachabilityService::IsChecking()); ++i) {
      Frames(1);
      // The servers answer in real time. Without the sleep the frames could be used up before a
      // reply had a chance to arrive.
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
  // If the wait had ended at the loop's cap, the check would still be in flight here. This tells a
  // working time limit from an endless wait.
  EXPECT_FALSE(InternetReachabilityService::IsChecking()) << "ended within " << seconds << " s";
  EXPECT_FALSE(InternetReachabilityService::IsInternetReachable());
  ASSERT_EQ(failures_.size(), 1u);
  // The first letter is left out so that both "Timed out" and "timed out" match.
  EXPECT_NE(failures_[0].find("imed out"), std::string::npos) << failures_[0];
  EXPECT_GE(seconds, 2.9) << "it waited for the limit, not less";
}

TEST_F(ReachabilityTest, ChecksInOneFrameSendOneRequestAndLaterOnesRunAgain) {
  LoopbackServer server(204);
  MakeService(server.Url());
  Frames(1);  // the first frame's check is in flight
  // Both calls come while a check is in flight and must be dropped, not queued: the server still
  // counts one request after the run. The call after completion brings it to two.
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
  // The check in flight is shared state that outlives the object. Were it not cleared here, the
  // next service would find a check still marked as running.
  GameObject::DestroyImmediate(first->GetGameObject());
  EXPECT_FALSE(InternetReachabilityService::IsChecking());
  EXPECT_FALSE(InternetReachabilityService::IsInternetReachable());

  // The silent server can never produce a positive result, so the one expected below has to come
  // from this second server.
  LoopbackServer server(404);
  MakeService(server.Url());
  RunUntilDone();
  EXPECT_TRUE(InternetReachabilityService::IsInternetReachable()) << "a later check ran";
  EXPECT_TRUE(failures_.empty()) << "the cut check logs nothing";
}

TEST_F(ReachabilityTest, CertificatesAndHostNamesAreVerified) {
  // Both certificates are self-signed and made the same way. They differ in the subject name, so
  // the third row can fail on the name alone although its certificate is trusted.
  TlsServer good("IP:127.0.0.1"), otherName("DNS:elsewhere.invalid");
  if (!good.Running() || !otherName.Running()) GTEST_SKIP() << "needs python3 and openssl for a local HTTPS server";
  struct Case {
    const char* what;
    // Held by reference, since a copy's destructor would stop the same process and delete the same
    // directory.
    const TlsServer& server;
    bool trustIt;
    bool reachable;
  } cases[] = {
      {"a certificate the system does not trust", good, false, false},
      {"a trusted certificate for this address", good, true, true},
      {"a trusted certificate for another name", otherName, true, false},
  };
  for (const Case& c : cases) {
    failures_.clear();
    InternetReachabilityService* s = MakeService(c.server.Url());
    // Set after the object became active but still in time, as the check starts only with the
    // first frame run below.
    if (c.trustIt) s->m_CaFile = c.server.Certificate();
    RunUntilDone();
    EXPECT_EQ(InternetReachabilityService::IsInternetReachable(), c.reachable) << c.what;
    EXPECT_EQ(failures_.size(), c.reachable ? 0u : 1u) << c.what;
    GameObject::DestroyImmediate(s->GetGameObject());
  }
}

}  // namespace
