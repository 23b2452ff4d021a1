// The texture cache on the SDL backends: pictures decoded from memory (format taken from the content)
// by the build's picture decoder, straight onto the director's device where it can.
#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "engine/crc32.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/picture_scale.h"
#include "engine/platform/picture_decoder.h"
#include "engine/platform/sdl_device.h"
#include "engine/texture_cache.h"

namespace eng {

namespace {
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
int be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }
}  // namespace

bool readPictureSize(std::span<const std::uint8_t> b, int& width, int& height) {
  static constexpr std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 24 && std::equal(png, png + 8, b.begin())) {
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    const std::uint32_t w = be32(&b[16]), h = be32(&b[20]);
    width = w > 0x7fffffffu ? 0x7fffffff : static_cast<int>(w);
    height = h > 0x7fffffffu ? 0x7fffffff : static_cast<int>(h);
    return true;
  }
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
      if (b[i] != 0xFF) return false;
      const std::uint8_t m = b[i + 1];
      if (m == 0xFF) {  // fill byte
        ++i;
        continue;
      }
      if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a length
        i += 2;
        continue;
      }
      const int len = be16(&b[i + 2]);
      const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (sof) {
        if (i + 9 > b.size()) return false;
        height = be16(&b[i + 5]);
        width = be16(&b[i + 7]);
        return true;
      }
      if (m == 0xD9 || m == 0xDA || len < 2) return false;  // end, or scan data before any frame header
      i += 2 + static_cast<std::size_t>(len);
    }
  }
  return false;
}

namespace {

// A JPEG has no transparency: its texture is opaque.
bool isJpeg(std::span<const std::uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8; }

using SharedBytes = std::shared_ptr<const files::Bytes>;

[[gnu::format(printf, 1, 2)]] std::string line(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Checks a picture and starts its decoder; empty, or the line that says why it is not decoded.
// Touches nothing shared, so a worker thread may run it.
std::string start(std::string_view key, std::span<const std::uint8_t> bytes, PictureDecoder& decoder) {
  const auto name = static_cast<int>(key.size());
  int w = 0, h = 0;
  // The game's pictures are PNG and JPEG; any other format (which a decoder might take, whatever
  // size it declares) is refused before decoding.
  if (!readPictureSize(bytes, w, h)) return line("texture: picture \"%.*s\" is not a PNG or JPEG picture; not decoded", name, key.data());
  if (w > TextureCache::maxPictureSide || h > TextureCache::maxPictureSide || w <= 0 || h <= 0)
    return line("texture: picture \"%.*s\" declares %d x %d pixels (at most %d a side); not decoded", name, key.data(), w, h,
                TextureCache::maxPictureSide);
  if (!decoder.start()) return line("texture: cannot decode picture \"%.*s\": %s", name, key.data(), decoder.error().c_str());
  if (decoder.width() > TextureCache::maxPictureSide || decoder.height() > TextureCache::maxPictureSide || decoder.width() <= 0 ||
      decoder.height() <= 0)
    return line("texture: picture \"%.*s\" is %d x %d pixels (at most %d a side)", name, key.data(), decoder.width(),
                decoder.height(), TextureCache::maxPictureSide);
  return {};
}

// Whether a picture's file is whole without decoding it: a PNG's chunks all there with their
// checksums up to its end chunk, a JPEG ending with its end marker. (A file that is not may still
// decode: it is then decoded at once, so that its fault is told when it is loaded.)
bool looksWhole(std::span<const std::uint8_t> b) {
  if (isJpeg(b)) return b.size() >= 4 && b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9;
  std::size_t i = 8;
  while (i + 12 <= b.size()) {
    const std::size_t length = be32(&b[i]);
    if (length > b.size() - i - 12) return false;
    if (eng::crc32(b.subspan(i + 4, length + 4)) != be32(&b[i + 8 + length])) return false;
    if (b[i + 4] == 'I' && b[i + 5] == 'E' && b[i + 6] == 'N' && b[i + 7] == 'D') return true;
    i += 12 + length;
  }
  return false;
}

// A picture's file, with its pixels when it was decoded ahead, or the line that says why it was not.
struct Decoded {
  SharedBytes bytes;
  std::string file;  // the file read, when not the name asked for
  int width = 0, height = 0;
  PicturePixels pixels;
  std::string error;
};

Decoded decodeAhead(std::string_view key, files::Bytes bytes) {
  Decoded d;
  d.bytes = std::make_shared<const files::Bytes>(std::move(bytes));
  PictureDecoder decoder(*d.bytes);
  d.error = start(key, *d.bytes, decoder);
  if (d.error.empty() && !d.pixels.decode(decoder))
    d.error = line("texture: cannot decode picture \"%.*s\": %s", static_cast<int>(key.size()), key.data(), decoder.error().c_str());
  d.width = decoder.width();
  d.height = decoder.height();
  return d;
}

// The file a picture is read from and the scale of that form: its 1x form when loading at scale 1
// and the tree has one, else the path as it stands (2x).
struct PictureFile {
  std::string path;
  float scale = 2;
};
PictureFile pictureFile(std::string_view path, float scale) {
  if (scale == 1.0f) {
    std::string low = scaledPicturePath(path, 1.0f);
    if (low != path && files::exists(low)) return {std::move(low), 1.0f};
  }
  return {std::string(path), 2.0f};
}

}  // namespace

// Pictures decoded ahead: one worker thread takes the queued paths in order, reads and decodes
// each; the main thread takes a result when the picture is asked for (waiting only for the one it
// needs, and decoding itself one still queued). Textures are made on the main thread only.
struct Prefetch {
  struct Job {
    bool started = false, done = false, unreadable = false;
    float scale = 2;  // asked for when queued; then the scale of the form read
    Decoded result;
    // Put on the device ahead by the main thread (texture null: it could not be, and said so).
    bool made = false;
    std::shared_ptr<Texture> texture;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queue;
  std::map<std::string, Job, std::less<>> jobs;
  std::thread worker;
  // No thread could be started (a platform without threads, or none left): nothing is queued, and
  // every picture is read when it is first asked for.
  bool noWorker = false;

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return !queue.empty(); });
      const std::string path = std::move(queue.front());
      queue.pop_front();
      auto it = jobs.find(path);
      if (it == jobs.end() || it->second.started) continue;  // taken by the main thread or dropped
      it->second.started = true;
      const PictureFile file = pictureFile(path, it->second.scale);
      lock.unlock();
      files::Bytes bytes = files::readFile(file.path);
      const bool unreadable = bytes.empty();
      Decoded d = unreadable ? Decoded{} : decodeAhead(file.path, std::move(bytes));
      lock.lock();
      it = jobs.find(path);  // jobs are never erased while started and not done
      it->second.scale = file.scale;
      it->second.unreadable = unreadable;
      it->second.result = std::move(d);
      it->second.done = true;
      changed.notify_all();
    }
  }

  // Drops every result and queued path, after the picture in work is done.
  void clear() {
    std::unique_lock lock(mutex);
    queue.clear();
    changed.wait(lock, [this] {
      return std::none_of(jobs.begin(), jobs.end(), [](const auto& kv) { return kv.second.started && !kv.second.done; });
    });
    jobs.clear();
  }
};

struct TextureCache::Impl {
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
  Prefetch prefetch;
  // Pictures that could not be read or decoded: each says so once, not on every screen that
  // shows it, and is not tried again until clear.
  std::set<std::string, std::less<>> failed;
  float scale = 2;  // of the pictures loaded from now on
  bool scaled = true;
  bool decodedWithoutDrawing = false;
  // Whether pictures are decoded when loaded (see setDecodedWithoutDrawing).
  bool decodes() const { return decodedWithoutDrawing || Director::shared().isRenderingEnabled(); }
  // The picture scale at which each cached texture's form was chosen: a picture with only one form
  // (an icon, a 2x-only file) is looked up on disk once per scale, not each time it is asked for.
  std::map<std::string, float, std::less<>> chosenAt;

  std::shared_ptr<Texture> make(std::string_view key, Decoded d, float pixelsPerPoint = 2) {
    std::shared_ptr<Texture> t = create(key, std::move(d), pixelsPerPoint);
    if (t) textures.emplace(std::string(key), t);
    return t;
  }

  // The texture of a picture, made on the main thread. On the director's device when it is an SDL
  // one: decoded straight into the texture there (or the pixels decoded ahead copied once and
  // freed); otherwise the pixels wait in the texture for the first device that draws it. Lines
  // name the file the picture was read from.
  std::shared_ptr<Texture> create(std::string_view key, Decoded d, float pixelsPerPoint) {
    if (!d.error.empty()) {
      logWarn("%s", d.error.c_str());
      return nullptr;
    }
    auto* device = dynamic_cast<SdlDevice*>(Director::shared().renderDevice());
    auto native = std::make_unique<Texture::Native>();
    native->source = d.bytes;
    if (d.pixels.data) {
      native->pending = std::move(d.pixels);
    } else {
      const std::string_view file = d.file.empty() ? key : std::string_view(d.file);
      PictureDecoder decoder(*d.bytes);
      if (std::string error = start(file, *d.bytes, decoder); !error.empty()) {
        logWarn("%s", error.c_str());
        return nullptr;
      }
      d.width = decoder.width();
      d.height = decoder.height();
      if (!decodes() && looksWhole(*d.bytes)) {
        // Frames are not drawn (a headless run): the pixels are decoded when the picture is first
        // drawn, for a screenshot, if ever. The game needs only its size.
        device = nullptr;
      } else {
        std::string error;
        const bool made =
            device ? (native->texture = device->fromDecoder(decoder, error)) != nullptr : native->pending.decode(decoder);
        if (!made) {
          logWarn("texture: cannot decode picture \"%.*s\": %s", static_cast<int>(file.size()), file.data(),
                  device ? error.c_str() : decoder.error().c_str());
          return nullptr;
        }
        if (device) native->device = device->id();
      }
    }
    auto t = std::make_shared<Texture>(std::string(key), d.width, d.height, std::move(native));
    t->setScale(pixelsPerPoint);
    t->setOpaque(isJpeg(*d.bytes));
    if (device) device->upload(*t);  // pixels decoded ahead: on the device now, and freed
    return t;
  }
};

TextureCache& TextureCache::shared() {
  static TextureCache* cache = new TextureCache();  // lives to the end (sprites released at exit use it)
  return *cache;
}

TextureCache::TextureCache() : impl_(std::make_unique<Impl>()) {}

TextureCache::~TextureCache() = default;

void TextureCache::prefetch(std::span<const std::string> paths) {
  // Without drawing, pictures are not decoded when loaded (see create): nothing to do ahead.
  if (!impl_->decodes()) return;
  Prefetch& p = impl_->prefetch;
  std::lock_guard lock(p.mutex);
  if (p.noWorker) return;
  bool queued = false;
  for (const std::string& path : paths) {
    if (path.empty() || impl_->textures.count(path) > 0 || p.jobs.count(path) > 0) continue;
    p.jobs[path].scale = pictureScale();
    p.queue.push_back(path);
    queued = true;
  }
  if (!queued) return;
  if (!p.worker.joinable()) {
    try {
      p.worker = std::thread([&p] { p.run(); });
    } catch (const std::system_error& error) {
      logWarn("texture: no thread to read pictures ahead (%s): each is read when it is first shown", error.what());
      p.noWorker = true;
      p.queue.clear();
      p.jobs.clear();  // none started: only the main thread would take them
      return;
    }
  }
  p.changed.notify_all();
}

void TextureCache::uploadAhead() {
  if (!dynamic_cast<SdlDevice*>(Director::shared().renderDevice())) return;  // pixels wait for a device
  Prefetch& p = impl_->prefetch;
  std::string path;
  Decoded decoded;
  float scale = 2;
  {
    std::lock_guard lock(p.mutex);
    auto it = std::find_if(p.jobs.begin(), p.jobs.end(), [](const auto& kv) {
      const Prefetch::Job& j = kv.second;
      return j.done && !j.made && j.result.pixels.data;
    });
    if (it == p.jobs.end()) return;
    path = it->first;
    decoded = std::move(it->second.result);
    scale = it->second.scale;
    it->second.made = true;  // only the main thread erases jobs: it stays while the texture is made
  }
  std::shared_ptr<Texture> texture = impl_->create(path, std::move(decoded), scale);
  std::lock_guard lock(p.mutex);
  p.jobs.find(path)->second.texture = std::move(texture);
}

std::shared_ptr<Texture> TextureCache::addImage(std::string_view path) {
  const float scale = pictureScale();
  if (auto t = find(path)) {
    if (t->scale() == scale) return t;
    auto chosen = impl_->chosenAt.find(path);
    if (chosen != impl_->chosenAt.end() && chosen->second == scale) return t;
    // Loaded in another form before the frame crossed the threshold: the fitting form replaces it
    // in the cache (whoever holds the old one keeps it).
    if (pictureFile(path, scale).scale == t->scale()) {
      impl_->chosenAt.insert_or_assign(std::string(path), scale);
      return t;
    }
    remove(path);
  }
  if (impl_->failed.find(path) != impl_->failed.end()) return nullptr;
  std::shared_ptr<Texture> texture = load(path);
  if (!texture) impl_->failed.emplace(path);
  else impl_->chosenAt.insert_or_assign(std::string(path), scale);
  return texture;
}

std::shared_ptr<Texture> TextureCache::load(std::string_view path) {
  Prefetch& p = impl_->prefetch;
  {
    std::unique_lock lock(p.mutex);
    auto it = p.jobs.find(path);
    if (it != p.jobs.end() && it->second.started) {
      p.changed.wait(lock, [&] { return it->second.done; });
      Prefetch::Job job = std::move(it->second);
      p.jobs.erase(it);
      lock.unlock();
      if (job.unreadable) {
        logWarn("texture: cannot read picture \"%.*s\"", static_cast<int>(path.size()), path.data());
        return nullptr;
      }
      if (job.made) {
        if (job.texture) impl_->textures.emplace(std::string(path), job.texture);
        return job.texture;
      }
      return impl_->make(path, std::move(job.result), job.scale);
    }
    if (it != p.jobs.end()) p.jobs.erase(it);  // still queued: decoded here instead
  }
  const PictureFile file = pictureFile(path, pictureScale());
  files::Bytes bytes = files::readFile(file.path);
  if (bytes.empty()) {
    logWarn("texture: cannot read picture \"%.*s\"", static_cast<int>(path.size()), path.data());
    return nullptr;
  }
  Decoded read;
  read.bytes = std::make_shared<const files::Bytes>(std::move(bytes));
  read.file = file.path;
  return impl_->make(path, std::move(read), file.scale);
}

void TextureCache::setPictureScale(float scale) { impl_->scale = scale; }
float TextureCache::pictureScale() const { return impl_->scaled ? impl_->scale : 2.0f; }
void TextureCache::setScaledPicturesEnabled(bool enabled) { impl_->scaled = enabled; }
void TextureCache::setDecodedWithoutDrawing(bool decoded) { impl_->decodedWithoutDrawing = decoded; }

std::shared_ptr<Texture> TextureCache::addImageData(std::string_view key, std::span<const std::uint8_t> bytes) {
  if (auto t = find(key)) return t;
  Decoded given;
  given.bytes = std::make_shared<const files::Bytes>(bytes.begin(), bytes.end());
  return impl_->make(key, std::move(given));
}

std::shared_ptr<Texture> TextureCache::find(std::string_view key) const {
  auto it = impl_->textures.find(key);
  return it == impl_->textures.end() ? nullptr : it->second;
}

void TextureCache::remove(std::string_view key) {
  auto it = impl_->textures.find(key);
  if (it != impl_->textures.end()) impl_->textures.erase(it);
  auto chosen = impl_->chosenAt.find(key);
  if (chosen != impl_->chosenAt.end()) impl_->chosenAt.erase(chosen);
}

void TextureCache::removeUnused() {
  std::erase_if(impl_->textures, [this](const auto& kv) {
    if (kv.second.use_count() != 1) return false;
    impl_->chosenAt.erase(kv.first);
    return true;
  });
}

void TextureCache::clear() {
  impl_->prefetch.clear();
  impl_->textures.clear();
  impl_->chosenAt.clear();
  impl_->failed.clear();
}

std::size_t TextureCache::size() const { return impl_->textures.size(); }

}  // namespace eng
