#include "common/fingerprint.hpp"

#include <bit>
#include <cstring>

namespace molsite {
namespace {

constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t prime5 = 0x27D4EB2F165667C5ULL;

// Little-endian loads, whatever the machine, so that a fingerprint does not depend on it.
std::uint64_t load64(const char* p) {
  std::uint64_t value;
  std::memcpy(&value, p, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

std::uint64_t load32(const char* p) {
  std::uint32_t value;
  std::memcpy(&value, p, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
  return value;
}

std::uint64_t round(std::uint64_t accumulator, std::uint64_t input) {
  accumulator += input * prime2;
  return std::rotl(accumulator, 31) * prime1;
}

std::uint64_t merge_round(std::uint64_t hash, std::uint64_t lane) {
  hash ^= round(0, lane);
  return hash * prime1 + prime4;
}

}  // namespace

std::uint64_t fingerprint_of(std::string_view bytes, std::uint64_t seed) {
  const char* p = bytes.data();
  const std::size_t length = bytes.size();
  const char* const end = p + length;
  std::uint64_t hash;
  if (length >= 32) {
    // Four independent lanes over blocks of 32 bytes, so the multiplications overlap.
    std::uint64_t lane1 = seed + prime1 + prime2;
    std::uint64_t lane2 = seed + prime2;
    std::uint64_t lane3 = seed;
    std::uint64_t lane4 = seed - prime1;
    for (const char* last_block = end - 32; p <= last_block; p += 32) {
      lane1 = round(lane1, load64(p));
      lane2 = round(lane2, load64(p + 8));
      lane3 = round(lane3, load64(p + 16));
      lane4 = round(lane4, load64(p + 24));
    }
    hash = std::rotl(lane1, 1) + std::rotl(lane2, 7) + std::rotl(lane3, 12) + std::rotl(lane4, 18);
    hash = merge_round(hash, lane1);
    hash = merge_round(hash, lane2);
    hash = merge_round(hash, lane3);
    hash = merge_round(hash, lane4);
  } else {
    hash = seed + prime5;
  }
  hash += length;
  for (; end - p >= 8; p += 8) {
    hash ^= round(0, load64(p));
    hash = std::rotl(hash, 27) * prime1 + prime4;
  }
  if (end - p >= 4) {
    hash ^= load32(p) * prime1;
    hash = std::rotl(hash, 23) * prime2 + prime3;
    p += 4;
  }
  for (; p < end; ++p) {
    hash ^= static_cast<unsigned char>(*p) * prime5;
    hash = std::rotl(hash, 11) * prime1;
  }
  // Every input bit reaches every output bit.
  hash ^= hash >> 33;
  hash *= prime2;
  hash ^= hash >> 29;
  hash *= prime3;
  hash ^= hash >> 32;
  return hash;
}

Fingerprint& Fingerprint::add(std::uint64_t number) {
  char bytes[sizeof number];
  for (std::size_t k = 0; k < sizeof number; ++k)
    bytes[k] = static_cast<char>(number >> (8 * k));
  return add(std::string_view(bytes, sizeof bytes));
}

}  // namespace molsite
