#include "engine/layout.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"

namespace eng {
namespace {

using Json = nlohmann::json;

enum class Kind { Panel, Image, Button, Plain };

// Fields every kind has, then the fields of one kind.
constexpr const char* kCommonFields[] = {"kind",     "tag",     "name",   "position", "anchor",       "size",
                                         "scale",    "rotation", "visible", "opacity", "zOrder", "touchEnabled",
                                         "children"};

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

const char* ownField(Kind kind) {
  switch (kind) {
    case Kind::Panel: return "background";
    case Kind::Image: return "picture";
    case Kind::Button: return "pictures";
    case Kind::Plain: return nullptr;
  }
  return nullptr;
}

bool isCommonField(std::string_view key) {
  for (const char* field : kCommonFields) {
    if (key == field) return true;
  }
  return false;
}

// A JSON pointer step: '~' and '/' in a key are escaped as "~0" and "~1".
std::string step(std::string_view key) {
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

  std::unique_ptr<Widget> node(const Json& j, const std::string& at) {
    if (!j.is_object()) return fail(at, std::string("expected a widget object, got ") + typeOf(j));
    Kind kind = Kind::Plain;
    if (auto it = j.find("kind"); it != j.end()) {
      std::optional<std::string> name = text(*it, at + "/kind");
      if (!name) return nullptr;
      if (*name == "panel") {
        kind = Kind::Panel;
      } else if (*name == "image") {
        kind = Kind::Image;
      } else if (*name == "button") {
        kind = Kind::Button;
      } else if (*name != "widget") {
        return fail(at + "/kind", "unknown kind \"" + *name + "\" (panel, image, button or widget)");
      }
    }
    for (const auto& [key, value] : j.items()) {
      if (isCommonField(key) || (ownField(kind) != nullptr && key == ownField(kind)) || key.starts_with("_")) continue;
      return fail(at + step(key), std::string("not a field of ") + article(kind) + kindName(kind));
    }

    std::unique_ptr<Widget> widget = make(kind, j, at);
    if (!widget) return nullptr;
    if (!common(*widget, kind, j, at)) return nullptr;
    return widget;
  }

 private:
  std::nullptr_t fail(const std::string& at, std::string problem) {
    if (fault.empty()) {
      faultAt = at.empty() ? "/" : at;
      fault = std::move(problem);
    }
    return nullptr;
  }

  std::optional<std::string> text(const Json& value, const std::string& at) {
    if (value.is_string()) return value.get<std::string>();
    fail(at, std::string("expected a string, got ") + typeOf(value));
    return std::nullopt;
  }

  std::optional<float> number(const Json& value, const std::string& at) {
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

  std::optional<int> integer(const Json& value, const std::string& at, long long low, long long high) {
    if (!value.is_number_integer()) {
      fail(at, std::string("expected an integer, got ") + typeOf(value));
      return std::nullopt;
    }
    long long v = value.is_number_unsigned() && value.get<unsigned long long>() > static_cast<unsigned long long>(high)
                      ? high + 1
                      : value.get<long long>();
    if (v < low || v > high) {
      fail(at, "integer out of range " + std::to_string(low) + ".." + std::to_string(high));
      return std::nullopt;
    }
    return static_cast<int>(v);
  }

  std::optional<bool> flag(const Json& value, const std::string& at) {
    if (value.is_boolean()) return value.get<bool>();
    fail(at, std::string("expected true or false, got ") + typeOf(value));
    return std::nullopt;
  }

  // [a, b]: a pair of numbers.
  std::optional<Vec2> pair(const Json& value, const std::string& at) {
    if (!value.is_array() || value.size() != 2) {
      fail(at, std::string("expected an array of two numbers, got ") + typeOf(value));
      return std::nullopt;
    }
    std::optional<float> a = number(value[0], at + "/0");
    if (!a) return std::nullopt;
    std::optional<float> b = number(value[1], at + "/1");
    if (!b) return std::nullopt;
    return Vec2{*a, *b};
  }

  std::unique_ptr<Widget> make(Kind kind, const Json& j, const std::string& at) {
    switch (kind) {
      case Kind::Panel: {
        auto panel = Panel::create();
        if (auto it = j.find("background"); it != j.end()) {
          const std::string here = at + "/background";
          if (!it->is_array() || (it->size() != 3 && it->size() != 4)) {
            return fail(here, std::string("expected [r, g, b] or [r, g, b, a], got ") + typeOf(*it));
          }
          int c[4] = {0, 0, 0, 255};
          for (std::size_t i = 0; i < it->size(); ++i) {
            std::optional<int> v = integer((*it)[i], here + "/" + std::to_string(i), 0, 255);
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
        std::string picture;
        if (auto it = j.find("picture"); it != j.end()) {
          std::optional<std::string> p = text(*it, at + "/picture");
          if (!p) return nullptr;
          picture = std::move(*p);
        }
        return ImageView::create(picture);
      }
      case Kind::Button: {
        std::string paths[3];
        if (auto it = j.find("pictures"); it != j.end()) {
          const std::string here = at + "/pictures";
          if (!it->is_object()) return fail(here, std::string("expected an object, got ") + typeOf(*it));
          const char* names[3] = {"normal", "pressed", "disabled"};
          for (const auto& [key, value] : it->items()) {
            int index = -1;
            for (int i = 0; i < 3; ++i) index = key == names[i] ? i : index;
            if (index < 0) return fail(here + step(key), "not a button picture (normal, pressed or disabled)");
            std::optional<std::string> p = text(value, here + step(key));
            if (!p) return nullptr;
            paths[index] = std::move(*p);
          }
        }
        return Button::create(paths[0], paths[1], paths[2]);
      }
      case Kind::Plain: return Widget::create();
    }
    return nullptr;
  }

  bool common(Widget& w, Kind kind, const Json& j, const std::string& at) {
    const bool centred = kind == Kind::Image || kind == Kind::Button;
    w.setAnchorPoint(centred ? Vec2{0.5f, 0.5f} : Vec2{0.0f, 0.0f});
    for (const auto& [key, value] : j.items()) {
      const std::string here = at + step(key);
      if (key == "tag") {
        std::optional<int> v = integer(value, here, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        if (!v) return false;
        w.setTag(*v);
      } else if (key == "name") {
        std::optional<std::string> v = text(value, here);
        if (!v) return false;
        w.setName(std::move(*v));
      } else if (key == "position") {
        std::optional<Vec2> v = pair(value, here);
        if (!v) return false;
        w.setPosition(*v);
      } else if (key == "anchor") {
        std::optional<Vec2> v = pair(value, here);
        if (!v) return false;
        w.setAnchorPoint(*v);
      } else if (key == "size") {
        std::optional<Vec2> v = pair(value, here);
        if (!v) return false;
        if (v->x < 0 || v->y < 0) {
          fail(here, "a size is not negative");
          return false;
        }
        w.setContentSize({v->x, v->y});  // after the pictures: overrides their size
      } else if (key == "scale") {
        if (value.is_array()) {
          std::optional<Vec2> v = pair(value, here);
          if (!v) return false;
          w.setScale(v->x, v->y);
        } else {
          std::optional<float> v = number(value, here);
          if (!v) return false;
          w.setScale(*v);
        }
      } else if (key == "rotation") {
        std::optional<float> v = number(value, here);
        if (!v) return false;
        w.setRotation(*v);
      } else if (key == "visible") {
        std::optional<bool> v = flag(value, here);
        if (!v) return false;
        w.setVisible(*v);
      } else if (key == "opacity") {
        std::optional<int> v = integer(value, here, 0, 255);
        if (!v) return false;
        w.setOpacity(static_cast<std::uint8_t>(*v));
      } else if (key == "zOrder") {
        std::optional<int> v = integer(value, here, -1000000, 1000000);
        if (!v) return false;
        w.setLocalZOrder(*v);
      } else if (key == "touchEnabled") {
        std::optional<bool> v = flag(value, here);
        if (!v) return false;
        w.setTouchEnabled(*v);
      } else if (key == "children") {
        if (!value.is_array()) {
          fail(here, std::string("expected an array of widgets, got ") + typeOf(value));
          return false;
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
          std::unique_ptr<Widget> child = node(value[i], here + "/" + std::to_string(i));
          if (!child) return false;
          const int z = child->localZOrder();
          w.addChild(std::move(child), z);
        }
      }
    }
    return true;
  }
};

std::unique_ptr<Widget> emptyRoot() { return Widget::create(); }

std::string describe(const Node* node) {
  if (node == nullptr) return "(null)";
  if (!node->name().empty()) return "\"" + node->name() + "\"";
  if (node->tag() != kNoTag) return "tag " + std::to_string(node->tag());
  return "(unnamed)";
}

}  // namespace

std::unique_ptr<Widget> buildLayout(std::string_view text, std::string_view what) {
  const std::string name = "layout " + std::string(what);
  std::optional<Json> document = json::parse(text, name);
  if (!document) return emptyRoot();  // json::parse named the file and the byte
  if (!document->is_object()) {
    logWarn("%s: /: expected an object with \"root\", got %s", name.c_str(), typeOf(*document));
    return emptyRoot();
  }
  for (const auto& [key, value] : document->items()) {
    if (key != "version" && key != "root" && key != "designSize" && !key.starts_with("_")) {
      logWarn("%s: %s: not a field of a layout", name.c_str(), step(key).c_str());
      return emptyRoot();
    }
  }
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
  std::unique_ptr<Widget> tree = builder.node(*root, "/root");
  if (!tree) {
    logWarn("%s: %s: %s", name.c_str(), builder.faultAt.c_str(), builder.fault.c_str());
    return emptyRoot();
  }
  return tree;
}

std::unique_ptr<Widget> loadLayout(std::string_view path) {
  files::Bytes bytes = files::readFile(path);
  if (bytes.empty()) {
    logWarn("layout %.*s: %s", static_cast<int>(path.size()), path.data(),
            files::exists(path) ? "empty file" : "no such file");
    return emptyRoot();
  }
  return buildLayout({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, path);
}

Widget* findWidget(const Node* root, int tag) {
  if (root == nullptr) {
    logWarn("layout: no widget with tag %d: looked under nothing", tag);
    return nullptr;
  }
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
      if (Widget* w = walk(child)) return w;
    }
    return nullptr;
  };
  if (Widget* w = walk(root)) return w;
  logWarn("layout: no widget with tag %d under %s", tag, describe(root).c_str());
  return nullptr;
}

Widget* getChildWidget(const Node* parent, int tag) {
  if (parent == nullptr) {
    logWarn("layout: no widget with tag %d: looked under nothing", tag);
    return nullptr;
  }
  for (Node* child : parent->children()) {
    if (child->tag() == tag) {
      if (auto* w = dynamic_cast<Widget*>(child)) return w;
    }
  }
  logWarn("layout: no child widget with tag %d under %s", tag, describe(parent).c_str());
  return nullptr;
}

namespace layout_detail {

const char* kindName(const Widget* widget) {
  if (dynamic_cast<const Button*>(widget) != nullptr) return "button";
  if (dynamic_cast<const ImageView*>(widget) != nullptr) return "image";
  if (dynamic_cast<const Panel*>(widget) != nullptr) return "panel";
  return "widget";
}

void logWrongKind(const Node* under, int tag, const Widget* found, const char* wanted) {
  auto withArticle = [](const char* kind) { return std::string(kind[0] == 'i' ? "an " : "a ") + kind; };
  logWarn("layout: the widget with tag %d under %s is %s, not %s", tag, describe(under).c_str(),
          withArticle(kindName(found)).c_str(), withArticle(wanted).c_str());
}

}  // namespace layout_detail
}  // namespace eng
