// HTTP client on libcurl's multi interface (opened at the first request), driven by one worker thread.
//
// Requests move between three places: `incoming` (queued by get, waiting for the worker),
// the worker's own table of transfers, and `finished` (waiting for pump on the main thread).
// A request's handler is only ever run or destroyed on the thread that calls get, pump and
// shutdown: the worker hands back every request it took, finished or cancelled, so captured
// nodes are never released on the worker.
#include "engine/http.h"
#include "engine/http_request.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "engine/log.h"

namespace eng {
namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTotalTimeoutSeconds = 30;
constexpr std::size_t kMaxBodyBytes = 8u * 1024u * 1024u;
constexpr long kMaxRedirects = 5;
// Abort a transfer that moves fewer than this many bytes a second for this long.
constexpr long kLowSpeedBytes = 16;
constexpr long kLowSpeedSeconds = 15;
constexpr int kPollMillis = 250;

}  // namespace

struct HttpRequest : http::Request {
  using http::Request::Request;
  HttpOptions options;

  // Worker side.
  CURL* easy = nullptr;
  std::size_t maxBody = kMaxBodyBytes;
  bool overCap = false;
  char errorText[CURL_ERROR_SIZE] = {};
};

struct HttpClient::Impl {
  mutable std::mutex mutex;
  std::deque<std::unique_ptr<HttpRequest>> incoming;
  std::deque<std::unique_ptr<HttpRequest>> finished;
  std::deque<std::unique_ptr<HttpRequest>> cancelled;  // handed back by a stopping worker
  std::size_t pending = 0;   // asked for and not yet run or dropped
  std::uint64_t generation = 0;  // bumped by shutdown: pump stops running an older batch
  std::thread worker;
  CURLM* multi = nullptr;
  std::atomic<bool> stopping{false};
  HttpClient::Observer observer;  // main thread only

  void startWorker();
  void run();
  void configure(HttpRequest& request);
  void complete(HttpRequest& request, CURLcode result);
};

namespace {

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* request = static_cast<HttpRequest*>(user);
  std::size_t n = size * count;
  std::vector<std::uint8_t>& body = request->response.body;
  if (body.size() + n > request->maxBody) {
    request->overCap = true;
    return 0;  // anything but n ends the transfer with a write error
  }
  body.insert(body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
  return n;
}

// Called by curl during transfers: a non-zero return aborts the transfer at once.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// libcurl, opened when the first request is made rather than with the program: a run that asks
// for nothing never loads it and the libraries it brings (about 10 ms of a start here).
struct Curl {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  bool ready = false;
  std::string error;  // why it is not ready
};

const Curl& curl() {
  static const Curl loaded = [] {
    Curl c;
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);  // kept open to the end
    if (library == nullptr) {
      const char* why = ::dlerror();
      c.error = std::string("libcurl is not available: ") + (why != nullptr ? why : "?");
      logWarn("http: %s", c.error.c_str());
      return c;
    }
    auto load = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
      if (function == nullptr) c.error = std::string("libcurl has no ") + name;
      return function != nullptr;
    };
    c.ready = true
        && load(c.global_init, "curl_global_init")
        && load(c.easy_init, "curl_easy_init")
        && load(c.easy_setopt, "curl_easy_setopt")
        && load(c.easy_getinfo, "curl_easy_getinfo")
        && load(c.easy_strerror, "curl_easy_strerror")
        && load(c.easy_cleanup, "curl_easy_cleanup")
        && load(c.multi_init, "curl_multi_init")
        && load(c.multi_add_handle, "curl_multi_add_handle")
        && load(c.multi_remove_handle, "curl_multi_remove_handle")
        && load(c.multi_perform, "curl_multi_perform")
        && load(c.multi_info_read, "curl_multi_info_read")
        && load(c.multi_poll, "curl_multi_poll")
        && load(c.multi_wakeup, "curl_multi_wakeup")
        && load(c.multi_cleanup, "curl_multi_cleanup");
    if (!c.ready) logWarn("http: %s", c.error.c_str());
    else c.global_init(CURL_GLOBAL_DEFAULT);
    return c;
  }();
  return loaded;
}

}  // namespace

void HttpClient::Impl::configure(HttpRequest& request) {
  const HttpOptions& o = request.options;
  request.maxBody = o.maxBodyBytes != 0 ? o.maxBodyBytes : kMaxBodyBytes;
  CURL* easy = request.easy;
  curl().easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl().easy_setopt(easy, CURLOPT_MAXREDIRS, o.maxRedirects >= 0 ? o.maxRedirects : kMaxRedirects);
  curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, o.connectTimeoutSeconds > 0 ? o.connectTimeoutSeconds : kConnectTimeoutSeconds);
  curl().easy_setopt(easy, CURLOPT_TIMEOUT, o.totalTimeoutSeconds > 0 ? o.totalTimeoutSeconds : kTotalTimeoutSeconds);
  curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, o.lowSpeedBytes > 0 ? o.lowSpeedBytes : kLowSpeedBytes);
  curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, o.lowSpeedSeconds > 0 ? o.lowSpeedSeconds : kLowSpeedSeconds);
  curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBody));
  curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // the cap applies to the decoded body
  curl().easy_setopt(easy, CURLOPT_USERAGENT, "TinkerKitchen/1.0");
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from the resolver in a threaded program
  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, &request);
  curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl().easy_setopt(easy, CURLOPT_XFERINFODATA, &stopping);
  curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorText);
  curl().easy_setopt(easy, CURLOPT_PRIVATE, &request);
}

void HttpClient::Impl::complete(HttpRequest& request, CURLcode result) {
  HttpResponse& r = request.response;
  curl().easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &r.status);
  if (result == CURLE_OK) {
    r.succeeded = true;
    return;
  }
  r.succeeded = false;
  r.body.clear();  // a partial body is no answer
  if (request.overCap || result == CURLE_FILESIZE_EXCEEDED) {
    r.error = "reply body larger than the limit of " + std::to_string(request.maxBody) + " bytes";
  } else if (request.errorText[0] != '\0') {
    r.error = request.errorText;
  } else {
    r.error = curl().easy_strerror(result);
  }
  logInfo("http: GET %s failed: %s", request.url.c_str(), r.error.c_str());
}

void HttpClient::Impl::run() {
  std::map<CURL*, std::unique_ptr<HttpRequest>> active;
  for (;;) {
    std::deque<std::unique_ptr<HttpRequest>> fresh;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      fresh.swap(incoming);
    }
    for (std::unique_ptr<HttpRequest>& request : fresh) {
      request->easy = curl().easy_init();
      if (request->easy == nullptr) {
        request->response.error = "could not start the request";
        std::lock_guard lock(mutex);
        finished.push_back(std::move(request));
        continue;
      }
      configure(*request);
      curl().multi_add_handle(multi, request->easy);
      CURL* key = request->easy;
      active.emplace(key, std::move(request));
    }

    int running = 0;
    curl().multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl().multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto it = active.find(message->easy_handle);
      if (it == active.end()) continue;
      std::unique_ptr<HttpRequest> request = std::move(it->second);
      active.erase(it);
      complete(*request, message->data.result);
      curl().multi_remove_handle(multi, request->easy);
      curl().easy_cleanup(request->easy);
      request->easy = nullptr;
      std::lock_guard lock(mutex);
      finished.push_back(std::move(request));
    }
    // Sleeps until a socket is ready, a timeout of curl's is due, or get/shutdown wakes it.
    curl().multi_poll(multi, nullptr, 0, kPollMillis, nullptr);
  }
  std::lock_guard lock(mutex);
  for (auto& [easy, request] : active) {
    curl().multi_remove_handle(multi, easy);
    curl().easy_cleanup(easy);
    request->easy = nullptr;
    cancelled.push_back(std::move(request));
  }
}

void HttpClient::Impl::startWorker() {
  // Called with mutex held.
  if (worker.joinable()) return;
  multi = curl().multi_init();
  stopping = false;
  worker = std::thread([this] { run(); });
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() { shutdown(); }

HttpClient& HttpClient::shared() {
  static HttpClient client;
  return client;
}

void HttpClient::get(std::string url, Handler handler, std::weak_ptr<const void> guard, HttpOptions options) {
  auto request = std::make_unique<HttpRequest>(std::move(url), std::move(handler), std::move(guard));
  request->options = options;
  if (impl_->observer) impl_->observer(request->url, nullptr);

  std::lock_guard lock(impl_->mutex);
  ++impl_->pending;
  if (!http::acceptAddress(*request)) {
    impl_->finished.push_back(std::move(request));
    return;
  }
  if (!curl().ready) {
    request->response.error = curl().error;
    impl_->finished.push_back(std::move(request));
    return;
  }
  impl_->incoming.push_back(std::move(request));
  impl_->startWorker();
  curl().multi_wakeup(impl_->multi);
}

void HttpClient::pump() {
  std::deque<std::unique_ptr<HttpRequest>> batch;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(impl_->mutex);
    batch.swap(impl_->finished);
    generation = impl_->generation;
  }
  for (std::unique_ptr<HttpRequest>& request : batch) {
    {
      std::lock_guard lock(impl_->mutex);
      if (impl_->generation != generation) return;  // shut down by an earlier handler
      --impl_->pending;
    }
    http::deliver(*request, impl_->observer);
  }
}

void HttpClient::shutdown() {
  std::thread worker;
  {
    std::lock_guard lock(impl_->mutex);
    ++impl_->generation;
    impl_->stopping = true;
    if (impl_->multi != nullptr) curl().multi_wakeup(impl_->multi);
    worker.swap(impl_->worker);
  }
  if (worker.joinable()) worker.join();
  std::deque<std::unique_ptr<HttpRequest>> dropped;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->multi != nullptr) curl().multi_cleanup(impl_->multi);
    impl_->multi = nullptr;
    for (auto* queue : {&impl_->incoming, &impl_->finished, &impl_->cancelled}) {
      for (auto& request : *queue) dropped.push_back(std::move(request));
      queue->clear();
    }
    impl_->pending = 0;
  }
  // Destroyed here, outside the lock: a handler may hold the last reference to a node.
  dropped.clear();
}

void HttpClient::setObserver(Observer observer) { impl_->observer = std::move(observer); }

std::size_t HttpClient::pendingCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->pending;
}

}  // namespace eng
