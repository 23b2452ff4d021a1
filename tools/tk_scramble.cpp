// tk-scramble [--unscramble] IN OUT: writes IN with the scramble offset added to (or taken from)
// every byte. The output has exactly the input's length: no header, no checksum.
#include <cstdio>
#include <cstring>

#include "scramble.h"
#include "tool_io.h"

int main(int argc, char** argv) {
  bool undo = argc == 4 && std::strcmp(argv[1], "--unscramble") == 0;
  if (argc != 3 && !undo) {
    std::fprintf(stderr, "usage: tk-scramble [--unscramble] IN OUT\n");
    return 2;
  }
  const char* in = argv[argc - 2];
  const char* out = argv[argc - 1];
  auto bytes = tk::readBytes(in);
  if (!bytes) {
    std::fprintf(stderr, "tk-scramble: cannot read %s\n", in);
    return 1;
  }
  if (undo) tk::unscramble(*bytes);
  else tk::scramble(*bytes);
  if (!tk::writeBytes(out, bytes->data(), bytes->size())) {
    std::fprintf(stderr, "tk-scramble: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
