// HTTP client against a real server on 127.0.0.1: replies, failures, limits, guards and
// shutdown with requests in flight.
#include "engine/http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support.h"

using eng::HttpClient;
using eng::HttpOptions;
using eng::HttpResponse;
using namespace std::chrono_literals;

namespace {

class LocalServer {
 public:
  LocalServer() {
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    // Each hop redirects to the number below it, so /hop/5 takes five redirects before it arrives
    // at /hop/0.
    server_.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("arrived", "text/plain");
      } else {
        res.set_redirect("/hop/" + std::to_string(left - 1));
      }
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    // Sends a body whose length is declared in the header, so a client can refuse it before
    // receiving any of it.
    server_.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "application/octet-stream");
    });
    // Sends a body without declaring its length, so a limit can only be enforced by counting what
    // arrives. A total of 1001 goes out as 300, 300, 300 and 101 bytes.
    server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      std::size_t total = std::stoul(req.matches[1]);
      res.set_chunked_content_provider("application/octet-stream", [total](std::size_t offset, httplib::DataSink& sink) {
        std::string piece(std::min<std::size_t>(300, total - offset), 'c');
        sink.write(piece.data(), piece.size());
        if (offset + piece.size() >= total) sink.done();
        return true;
      });
    });
    server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
        // Waits in 5 ms steps, 100 of them, so that the server's teardown is noticed quickly
        // instead of after the full half second.
        for (int i = 0; i < 100 && !released_; ++i) std::this_thread::sleep_for(5ms);
        sink.write("x", 1);  // a byte every half second
        if (released_) sink.done();
        return true;
      });
    });
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // Tells the test that the request has reached the server, so a shutdown can be timed to
      // happen while it is in flight.
      stalled_ = true;
      auto until = std::chrono::steady_clock::now() + 20s;
      while (!released_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
      res.set_content("late", "text/plain");
    });
    // The port is bound before the listening thread starts, so url() has the real number as soon
    // as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LocalServer() {
    // The flag goes up first so that handlers still waiting in /stall or /trickle leave their
    // loops; otherwise stopping and joining could wait for them.
    released_ = true;
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  bool stalled() const { return stalled_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Both flags are atomic because the server's handler threads and the test's thread share them.
  std::atomic<bool> stalled_{false};
  std::atomic<bool> released_{false};
};

// Pumps the client on this thread until nothing is pending (or a generous limit passes).
void pumpUntilIdle(HttpClient& client) {
  auto until = std::chrono::steady_clock::now() + 20s;
  while (client.pendingCount() > 0 && std::chrono::steady_clock::now() < until) {
    // Handlers run inside this call, on the thread that pumps.
    client.pump();
    std::this_thread::sleep_for(2ms);
  }
}

class HttpTest : public ::testing::Test {
 protected:
  HttpTest() {
    // The server is on this machine: a proxy from the environment must not carry the requests.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::unsetenv(name);
    }
  }

  testing_support::LogCapture log;  // failures log a line; keep them out of the test output
  LocalServer server;
  // Declared last and so destroyed first: the client is gone before the server it talks to and
  // before the log capture.
  HttpClient client;
};

TEST_F(HttpTest, RepliesAndFailuresReachTheHandlerOnTheCallingThread) {
  struct Case {
    std::string url;
    HttpOptions options;
    bool succeeded;
    long status;
    std::string body;       // for successes
    std::string errorPart;  // for failures
  };
  // The rows sit on both sides of the limits: five redirects pass by default and six do not, 1000
  // bytes pass a limit of 1000 and 1001 do not, and 8388609 is one above the default body limit.
  // Error parts such as "onnect" omit the first letter so that its case does not matter.
  const Case cases[] = {
      {server.url("/ok"), {}, true, 200, "hello", ""},
      {server.url("/missing"), {}, true, 404, "not here", ""},  // a transfer that completed
      {server.url("/hop/5"), {}, true, 200, "arrived", ""},
      {server.url("/hop/6"), {}, false, 0, "", "redirect"},
      {server.url("/hop/1"), {.maxRedirects = 0}, false, 0, "", "redirect"},
      {server.url("/to-file"), {}, false, 0, "", "file"},  // never follows into another scheme
      {server.url("/sized/1000"), {.maxBodyBytes = 1000}, true, 200, std::string(1000, 'b'), ""},
      {server.url("/sized/1001"), {.maxBodyBytes = 1000}, false, 0, "", "larger than the limit of 1000"},
      {server.url("/chunked/1001"), {.maxBodyBytes = 1000}, false, 0, "", "larger than the limit of 1000"},
      {server.url("/sized/8388609"), {}, false, 0, "", "larger than the limit of 8388608"},
      {server.url("/stall"), {.totalTimeoutSeconds = 1}, false, 0, "", "imed out"},
      {server.url("/trickle"), {.lowSpeedBytes = 100, .lowSpeedSeconds = 1}, false, 0, "", "too slow"},
      {"http://127.0.0.1:1/nothing-listens", {}, false, 0, "", "onnect"},
      {"file:///etc/hostname", {}, false, 0, "", "only http and https"},
      {"ftp://127.0.0.1/x", {}, false, 0, "", "only http and https"},
      {"", {}, false, 0, "", "only http and https"},
  };
  const auto mainThread = std::this_thread::get_id();
  // One slot per case, sized before the requests start so the slots do not move. An empty optional
  // means that no handler ran for that case.
  std::vector<std::optional<HttpResponse>> got(std::size(cases));
  // All requests are started before the first pump, so replies may come in any order; the index is
  // captured by value to put each one in its own slot.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    client.get(cases[i].url, [&, i](const HttpResponse& r) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      got[i] = r;
    }, {}, cases[i].options);
  }
  pumpUntilIdle(client);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ASSERT_TRUE(got[i].has_value()) << c.url;
    const HttpResponse& r = *got[i];
    EXPECT_EQ(r.succeeded, c.succeeded) << c.url << ": " << r.error;
    if (c.succeeded) {
      EXPECT_EQ(r.status, c.status) << c.url;
      EXPECT_EQ(std::string(r.body.begin(), r.body.end()), c.body) << c.url;
      EXPECT_EQ(r.error, "") << c.url;
    } else {
      // A failure delivers no part of the body, even when some bytes had arrived before the limit
      // or timeout struck.
      EXPECT_TRUE(r.body.empty()) << c.url;
      EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.url << ": " << r.error;
    }
  }
}

// The third argument of get() is a guard that the client watches without keeping it alive. If it
// is gone when the reply is due, the handler is skipped, while a request made without a guard
// still runs its handler.
TEST_F(HttpTest, AHandlerWhoseTargetWasReleasedDoesNotRun) {
  auto released = std::make_shared<int>(1);
  auto kept = std::make_shared<int>(2);
  int ranReleased = 0, ranKept = 0, ranUnguarded = 0;
  client.get(server.url("/ok"), [&](const HttpResponse&) { ++ranReleased; }, released);
  client.get(server.url("/ok"), [&](const HttpResponse&) { ++ranKept; }, kept);
  client.get(server.url("/ok"), [&](const HttpResponse&) { ++ranUnguarded; });
  // Handlers run only while pumping, so releasing the target before the first pump is early enough
  // even if the reply has already arrived.
  released.reset();  // the node went away before the reply
  pumpUntilIdle(client);
  EXPECT_EQ(ranReleased, 0);
  EXPECT_EQ(ranKept, 1);
  EXPECT_EQ(ranUnguarded, 1);
}

TEST_F(HttpTest, AHandlerThatHoldsItsTargetKeepsItAliveUntilItRuns) {
  auto target = std::make_shared<std::string>("sprite");
  std::weak_ptr<std::string> watch = target;
  std::string seen;
  // The lambda owns a reference of its own, so the string outlives the reset below until the
  // client destroys the handler.
  client.get(server.url("/ok"), [target, &seen](const HttpResponse& r) { seen = *target + ":" + std::string(r.body.begin(), r.body.end()); });
  target.reset();
  EXPECT_FALSE(watch.expired());
  pumpUntilIdle(client);
  EXPECT_EQ(seen, "sprite:hello");
  EXPECT_TRUE(watch.expired());  // released once the handler ran
}

TEST_F(HttpTest, ShutdownWithARequestInFlightEndsPromptlyAndRunsNoHandler) {
  int ran = 0;
  auto holder = std::make_shared<int>(0);
  std::weak_ptr<int> watch = holder;
  client.get(server.url("/stall"), [&ran, holder](const HttpResponse&) { ++ran; });
  client.get(server.url("/ok"), [&ran](const HttpResponse&) { ++ran; });
  // From here the handler holds the only reference, so the weak pointer expiring proves that the
  // handler was destroyed.
  holder.reset();
  auto until = std::chrono::steady_clock::now() + 10s;
  while (!server.stalled() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
  ASSERT_TRUE(server.stalled());
  std::this_thread::sleep_for(50ms);  // let /ok finish: a finished, unpumped reply is dropped too

  auto before = std::chrono::steady_clock::now();
  client.shutdown();
  // Finishing well under the stall time shows that the transfer was cancelled, not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);  // the server stalls for 20 s
  EXPECT_EQ(client.pendingCount(), 0u);
  EXPECT_TRUE(watch.expired());  // the cancelled handler was destroyed
  // A pump after the shutdown must find nothing to deliver, neither the cancelled request nor the
  // reply that had finished.
  client.pump();
  EXPECT_EQ(ran, 0);

  // The client works again after a shutdown.
  std::string body;
  client.get(server.url("/ok"), [&](const HttpResponse& r) { body.assign(r.body.begin(), r.body.end()); });
  pumpUntilIdle(client);
  EXPECT_EQ(body, "hello");
}

TEST_F(HttpTest, AHandlerMayAskAgainOrShutTheClientDown) {
  std::vector<std::string> order;
  // The second request is made from inside pump(). It counts as pending, so the loop keeps pumping
  // until its reply has come too.
  client.get(server.url("/ok"), [&](const HttpResponse&) {
    order.push_back("first");
    client.get(server.url("/missing"), [&](const HttpResponse& r) { order.push_back(std::to_string(r.status)); });
  });
  pumpUntilIdle(client);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "404"}));

  int ran = 0;
  // The first handler to run shuts the client down while the other replies may be waiting in the
  // same batch; those must be dropped, not delivered.
  for (int i = 0; i < 3; ++i) client.get(server.url("/ok"), [&](const HttpResponse&) { ++ran; client.shutdown(); });
  auto until = std::chrono::steady_clock::now() + 10s;
  // The loop ends on the first handler and not on an idle client, with a time limit in case no
  // reply comes.
  while (ran == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(20ms);  // let all three finish, then pump them in one batch
    client.pump();
  }
  EXPECT_EQ(ran, 1);  // no handler ran after the shutdown
}

}  // namespace
