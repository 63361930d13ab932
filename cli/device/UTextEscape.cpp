/*
 * Turns bytes into valid UTF-8, with escapes for what cannot be shown as it is. The Latin-1
 * functions take each byte as the code point of the same number. The UTF-8 functions walk the text
 * by the lengths from Utf8SequenceLength, where 0 means that the byte at that position begins no
 * valid character.
 */
#include "cli/device/UTextEscape.h"

#include <cstdint>
#include <cstdio>

namespace {

std::string ByteEscape(unsigned char Byte)
{
  char Text[8];
  std::snprintf(Text, sizeof Text, "\\x%02x", Byte);
  return Text;
}

void AppendLatin1(std::string& Utf8, std::uint8_t Byte)
{
  if (Byte < 0x80) {
    Utf8 += static_cast<char>(Byte);
  } else {
    // Two bytes are enough for 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
    Utf8 += static_cast<char>(0xC0 | (Byte >> 6));
    Utf8 += static_cast<char>(0x80 | (Byte & 0x3F));
  }
}

}  // namespace

std::string Latin1ToUtf8(std::string_view Bytes)
{
  std::string Utf8;
  for (const char Char : Bytes)
    AppendLatin1(Utf8, static_cast<std::uint8_t>(Char));
  return Utf8;
}

std::string PrintableLatin1(const std::uint8_t* Bytes, std::size_t Count)
{
  std::string Text;
  for (std::size_t I = 0; I < Count; ++I) {
    const std::uint8_t Byte = Bytes[I];
    // The C0 controls, DEL and the C1 controls, which Latin-1 holds as single bytes.
    if (Byte < 0x20 || (Byte >= 0x7F && Byte < 0xA0))
      Text += ByteEscape(Byte);
    else
      AppendLatin1(Text, Byte);
  }
  return Text;
}

// Pos must lie inside Text, since the lead byte is read before any check of the size.
std::size_t Utf8SequenceLength(std::string_view Text, std::size_t Pos)
{
  const auto Byte = [&](std::size_t I) { return static_cast<std::uint8_t>(Text[Pos + I]); };
  const std::uint8_t Lead = Byte(0);
  if (Lead < 0x80)
    return 1;
  std::size_t Length;
  std::uint32_t Min;
  std::uint32_t Code;
  if ((Lead & 0xE0) == 0xC0) {
    Length = 2, Min = 0x80, Code = Lead & 0x1F;
  } else if ((Lead & 0xF0) == 0xE0) {
    Length = 3, Min = 0x800, Code = Lead & 0x0F;
  } else if ((Lead & 0xF8) == 0xF0) {
    Length = 4, Min = 0x10000, Code = Lead & 0x07;
  } else {
    return 0;
  }
  // A character cut off at the end of the text is refused here, before the loop reads its
  // remaining bytes.
  if (Pos + Length > Text.size())
    return 0;
  for (std::size_t I = 1; I < Length; ++I) {
    if ((Byte(I) & 0xC0) != 0x80)
      return 0;
    Code = (Code << 6) | (Byte(I) & 0x3F);
  }
  // Min refuses overlong forms: 0xC0 0xAF decodes to 0x2F, below 0x80. Surrogates and codes above
  // 0x10FFFF are no characters in UTF-8 either.
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
    return 0;
  return Length;
}

std::string PrintableText(std::string_view Text)
{
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t Pos = 0; Pos < Text.size();) {
    const auto Byte = static_cast<unsigned char>(Text[Pos]);
    const std::size_t Length = Utf8SequenceLength(Text, Pos);
    if (Length == 0 || Byte < 0x20 || Byte == 0x7F) {
      switch (Byte) {
      case '\n':
        Out += "\\n";
        break;
      case '\r':
        Out += "\\r";
        break;
      case '\t':
        Out += "\\t";
        break;
      default:
        Out += ByteEscape(Byte);
      }
      // Only one byte is passed, so a valid character right after a broken one is kept: 0xE2 0x41
      // gives "\xe2A".
      ++Pos;
      continue;
    }
    // U+0080 to U+009F: the C1 controls, CSI among them.
    if (Length == 2 && Byte == 0xC2 && static_cast<unsigned char>(Text[Pos + 1]) < 0xA0) {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned char>(Text[Pos + 1]));
      Out += Escape;
    } else {
      Out.append(Text.substr(Pos, Length));
    }
    Pos += Length;
  }
  return Out;
}

std::string Utf8OrEscaped(std::string_view Text)
{
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t Pos = 0; Pos < Text.size();) {
    const std::size_t Length = Utf8SequenceLength(Text, Pos);
    // Only invalid bytes are escaped; a newline or another valid control character passes
    // unchanged, unlike in PrintableText.
    if (Length == 0) {
      Out += ByteEscape(static_cast<unsigned char>(Text[Pos]));
      ++Pos;
    } else {
      Out.append(Text.substr(Pos, Length));
      Pos += Length;
    }
  }
  return Out;
}
