/*
 * Picks among the table and carry-less multiplication routines for the checksum and forwards the
 * data to the one chosen. The routines give identical results, so the path affects speed alone.
 */
#include "checksum/UCrc32Path.h"

#include "checksum/UCrc32Clmul.h"
#include "checksum/UCrc32Table.h"

bool Crc32PathSupported(TCrc32Path Path)
{
  switch (Path) {
  case TCrc32Path::Clmul:
    return Crc32ClmulSupported();
  case TCrc32Path::Clmul256:
    return Crc32Clmul256Supported();
  case TCrc32Path::Clmul512:
    return Crc32Clmul512Supported();
  // Table and Slicing need no special processor feature.
  default:
    return true;
  }
}

TCrc32Path DefaultCrc32Path()
{
  // Tried from widest to narrowest, once, at the first call: with 256-bit but no 512-bit support
  // this gives Clmul256.
  static const TCrc32Path Path = Crc32Clmul512Supported() ? TCrc32Path::Clmul512
                                 : Crc32Clmul256Supported() ? TCrc32Path::Clmul256
                                 : Crc32ClmulSupported()    ? TCrc32Path::Clmul
                                                            : TCrc32Path::Slicing;
  return Path;
}

const char* Crc32PathName(TCrc32Path Path)
{
  switch (Path) {
  case TCrc32Path::Table:
    return "table";
  case TCrc32Path::Slicing:
    return "slicing-by-16";
  case TCrc32Path::Clmul:
    return "PCLMULQDQ";
  case TCrc32Path::Clmul256:
    return "VPCLMULQDQ-256";
  case TCrc32Path::Clmul512:
    return "VPCLMULQDQ-512";
  }
  return "?";
}

// Does not check support itself: Path must have passed Crc32PathSupported() or come from
// DefaultCrc32Path(), since the stubs abort. Pass the returned register back in as Reg to continue
// over further data.
std::uint32_t Crc32Update(TCrc32Path Path, std::uint32_t Reg, const std::uint8_t* Data, std::size_t Count)
{
  switch (Path) {
  case TCrc32Path::Table:
    return Crc32UpdateByTable(Reg, Data, Count);
  case TCrc32Path::Slicing:
    return Crc32UpdateBySlicing(Reg, Data, Count);
  case TCrc32Path::Clmul:
    return Crc32UpdateClmul(Reg, Data, Count);
  case TCrc32Path::Clmul256:
    return Crc32UpdateClmul256(Reg, Data, Count);
  case TCrc32Path::Clmul512:
    return Crc32UpdateClmul512(Reg, Data, Count);
  }
  return Reg;
}
