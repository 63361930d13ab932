/*
 * Builds a firmware package in memory, from the inside out: the body with its checksum and footer
 * tag, then the trailer, then the encipherment over all of it. MakePackage runs the whole chain,
 * and a caller can also stop after a stage or start from a body of its own. The stages share no
 * state, and the layout checks raise their exceptions before any byte is enciphered.
 */
#include "UPackageMaker.h"

#include "checksum/UZarnoCRC32.h"
#include "crypto/UAes256.h"
#include "crypto/USecureWipe.h"
#include "package/UPackageLoader.h"
#include "package/UPackageType.h"

#include <stdexcept>

std::vector<std::uint8_t> MakePackageBody(const TPackageContent& Content)
{
  // A tag given in Content wins over the one of Kind and is checked for its length only, so the
  // two need not match.
  std::string Tag = Content.FooterTag;
  if (Tag.empty()) {
    const char* KindTag = PackageFooterTag(Content.Kind);
    if (KindTag == nullptr)
      throw std::invalid_argument("No footer tag for kind " + std::to_string(Content.Kind));
    Tag = KindTag;
  }
  if (Tag.size() != 4)
    throw std::invalid_argument("A footer tag has 4 bytes");
  std::vector<std::uint8_t> Body = Content.Payload;
  const std::uint32_t Checksum =
      CalcCRC32(Body.data(), static_cast<std::int64_t>(Body.size()));
  // Highest byte first: 0x12345678 is stored as 12 34 56 78. A check over payload and checksum
  // together gives 0 only in this order.
  for (int Shift = 24; Shift >= 0; Shift -= 8)
    Body.push_back(static_cast<std::uint8_t>(Checksum >> Shift));
  Body.insert(Body.end(), Tag.begin(), Tag.end());
  return Body;
}

std::vector<std::uint8_t> MakePlainPackage(const TPackageContent& Content)
{
  return AppendTrailer(MakePackageBody(Content), Content.VersionText, Content.Kind, Content.Variant);
}

std::vector<std::uint8_t> AppendTrailer(std::vector<std::uint8_t> Body, const std::string& VersionText,
                                        std::uint8_t Kind, std::uint8_t Variant)
{
  if (VersionText.size() > PackageVersionTextSize)
    throw std::invalid_argument("A version text has at most 30 bytes");
  Body.insert(Body.end(), VersionText.begin(), VersionText.end());
  // The length check above keeps this subtraction from wrapping. A text of 5 bytes gets 25 zeros,
  // one of 30 gets none.
  Body.resize(Body.size() + (PackageVersionTextSize - VersionText.size()), 0);
  Body.push_back(Kind);
  Body.push_back(Variant);
  return Body;
}

void EncryptPackage(std::uint8_t* Data, std::size_t Size, const std::uint8_t (&Key)[32],
                    const std::uint8_t (&IV)[16])
{
  TAesKeySchedule Rk;
  // Set up before the key is expanded, so the schedule is wiped however the function is left.
  TWipeOnExit WipeSchedule(&Rk, sizeof Rk);
  AesExpandKey(Key, Rk);
  std::uint8_t Chain[AesBlockBytes];
  TWipeOnExit WipeChain(Chain, sizeof Chain);
  for (int k = 0; k < AesBlockBytes; ++k)
    Chain[k] = IV[k];
  const std::size_t Blocks = Size / AesBlockBytes;
  for (std::size_t i = 0; i < Blocks; ++i) {
    std::uint8_t* Block = Data + i * AesBlockBytes;
    for (int k = 0; k < AesBlockBytes; ++k)
      Block[k] ^= Chain[k];
    AesEncryptBlock(Rk, Block, Block);
    // The ciphertext just written masks the next block, so the blocks must be done in order.
    for (int k = 0; k < AesBlockBytes; ++k)
      Chain[k] = Block[k];
  }
  const std::size_t Tail = Size % AesBlockBytes;
  // No padding, so the size stays the same: 1000 bytes are 62 blocks and a tail of 8.
  if (Tail != 0) {
    AesEncryptBlock(Rk, Chain, Chain);
    for (std::size_t k = 0; k < Tail; ++k)
      Data[Blocks * AesBlockBytes + k] ^= Chain[k];
  }
}

std::vector<std::uint8_t> MakePackage(const TPackageContent& Content, const std::uint8_t (&Key)[32],
                                      const std::uint8_t (&IV)[16])
{
  std::vector<std::uint8_t> Package = MakePlainPackage(Content);
  EncryptPackage(Package.data(), Package.size(), Key, IV);
  return Package;
}
