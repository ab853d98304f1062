/*
 * Rewrites the checksums inside a definition file's bytes so that mutated files reach the record
 * reader. The header holds count and version as 32-bit integers, then fields whose size depends on
 * the version, then the scrambled file checksum. Each record follows, led by its own scrambled
 * checksum. The file sum adds the server address bytes, the sponsor integer and each record's
 * unscrambled byte sum.
 */
#include "fuzz_support.h"

#include <cstring>

#include "definitions/news_definition.h"

namespace lumetra::fuzz {

namespace {

// Bytes count as unsigned and the total wraps modulo 2^32. The caller must keep the range inside
// `bytes`.
uint32_t Sum(const std::string& bytes, size_t at, size_t size) {
  uint32_t sum = 0;
  for (size_t i = at; i < at + size; ++i) sum += static_cast<unsigned char>(bytes[i]);
  return sum;
}

// memcpy reads a host-order integer at any offset without needing alignment.
int32_t Int32At(const std::string& bytes, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

void PutUint32At(std::string& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, sizeof value); }

}  // namespace

void RepairDefinitionChecksums(std::string& file) {
  if (file.size() < 8) return;
  const int32_t count = Int32At(file, 0), version = Int32At(file, 4);
  if (version < 10 || version > kDefinitionsVersion) return;
  // Count, version, current index, two dates, two server addresses.
  size_t at = 8 + 4 + 8 + 8;
  // For version 10, the server addresses start at byte 28.
  const size_t servers = at;
  at += 2 * kServerAddressSize;
  const size_t sponsor = at;
  if (version >= 11) at += 4;
  // For example, at version 13 the checksum sits at 28 + 2·S + 4 + 8 + S, where S is
  // kServerAddressSize.
  if (version >= 13) at += 8 + kServerAddressSize;
  const size_t checksumAt = at;
  at += 4;
  // A file too short to hold its checksum field is left unchanged.
  if (file.size() < at) return;
  uint32_t fileSum = Sum(file, servers, 2 * kServerAddressSize);
  // The sponsor field is added as one integer, not as four bytes.
  if (version >= 11) fileSum += static_cast<uint32_t>(Int32At(file, sponsor));
  const size_t recordSize = version <= 11 ? kShortDefinitionSize : kDefinitionSize;
  // The loop stops at `count` or at the first partial record. A count of zero or less repairs no
  // record, but the file checksum is still written.
  for (int32_t i = 0; i < count && file.size() >= at + 4 + recordSize; ++i) {
    const uint32_t recordSum = Sum(file, at + 4, recordSize);
    // The record slot gets the scrambled value, while the file sum accumulates the raw one.
    PutUint32At(file, at, ScrambleChecksum(recordSum));
    fileSum += recordSum;
    at += 4 + recordSize;
  }
  PutUint32At(file, checksumAt, ScrambleChecksum(fileSum));
}

}  // namespace lumetra::fuzz
