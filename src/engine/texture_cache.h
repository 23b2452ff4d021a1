// The texture cache: pictures read through eng::files, decoded once (format from the content, not
// the name), shared while cached.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/texture.h"

namespace eng {

class TextureCache {
 public:
  static TextureCache& shared();

  // The texture of a picture file, loaded on first use. Null, with one log line naming the file
  // (the first time: a failed picture is not tried again until clear),
  // when it cannot be read or decoded, is not a PNG or JPEG picture, or declares more than
  // maxPictureSide pixels on a side.
  std::shared_ptr<Texture> addImage(std::string_view path);
  // The same for bytes already in memory, cached under key.
  std::shared_ptr<Texture> addImageData(std::string_view key, std::span<const std::uint8_t> bytes);

  // Reads and decodes these pictures ahead on a worker thread (the next screen's, while this one
  // plays), so that addImage only makes their textures. Paths already cached or queued are skipped.
  // The files' search paths and read hook must not change while pictures are being read ahead.
  void prefetch(std::span<const std::string> paths);
  // Puts one picture read ahead on the director's render device, before it is asked for: the
  // director calls it once a frame, after drawing, so that the frame that opens the next screen
  // does not upload its pictures too. Main thread only.
  void uploadAhead();

  // Pictures come in two forms (picture_scale.h): the director sets the scale to load from the
  // frame's pixels per point. A picture is loaded in the form of this scale, or in its 2x form when
  // it has no 1x one (silently). After a resize across the threshold, addImage gives the picture
  // in its new form (loading it again); sprites made before keep theirs until they go (the screen's
  // end). 2 until a frame is set.
  void setPictureScale(float scale);
  float pictureScale() const;
  // Off: every picture is loaded in its 2x form, whatever the scale (to compare the two).
  void setScaledPicturesEnabled(bool enabled);
  // While the director draws no frames (a headless run), a picture is not decoded when loaded (its
  // size is read from its header; the pixels are decoded when it is first drawn) and nothing is
  // read ahead. On: pictures are decoded when loaded and read ahead all the same, so that the run
  // holds the memory a window would (the robot child's soak).
  void setDecodedWithoutDrawing(bool decoded);

  std::shared_ptr<Texture> find(std::string_view key) const;
  void remove(std::string_view key);
  // Forgets the textures that no sprite holds any more.
  void removeUnused();
  // Forgets every texture and every picture read ahead (waiting for the one being decoded).
  void clear();
  std::size_t size() const;

  static constexpr int maxPictureSide = 4096;

 private:
  TextureCache();
  std::shared_ptr<Texture> load(std::string_view path);  // addImage's read and decode
  struct Impl;
  std::unique_ptr<Impl> impl_;

 public:
  ~TextureCache();
};

// Width and height declared in a PNG (IHDR) or JPEG (SOF) header, read without decoding.
// False when the bytes are neither or the header is cut short.
bool readPictureSize(std::span<const std::uint8_t> bytes, int& width, int& height);

}  // namespace eng
