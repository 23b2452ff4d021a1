// A small web server on 127.0.0.1 for the tests of what the game fetches: the files of a folder,
// and the bad answers a server we do not control may give. Every request is counted by path.
//
//   /<name>                     the file <folder>/<name> (404 when there is none)
//   /bad/status/<code>/<name>   the file, with that status
//   /bad/stall                  no answer until release() (or 30 s)
//   /bad/trickle                a byte every half second until release()
//   /bad/cut/<name>             the file's length announced, half of it sent, then the line cut
//   /bad/huge                   2 MiB
//   /slow/<name>                the file, once release() is called
// In files ending in .jsp or .json, "{PORT}" becomes the server's port.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace testnet {

class TestServer {
 public:
  explicit TestServer(std::filesystem::path folder) : folder_(std::move(folder)) {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mutex_);
      ++counts_[req.path];
      ++total_;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Get("/bad/stall", [this](const httplib::Request&, httplib::Response& res) {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!released_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      res.set_content("late", "text/plain");
    });
    server_.Get("/bad/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("image/png", [this](std::size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 100 && !released_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sink.write("x", 1);
        if (released_) sink.done();
        return true;
      });
    });
    server_.Get("/bad/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2u * 1024u * 1024u, 'x'), "image/png");
    });
    server_.Get(R"(/bad/status/(\d+)/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      read(req.matches[2], body);
      res.status = std::stoi(req.matches[1]);
      res.set_content(body, contentType(req.matches[2]));
    });
    server_.Get(R"(/bad/cut/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      auto body = std::make_shared<std::string>();
      read(req.matches[1], *body);
      res.set_content_provider(body->size(), "image/png", [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset >= body->size() / 2) return false;  // the line goes dead half-way
        sink.write(body->data() + offset, body->size() / 2 - offset);
        return true;
      });
    });
    server_.Get(R"(/slow/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!released_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::string body;
      if (!read(req.matches[1], body)) res.status = 404;
      res.set_content(body, contentType(req.matches[1]));
    });
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      if (!read(req.matches[1], body)) {
        res.status = 404;
        res.set_content("<html><body>not here</body></html>", "text/html");
        return;
      }
      res.set_content(body, contentType(req.matches[1]));
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~TestServer() {
    release();
    server_.stop();
    thread_.join();
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Requests for a path (without the query), and for all paths.
  int requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
  }
  int totalRequests() const {
    std::lock_guard lock(mutex_);
    return total_;
  }
  // Ends the stalls and trickles.
  void release() { released_ = true; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  bool read(const std::string& name, std::string& body) const {
    if (name.find("..") != std::string::npos) return false;
    std::ifstream in(folder_ / name, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    body = text.str();
    if (name.ends_with(".jsp") || name.ends_with(".json")) {
      for (std::size_t at = body.find("{PORT}"); at != std::string::npos; at = body.find("{PORT}", at)) {
        body.replace(at, 6, std::to_string(port_));
      }
    }
    return true;
  }
  static std::string contentType(const std::string& name) {
    if (name.ends_with(".png")) return "image/png";
    if (name.ends_with(".jpg")) return "image/jpeg";
    if (name.ends_with(".json") || name.ends_with(".jsp")) return "application/json";
    return "text/html";
  }

  std::filesystem::path folder_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> released_{false};
  mutable std::mutex mutex_;
  std::map<std::string, int> counts_;
  int total_ = 0;
};

}  // namespace testnet
