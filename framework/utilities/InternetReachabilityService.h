#pragma once
// Can the device reach the internet right now? One small GET to a fixed
// endpoint answers it: any HTTP response, error statuses included, means
// reachable; a network failure (no route, refused, no name, TLS refused,
// nothing within the time limit) means not. The result is a static flag; a
// check runs when the component starts and whenever CheckConnection asks.
//
// The request is the platform's (Engine::HttpProbe: libcurl on a worker thread
// on the desktop, the browser's fetch on the web), so the frame never waits
// for it (setting up TLS loads the certificate store, which takes tens of
// milliseconds); the component looks at it once a frame. Certificates and host
// names are verified; the limit covers the whole request, name lookup and
// connection included.
//
// A check cut short by the component's destruction clears the in-flight flag
// and leaves the result as it was, so later checks still run.
#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/platform/HttpProbe.h"

namespace Halvik::Utilities {

class InternetReachabilityService : public Engine::Component {
 public:
  // Answers GET with an empty 204 and nothing else.
  static constexpr const char* DEFAULT_ENDPOINT = "https://connectivitycheck.gstatic.com/generate_204";
  static constexpr long TIMEOUT_MS = 3000;
  // Start of the log line of a failed check; the transfer's error text follows.
  static constexpr const char* LOG_PREFIX = "Internet not reachable: ";

  InternetReachabilityService();
  ~InternetReachabilityService() override;
  const char* TypeName() const override { return "InternetReachabilityService"; }

  // The address the check asks; set before the first frame to take effect there.
  std::string m_Endpoint = DEFAULT_ENDPOINT;
  // A PEM file of certificates to trust instead of the system's store (a
  // back end with its own authority); empty for the system's.
  std::string m_CaFile;

  static InternetReachabilityService* Instance() { return Instance_.Get(); }
  // Result of the last completed check; false until one has completed.
  static bool IsInternetReachable() { return IsInternetReachable_; }
  static bool IsChecking() { return _IsChecking; }
  // Starts a check unless one is in flight; the result arrives in a later frame.
  static void CheckConnection();
  // Back to a fresh process: no instance, no check, not reachable.
  static void ResetState();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  Engine::Task Check();

  static inline Engine::Ref<InternetReachabilityService> Instance_;
  static inline bool _IsChecking = false;
  static inline bool IsInternetReachable_ = false;
  std::shared_ptr<Engine::HttpProbe> _probe;  // the check in flight, if any
};

}  // namespace Halvik::Utilities
