# The host's texts, docs/privacy.md and docs/agreement.md, built into the binary as
# builtInHostTexts() in TK_HOST_TEXTS (shared by the desktop and the browser builds).
# tk_host_texts(PROJECT_DIR) sets TK_HOST_TEXTS.
function(tk_host_texts project_dir)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/host_texts.cpp)
  file(READ ${project_dir}/docs/privacy.md TK_PRIVACY_TEXT)
  file(READ ${project_dir}/docs/agreement.md TK_AGREEMENT_TEXT)
  file(CONFIGURE OUTPUT ${out} CONTENT [=[
#include "desktop/desktop_host.h"
DesktopHostTexts builtInHostTexts() {
  return {R"tktext(@TK_PRIVACY_TEXT@)tktext", R"tktext(@TK_AGREEMENT_TEXT@)tktext"};
}
]=] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${project_dir}/docs/privacy.md ${project_dir}/docs/agreement.md)
  set(TK_HOST_TEXTS ${out} PARENT_SCOPE)
endfunction()
