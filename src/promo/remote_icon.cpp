/*
 * Loads, checks and caches icon pictures by address and switches sprites to them. initNetPic looks
 * in the texture cache, then on disk, and otherwise shows the placeholder and joins or starts a
 * download; onDownloadCompleted checks the reply, decodes it, writes the file and hands the
 * texture to the sprites still waiting. The process-wide IconState ties the two ends together by
 * address. A texture in the texture cache under an icon's path stands for a picture that has
 * passed the checks, so code that refuses a picture or removes its file must drop the texture too.
 */
#include "promo/remote_icon.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "engine/files.h"
#include "engine/http.h"
#include "engine/log.h"
#include "engine/sha256.h"
#include "engine/sprite_frames.h"
#include "engine/texture_cache.h"

namespace fs = std::filesystem;

namespace {

// An address leaves inFlight as soon as its download ends, and enters refused only if a reply came
// and failed a check. The sprite pointers are not owned; each sprite takes itself out on
// destruction.
struct IconState {
  // The addresses being fetched, each with the sprites waiting for it.
  std::map<std::string, std::vector<DtModel*>, std::less<>> inFlight;
  // Addresses whose reply came and was refused: not asked again in this run.
  std::set<std::string, std::less<>> refused;
};

IconState& icons() {
  static IconState state;
  return state;
}

// Nothing is put between the two parts, so writableDir has to end with a slash.
std::string iconFolder() { return eng::files::writableDir() + "icons"; }

// A cache file's name: 64 hex digits and ".png" or ".jpg".
bool isIconName(const std::string& name) {
  // 64 digits and a four-character ending make 68. The size test also keeps begin() + 64 within
  // the name. pruneCache relies on this function to leave other files in the folder alone.
  if (name.size() != 68 || !(name.ends_with(".png") || name.ends_with(".jpg"))) return false;
  return std::all_of(name.begin(), name.begin() + 64, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Decodes checked bytes through the texture cache, under the cache file's path.
std::shared_ptr<eng::Texture> decode(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::shared_ptr<eng::Texture> texture = eng::TextureCache::shared().addImageData(path, bytes);
  // The decoded size is measured again, as iconProblem only saw the size the header declares. The
  // texture must leave the cache here, because loadCached returns whatever it finds under this
  // path without a check.
  if (texture && (texture->pixelWidth() > DtModel::kMaxSide || texture->pixelHeight() > DtModel::kMaxSide)) {
    eng::TextureCache::shared().remove(path);
    return nullptr;
  }
  return texture;
}

// Removes file and texture together: loadCached asks the texture cache first, so a texture left
// behind would keep standing for a file that is gone.
void removeIconFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  eng::TextureCache::shared().remove(path);
}

// Keeps the newest kMaxCachedFiles icons; `kept` (just written) is never removed.
void pruneCache(const std::string& kept) {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, std::string>> files;
  // With an error code a folder that cannot be opened gives an empty walk instead of an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(iconFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!isIconName(name) || !entry.is_regular_file(ec)) continue;
    files.emplace_back(entry.last_write_time(ec), entry.path().string());
  }
  if (files.size() <= DtModel::kMaxCachedFiles) return;
  // Pairs sort by write time and then by path, so the oldest come first and equal times still have
  // a fixed order.
  std::sort(files.begin(), files.end());
  std::size_t excess = files.size() - DtModel::kMaxCachedFiles;
  for (const auto& [time, path] : files) {
    if (excess == 0) break;
    // The kept file does not count towards the excess. With 66 files two must go, and if the kept
    // one is among the two oldest, the third oldest goes in its place.
    if (path == kept) continue;
    removeIconFile(path);
    --excess;
  }
}

// A cached file's texture, checked before use; a bad file is removed (nullptr).
std::shared_ptr<eng::Texture> loadCached(const std::string& path) {
  // A texture in the cache was checked when its file was read, and goes with the file when the
  // game removes it: no need to look at the disk again.
  if (auto texture = eng::TextureCache::shared().find(path)) return texture;
  std::error_code ec;
  // No file is the ordinary case of an icon not fetched yet, so it returns without a warning.
  if (!fs::is_regular_file(path, ec)) return nullptr;
  const std::uintmax_t size = fs::file_size(path, ec);
  std::string problem;
  std::shared_ptr<eng::Texture> texture;
  // The size is checked before reading, so an oversized file is not loaded into memory.
  if (ec || size > DtModel::kMaxBytes) {
    problem = "more than 1 MiB or unreadable";
  } else {
    const eng::files::Bytes bytes = eng::files::readPlainFile(path);
    problem = DtModel::iconProblem(bytes);
    if (problem.empty()) {
      texture = decode(path, bytes);
      if (!texture) problem = "does not decode";
    }
  }
  if (!problem.empty()) {
    eng::logWarn("icon: cached %s removed: %s", fs::path(path).filename().c_str(), problem.c_str());
    // With the file gone, initNetPic treats the address as missing and can download it again.
    removeIconFile(path);
    return nullptr;
  }
  return texture;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

DtModel::~DtModel() {
  // The waiting lists hold plain pointers, and a sprite given a new address stays in the list of
  // the old one, so every list is searched. An entry left without sprites stays: the download goes
  // on and its picture is still cached.
  for (auto& [url, waiting] : icons().inFlight) std::erase(waiting, this);
}

std::unique_ptr<DtModel> DtModel::create(std::string_view path) {
  auto model = std::make_unique<DtModel>();
  if (!model->setTexture(path)) return nullptr;
  // The box is fixed to the local picture's size here; later pictures are fitted into it, so the
  // sprite keeps its size.
  model->setBox(model->contentSize());
  return model;
}

std::unique_ptr<DtModel> DtModel::createWithFrame(std::string_view name) {
  if (!eng::FrameCache::shared().has(name)) return nullptr;
  auto model = std::make_unique<DtModel>();
  model->setSpriteFrame(eng::FrameCache::shared().frame(name));
  if (!model->texture()) return nullptr;
  model->setBox(model->contentSize());
  return model;
}

std::unique_ptr<DtModel> DtModel::createWithUrl(const std::string& url) {
  auto model = std::make_unique<DtModel>();
  // The box is still empty, so showPicture will take the size of the fetched picture.
  model->initNetPic(url);
  return model;
}

std::string DtModel::replace_all(std::string text, std::string_view old, std::string_view replacement) {
  if (old.empty()) return text;
  // Searching from the start also catches matches that a replacement creates: in "aab", replacing
  // "ab" by "b" gives "ab" and then "b", where a single pass would stop at "ab".
  for (std::size_t at = text.find(old); at != std::string::npos; at = text.find(old)) {
    text.replace(at, old.size(), replacement);
  }
  return text;
}

std::string DtModel::getImagePath(const std::string& url) {
  // Any ".png" in the address counts, in lower case only. This settles the file's name;
  // iconProblem tells the format from the bytes alone.
  const bool png = url.find(".png") != std::string::npos;
  return iconFolder() + "/" + eng::sha256Hex(url) + (png ? ".png" : ".jpg");
}

bool DtModel::isExist(const std::string& url) {
  std::error_code ec;
  return fs::is_regular_file(getImagePath(url), ec);
}

bool DtModel::isFetchable(std::string_view url) {
  if (url.size() <= 3 || url.size() > kMaxUrlLength) return false;
  if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    return b <= ' ' || b == 0x7f;
  });
}

// The cheap tests come first, and the declared size is read from the header, so a small file that
// declares a huge picture is turned down before decode unpacks it.
std::string DtModel::iconProblem(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMinBytes) return std::to_string(bytes.size()) + " bytes, fewer than 5000";
  if (bytes.size() > kMaxBytes) return std::to_string(bytes.size()) + " bytes, more than 1 MiB";
  int width = 0, height = 0;
  if (!eng::readPictureSize(bytes, width, height)) return "not a PNG or JPEG picture";
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return "declares " + std::to_string(width) + " x " + std::to_string(height) + " px, more than 512 a side";
  }
  return {};
}

std::string DtModel::replyProblem(const eng::HttpResponse& reply) {
  if (!reply.succeeded) return "transfer failed: " + reply.error;
  if (reply.status < 200 || reply.status > 299) return "status " + std::to_string(reply.status);
  return iconProblem(reply.body);
}

void DtModel::resetProcessState() {
  // A reply that arrives after this finds no entry, and onDownloadCompleted then goes on with no
  // sprites to switch.
  icons().inFlight.clear();
  icons().refused.clear();
}

bool DtModel::initNetPic(const std::string& url) {
  // Set before anything else, because onDownloadCompleted compares it to see whether the sprite
  // still wants the address.
  iconUrl = url;
  if (std::shared_ptr<eng::Texture> cached = loadCached(getImagePath(url))) {
    showPicture(std::move(cached));
    return true;
  }
  showPlaceholder();
  downloadImage(url);
  // False only if a placeholder is named and gave no texture; a sprite without one may stay empty
  // while it waits.
  return placeholderPath.empty() || texture() != nullptr;
}

void DtModel::downloadImage(const std::string& url) {
  if (!isFetchable(url)) {
    if (!url.empty()) eng::logInfo("icon: not an address to fetch (%zu bytes)", url.size());
    return;
  }
  IconState& state = icons();
  if (state.refused.contains(url)) return;
  // The first sprite to ask creates the entry and starts the request; later ones join its list.
  // The search below keeps a sprite that asks twice from being listed twice.
  auto [entry, added] = state.inFlight.try_emplace(url);
  if (std::find(entry->second.begin(), entry->second.end(), this) == entry->second.end()) entry->second.push_back(this);
  if (!added) return;  // on its way already
  eng::HttpOptions options;
  options.totalTimeoutSeconds = kTimeoutSeconds;
  options.maxBodyBytes = kMaxBytes;
  // The handler holds the address and its file, never a sprite.
  eng::HttpClient::shared().get(
      url,
      [url, path = getImagePath(url)](const eng::HttpResponse& reply) { onDownloadCompleted(url, path, reply); },
      {}, options);
}

void DtModel::onDownloadCompleted(const std::string& url, const std::string& path, const eng::HttpResponse& reply) {
  IconState& state = icons();
  std::vector<DtModel*> waiting;
  if (auto entry = state.inFlight.find(url); entry != state.inFlight.end()) {
    // The list is taken and the entry erased before any return, so the address does not stay
    // marked as on its way after a failure.
    waiting = std::move(entry->second);
    state.inFlight.erase(entry);
  }
  const std::string name = fs::path(path).filename().string();
  // Status 0 means no answer came, so the address is not put in refused. A transfer that broke off
  // after a status had come goes on to replyProblem and is refused.
  if (!reply.succeeded && reply.status == 0) {
    eng::logInfo("icon: no reply for %s (%s); asked again next time", name.c_str(), reply.error.c_str());
    return;
  }
  const std::vector<std::uint8_t>& body = reply.body;
  std::string problem = replyProblem(reply);
  std::shared_ptr<eng::Texture> texture;
  if (problem.empty()) {
    // Decoding comes before the write, so bytes that do not decode never reach the disk.
    texture = decode(path, body);
    if (!texture) problem = "does not decode";
  }
  if (!problem.empty()) {
    eng::logWarn("icon: reply for %s refused: %s", name.c_str(), problem.c_str());
    state.refused.insert(url);
    return;
  }
  std::error_code ec;
  // The error is not looked at: if the folder cannot be made, the write below fails and takes the
  // else branch.
  fs::create_directories(iconFolder(), ec);
  if (eng::files::writeFileAtomic(path, body)) {
    // Its own write time, finer than the file system's clock, so the oldest is always known.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    pruneCache(path);
  } else {
    // Shown all the same; the next initNetPic of the address fetches it again.
    eng::TextureCache::shared().remove(path);
  }
  for (DtModel* model : waiting) {
    // A sprite may have been given another address since it joined the list; without the
    // comparison a late reply would replace its newer picture.
    if (!model->isReleased() && model->iconUrl == url) model->showPicture(texture);
  }
}

void DtModel::showPicture(std::shared_ptr<eng::Texture> picture) {
  // Setting the texture also changes the content size, so an empty box can take its size from the
  // picture, and a box already set is put back on the sprite afterwards. The pointer is moved into
  // the frame only after this use.
  setTexture(picture);
  if (box_.width <= 0 || box_.height <= 0) box_ = contentSize();
  setContentSize(box_);
  picture_.setFrame(eng::SpriteFrame::whole(std::move(picture)));
  remote_ = true;
}

void DtModel::showPlaceholder() {
  // With the flag down, draw goes back to the plain sprite, and dropping the frame lets go of the
  // earlier remote picture.
  remote_ = false;
  picture_.setFrame({});
  if (!placeholderPath.empty()) {
    setTexture(placeholderPath);
  } else {
    setSpriteFrame({});
  }
  if (box_.width > 0 && box_.height > 0) setContentSize(box_);
}

eng::Rect DtModel::pictureRect() const {
  if (!remote_) return {};
  const eng::Size size = picture_.pointSize();
  if (size.width <= 0 || size.height <= 0) return {};
  // The smaller ratio makes the whole picture fit. A 200 x 100 picture in a 100 x 80 box gets
  // min(0.5, 0.8) = 0.5, so it is drawn 100 x 50 at (0, 15). Smaller pictures are enlarged in the
  // same way.
  const float s = std::min(box_.width / size.width, box_.height / size.height);
  const eng::Size fitted{size.width * s, size.height * s};
  return {{(box_.width - fitted.width) / 2, (box_.height - fitted.height) / 2}, fitted};
}

void DtModel::draw(eng::RenderQueue& queue, const eng::AffineTransform& toPixels, bool transformChanged) {
  if (!remote_) {
    Sprite::draw(queue, toPixels, transformChanged);
    return;
  }
  const eng::Rect rect = pictureRect();
  // The shift applies first, in the sprite's own space, and toPixels after it, so the centring
  // follows the sprite's scale and rotation.
  picture_.draw(queue, globalZOrder(), toPixels * eng::AffineTransform::translation(rect.origin.x, rect.origin.y),
                transformChanged, rect.size, drawColor());
}
