#include "platform/font_hinting.h"

#include <fontconfig/fontconfig.h>

namespace font_hinting {

namespace {

// A rule on the matched font (target "font"), so it applies to the fallback
// font Qt picks for Chinese characters inside Latin-family text as well.
constexpr const char kRule[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="font">
    <test name="lang" compare="contains"><string>zh-cn</string></test>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
  </match>
</fontconfig>
)";

}  // namespace

bool install()
{
    if (!FcInit()) return false;
    return FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kRule), FcTrue);
}

}  // namespace font_hinting
