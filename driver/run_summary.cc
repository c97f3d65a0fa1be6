// SPDX-License-Identifier: MIT

#include "driver/run_summary.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "defines/define_list.h"
#include "platform/console.h"
#include "text/short_copy.h"

namespace marloven {

std::string GroupThousands(std::string_view digits) {
  std::string out;
  size_t remaining = digits.size();
  for (char c : digits) {
    out += c;
    --remaining;
    if (remaining != 0 && remaining % 3 == 0) out += ',';
  }
  return out;
}

namespace {

// The longest line of one definition: a count of up to 20 characters, then
// " x ", 25, " --> ", 40 and the line end.
constexpr size_t kLongestChange = 20 + 3 + 25 + 5 + 40 + 1;

// Copies the first `length` bytes at `from`, up to `limit` of them and up
// to a zero byte among them, as "%.*s" with that precision prints them;
// returns how many that is.
inline size_t CopyCut(char* to, const char* from, size_t length, size_t limit) {
  const size_t n = strnlen(from, std::min(length, limit));
  CopyShort(to, from, n);
  return n;
}

// Whether the n bytes at `from`, eight to sixteen of them, hold a zero
// byte: two words that overlap, tested together.
inline bool HoldsZeroByte(const char* from, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  uint64_t head, tail;
  std::memcpy(&head, from, 8);
  std::memcpy(&tail, from + n - 8, 8);
  return ((((head - kOnes) & ~head) | ((tail - kOnes) & ~tail)) & (kOnes * 0x80)) != 0;
}

// The two digits of each number below 100.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the line of one definition at `out`, as printf's
// "%4" PRId64 " x %-25.25s --> %.40s\n" writes it; returns its end.
char* WriteChange(char* out, const DefineEntry& entry) {
  const int64_t hits = entry.Hits;
  if (hits >= 0 && hits < 10000) {
    // Four places: the last two digits, then the first two (or blanks).
    const auto count = static_cast<uint32_t>(hits);
    const uint32_t high = count / 100;
    const uint32_t low = count % 100;
    std::memset(out, ' ', 4);
    if (count >= 10) {
      std::memcpy(out + 2, kDigitPairs + 2 * low, 2);
    } else {
      out[3] = static_cast<char>('0' + count);
    }
    if (high >= 10) {
      std::memcpy(out, kDigitPairs + 2 * high, 2);
    } else if (high > 0) {
      out[1] = static_cast<char>('0' + high);
    }
    out += 4;
  } else {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, hits);
    const auto length = static_cast<size_t>(end - digits);
    if (length < 4) {
      std::memset(out, ' ', 4 - length);
      out += 4 - length;
    }
    std::memcpy(out, digits, length);
    out += length;
  }
  std::memcpy(out, " x ", 3);
  out += 3;
  // The name padded to 25 places: the blanks first, then the name over
  // them, and blanks again after a zero byte that cut it short.
  std::memset(out, ' ', 25);
  // A name of the usual length is tested for a zero byte in place.
  size_t name = entry.name_length;
  if (name >= 8 && name <= 16 && !HoldsZeroByte(entry.Name, name)) {
    CopyShort(out, entry.Name, name);
  } else {
    name = CopyCut(out, entry.Name, entry.name_length, 25);
  }
  if (name < entry.name_length && name < 25) std::memset(out + name, ' ', 25 - name);
  out += 25;
  std::memcpy(out, " --> ", 5);
  out += 5;
  // A value the list knows to hold no zero byte is copied as it is.
  if (entry.value_has_zero) {
    out += CopyCut(out, entry.Value, entry.value_length, 40);
  } else {
    const size_t value = std::min<size_t>(entry.value_length, 40);
    CopyShort(out, entry.Value, value);
    out += value;
  }
  *out++ = '\n';
  return out;
}

}  // namespace

void PrintRunSummary(Console& console, const DefineList& defines, long total_lines) {
  int64_t changes = 0;
  // The lines go out in blocks: a run with many definitions lists them all.
  constexpr size_t kBlock = 1 << 16;
  constexpr std::string_view kHeading = "CHANGES\n~~~~~~~\n";
  // Room for a full block, the heading, one more line and the blank line
  // after the list; asked for with the first line.
  std::unique_ptr<char[]> block;
  size_t used = 0;
  bool heading = false;
  for (const DefineEntry* entry = defines.head(); entry != nullptr; entry = entry->Next) {
    if (entry->Hits == 0) continue;
    if (!heading) {
      block.reset(new char[kBlock + kHeading.size() + kLongestChange + 1]);
      std::memcpy(block.get(), kHeading.data(), kHeading.size());
      used = kHeading.size();
      heading = true;
    }
    used = static_cast<size_t>(WriteChange(block.get() + used, *entry) - block.get());
    changes += entry->Hits;
    if (used >= kBlock) {
      console.Out(std::string_view(block.get(), used));
      used = 0;
    }
  }
  if (heading) {
    block[used++] = '\n';
    console.Out(std::string_view(block.get(), used));
  }
  const std::string lines = GroupThousands(std::to_string(total_lines));
  if (changes == 0) {
    console.OutF("\n%s lines processed.\n\n", lines.c_str());
  } else {
    console.OutF("%s #define changes made in the %s lines processed.\n\n",
                 GroupThousands(std::to_string(changes)).c_str(), lines.c_str());
  }
}

}  // namespace marloven
