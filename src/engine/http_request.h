// Internal to the HTTP backends (libcurl on the desktop, the browser's fetch): what every request
// keeps whatever carries it, how get takes it in, and how pump hands it back on the main thread.
#pragma once
#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "engine/http.h"
#include "engine/log.h"

namespace eng::http {

struct Request {
  std::string url;
  HttpClient::Handler handler;
  std::weak_ptr<const void> guard;
  bool guarded = false;  // a guard was given (an expired one too)
  HttpResponse response;

  Request(std::string address, HttpClient::Handler h, std::weak_ptr<const void> g)
      : url(std::move(address)), handler(std::move(h)), guard(std::move(g)) {
    // A weak_ptr that was never given is owner-equivalent to an empty one; an expired one is not.
    std::weak_ptr<const void> none;
    guarded = guard.owner_before(none) || none.owner_before(guard);
  }
};

// False, with the response's error set and one line logged, for an address get must not fetch
// (only http and https are).
inline bool acceptAddress(Request& request) {
  auto startsWith = [&](const char* scheme) {
    const std::size_t n = std::strlen(scheme);
    return request.url.size() > n && strncasecmp(request.url.c_str(), scheme, n) == 0;
  };
  if (startsWith("http://") || startsWith("https://")) return true;
  request.response.error = "refused: only http and https addresses are fetched";
  logWarn("http: refused to GET %s: not an http or https address", request.url.c_str());
  return false;
}

// One finished request in pump: the observer sees it, then its handler runs unless its guard
// has expired (its node was released).
inline void deliver(const Request& request, const HttpClient::Observer& observer) {
  if (observer) observer(request.url, &request.response);
  if (request.guarded && request.guard.expired()) {
    logDebug("http: the target of %s is gone; its handler is dropped", request.url.c_str());
    return;
  }
  if (request.handler) request.handler(request.response);
}

}  // namespace eng::http
