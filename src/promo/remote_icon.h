// DtModel: a sprite that shows a picture fetched from an address, with a file cache in the
// writable directory. It shows its local placeholder until the address's picture is on disk,
// fetches a missing picture once, and switches to it when it lands, drawn inside the
// placeholder's box with its aspect kept (at scale 1 the sprite stays the slot's size).
//
// The addresses come from a server we do not control, so every reply is checked before it is
// kept: the transfer completed, a 2xx status, 5000 bytes to 1 MiB, a PNG or JPEG header of at
// most 512 px a side, and a picture that decodes. Cache files are named by the SHA-256 of the
// address, written atomically, checked again before use (a bad one is removed and fetched again)
// and kept to the 64 newest.
//
// A download belongs to its address, not to a sprite: its reply goes to that address's file
// whatever became of the sprite that asked, and every live sprite still wanting the address
// switches to it. One download per address at a time; a reply that came but was refused is not
// asked for again in this run; a transfer that got no reply is tried again by the next initNetPic.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http.h"
#include "engine/sprite.h"

class DtModel : public eng::Sprite {
 public:
  static constexpr std::size_t kMinBytes = 5000;
  static constexpr std::size_t kMaxBytes = 1024 * 1024;
  static constexpr int kMaxSide = 512;
  static constexpr long kTimeoutSeconds = 20;
  static constexpr std::size_t kMaxUrlLength = 2048;
  static constexpr std::size_t kMaxCachedFiles = 64;

  DtModel() = default;
  ~DtModel() override;

  // A sprite of the local picture `path`; null when it cannot be loaded. Its box is that
  // picture's size; the caller sets placeholderPath.
  static std::unique_ptr<DtModel> create(std::string_view path);
  // The same from a frame of the engine's frame cache; null when there is no such frame.
  static std::unique_ptr<DtModel> createWithFrame(std::string_view name);
  // A sprite without placeholder showing `url`: empty until the picture is there, then at its
  // own size.
  static std::unique_ptr<DtModel> createWithUrl(const std::string& url);

  // Shows the picture of `url`: from the cache, or the placeholder while it is fetched. False
  // when the placeholder cannot be shown.
  bool initNetPic(const std::string& url);
  static bool isExist(const std::string& url);
  // <writable dir>/icons/<hex SHA-256 of url>.png (".jpg" when url holds no ".png").
  static std::string getImagePath(const std::string& url);
  // Starts the download of `url` unless it is on its way, was refused in this run, or is no
  // address to fetch (not http(s), more than 2048 or at most 3 characters, control characters).
  void downloadImage(const std::string& url);
  static bool isFetchable(std::string_view url);
  // Replaces `old` (never empty) by `replacement`, searching again from the start, until it no
  // longer occurs.
  static std::string replace_all(std::string text, std::string_view old, std::string_view replacement);

  // Why a reply or a cached file's bytes are not an icon to keep, or empty when they are (the
  // decoding is checked apart, through the texture cache).
  static std::string iconProblem(std::span<const std::uint8_t> bytes);
  static std::string replyProblem(const eng::HttpResponse& reply);

  // Forgets the downloads under way and the addresses refused (a new process).
  static void resetProcessState();

  std::string placeholderPath;
  std::string iconUrl;

  // The picture shown now (the placeholder, the remote picture, or none).
  const std::shared_ptr<eng::Texture>& shownTexture() const { return texture(); }
  // The box the remote picture is fitted in, in points.
  eng::Size box() const { return box_; }
  // Where the remote picture is drawn, in the sprite's space (empty while it is not shown).
  eng::Rect pictureRect() const;

  void draw(eng::RenderQueue& queue, const eng::AffineTransform& toPixels, bool transformChanged) override;

  // The handler of a finished download: checks and keeps the reply, switches the sprites.
  static void onDownloadCompleted(const std::string& url, const std::string& path, const eng::HttpResponse& reply);

 private:
  void showPicture(std::shared_ptr<eng::Texture> texture);
  void showPlaceholder();
  void setBox(eng::Size box) { box_ = box; }

  eng::Size box_;
  bool remote_ = false;
  eng::Picture picture_;  // the remote picture, drawn in the box
};
