/*
 * Turns the JSON text of a layout into a tree of widgets, and finds widgets in such a tree by tag.
 * A loaded file's bytes go to buildLayout, which checks the outer object and hands its root to a
 * Builder. For each widget the Builder first creates the object with the one field special to its
 * kind, then applies the common fields, recursing into the children. The first fault abandons the
 * whole tree; it is logged once and the caller gets a specially named empty widget, under which
 * failed lookups stay silent. Listing a layout's pictures walks the same JSON without creating
 * widgets.
 */
#include "engine/layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"

namespace eng {
namespace {

using Json = nlohmann::json;

enum class Kind { Panel, Image, Button, Plain };

// Unknown is also what ownField gives for a plain widget, which has no field of its own. Note
// stands for a key that starts with '_': it is accepted with any value and ignored.
enum class Field {
  Unknown, Kind, Tag, Name, Position, Anchor, Size, Scale, Rotation, Visible, Opacity, ZOrder, TouchEnabled,
  Children, Background, Picture, Pictures, Note
};

struct FieldName {
  std::string_view name;
  Field field;
};

// Fields every kind has, then the fields of one kind (background: panel, picture: image,
// pictures: button).
constexpr FieldName kFields[] = {
    {"kind", Field::Kind},         {"tag", Field::Tag},           {"name", Field::Name},
    {"position", Field::Position}, {"anchor", Field::Anchor},     {"size", Field::Size},
    {"scale", Field::Scale},       {"rotation", Field::Rotation}, {"visible", Field::Visible},
    {"opacity", Field::Opacity},   {"zOrder", Field::ZOrder},     {"touchEnabled", Field::TouchEnabled},
    {"children", Field::Children}, {"background", Field::Background}, {"picture", Field::Picture},
    {"pictures", Field::Pictures},
};

// The underscore test comes first, so "_tag" is a note and not a fault. Names match exactly:
// "zorder" is Unknown, which makes common() fail the build.
Field fieldOf(std::string_view key) {
  if (!key.empty() && key.front() == '_') return Field::Note;
  for (const FieldName& f : kFields) {
    if (f.name == key) return f.field;
  }
  return Field::Unknown;
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Panel: return "panel";
    case Kind::Image: return "image";
    case Kind::Button: return "button";
    case Kind::Plain: return "widget";
  }
  return "widget";
}

const char* article(Kind kind) { return kind == Kind::Image ? "an " : "a "; }

// The field make() reads for this kind. common() compares against it, so "picture" on a button is
// refused although the name is in kFields.
Field ownField(Kind kind) {
  switch (kind) {
    case Kind::Panel: return Field::Background;
    case Kind::Image: return Field::Picture;
    case Kind::Button: return Field::Pictures;
    case Kind::Plain: return Field::Unknown;
  }
  return Field::Unknown;
}

// A JSON pointer step: '~' and '/' in a key are escaped as "~0" and "~1".
std::string step(std::string_view key) {
  // One pass over the key, so the '~' of an escape just written is not escaped again: "a/b~c"
  // becomes "/a~1b~0c".
  std::string out = "/";
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

// Where a value sits, as a chain of steps on the stack; spelt out as a JSON pointer only when
// something is wrong, so a good layout builds no strings for it.
struct Path {
  // Borrowed, as are the characters of key: a Path must not outlive the Path it was made from or
  // the document whose keys it views.
  const Path* parent = nullptr;
  std::string_view key;  // an object member ...
  std::size_t index = 0;  // ... or, when key is empty and parent set, an array element
  // Decides the spelling in str(). It tells array element 0 from a member whose key is the empty
  // string.
  bool isIndex = false;

  Path member(std::string_view k) const { return {this, k, 0, false}; }
  Path element(std::size_t i) const { return {this, {}, i, true}; }
  // Recurses up to the root and appends on the way back, so the tag of the third child of the root
  // reads "/root/children/2/tag".
  std::string str() const {
    if (parent == nullptr) return std::string(key);  // the root's own spelling ("/root")
    return parent->str() + (isIndex ? "/" + std::to_string(index) : step(key));
  }
};

// The integer test must precede is_number, which is true for integers as well.
const char* typeOf(const Json& value) {
  if (value.is_number_integer()) return "an integer";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_boolean()) return "a boolean";
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  return "null";
}

// Builds one tree. The first fault stops the build; `fault` then says where and what.
class Builder {
 public:
  std::string faultAt;
  std::string fault;

  // The kind is looked up before anything else because it selects the class to create, wherever
  // "kind" stands in the object. make() must run before common(), which sets fields on the
  // finished widget. On a fault the unique_ptr frees the partly built widget together with the
  // children it already owns.
  std::unique_ptr<Widget> node(const Json& j, const Path& at) {
    if (!j.is_object()) return fail(at, std::string("expected a widget object, got ") + typeOf(j));
    Kind kind = Kind::Plain;
    if (auto it = j.find("kind"); it != j.end()) {
      const Path here = at.member("kind");
      const std::string* name = text(*it, here);
      if (name == nullptr) return nullptr;
      if (*name == "panel") {
        kind = Kind::Panel;
      } else if (*name == "image") {
        kind = Kind::Image;
      } else if (*name == "button") {
        kind = Kind::Button;
      } else if (*name != "widget") {
        return fail(here, "unknown kind \"" + *name + "\" (panel, image, button or widget)");
      }
    }
    std::unique_ptr<Widget> widget = make(kind, j, at);
    if (!widget) return nullptr;
    if (!common(*widget, kind, j, at)) return nullptr;
    return widget;
  }

 private:
  // Keeps only the first fault. The nullptr result lets functions that return a widget write
  // "return fail(...)"; those returning bool or optional call it and then return their own failure
  // value.
  std::nullptr_t fail(const Path& at, std::string problem) {
    if (fault.empty()) {
      faultAt = at.str();
      fault = std::move(problem);
    }
    return nullptr;
  }

  // The result points at the string inside the document, so it is good only while the document
  // lives unchanged. Null means the fault has been recorded.
  const std::string* text(const Json& value, const Path& at) {
    if (value.is_string()) return value.get_ptr<const std::string*>();
    fail(at, std::string("expected a string, got ") + typeOf(value));
    return nullptr;
  }

  // Integers are taken too, so 3 and 3.0 give the same float. The limit is inclusive: 1e7 passes.
  std::optional<float> number(const Json& value, const Path& at) {
    if (!value.is_number()) {
      fail(at, std::string("expected a number, got ") + typeOf(value));
      return std::nullopt;
    }
    double d = value.get<double>();
    if (std::fabs(d) > 1e7) {  // far outside any screen; also keeps float conversions defined
      fail(at, "number out of range");
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  std::optional<int> integer(const Json& value, const Path& at, long long low, long long high) {
    // The parser stores a number written with a fraction or an exponent as floating point, so 5.0
    // and 1e2 are refused here although they are whole.
    if (!value.is_number_integer()) {
      fail(at, std::string("expected an integer, got ") + typeOf(value));
      return std::nullopt;
    }
    // An unsigned value above high becomes high + 1 before the signed read, since one too large
    // for long long would wrap. As a tag, 18446744073709551615 would otherwise read as -1 and be
    // accepted. With a range of 0..255, 300 becomes 256 and is refused below. This needs high to
    // be non-negative and less than the largest long long.
    long long v = value.is_number_unsigned() && value.get<unsigned long long>() > static_cast<unsigned long long>(high)
                      ? high + 1
                      : value.get<long long>();
    if (v < low || v > high) {
      fail(at, "integer out of range " + std::to_string(low) + ".." + std::to_string(high));
      return std::nullopt;
    }
    return static_cast<int>(v);
  }

  std::optional<bool> flag(const Json& value, const Path& at) {
    if (value.is_boolean()) return value.get<bool>();
    fail(at, std::string("expected true or false, got ") + typeOf(value));
    return std::nullopt;
  }

  // [a, b]: a pair of numbers.
  std::optional<Vec2> pair(const Json& value, const Path& at) {
    if (!value.is_array() || value.size() != 2) {
      fail(at, std::string("expected an array of two numbers, got ") + typeOf(value));
      return std::nullopt;
    }
    std::optional<float> a = number(value[0], at.element(0));
    if (!a) return std::nullopt;
    std::optional<float> b = number(value[1], at.element(1));
    if (!b) return std::nullopt;
    return Vec2{*a, *b};
  }

  std::unique_ptr<Widget> make(Kind kind, const Json& j, const Path& at) {
    switch (kind) {
      case Kind::Panel: {
        auto panel = Panel::create();
        if (auto it = j.find("background"); it != j.end()) {
          const Path here = at.member("background");
          if (!it->is_array() || (it->size() != 3 && it->size() != 4)) {
            return fail(here, std::string("expected [r, g, b] or [r, g, b, a], got ") + typeOf(*it));
          }
          // Alpha stays 255 when three numbers are given: [10, 20, 30] leaves {10, 20, 30, 255}.
          // integer() holds each value to 0..255, so the casts below lose nothing.
          int c[4] = {0, 0, 0, 255};
          for (std::size_t i = 0; i < it->size(); ++i) {
            std::optional<int> v = integer((*it)[i], here.element(i), 0, 255);
            if (!v) return nullptr;
            c[i] = *v;
          }
          panel->setBackgroundColor(
              {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])},
              static_cast<std::uint8_t>(c[3]));
        }
        return panel;
      }
      case Kind::Image: {
        const std::string* picture = nullptr;
        if (auto it = j.find("picture"); it != j.end()) {
          picture = text(*it, at.member("picture"));
          if (picture == nullptr) return nullptr;
        }
        return ImageView::create(picture != nullptr ? std::string_view(*picture) : std::string_view());
      }
      case Kind::Button: {
        std::string_view paths[3];
        if (auto it = j.find("pictures"); it != j.end()) {
          const Path here = at.member("pictures");
          if (!it->is_object()) return fail(here, std::string("expected an object, got ") + typeOf(*it));
          // The order must match the arguments of Button::create below: "pressed" has index 1 and
          // so fills paths[1]. A state that is not given keeps an empty path.
          constexpr std::string_view names[3] = {"normal", "pressed", "disabled"};
          for (const auto& [key, value] : it->items()) {
            int index = -1;
            for (int i = 0; i < 3; ++i) index = key == names[i] ? i : index;
            if (index < 0) return fail(here.member(key), "not a button picture (normal, pressed or disabled)");
            const std::string* p = text(value, here.member(key));
            if (p == nullptr) return nullptr;
            paths[index] = *p;
          }
        }
        return Button::create(paths[0], paths[1], paths[2]);
      }
      case Kind::Plain: return Widget::create();
    }
    return nullptr;
  }

  bool common(Widget& w, Kind kind, const Json& j, const Path& at) {
    const bool centred = kind == Kind::Image || kind == Kind::Button;
    // Set before the loop so that an "anchor" field can override it. Images and buttons are placed
    // by their centre, panels and plain widgets by their bottom-left.
    w.setAnchorPoint(centred ? Vec2{0.5f, 0.5f} : Vec2{0.0f, 0.0f});
    // nlohmann::json keeps object members sorted by key, so fields are applied in that order and
    // not as written: "children" are built before their parent's "tag" is set. With several faults
    // in one widget, the one reported here is the first by key.
    for (const auto& [key, value] : j.items()) {
      const Path here = at.member(key);
      const Field field = fieldOf(key);
      switch (field) {
        case Field::Kind:
        case Field::Note: break;
        case Field::Background:
        case Field::Picture:
        case Field::Pictures:
        case Field::Unknown:
          // Unknown needs its own test: ownField returns Unknown for a plain widget, so the
          // comparison alone would let a misspelt key through there.
          if (field == Field::Unknown || field != ownField(kind)) {  // the kind's own field was read by make()
            fail(here, std::string("not a field of ") + article(kind) + kindName(kind));
            return false;
          }
          break;
        case Field::Tag: {
          std::optional<int> v = integer(value, here, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
          if (!v) return false;
          w.setTag(*v);
          break;
        }
        case Field::Name: {
          const std::string* v = text(value, here);
          if (v == nullptr) return false;
          w.setName(*v);
          break;
        }
        case Field::Position:
        case Field::Anchor:
        case Field::Size: {
          std::optional<Vec2> v = pair(value, here);
          if (!v) return false;
          // Only a size is checked for sign; a position or an anchor may be negative, and a size
          // of zero passes.
          if (field == Field::Position) {
            w.setPosition(*v);
          } else if (field == Field::Anchor) {
            w.setAnchorPoint(*v);
          } else if (v->x < 0 || v->y < 0) {
            fail(here, "a size is not negative");
            return false;
          } else {
            w.setContentSize({v->x, v->y});  // after the pictures: overrides their size
          }
          break;
        }
        case Field::Scale: {
          if (value.is_array()) {
            std::optional<Vec2> v = pair(value, here);
            if (!v) return false;
            w.setScale(v->x, v->y);
          } else {
            std::optional<float> v = number(value, here);
            if (!v) return false;
            w.setScale(*v);
          }
          break;
        }
        case Field::Rotation: {
          std::optional<float> v = number(value, here);
          if (!v) return false;
          w.setRotation(*v);
          break;
        }
        case Field::Visible:
        case Field::TouchEnabled: {
          std::optional<bool> v = flag(value, here);
          if (!v) return false;
          if (field == Field::Visible) {
            w.setVisible(*v);
          } else {
            w.setTouchEnabled(*v);
          }
          break;
        }
        case Field::Opacity: {
          std::optional<int> v = integer(value, here, 0, 255);
          if (!v) return false;
          w.setOpacity(static_cast<std::uint8_t>(*v));
          break;
        }
        case Field::ZOrder: {
          std::optional<int> v = integer(value, here, -1000000, 1000000);
          if (!v) return false;
          w.setLocalZOrder(*v);
          break;
        }
        case Field::Children: {
          if (!value.is_array()) {
            fail(here, std::string("expected an array of widgets, got ") + typeOf(value));
            return false;
          }
          for (std::size_t i = 0; i < value.size(); ++i) {
            // The depth limit of json::parse bounds this recursion. Of its default 64 brackets the
            // document takes one and the root widget the second; each further level adds an array
            // and an object, so at most 32 levels of widgets get here.
            std::unique_ptr<Widget> child = node(value[i], here.element(i));
            if (!child) return false;
            // Read before the call below, because the order in which arguments are evaluated is
            // not fixed and child could already be moved from. node() has by now applied the
            // child's own "zOrder".
            const int z = child->localZOrder();
            w.addChild(std::move(child), z);
          }
          break;
        }
      }
    }
    return true;
  }
};

// The root of a layout that could not be read: its fault was logged once, naming the file, so
// looking things up under it (or under what it lacks) adds no lines of its own.
constexpr const char* kUnreadRoot = "(layout not read)";

// Callers get a real widget without children instead of null. The name is what underUnreadLayout
// looks for, so renaming this root would bring back a warning for each failed lookup.
std::unique_ptr<Widget> emptyRoot() {
  auto root = Widget::create();
  root->setName(kUnreadRoot);
  return root;
}

// Starts with the node itself and climbs through its parents, so nodes added later under an empty
// root count too. Null gives false.
bool underUnreadLayout(const Node* node) {
  for (; node != nullptr; node = node->parent()) {
    if (node->name() == kUnreadRoot) return true;
  }
  return false;
}

// The name wins over the tag: a node named "menu" with tag 7 is shown as "menu" in quotes, and as
// tag 7 only if it has no name.
std::string describe(const Node* node) {
  if (node == nullptr) return "(null)";
  if (!node->name().empty()) return "\"" + node->name() + "\"";
  if (node->tag() != kNoTag) return "tag " + std::to_string(node->tag());
  return "(unnamed)";
}

}  // namespace

// The checks go from the outside in and each returns at its first fault, so a bad text logs one
// line. The text `what` only serves the messages.
std::unique_ptr<Widget> buildLayout(std::string_view text, std::string_view what) {
  const std::string name = "layout " + std::string(what);
  std::optional<Json> document = json::parse(text, name);
  if (!document) return emptyRoot();  // json::parse named the file and the byte
  if (!document->is_object()) {
    logWarn("%s: /: expected an object with \"root\", got %s", name.c_str(), typeOf(*document));
    return emptyRoot();
  }
  for (const auto& [key, value] : document->items()) {
    // A misspelt key fails the whole layout instead of being dropped silently; keys starting with
    // '_' are notes, as inside a widget.
    if (key != "version" && key != "root" && key != "designSize" && !key.starts_with("_")) {
      logWarn("%s: %s: not a field of a layout", name.c_str(), step(key).c_str());
      return emptyRoot();
    }
  }
  // The version may be left out. This compares JSON values, so 1.0 equals 1 while the string "1"
  // is refused.
  if (auto it = document->find("version"); it != document->end() && *it != 1) {
    logWarn("%s: /version: only version 1 is read", name.c_str());
    return emptyRoot();
  }
  auto root = document->find("root");
  if (root == document->end()) {
    logWarn("%s: /root: missing", name.c_str());
    return emptyRoot();
  }
  Builder builder;
  const Path top{nullptr, "/root"};
  std::unique_ptr<Widget> tree = builder.node(*root, top);
  if (!tree) {
    logWarn("%s: %s: %s", name.c_str(), builder.faultAt.c_str(), builder.fault.c_str());
    return emptyRoot();
  }
  return tree;
}

std::unique_ptr<Widget> loadLayout(std::string_view path) {
  files::Bytes bytes = files::readFile(path);
  if (bytes.empty()) {
    // The length is passed along because a string_view need not end in a NUL. The file's existence
    // is asked only here, to choose the message.
    logWarn("layout %.*s: %s", static_cast<int>(path.size()), path.data(),
            files::exists(path) ? "empty file" : "no such file");
    return emptyRoot();
  }
  return buildLayout({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, path);
}

Widget* findWidget(const Node* root, int tag) {
  if (root == nullptr) {
    // Nothing to look under: the lookup that gave nothing has said so, or its layout has.
    return nullptr;
  }
  // The root itself can be the answer, unlike in getChildWidget. If it has the tag but is not a
  // widget, the search goes on below it.
  if (root->tag() == tag) {
    if (auto* self = dynamic_cast<Widget*>(const_cast<Node*>(root))) return self;
  }
  // Depth first, parents before children, as Node::findByTag; nodes that are not widgets are
  // looked through.
  std::function<Widget*(const Node*)> walk = [&](const Node* n) -> Widget* {
    for (Node* child : n->children()) {
      if (child->tag() == tag) {
        if (auto* w = dynamic_cast<Widget*>(child)) return w;
      }
      // A child's whole subtree is searched before its next sibling, so a match deep under the
      // first child wins over the second child itself.
      if (Widget* w = walk(child)) return w;
    }
    return nullptr;
  };
  if (Widget* w = walk(root)) return w;
  if (!underUnreadLayout(root)) logWarn("layout: no widget with tag %d under %s", tag, describe(root).c_str());
  return nullptr;
}

// Looks one level down only. A child that has the tag but is not a widget is passed over, and a
// later sibling can still match.
Widget* getChildWidget(const Node* parent, int tag) {
  if (parent == nullptr) return nullptr;  // as findWidget
  for (Node* child : parent->children()) {
    if (child->tag() == tag) {
      if (auto* w = dynamic_cast<Widget*>(child)) return w;
    }
  }
  if (!underUnreadLayout(parent)) {
    logWarn("layout: no child widget with tag %d under %s", tag, describe(parent).c_str());
  }
  return nullptr;
}

namespace layout_detail {

// Goes by the object's actual class, so it also works for widgets that no layout created. Null
// fails each cast and gives "widget".
const char* kindName(const Widget* widget) {
  if (dynamic_cast<const Button*>(widget) != nullptr) return "button";
  if (dynamic_cast<const ImageView*>(widget) != nullptr) return "image";
  if (dynamic_cast<const Panel*>(widget) != nullptr) return "panel";
  return "widget";
}

void logWrongKind(const Node* under, int tag, const Widget* found, const char* wanted) {
  // Only a first letter 'i' takes "an", which is enough for the names kindName gives: "an image",
  // "a button".
  auto withArticle = [](const char* kind) { return std::string(kind[0] == 'i' ? "an " : "a ") + kind; };
  logWarn("layout: the widget with tag %d under %s is %s, not %s", tag, describe(under).c_str(),
          withArticle(kindName(found)).c_str(), withArticle(wanted).c_str());
}

}  // namespace layout_detail
}  // namespace eng

namespace eng {

// More lenient than buildLayout: values of the wrong type are skipped, and the kind is not looked
// at, so "pictures" counts on an image too. A file that is empty or does not parse gives an empty
// list.
std::vector<std::string> layoutPictures(std::string_view path) {
  std::vector<std::string> pictures;
  const files::Bytes bytes = files::readFile(path);
  if (bytes.empty()) return pictures;
  const auto doc = json::parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, path);
  if (!doc) return pictures;
  // A lambda cannot name itself, so it is handed itself as `self` for the recursion into children.
  auto visit = [&pictures](auto& self, const Json& j) -> void {
    if (!j.is_object()) return;
    if (auto it = j.find("picture"); it != j.end() && it->is_string()) pictures.push_back(it->template get<std::string>());
    if (auto it = j.find("pictures"); it != j.end() && it->is_object())
      for (const auto& [state, file] : it->items())
        if (file.is_string()) pictures.push_back(file.template get<std::string>());
    if (auto it = j.find("children"); it != j.end() && it->is_array())
      for (const Json& child : *it) self(self, child);
  };
  // On a document that is not an object find gives end(), so an array at the top yields an empty
  // list.
  if (auto it = doc->find("root"); it != doc->end()) visit(visit, *it);
  // std::unique drops only neighbouring duplicates, so the sort must come first: b, a, b becomes
  // a, b.
  std::sort(pictures.begin(), pictures.end());
  pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
  return pictures;
}

}  // namespace eng
