// HTTP client: asynchronous GET on a worker thread; handlers run on the main thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct HttpResponse {
  bool succeeded = false;  // transfer completed (any status code)
  long status = 0;         // HTTP status, 0 when no reply came
  std::vector<std::uint8_t> body;
  std::string error;  // why it failed, empty on success
};

struct HttpOptions {  // zero values are the defaults
  long connectTimeoutSeconds = 0;  // 0: 10 s
  long totalTimeoutSeconds = 0;    // 0: 30 s
  std::size_t maxBodyBytes = 0;    // 0: 8 MiB
  long maxRedirects = -1;          // -1: 5
  long lowSpeedBytes = 0;          // abort below this many bytes a second...  0: 16
  long lowSpeedSeconds = 0;        // ... kept up for this long; 0: 15 s
};

class HttpClient {
 public:
  using Handler = std::function<void(const HttpResponse&)>;

  static HttpClient& shared();

  // Starts a GET of an http or https address (other schemes are refused, also after
  // redirects). The handler runs on the main thread inside pump(); when a guard is given and
  // has expired by then (its node was released), the handler is dropped.
  void get(std::string url, Handler handler, std::weak_ptr<const void> guard = {}, HttpOptions options = {});

  // Runs the handlers of finished requests; the director calls it once per frame.
  void pump();

  // Cancels what is in flight and joins the worker; handlers of cancelled requests never run
  // (also those of finished requests not yet pumped). A later get starts a new worker.
  void shutdown();

  // Requests asked for whose handler has not yet run (or been dropped).
  std::size_t pendingCount() const;

  // Sees every request on the main thread: with a null response when get is called, with the
  // response when pump takes it (before its handler runs or is dropped). Tests and the trace
  // use it; nullptr removes it.
  using Observer = std::function<void(const std::string& url, const HttpResponse* response)>;
  void setObserver(Observer observer);

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
