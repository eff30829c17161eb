/*
 * Polls a network probe from a coroutine and publishes the outcome through static state. Awake
 * registers the component, Start requests the first check, and CheckConnection launches Check on
 * the registered instance.
 */
#include "framework/utilities/InternetReachabilityService.h"

#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/platform/HttpProbe.h"

namespace Halvik::Utilities {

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
  // The flag is static, so a check begun through one component also holds back requests made
  // through another.
  if (!self || _IsChecking) return;
  _IsChecking = true;
  Engine::Tasks::Start(self, self->Check());
}

Engine::Task InternetReachabilityService::Check() {
  _probe = Engine::HttpProbe::Start(m_Endpoint, {.timeoutMs = TIMEOUT_MS, .caFile = m_CaFile});
  while (!_probe->Done()) co_await Engine::NextFrame();
  if (!_probe->Reachable()) Engine::Log::Info(LOG_PREFIX + _probe->Error());
  // Read before the reset below, which drops the probe.
  IsInternetReachable_ = _probe->Reachable();
  _probe.reset();
  _IsChecking = false;
}

void InternetReachabilityService::OnDestroy() {
  // Set only while this component's own check runs, so destroying an idle one leaves the shared
  // flag alone.
  if (_probe) {
    // Cut short: the result stays as it was, and the next check may run.
    _probe->Stop();
    _probe.reset();
    _IsChecking = false;
  }
  // A later component may have registered itself since; its registration must survive.
  if (Instance_.Get() == this) Instance_ = nullptr;
}

}  // namespace Halvik::Utilities
