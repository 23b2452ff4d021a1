// Layouts: widget trees saved as JSON by a layout editor (format in docs/layouts.md), and the
// lookup of their widgets by tag.
//
//   auto root = eng::loadLayout("tinkerkitchen/tinker_fry.json");
//   if (auto* home = eng::findWidget<eng::Button>(root.get(), 103)) home->addTouchEventListener(...);
//
// A layout that is missing or malformed logs one line naming the file and the place of the fault
// (a JSON pointer such as "/root/children/2/tag", or a byte offset for text that is not JSON) and
// gives an empty root widget: never null, never a crash. A lookup that finds nothing logs one
// line and gives null, which every caller must tolerate.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include <string_view>
#include <type_traits>

#include "engine/sprite.h"
#include "engine/widget.h"

namespace eng {

// The tree of the layout file, read through files::readFile.
std::unique_ptr<Widget> loadLayout(std::string_view path);
// The same from the file's text; `what` names it in log lines (tests and fuzzers use this).
std::unique_ptr<Widget> buildLayout(std::string_view text, std::string_view what);

// The picture paths the layout file names (each once), without building it; empty when the file
// cannot be read or is not JSON. A screen reads the next screen's pictures ahead with it.
std::vector<std::string> layoutPictures(std::string_view path);

// The node itself or the first widget with the tag anywhere under it (depth first, parents before
// children, children in draw order); null, with a log line, when there is none.
Widget* findWidget(const Node* root, int tag);
// The direct child widget with the tag; null, with a log line, when there is none.
Widget* getChildWidget(const Node* parent, int tag);

// The same, for a widget of a given kind: a widget of another kind counts as missing.
template <class T>
T* findWidget(const Node* root, int tag);
template <class T>
T* getChildWidget(const Node* parent, int tag);

// --- Implementation of the templates ---------------------------------------------------------------

namespace layout_detail {
const char* kindName(const Widget* widget);
void logWrongKind(const Node* under, int tag, const Widget* found, const char* wanted);
template <class T>
const char* kindOf() {
  if constexpr (std::is_same_v<T, Panel>) return "panel";
  if constexpr (std::is_same_v<T, ImageView>) return "image";
  if constexpr (std::is_same_v<T, Button>) return "button";
  return "widget";
}
template <class T>
T* as(Widget* found, const Node* under, int tag) {
  static_assert(std::is_base_of_v<Widget, T>, "layouts hold widgets");
  if (found == nullptr) return nullptr;
  if (T* typed = dynamic_cast<T*>(found)) return typed;
  logWrongKind(under, tag, found, kindOf<T>());
  return nullptr;
}
}  // namespace layout_detail

template <class T>
T* findWidget(const Node* root, int tag) {
  return layout_detail::as<T>(findWidget(root, tag), root, tag);
}

template <class T>
T* getChildWidget(const Node* parent, int tag) {
  return layout_detail::as<T>(getChildWidget(parent, tag), parent, tag);
}

}  // namespace eng
