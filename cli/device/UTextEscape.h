// Texts from outside the program (a host as the technician typed it, a
// server's words) on their way out: escaped for a terminal or a log, so that
// a line break cannot forge a report line nor an escape sequence drive the
// terminal; kept as they were for JSON, but for bytes that are no UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 character at Pos (1 to 4), or 0 when
// the bytes there are none (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view Text, std::size_t Pos);

// Text with every control character written out: "\n", "\r", "\t", "\xNN" for
// the other C0 controls (escape is "\x1b"), for DEL and for bytes that are
// no UTF-8, "\u0080" to "\u009f" for the C1 controls. Other characters stay.
std::string PrintableText(std::string_view Text);

// ISO 8859-1 bytes (a package's version text) as UTF-8.
std::string Latin1ToUtf8(std::string_view Bytes);
// ISO 8859-1 bytes in UTF-8, with the C0 and C1 controls and DEL written "\xNN".
std::string PrintableLatin1(const std::uint8_t* Bytes, std::size_t Count);

// Text as it is, for a JSON string (whose writer escapes the control
// characters itself), but each byte that is no UTF-8 written "\xNN".
std::string Utf8OrEscaped(std::string_view Text);
