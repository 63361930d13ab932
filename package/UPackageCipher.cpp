/*
 * Decrypts and encrypts with AES-256 in CBC mode, keeping the chain block in FCV from one call to
 * the next. Init expands the key, derives the decryption schedule from it and starts the chain at
 * the IV; before that the cipher calls throw. The stream overloads cut a message into pieces and
 * hand them to DecryptCBC in order, so a message split at multiples of 16 bytes decrypts as if it
 * were whole. A tail ends the message, and Reset starts the next one under the same key.
 */
#include "package/UPackageCipher.h"

#include "crypto/UAesNi.h"
#include "crypto/UAesVaes.h"
#include "crypto/USecureWipe.h"

#include <algorithm>
#include <span>
#include <stdexcept>

TPackageCipher::TPackageCipher(TAesPath Path) : FPath(Path)
{
  RequireAesPath(FPath);
  Burn();
}

TPackageCipher::~TPackageCipher() { Burn(); }

void TPackageCipher::Init(const std::uint8_t* Key, int Size, const std::uint8_t* InitVector)
{
  // Size counts bits. It is tested before anything is touched, so a wrong size leaves an earlier
  // key in place.
  if (Size != 8 * AesKeyBytes)
    throw ECipherError("Cipher key size must be 256 bits");
  if (FInitialized)
    Burn();
  // Set this early because Reset below throws on an object that is not initialized.
  FInitialized = true;
  AesExpandKey(Key, FRk);
  AesInverseKeySchedule(FRk, FDrk);
  FNumRounds = AesRounds;
  for (int i = 0; i < AesBlockBytes; ++i)
    FIV[i] = InitVector[i];
  Reset();
}

namespace {

// The count a read of Count bytes delivered, N.
std::uint32_t Delivered(std::int64_t N, std::uint32_t Count)
{
  // Tested before the count reaches DecryptCBC, which would otherwise run past the end of the
  // buffer.
  if (N < 0 || N > Count)
    throw std::runtime_error("A stream delivered more bytes than asked for.");
  return static_cast<std::uint32_t>(N);
}

// Runs Step on the count of each chunk of Size bytes in turn: Size div
// ChunkSize full chunks, then the rest; the sum of what Step gives.
template <typename TStep>
std::uint32_t ForEachChunk(std::uint32_t Size, TStep Step)
{
  // 8192 is a multiple of 16, so only the rest can have a tail: 20000 bytes give two full chunks
  // and one of 3616.
  constexpr std::uint32_t ChunkSize = TPackageCipher::ChunkSize;
  std::uint32_t Total = 0;
  for (std::uint32_t Chunk = 0; Chunk < Size / ChunkSize; ++Chunk)
    Total += Step(ChunkSize);
  if (Size % ChunkSize != 0)
    Total += Step(Size % ChunkSize);
  return Total;
}

}  // namespace

std::uint32_t TPackageCipher::DecryptStream(TStream& InStream, TStream& OutStream, std::uint32_t Size)
{
  CheckInitialized();
  std::uint8_t Buffer[ChunkSize];
  TWipeOnExit WipeBuffer(Buffer, sizeof Buffer);  // it holds plaintext
  return ForEachChunk(Size, [&](std::uint32_t Count) {
    const std::uint32_t Got = Delivered(InStream.Read(Buffer, Count), Count);
    // A count that is no multiple of 16 runs the tail rule and breaks the chain for what follows,
    // so only the last read of a message may stop inside a block.
    DecryptCBC(Buffer, Buffer, Got);
    OutStream.Write(Buffer, Got);
    return Got;
  });
}

std::uint32_t TPackageCipher::DecryptStream(TStream& InStream, TMemoryStream& OutStream, std::uint32_t Size)
{
  CheckInitialized();
  return ForEachChunk(Size, [&](std::uint32_t Count) {
    TMemoryStream::TWriteInPlace Place(OutStream, Count);
    std::uint32_t Got = 0;
    if (const auto Lent = InStream.ReadInPlace(Count)) {
      Got = Delivered(static_cast<std::int64_t>(Lent->size()), Count);
      DecryptCBC(Lent->data(), Place.Data(), Got);
    } else {
      Got = Delivered(InStream.Read(Place.Data(), Count), Count);
      DecryptCBC(Place.Data(), Place.Data(), Got);
    }
    // After a short read only the first Got bytes of the place hold plaintext, so no more than
    // those become content.
    Place.Commit(Got);
    return Got;
  });
}

std::uint32_t TPackageCipher::DecryptStream(TFileStream& InStream, TMemoryStream& OutStream, std::uint32_t Size)
{
  CheckInitialized();
  const std::int64_t Start = InStream.Position();
  std::uint32_t Done = 0;
  // From an aligned start, 5 MiB go in pieces of 2, 2 and 1 MiB. An unaligned start skips the loop
  // and leaves everything to the plain reads.
  while (Start % TFileStream::MapUnit == 0 && Done < Size) {
    const std::uint32_t Count = std::min(MapPieceSize, Size - Done);
    const TBlock Chain = FCV;  // the piece may be stopped part-way
    TMemoryStream::TWriteInPlace Place(OutStream, Count);
    const bool Used = InStream.UseInPlace(Start + Done, Count, [&](std::span<const std::uint8_t> Bytes) {
      DecryptCBC(Bytes.data(), Place.Data(), Count);
    });
    // The failed piece may already have advanced FCV. It is read again from its first byte, so the
    // chain must go back to where that piece began; its output is never committed.
    if (!Used) {
      FCV = Chain;
      break;
    }
    Place.Commit(Count);
    Done += Count;
  }
  InStream.SetPosition(Start + Done);
  // The cast selects the TStream overload; without it this function would call itself. After a
  // full run the remaining size is 0 and the call adds nothing.
  return Done + DecryptStream(static_cast<TStream&>(InStream), OutStream, Size - Done);
}

void TPackageCipher::Burn()
{
  FNumRounds = 0;
  SecureWipe(&FRk, sizeof FRk);
  SecureWipe(&FDrk, sizeof FDrk);
  SecureFill(FIV.data(), FIV.size(), 0xFF);
  SecureFill(FCV.data(), FCV.size(), 0xFF);
  FInitialized = false;
}

void TPackageCipher::Reset()
{
  CheckInitialized();
  FCV = FIV;
}

void TPackageCipher::DecryptCBC(const std::uint8_t* Indata, std::uint8_t* Outdata, std::uint32_t Size)
{
  CheckInitialized();
  const std::uint32_t Blocks = Size / AesBlockBytes;
  if (FPath == TAesPath::Vaes) {
    AesVaesDecryptCBC(FDrk, FCV.data(), Indata, Outdata, Blocks);
  } else if (FPath == TAesPath::AesNi) {
    AesNiDecryptCBC(FDrk, FCV.data(), Indata, Outdata, Blocks);
  } else {
    for (std::uint32_t i = 0; i < Blocks; ++i) {
      const std::uint8_t* C = Indata + std::size_t{i} * AesBlockBytes;
      std::uint8_t* P = Outdata + std::size_t{i} * AesBlockBytes;
      TBlock Cipher;  // kept aside: P may overwrite C
      for (int k = 0; k < AesBlockBytes; ++k)
        Cipher[k] = C[k];
      AesDecryptBlock(FDrk, Cipher.data(), P);
      for (int k = 0; k < AesBlockBytes; ++k)
        P[k] ^= FCV[k];
      FCV = Cipher;
    }
  }
  // The tail needs FCV to be the last ciphertext block, whichever path decrypted the blocks.
  CipherTail(Indata, Outdata, Size);
}

void TPackageCipher::EncryptCBC(const std::uint8_t* Indata, std::uint8_t* Outdata, std::uint32_t Size)
{
  CheckInitialized();
  const std::uint32_t Blocks = Size / AesBlockBytes;
  for (std::uint32_t i = 0; i < Blocks; ++i) {
    const std::uint8_t* P = Indata + std::size_t{i} * AesBlockBytes;
    std::uint8_t* C = Outdata + std::size_t{i} * AesBlockBytes;
    // FCV serves as the work block: XORed with the plaintext and encrypted, it is both the output
    // and the next chain value. P is read before C is written, so both may be the same buffer.
    for (int k = 0; k < AesBlockBytes; ++k)
      FCV[k] ^= P[k];
    EncryptECB(FCV.data(), FCV.data());
    for (int k = 0; k < AesBlockBytes; ++k)
      C[k] = FCV[k];
  }
  CipherTail(Indata, Outdata, Size);
}

void TPackageCipher::CipherTail(const std::uint8_t* Indata, std::uint8_t* Outdata, std::uint32_t Size)
{
  const std::uint32_t Tail = Size % AesBlockBytes;
  if (Tail == 0)
    return;
  // Both directions encrypt here, since both reach the tail with the same FCV and XOR undoes
  // itself. For Size 35 the tail is 3 bytes at offset 32.
  EncryptECB(FCV.data(), FCV.data());
  const std::size_t Offset = std::size_t{Size} - Tail;
  for (std::uint32_t k = 0; k < Tail; ++k)
    Outdata[Offset + k] = static_cast<std::uint8_t>(Indata[Offset + k] ^ FCV[k]);
}

void TPackageCipher::EncryptECB(const std::uint8_t* InData, std::uint8_t* OutData) const
{
  CheckInitialized();
  if (FPath != TAesPath::Portable)  // VAES has the AES-NI code for one block
    AesNiEncryptBlock(FRk, InData, OutData);
  else
    AesEncryptBlock(FRk, InData, OutData);
}

void TPackageCipher::DecryptECB(const std::uint8_t* InData, std::uint8_t* OutData) const
{
  CheckInitialized();
  if (FPath != TAesPath::Portable)
    AesNiDecryptBlock(FDrk, InData, OutData);
  else
    AesDecryptBlock(FDrk, InData, OutData);
}

void TPackageCipher::CheckInitialized() const
{
  if (!FInitialized)
    throw ECipherError("Cipher not initialized");  // the product's text, without a full stop (docs/naming.md)
}
