#include "platform/vcl/Graphics.h"

std::uint32_t ColorToRgb(TColor color) {
  auto value = static_cast<std::uint32_t>(color);
  if ((value & 0xFF000000u) == 0x80000000u) {
    switch (value & 0xFF) {
      case 5: return 0xFFFFFF;   // window background
      case 8: return 0x000000;   // window text
      case 15: return 0xF0F0F0;  // button face
      default: return 0xC0C0C0;
    }
  }
  // 0x00BBGGRR -> 0x00RRGGBB
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

void TFont::Assign(const TFont& other) {
  FName = other.FName;
  FHeight = other.FHeight;
  FCharset = other.FCharset;
  FStyle = other.FStyle;
  FColor = other.FColor;
  Changed();
}
