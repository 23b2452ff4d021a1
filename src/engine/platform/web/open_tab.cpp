// The web browser, from inside one: the address in a new tab (the page's own gesture rules apply).
#include <emscripten.h>

#include "engine/message_box.h"

namespace eng {
namespace {

EM_JS(void, openTab, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener');
});

}  // namespace

void openInBrowser(const std::string& url) { openTab(url.c_str()); }

}  // namespace eng
