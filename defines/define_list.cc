// SPDX-License-Identifier: MIT

#include "defines/define_list.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/short_copy.h"

namespace marloven {
namespace {

// A hash of a name, eight bytes at a time; a name of eight to sixteen
// bytes, the usual one, is hashed from two words without a loop.
inline uint64_t HashName(std::string_view name) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  constexpr uint64_t kOther = 0xC2B2AE3D27D4EB4Full;
  const size_t n = name.size();
  if (n >= 8 && n <= 16) {
    uint64_t first, last;
    std::memcpy(&first, name.data(), 8);
    std::memcpy(&last, name.data() + n - 8, 8);
    const uint64_t hash = ((first ^ n) * kMultiplier) ^ (last * kOther);
    return (hash ^ (hash >> 29)) * kMultiplier;
  }
  uint64_t hash = n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (i < n) {
    uint64_t word = 0;
    std::memcpy(&word, name.data() + i, n - i);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  return hash * kMultiplier;
}

// Whether the n bytes at a and b are the same; names of eight to sixteen
// bytes are compared in two words, without a call.
inline bool SameBytes(const char* a, const char* b, size_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t a1, a2, b1, b2;
    std::memcpy(&a1, a, 8);
    std::memcpy(&b1, b, 8);
    std::memcpy(&a2, a + n - 8, 8);
    std::memcpy(&b2, b + n - 8, 8);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  return std::memcmp(a, b, n) == 0;
}

// What a byte of a value says about it: kBraceByte for "{", kOperatorByte
// for a byte of "&&" or "!=", kZeroByte for a zero byte.
constexpr unsigned char kBraceByte = 1;
constexpr unsigned char kOperatorByte = 2;
constexpr unsigned char kZeroByte = 4;
constexpr std::array<unsigned char, 256> kValueByteFlags = [] {
  std::array<unsigned char, 256> flags{};
  flags['{'] = kBraceByte;
  flags['&'] = kOperatorByte;
  flags['!'] = kOperatorByte;
  flags['='] = kOperatorByte;
  flags[0] = kZeroByte;
  return flags;
}();

// Sets the flags of `entry` that say whether `value` holds a "{", a byte
// of "&&" or "!=", and a zero byte: sixteen bytes a step where the machine
// compares them at once, else four bytes a step through the table.
void MarkValueBytes(std::string_view value, DefineEntry* entry) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
  const size_t size = value.size();
#if defined(__SSE2__)
  // Sixteen bytes a step, compared with all five at once; the last step
  // overlaps the one before it, and a value of eight to fifteen bytes is
  // read as two words that overlap.
  if (size >= 8) {
    __m128i brace = _mm_setzero_si128();
    __m128i operator_byte = _mm_setzero_si128();
    __m128i zero = _mm_setzero_si128();
    const auto mark = [&](__m128i chunk) {
      brace = _mm_or_si128(brace, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('{')));
      operator_byte = _mm_or_si128(
          operator_byte,
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('&')),
                                    _mm_cmpeq_epi8(chunk, _mm_set1_epi8('!'))),
                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8('='))));
      zero = _mm_or_si128(zero, _mm_cmpeq_epi8(chunk, _mm_setzero_si128()));
    };
    const auto* data = reinterpret_cast<const __m128i*>(bytes);
    if (size < 16) {
      mark(_mm_unpacklo_epi64(
          _mm_loadl_epi64(data),
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + size - 8))));
    } else {
      size_t i = 0;
      for (; i + 16 <= size; i += 16) {
        mark(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
      }
      if (i < size) mark(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size - 16)));
    }
    entry->value_has_brace = _mm_movemask_epi8(brace) != 0;
    entry->value_has_operator_byte = _mm_movemask_epi8(operator_byte) != 0;
    entry->value_has_zero = _mm_movemask_epi8(zero) != 0;
    return;
  }
#endif
  unsigned flags = 0;
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    flags |= kValueByteFlags[bytes[i]] | kValueByteFlags[bytes[i + 1]] |
             kValueByteFlags[bytes[i + 2]] | kValueByteFlags[bytes[i + 3]];
  }
  for (; i < size; ++i) flags |= kValueByteFlags[bytes[i]];
  entry->value_has_brace = (flags & kBraceByte) != 0;
  entry->value_has_operator_byte = (flags & kOperatorByte) != 0;
  entry->value_has_zero = (flags & kZeroByte) != 0;
}

// Copies `text` to `to` and ends it with a zero byte.
void CopyText(char* to, std::string_view text) {
  CopyShort(to, text.data(), text.size());
  to[text.size()] = '\0';
}

}  // namespace

DefineList::~DefineList() {
  // Definitions live for the whole run; their blocks are released only
  // when the run's state itself goes away.
  for (Block* block = blocks_; block != nullptr;) {
    Block* next = block->next;
    ::operator delete(block);
    block = next;
  }
}

void* DefineList::Allocate(size_t size, size_t align, AllocationFailure* failure) {
  ++allocation_count_;
  auto at = reinterpret_cast<uintptr_t>(free_);
  at = (at + align - 1) & ~uintptr_t{align - 1};
  if (free_ != nullptr && at <= reinterpret_cast<uintptr_t>(free_end_) &&
      size <= reinterpret_cast<uintptr_t>(free_end_) - at) {
    free_ = reinterpret_cast<char*>(at + size);
    return reinterpret_cast<void*>(at);
  }
  // A new block; a request larger than a block gets one of its own.
  const size_t header = (sizeof(Block) + alignof(std::max_align_t) - 1) &
                        ~(alignof(std::max_align_t) - 1);
  const size_t bytes = std::max(kBlockSize, header + size);
  void* memory;
  try {
    memory = ::operator new(bytes);
  } catch (const std::bad_alloc&) {
    memory = nullptr;
  }
  if (memory == nullptr) {
    *failure = AllocationFailure{allocation_count_, size};
    return nullptr;
  }
  auto* block = static_cast<Block*>(memory);
  block->next = blocks_;
  blocks_ = block;
  char* start = static_cast<char*>(memory) + header;
  if (bytes - header - size >= static_cast<size_t>(free_end_ - free_)) {
    // The new block has more room left than the old one.
    free_ = start + size;
    free_end_ = static_cast<char*>(memory) + bytes;
  }
  return start;
}

namespace {

// Moves *p on to the first byte before `limit` that may begin a name:
// bytes that begin none are passed over four at a time, then one at a
// time. False when there is none before `limit`. When the walk by fours
// stops with four bytes left before `limit`, one of those four may begin a
// name, so the walk by ones needs no end test there.
[[gnu::always_inline]] inline bool SkipToPossibleStart(const std::array<bool, 256>& first,
                                                       const unsigned char* bytes, size_t* p,
                                                       size_t limit) {
  size_t at = *p;
  while (at + 4 <= limit &&
         (int{first[bytes[at]]} | int{first[bytes[at + 1]]} | int{first[bytes[at + 2]]} |
          int{first[bytes[at + 3]]}) == 0) {
    at += 4;
  }
  if (at + 4 <= limit) {
    while (!first[bytes[at]]) ++at;
    *p = at;
    return true;
  }
  while (at < limit && !first[bytes[at]]) ++at;
  *p = at;
  return at < limit;
}

// Two words that tell a name of at most sixteen bytes from any other of
// its length (and hold the first sixteen bytes of a longer one): the bytes
// are read in overlapping pieces, so that no byte past the name is read.
inline void NameWords(const char* name, size_t n, uint64_t* head, uint64_t* tail) {
  if (n >= 8) {
    std::memcpy(head, name, 8);
    std::memcpy(tail, name + (n >= 16 ? 8 : n - 8), 8);
  } else if (n >= 4) {
    uint32_t low, high;
    std::memcpy(&low, name, 4);
    std::memcpy(&high, name + n - 4, 4);
    *head = low | (uint64_t{high} << 32);
    *tail = 0;
  } else {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    *head = bytes[0] | (uint64_t{bytes[n / 2]} << 8) | (uint64_t{bytes[n - 1]} << 16);
    *tail = 0;
  }
}

// The hash a slot keeps: the name's length in the low byte.
inline uint64_t SlotHash(uint64_t hash, size_t n) {
  return (hash & ~uint64_t{0xFF}) | (n < 255 ? n : 255);
}

}  // namespace

inline size_t DefineList::SlotOf(std::string_view name, uint64_t hash) const {
  const size_t n = name.size();
  const uint64_t kept = SlotHash(hash, n);
  uint64_t head, tail;
  NameWords(name.data(), n, &head, &tail);
  const size_t mask = slots_.size() - 1;
  for (size_t i = HomeOf(hash);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry == nullptr) return i;
    if (slot.hash == kept && slot.head == head && slot.tail == tail &&
        (n <= 16 || (slot.entry->name_length == n && SameBytes(slot.entry->Name, name.data(), n)))) {
      return i;
    }
  }
}

inline DefineEntry* DefineList::ShortEntry(const char* name, size_t n, uint64_t head,
                                           uint64_t tail) const {
  if (n >= 8) return WordsEntry(n, head, tail);
  const uint64_t hash = HashName({name, n});
  return ProbeShort(hash, SlotHash(hash, n), head, tail);
}

void DefineList::GrowSlots() {
  // Value-initialised: every slot empty.
  std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
  old.swap(slots_);
  // The table is read through a local pointer: a store into a slot could
  // otherwise be taken to change the vector itself.
  Slot* const table = slots_.data();
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == nullptr) continue;
    size_t i = HomeOf(slot.hash);
    while (table[i].entry != nullptr) i = (i + 1) & mask;
    table[i] = slot;
  }
}

std::optional<AllocationFailure> DefineList::AddDefine(std::string_view name,
                                                       std::string_view value) {
  const uint64_t hash = HashName(name);
  // The empty slot where the name goes, when retiring an earlier entry
  // left it known.
  size_t slot = active_count_ == 0 ? kNoSlot : RetireDefine(name, hash);
  // Three requests: the entry, then the name and the value, each with a
  // terminating zero. When all three fit in the newest block they are
  // carved out of it at once, where one request after another would put
  // them.
  DefineEntry* entry;
  char* name_copy;
  char* value_copy;
  const size_t name_bytes = name.size() + 1;
  const size_t value_bytes = value.size() + 1;
  const auto at = (reinterpret_cast<uintptr_t>(free_) + alignof(DefineEntry) - 1) &
                  ~uintptr_t{alignof(DefineEntry) - 1};
  const auto end = reinterpret_cast<uintptr_t>(free_end_);
  if (free_ != nullptr && at <= end && sizeof(DefineEntry) <= end - at &&
      name_bytes <= end - at - sizeof(DefineEntry) &&
      value_bytes <= end - at - sizeof(DefineEntry) - name_bytes) {
    allocation_count_ += 3;
    entry = new (reinterpret_cast<void*>(at)) DefineEntry;
    name_copy = reinterpret_cast<char*>(at + sizeof(DefineEntry));
    value_copy = name_copy + name_bytes;
    free_ = value_copy + value_bytes;
    *tail_ = entry;
    tail_ = &entry->Next;
  } else {
    AllocationFailure failure;
    void* block = Allocate(sizeof(DefineEntry), alignof(DefineEntry), &failure);
    if (block == nullptr) return failure;
    entry = new (block) DefineEntry;
    // The entry is linked before its texts are requested, so that a
    // failure leaves a part-made entry that is not active.
    *tail_ = entry;
    tail_ = &entry->Next;
    entry->Name = static_cast<char*>(Allocate(name_bytes, 1, &failure));
    if (entry->Name == nullptr) return failure;
    entry->Value = static_cast<char*>(Allocate(value_bytes, 1, &failure));
    if (entry->Value == nullptr) return failure;
    name_copy = entry->Name;
    value_copy = entry->Value;
  }
  CopyText(name_copy, name);
  CopyText(value_copy, value);
  entry->Name = name_copy;
  entry->Value = value_copy;
  entry->name_length = name.size();
  entry->value_length = value.size();
  MarkValueBytes(value, entry);
  entry->order = next_order_++;
  if ((active_count_ + 1) * 4 > slots_.size() * 3) {
    GrowSlots();
    slot = kNoSlot;
  }
  if (slot == kNoSlot) slot = SlotOf(name, hash);
  Slot& made = slots_[slot];
  made.hash = SlotHash(hash, name.size());
  made.entry = entry;
  NameWords(name.data(), name.size(), &made.head, &made.tail);
  entry->Active = true;
  added_since_build_ = true;
  recent_longest_ = std::max(recent_longest_, name.size());
  const size_t start = NoteName(entry->name());
  CountLength(name.size(), true);
  ++active_count_;
  active_name_bytes_ += name.size();
  credit_ += name.size() + value.size();
  ++generation_;
  // InnerStart, found by the noting of the name's pairs, unless a name of
  // one byte may begin at any byte (only names searched by lookups ask).
  const size_t size = name.size();
  if (lengths_.front().length != 1 && size <= kShortName) {
    size_t inner = start;
    if (inner == 0) {
      inner = size > 1 && first_bytes_[static_cast<unsigned char>(name[size - 1])] ? size - 1 : size;
    }
    entry->inner_start = static_cast<uint16_t>(inner);
    entry->inner_checked_generation = generation_;
  }
  return std::nullopt;
}

void DefineList::RetireDefine(std::string_view name) {
  if (active_count_ == 0) return;
  RetireDefine(name, HashName(name));
}

[[gnu::always_inline]] inline size_t DefineList::RetireDefine(std::string_view name, uint64_t hash) {
  size_t hole = SlotOf(name, hash);
  DefineEntry* entry = slots_[hole].entry;
  if (entry == nullptr) return hole;
  // Backward-shift deletion: entries after the hole that may sit there
  // move back, so that every probe still finds them.
  Slot* const table = slots_.data();
  const size_t mask = slots_.size() - 1;
  for (size_t i = (hole + 1) & mask; table[i].entry != nullptr; i = (i + 1) & mask) {
    const size_t home = HomeOf(table[i].hash);
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      table[hole] = table[i];
      hole = i;
    }
  }
  table[hole] = Slot{};
  automaton_.Remove(entry->name());
  recent_.Remove(entry->name());
  entry->Active = false;
  CountLength(entry->name_length, false);
  retired_since_build_ = true;
  --active_count_;
  active_name_bytes_ -= entry->name_length;
  return kNoSlot;
}

inline void DefineList::NoteStartsChanged() {
  ++starts_version_;
  starts_changed_generation_ = generation_;
}

size_t DefineList::HeadStart(const unsigned char* bytes) const {
  for (size_t i = 1; i < 7; ++i) {
    if (StartsName(bytes[i], bytes[i + 1])) return i;
  }
  return 0;
}

inline size_t DefineList::NoteName(std::string_view name) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  const size_t size = name.size();
  const unsigned first = bytes[0];
  if (!first_bytes_[first]) {
    first_bytes_[first] = true;
    ++first_bytes_version_;
    NoteStartsChanged();
  }
  if (size == 1) {
    if (!one_byte_names_) ++first_bytes_version_;
    one_byte_names_ = true;
  } else {
    const unsigned second = bytes[1];
    if (!second_bytes_[second]) {
      second_bytes_[second] = true;
      ++first_bytes_version_;
    }
    const size_t pair = (size_t{first} << 8) | second;
    uint64_t& starts = start_pairs_[pair >> 6];
    const uint64_t bit = uint64_t{1} << (pair & 63);
    if ((starts & bit) == 0) {
      starts |= bit;
      NoteStartsChanged();
    }
  }
  // Pair (a << 8 | b) is bit b & 63 of word a * 4 + b / 64, in the start
  // pairs as in the inner ones: the byte before is carried along as its
  // word's start. Two bytes a step, both read before the stores.
  size_t before = size_t{first} << 2;
  size_t i = 1;
  // The first place after the first byte where a pair of the name begins
  // a name, once found; 0 before (the first byte's own pair sets it to 0).
  size_t start = 0;
  SeenHead* made_head = nullptr;
  // Names share their first eight bytes often (a common prefix): when a
  // longer name began with the same eight, their pairs and bytes are
  // noted already. A head of zero bytes is never kept, as zero marks an
  // unused place.
  uint64_t head = 0;
  if (size > 8) {
    std::memcpy(&head, bytes, 8);
    // Two places for each hash, the newer first.
    if (seen_heads_ == nullptr) seen_heads_.reset(new SeenHead[kSeenHeads]);
    SeenHead* const seen =
        &seen_heads_[((head * 0x9E3779B97F4A7C15ull) >> (65 - kSeenHeadBits)) * 2];
    SeenHead* const hit = seen[0].head == head ? &seen[0] : seen[1].head == head ? &seen[1] : nullptr;
    if (hit != nullptr && head != 0) {
      i = 8;
      before = size_t{bytes[7]} << 2;
      // Its start among the places 1 to 6, which only its own pairs
      // decide, holds while the start pairs are the same.
      if (hit->starts_version != starts_version_) {
        hit->start = HeadStart(bytes);
        hit->starts_version = starts_version_;
      }
      start = hit->start;
    } else {
      seen[1] = seen[0];
      made_head = &seen[0];
    }
  }
  for (; i + 2 <= size; i += 2) {
    const size_t one = bytes[i];
    const size_t two = bytes[i + 1];
    inner_bytes_[one] = true;
    inner_bytes_[two] = true;
    const size_t at_one = before + (one >> 6);
    const uint64_t bit_one = uint64_t{1} << (one & 63);
    const size_t at_two = (one << 2) + (two >> 6);
    const uint64_t bit_two = uint64_t{1} << (two & 63);
    inner_pairs_[at_one] |= bit_one;
    inner_pairs_[at_two] |= bit_two;
    if (start == 0) {
      if ((start_pairs_[at_one] & bit_one) != 0) start = i - 1;
      if (start == 0 && (start_pairs_[at_two] & bit_two) != 0) start = i;
    }
    before = two << 2;
  }
  if (i < size) {
    const size_t byte = bytes[i];
    inner_bytes_[byte] = true;
    const size_t at = before + (byte >> 6);
    const uint64_t bit = uint64_t{1} << (byte & 63);
    inner_pairs_[at] |= bit;
    if (start == 0 && (start_pairs_[at] & bit) != 0) start = i - 1;
  }
  if (made_head != nullptr) {
    *made_head = SeenHead{head, starts_version_, start <= 6 ? start : 0};
  }
  return start;
}

void DefineList::RefreshAutomaton() {
  if (!added_since_build_) return;
  if (credit_ < active_name_bytes_ + active_count_) {
    IndexPending();
    return;
  }
  build_entries_.clear();
  for (const Slot& slot : slots_) {
    if (slot.entry != nullptr) build_entries_.push_back(slot.entry);
  }
  // Names taken out since the last build leave stale bits behind.
  if (retired_since_build_) {
    inner_bytes_.fill(false);
    inner_pairs_.fill(0);
    if (seen_heads_ != nullptr) std::fill_n(seen_heads_.get(), kSeenHeads, SeenHead{});
    for (const DefineEntry* entry : build_entries_) NoteName(entry->name());
  }
  automaton_.Build(build_entries_);
#ifdef MARLOVEN_COUNT_PATHS
  ++automaton_builds_;
#endif
  recent_ = NameIndex();
  pending_ = tail_;
  added_since_build_ = false;
  retired_since_build_ = false;
  recent_longest_ = 0;
  credit_ = 0;
  ++generation_;
}

void DefineList::IndexPending() {
  for (DefineEntry* entry = *pending_; entry != nullptr; entry = entry->Next) {
    if (entry->Active) recent_.Insert(entry->name(), entry);
  }
  pending_ = tail_;
}

inline void DefineList::CountLength(size_t length, bool added) {
  // Names have few lengths as a rule: a short table is searched from its
  // start.
  auto at = lengths_.begin();
  const auto end = lengths_.end();
  if (lengths_.size() <= 8) {
    while (at != end && at->length < length) ++at;
  } else {
    at = std::lower_bound(at, end, length,
                          [](const LengthCount& a, size_t b) { return a.length < b; });
  }
  // A retired name's length is always in the table.
  if (at != end && at->length == length) {
    if (added) {
      ++at->count;
    } else if (--at->count == 0) {
      lengths_.erase(at);
      if (length == 1) NoteStartsChanged();
    }
  } else if (added) {
    lengths_.insert(at, LengthCount{length, 1});
    if (length == 1) NoteStartsChanged();
  }
  const size_t one = lengths_.size() == 1 ? lengths_.front().length : 0;
  one_short_length_ = one >= 8 && one <= 16 ? one : 0;
}

void DefineList::CheckValue(DefineEntry& entry) {
  const std::string_view value = entry.value();
  if (LooksUpNames()) {
    entry.value_may_form = ValueMayFormByLookups(value);
  } else {
    IndexPending();
    bool holds_name, open_end;
    automaton_.Probe(value, &holds_name, &open_end);
    entry.value_may_form = holds_name || open_end || recent_.AnyBegins(value);
  }
  entry.checked_generation = generation_;
  // A value whose first byte stands in no name after its first byte ends
  // none, whatever comes before it.
  const bool plain =
      !entry.value_may_form && !inner_bytes_[static_cast<unsigned char>(entry.Value[0])];
  entry.plain_generation = plain ? generation_ : 0;
}

[[gnu::always_inline]] inline bool DefineList::ValueMayFormByLookups(std::string_view value) const {
  // One walk of the value: at each place where a name may begin, either a
  // name may run on past the value's end, or the texts of the names'
  // lengths are looked up.
  const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
  const size_t size = value.size();
  const size_t longest = lengths_.back().length;
  const bool one_byte = lengths_.front().length == 1;
  for (size_t p = 0;; ++p) {
    // Bytes that begin no name are passed over four at a time, then one
    // at a time to the one that may.
    while (p + 4 <= size &&
           (int{first_bytes_[bytes[p]]} | int{first_bytes_[bytes[p + 1]]} |
            int{first_bytes_[bytes[p + 2]]} | int{first_bytes_[bytes[p + 3]]}) == 0) {
      p += 4;
    }
    while (p < size && !first_bytes_[bytes[p]]) ++p;
    if (p == size) return false;
    const bool starts = p + 1 == size || StartsName(bytes[p], bytes[p + 1]);
    // Without the pair of a name's start, only a one-byte name may stand
    // here.
    if (!starts && !one_byte) continue;
    if (starts && p + longest > size) return true;
    if (NameStandsAt(value, p, starts)) return true;
  }
}

bool DefineList::NameStandsAt(std::string_view text, size_t p, bool starts) const {
  for (const LengthCount& length : lengths_) {
    if (p + length.length > text.size()) break;
    if (length.length > 1 && !starts) break;
    const std::string_view candidate = text.substr(p, length.length);
    if (slots_[SlotOf(candidate, HashName(candidate))].entry != nullptr) return true;
  }
  return false;
}

size_t DefineList::InnerStart(DefineEntry& entry) const {
  if (entry.inner_checked_generation != generation_) {
    // Found again only when what it depends on changed since.
    if (entry.inner_checked_generation <= starts_changed_generation_) RefindInnerStart(entry);
    entry.inner_checked_generation = generation_;
  }
  return entry.inner_start;
}

void DefineList::RefindInnerStart(DefineEntry& entry) const {
  const auto* name = reinterpret_cast<const unsigned char*>(entry.Name);
  const size_t size = entry.name_length;
  const bool one_byte = lengths_.front().length == 1;
  size_t i = 1;
  for (; i < size; ++i) {
    if (first_bytes_[name[i]] &&
        (one_byte || i + 1 == size || StartsName(name[i], name[i + 1]))) {
      break;
    }
  }
  // Only names searched by lookups, of at most kShortName bytes, ask.
  static_assert(kShortName <= 0xFFFF);
  entry.inner_start = static_cast<uint16_t>(i);
}

template <bool kShort>
inline DefineEntry* DefineList::EntryNamed(const char* name, size_t n) const {
  if (kShort || n <= 16) {
    uint64_t head, tail;
    if (kShort) {
      std::memcpy(&head, name, 8);
      std::memcpy(&tail, name + n - 8, 8);
    } else {
      NameWords(name, n, &head, &tail);
    }
    for (const AheadLookup& ahead : ahead_) {
      if (ahead.head == head && ahead.tail == tail && ahead.length == n &&
          ahead.order == next_order_ && (ahead.entry == nullptr || ahead.entry->Active)) {
#ifdef MARLOVEN_COUNT_PATHS
        ++lookups_taken_ahead_;
#endif
        return ahead.entry;
      }
    }
    if (kShort) return WordsEntry(n, head, tail);
    return ShortEntry(name, n, head, tail);
  }
  return slots_[SlotOf({name, n}, HashName({name, n}))].entry;
}

template <bool kOneShort>
MatchLayout DefineList::LookUpMatches(std::string_view text, size_t from, size_t budget,
                                      std::vector<NameMatch>* found) {
  found->clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  const size_t shortest = kOneShort ? one_short_length_ : lengths_.front().length;
  if (shortest > size) return LookedUp(MatchLayout::kNone);
  const size_t limit = size - shortest + 1;  // names begin before it
  const bool one_length = kOneShort || lengths_.size() == 1;
  size_t covered = 0;  // the end of the occurrences so far
  for (size_t p = from; p < limit; ++p) {
    if (!SkipToPossibleStart(first_bytes_, bytes, &p, limit)) break;
    // With no name of one byte, a place where one begins is followed by
    // at least one more byte.
    if ((kOneShort || shortest > 1) && !StartsName(bytes[p], bytes[p + 1])) continue;
    if (one_length) {
      // The usual case: one lookup at the place, of a text that fits.
      if (budget-- == 0) return ScanMatches(text, found);
      DefineEntry* entry = EntryNamed<kOneShort>(text.data() + p, shortest);
      if (entry == nullptr) continue;
      if (p < covered) return LookedUp(MatchLayout::kOverlap);
      covered = p + shortest;
      __builtin_prefetch(entry);
      __builtin_prefetch(reinterpret_cast<const char*>(entry) + 64);
      __builtin_prefetch(reinterpret_cast<const char*>(entry) + 128);
      found->push_back({p, entry});
      // No other name begins inside it before its first inner start.
      p += InnerStart(*entry) - 1;
      continue;
    }
    DefineEntry* matched = nullptr;
    for (const LengthCount& length : lengths_) {
      if (p + length.length > size) break;
      if (length.length > 1 && !StartsName(bytes[p], bytes[p + 1])) continue;
      if (budget-- == 0) return ScanMatches(text, found);
      DefineEntry* entry = EntryNamed<false>(text.data() + p, length.length);
      if (entry == nullptr) continue;
      if (p < covered) return LookedUp(MatchLayout::kOverlap);
      covered = p + length.length;
      // The entry, its name and its value are read soon after, when the
      // line is rewritten: they are asked for now, side by side.
      __builtin_prefetch(entry);
      __builtin_prefetch(reinterpret_cast<const char*>(entry) + 64);
      __builtin_prefetch(reinterpret_cast<const char*>(entry) + 128);
      found->push_back({p, entry});
      matched = entry;
    }
    // No other name can begin inside the longest one before its first
    // inner start.
    if (matched != nullptr) p += InnerStart(*matched) - 1;
  }
  return LookedUp(found->empty() ? MatchLayout::kNone : MatchLayout::kDisjoint);
}

DefineList::PlacedLine DefineList::PlaceMatches(std::string_view text, size_t from, char* room,
                                                size_t room_size, size_t keep_from,
                                                size_t first_from) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const char* const source = text.data();
  const size_t size = text.size();
  const size_t n = one_short_length_;
  if (n > size) {
    credit_ += size;
    LookedUp(MatchLayout::kNone);
    return PlacedLine{0, Placement::kNone, false};
  }
  const size_t limit = size - n + 1;  // names begin before it
  size_t budget = 16 + size / 2;
  char* out = room;
  size_t left = room_size;
  size_t copied = keep_from;  // the line's bytes before it are written
  bool made_operator = false;
  size_t counted = 0;  // occurrences whose hits were counted
  bool unplaced = false;
  // No occurrence may begin before it: first_from, then the end of the
  // last one.
  size_t next_from = first_from;
  for (size_t p = from; p < limit; ++p) {
    if (!SkipToPossibleStart(first_bytes_, bytes, &p, limit)) break;
    if (!StartsName(bytes[p], bytes[p + 1])) continue;
    if (budget-- == 0) {
      // FindMatches, which takes the line now, gives it to the automaton
      // without looking it up again.
      outrun_data_ = source;
      outrun_size_ = size;
      unplaced = true;
      break;
    }
    DefineEntry* entry = EntryNamed<true>(source + p, n);
    if (entry == nullptr) continue;
    // One test for an overlap and for a first start too early.
    const size_t piece = p - copied;
    const size_t value_length = entry->value_length;
    if (p < next_from || piece + value_length > left || entry->value_has_brace ||
        ValueMayMake(*entry, text, p)) {
      unplaced = true;
      break;
    }
    made_operator |= entry->value_has_operator_byte;
    CopyShort(out, source + copied, piece);
    CopyShort(out + piece, entry->Value, value_length);
    out += piece + value_length;
    left -= piece + value_length;
    copied = p + n;
    next_from = copied;
    ++entry->Hits;
    ++counted;
    // No other name begins inside it before its first inner start.
    p += InnerStart(*entry) - 1;
  }
  if (!unplaced) {
    // Each occurrence moves `copied` past keep_from.
    if (copied == keep_from) {
      credit_ += size;
      LookedUp(MatchLayout::kNone);
      return PlacedLine{0, Placement::kNone, false};
    }
    const size_t tail = size - copied;
    if (tail <= left) {
      // A line often ends with a name.
      if (tail != 0) CopyShort(out, source + copied, tail);
      credit_ += size;
      LookedUp(MatchLayout::kDisjoint);
      return PlacedLine{static_cast<size_t>(out - room) + tail, Placement::kPlaced,
                        made_operator};
    }
  }
  TakeBackHits(text, from, counted);
  return PlacedLine{0, Placement::kUnplaced, false};
}

void DefineList::TakeBackHits(std::string_view text, size_t from, size_t count) {
  // The places PlaceMatches looked up, in its order: those where a name
  // may begin, less those inside an occurrence before its inner start.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = one_short_length_;
  const size_t limit = text.size() - n + 1;
  for (size_t p = from; count > 0 && p < limit; ++p) {
    if (!first_bytes_[bytes[p]] || !StartsName(bytes[p], bytes[p + 1])) continue;
    DefineEntry* entry = EntryNamed<true>(text.data() + p, n);
    if (entry == nullptr) continue;
    --entry->Hits;
    --count;
    p += InnerStart(*entry) - 1;
  }
}

[[gnu::noinline]] void DefineList::PrefetchEntries(const char* text, size_t size) {
  if (!LooksUpNames() || size < 2) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (!StartsName(bytes[0], bytes[1])) return;
  for (const LengthCount& length : lengths_) {
    const size_t n = length.length;
    if (n > size) break;
    DefineEntry* entry;
    if (n <= 16) {
      uint64_t head, tail;
      NameWords(text, n, &head, &tail);
      entry = ShortEntry(text, n, head, tail);
      ahead_newest_ ^= 1;
      ahead_[ahead_newest_] = AheadLookup{n, head, tail, next_order_, entry};
    } else {
      entry = slots_[SlotOf({text, n}, HashName({text, n}))].entry;
    }
    if (entry == nullptr) continue;
    __builtin_prefetch(entry);
    __builtin_prefetch(reinterpret_cast<const char*>(entry) + 64);
    __builtin_prefetch(reinterpret_cast<const char*>(entry) + 128);
  }
}

void DefineList::CollectOccurring(std::string_view text, size_t from, size_t to, uint64_t after,
                                  std::vector<DefineEntry*>* found) {
  IndexPending();
  if (to > text.size()) to = text.size();
  if (from >= to) return;
  const size_t end = std::min(text.size(), to + std::max<size_t>(automaton_.longest(), 1) - 1);
  automaton_.Scan<true>(text.data(), from, end, to, [after, found](size_t, size_t, DefineEntry* entry) {
    if (entry->order > after) found->push_back(entry);
    return true;
  });
  recent_.CollectOccurring(text, from, to, after, found);
}

MatchLayout DefineList::FindMatches(std::string_view text, std::vector<NameMatch>* found,
                                    size_t from) {
  credit_ += text.size();
  // A line where the lookups would cost more than its bytes pay for is
  // searched by the automaton instead.
  const size_t budget = 16 + text.size() / 2;
  if (text.data() == outrun_data_) {
    outrun_data_ = nullptr;
    if (text.size() == outrun_size_) return ScanMatches(text, found);
  }
  if (one_short_length_ != 0) return LookUpMatches<true>(text, from, budget, found);
  if (LooksUpNames()) return LookUpMatches<false>(text, from, budget, found);
  return ScanMatches(text, found);
}

MatchLayout DefineList::ScanMatches(std::string_view text, std::vector<NameMatch>* found) {
#ifdef MARLOVEN_COUNT_PATHS
  ++lines_scanned_;
#endif
  RefreshAutomaton();
  found->clear();
  size_t covered = 0;  // the end of the occurrences so far
  const bool disjoint =
      automaton_.Scan(text.data(), 0, text.size(), text.size(),
                      [found, &covered](size_t start, size_t end, DefineEntry* entry) {
                        if (start < covered) return false;
                        covered = end;
                        // The entry is read soon after, when the line is
                        // rewritten.
                        __builtin_prefetch(entry);
                        found->push_back({start, entry});
                        return true;
                      });
  if (!disjoint) return MatchLayout::kOverlap;
  if (!recent_.empty()) {
    recent_matches_.clear();
    recent_.CollectMatches(text, 0, text.size(), &recent_matches_);
    if (!recent_matches_.empty()) {
      found->insert(found->end(), recent_matches_.begin(), recent_matches_.end());
      std::sort(found->begin(), found->end(), [](const NameMatch& a, const NameMatch& b) {
        return a.start < b.start;
      });
      covered = 0;
      for (const NameMatch& match : *found) {
        if (match.start < covered) return MatchLayout::kOverlap;
        covered = match.start + match.entry->name_length;
      }
    }
  }
  return found->empty() ? MatchLayout::kNone : MatchLayout::kDisjoint;
}

DefineEntry* DefineList::FindActive(std::string_view name) const {
  // No name is empty; the lookup of one would read the byte before it.
  if (active_count_ == 0 || name.empty()) return nullptr;
  return slots_[SlotOf(name, HashName(name))].entry;
}

}  // namespace marloven
