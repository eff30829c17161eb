#pragma once
// Does a server answer HTTP? One GET, started now and looked at once a frame:
// any response, error statuses included, means it answered; a network failure
// (no route, refused, no name, TLS refused, nothing within the time limit)
// means it did not. Starting and polling never block the caller.
//
// Desktop: libcurl on a worker thread (HttpProbeCurl.cpp), certificates and
// host names verified, the limit covering the whole request. Browser: the
// page's fetch, cut off by an AbortController at the limit (HttpProbeWeb.cpp).
//
// Usage:
//   std::shared_ptr<HttpProbe> probe = HttpProbe::Start(url, {.timeoutMs = 3000});
//   ... each frame: if (probe->Done()) { probe->Reachable(); probe->Error(); }
//   probe->Stop();  // no longer interested; never waits for the transfer
#include <memory>
#include <string>

namespace Engine {

struct HttpProbeOptions {
  long timeoutMs = 3000;
  // A PEM file of certificates to trust instead of the system's store; empty
  // for the system's. The browser always uses its own.
  std::string caFile;
};

class HttpProbe {
 public:
  static std::shared_ptr<HttpProbe> Start(const std::string& url, const HttpProbeOptions& options);
  virtual ~HttpProbe() = default;
  // True once the request has an answer or has failed.
  virtual bool Done() const = 0;
  // Valid once Done: whether the server answered, and if not, why.
  virtual bool Reachable() const = 0;
  virtual std::string Error() const = 0;
  // Gives up on the request; Done may stay false.
  virtual void Stop() = 0;
};

}  // namespace Engine
