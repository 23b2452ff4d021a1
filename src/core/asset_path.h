// Asset paths with numbers or names in them, written as printf formats just as the paths are
// named: assetPath("snd/applause%i.mp3", n), assetPath("picTinker/cut/cut_%s%s.vexth", name, suffix).
// The format is checked by the compiler; a path longer than 255 characters is a programmer error.
#pragma once
#include <string>

[[gnu::format(printf, 1, 2)]] std::string assetPath(const char* format, ...);
