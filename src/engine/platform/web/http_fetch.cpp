// The HTTP client in a browser: each GET is one emscripten_fetch on the page's own network stack
// (no worker thread). The browser follows redirects itself and offers only a total time limit, so
// the connect and low-speed limits of HttpOptions have no meaning here. Completions arrive from the
// browser's event loop between frames and wait in `finished` for pump, like the desktop's.
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <map>

#include "engine/http.h"
#include "engine/http_request.h"
#include "engine/log.h"

namespace eng {
namespace {

constexpr long kTotalTimeoutSeconds = 30;
constexpr std::size_t kMaxBodyBytes = 8u * 1024u * 1024u;

}  // namespace

struct HttpRequest : http::Request {
  using http::Request::Request;
  std::size_t maxBody = kMaxBodyBytes;
  bool overCap = false;  // closed by pump, outside the browser's callback
};

struct HttpClient::Impl {
  std::map<emscripten_fetch_t*, std::unique_ptr<HttpRequest>> active;
  std::deque<std::unique_ptr<HttpRequest>> finished;
  std::size_t pending = 0;
  std::uint64_t generation = 0;
  HttpClient::Observer observer;

  static void onDone(emscripten_fetch_t* fetch) { static_cast<Impl*>(fetch->userData)->complete(fetch); }
  static void onProgress(emscripten_fetch_t* fetch) {
    auto* impl = static_cast<Impl*>(fetch->userData);
    auto it = impl->active.find(fetch);
    if (it != impl->active.end() && fetch->dataOffset + fetch->numBytes > it->second->maxBody)
      it->second->overCap = true;
  }

  // A reply, an error, a time-out or a close: the request leaves `active` for `finished`.
  void complete(emscripten_fetch_t* fetch) {
    auto it = active.find(fetch);
    if (it == active.end()) return;
    std::unique_ptr<HttpRequest> request = std::move(it->second);
    active.erase(it);
    HttpResponse& r = request->response;
    const bool closed = fetch->status == static_cast<unsigned short>(-1);
    r.status = closed ? 0 : fetch->status;
    if (!closed && fetch->numBytes > request->maxBody)
      r.error = "reply body larger than the limit of " + std::to_string(request->maxBody) + " bytes";
    if (!closed && r.error.empty() && fetch->readyState == 4 && r.status != 0) {
      r.succeeded = true;  // any status code
      const auto* data = reinterpret_cast<const std::uint8_t*>(fetch->data);
      if (data != nullptr) r.body.assign(data, data + fetch->numBytes);
    } else {
      r.succeeded = false;
      if (r.error.empty()) r.error = "no reply (network error, time-out or refused)";
      logInfo("http: GET %s failed: %s", request->url.c_str(), r.error.c_str());
    }
    finished.push_back(std::move(request));
    if (!closed) emscripten_fetch_close(fetch);
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() { shutdown(); }

HttpClient& HttpClient::shared() {
  static HttpClient client;
  return client;
}

void HttpClient::get(std::string url, Handler handler, std::weak_ptr<const void> guard, HttpOptions options) {
  auto request = std::make_unique<HttpRequest>(std::move(url), std::move(handler), std::move(guard));
  request->maxBody = options.maxBodyBytes != 0 ? options.maxBodyBytes : kMaxBodyBytes;
  if (impl_->observer) impl_->observer(request->url, nullptr);
  ++impl_->pending;
  if (!http::acceptAddress(*request)) {
    impl_->finished.push_back(std::move(request));
    return;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(
      (options.totalTimeoutSeconds > 0 ? options.totalTimeoutSeconds : kTotalTimeoutSeconds) * 1000);
  attr.userData = impl_.get();
  attr.onsuccess = &Impl::onDone;
  attr.onerror = &Impl::onDone;
  attr.onprogress = &Impl::onProgress;
  // The request is in `active` before any callback can run: they come from the event loop.
  HttpRequest* raw = request.get();
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, raw->url.c_str());
  if (fetch == nullptr) {
    request->response.error = "could not start the request";
    impl_->finished.push_back(std::move(request));
    return;
  }
  impl_->active.emplace(fetch, std::move(request));
}

void HttpClient::pump() {
  // Replies over the limit are cut off here, never inside the browser's own callback.
  for (auto it = impl_->active.begin(); it != impl_->active.end();) {
    emscripten_fetch_t* fetch = it->first;
    HttpRequest& request = *it->second;
    ++it;  // closing runs onDone, which moves this request out of `active`
    if (!request.overCap) continue;
    request.response.error = "reply body larger than the limit of " + std::to_string(request.maxBody) + " bytes";
    emscripten_fetch_close(fetch);
  }
  std::deque<std::unique_ptr<HttpRequest>> batch;
  batch.swap(impl_->finished);
  const std::uint64_t generation = impl_->generation;
  for (std::unique_ptr<HttpRequest>& request : batch) {
    if (impl_->generation != generation) return;  // shut down by an earlier handler
    --impl_->pending;
    http::deliver(*request, impl_->observer);
  }
}

void HttpClient::shutdown() {
  ++impl_->generation;
  std::map<emscripten_fetch_t*, std::unique_ptr<HttpRequest>> active;
  active.swap(impl_->active);
  for (auto& entry : active) emscripten_fetch_close(entry.first);  // its onDone finds nothing
  impl_->finished.clear();
  impl_->pending = 0;
}

void HttpClient::setObserver(Observer observer) { impl_->observer = std::move(observer); }

std::size_t HttpClient::pendingCount() const { return impl_->pending; }

}  // namespace eng
