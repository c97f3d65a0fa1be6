// SPDX-License-Identifier: MIT
// The ordered list of every definition made during a run.
#ifndef MARLOVEN_DEFINES_DEFINE_LIST_H_
#define MARLOVEN_DEFINES_DEFINE_LIST_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "defines/name_automaton.h"
#include "defines/name_index.h"

namespace marloven {

/// A memory request that failed: its number (from 1, counting every request
/// of the list) and its size.
struct AllocationFailure {
  long request = 0;
  size_t size = 0;
};

/// One definition. Entries are never removed: a retired entry stays in the
/// list, inactive, so that its count can still be reported.
struct DefineEntry {
  DefineEntry* Next = nullptr;
  char* Name = nullptr;   // the list's copy, never empty
  char* Value = nullptr;  // the list's copy, never empty
  int64_t Hits = 0;
  bool Active = false;
  // Whether the value can hold or begin a name, as known for the set of
  // names of generation `checked_generation`.
  bool value_may_form = false;
  // Whether the value holds a "{", and a byte of "&&" or "!=".
  bool value_has_brace = false;
  bool value_has_operator_byte = false;
  // Whether the value holds a zero byte.
  bool value_has_zero = false;
  // The first place after the first byte of this name where a name may
  // begin, or the name's length when there is none, as known for the
  // names of generation `inner_checked_generation` (names searched by
  // lookups are short).
  uint16_t inner_start = 1;
  size_t name_length = 0;
  size_t value_length = 0;
  uint64_t order = 0;  // creation number, from 1
  uint64_t checked_generation = 0;
  // Equal to the list's generation when, for the names of that
  // generation, the value can neither hold nor begin a name, nor end one
  // after any byte: inserted anywhere, it then makes no occurrence.
  uint64_t plain_generation = 0;
  uint64_t inner_checked_generation = 0;

  std::string_view name() const { return {Name, name_length}; }
  std::string_view value() const { return {Value, value_length}; }
};

/// What FindMatches found in a text.
enum class MatchLayout {
  kNone,      // no active name occurs
  kDisjoint,  // the occurrences, in order, overlap neither each other
  kOverlap,   // two occurrences overlap (the list is then incomplete)
};

/// The definitions in creation order, with an index from name to the active
/// entry and indexes that find which active names occur in a text.
///
/// While the active names have few lengths and are short, a line is
/// searched by looking up, at each place where a name may begin, the text
/// of each length in the index from name to entry: a hit reads little
/// besides its own entry. Otherwise, and for a line where those lookups
/// would cost more than the line's length pays for, the names are searched
/// by an automaton that is built again when names were added, but only once
/// the bytes read since the last build (lines searched and definitions
/// made) pay for it; names added in between are found by a trie of their
/// own, which they enter only when it is searched before the automaton is
/// built again. So the work stays linear in the input even when definitions
/// and the lines that use them alternate.
///
/// The entries and their texts are kept in large blocks, released together
/// with the list.
class DefineList {
 public:
  DefineList() = default;
  DefineList(const DefineList&) = delete;
  DefineList& operator=(const DefineList&) = delete;
  ~DefineList();

  /// Retires any active entry for `name`, then appends a new active entry.
  /// Both texts are non-empty. Returns the memory request that failed, if
  /// one did; the list then stays usable (a part-made entry is inactive).
  std::optional<AllocationFailure> AddDefine(std::string_view name, std::string_view value);

  /// Retires the active entry for `name`, if there is one.
  void RetireDefine(std::string_view name);

  /// The first entry in creation order, or null.
  DefineEntry* head() const { return head_; }

  /// The active entry named `name`, or null.
  DefineEntry* FindActive(std::string_view name) const;

  /// Appends to *found each active entry above creation number `after`
  /// whose name starts in `text` at a position in [from, to).
  void CollectOccurring(std::string_view text, size_t from, size_t to, uint64_t after,
                        std::vector<DefineEntry*>* found);

  /// Fills *found with the occurrences of active names in `text`, in order
  /// of their starts, unless two of them overlap. No name may begin before
  /// `from`.
  MatchLayout FindMatches(std::string_view text, std::vector<NameMatch>* found, size_t from = 0);

  /// What PlaceMatches did with a line.
  enum class Placement : uint8_t {
    kPlaced,    // the new line is in the room
    kNone,      // no active name occurs
    kUnplaced,  // nothing done (but the room's bytes): FindMatches is for it
  };
  /// What PlaceMatches did, and when the line was placed, its size and
  /// whether a value holds a byte of "&&" or "!=".
  struct PlacedLine {
    size_t size;
    Placement placement;
    bool made_operator;
  };

  /// True while PlaceMatches may take lines: the names have one length of
  /// eight to sixteen bytes, the usual case.
  bool places_lines() const { return one_short_length_ != 0; }

  /// The search of FindMatches and the rewrite of its occurrences in one
  /// walk, for the usual line: when places_lines(), no two occurrences in
  /// `text` overlap, none begins before `first_from` (at least
  /// `keep_from`), no value holds a "{" or may make an occurrence where it
  /// goes (ValueMayMake) and the line fits, writes text[keep_from, end)
  /// with each occurrence replaced by its value into room[0, room_size)
  /// and counts the hits. No name may begin before `from`. Bytes of the
  /// room may be written whatever comes of it; none past room_size ever
  /// is. The line grows by at most room_size at any step of the ordered
  /// passes: the caller sees that this stays within its bound.
  PlacedLine PlaceMatches(std::string_view text, size_t from, char* room, size_t room_size,
                          size_t keep_from, size_t first_from);

  /// False when no active name can overlap the value of `entry` inserted
  /// into a line.
  bool MayJoin(DefineEntry& entry) {
    return ValueMayForm(entry) || inner_bytes_[static_cast<unsigned char>(entry.Value[0])];
  }

  /// True when the value of `entry` may hold a name or begin one that runs
  /// on past its end.
  bool ValueMayForm(DefineEntry& entry) {
    if (entry.checked_generation != generation_) CheckValue(entry);
    return entry.value_may_form;
  }

  /// True when the value of `entry`, put in place of the name that
  /// begins at text[start], may make an occurrence there: by holding or
  /// beginning a name, or by ending one that begins before it.
  bool ValueMayMake(DefineEntry& entry, std::string_view text, size_t start) {
    // The usual value is plain: one test.
    if (entry.plain_generation == generation_) return false;
    return ValueMayForm(entry) ||
           (start > 0 && MayEndName(static_cast<unsigned char>(text[start - 1]),
                                    static_cast<unsigned char>(entry.Value[0])));
  }

  /// True when some name holds the byte `before` followed by `first`, so
  /// that a value beginning with `first` after `before` may end a name.
  bool MayEndName(unsigned char before, unsigned char first) const {
    const size_t pair = (size_t{before} << 8) | first;
    return (inner_pairs_[pair >> 6] >> (pair & 63)) & 1;
  }

  /// Asks memory for the entry of a name that begins at text[0], where
  /// `size` bytes follow, if one does: the lookups of its line, still to
  /// come, then find it at hand, and take what this lookup found instead
  /// of making it again.
  /// Defined below: the usual case costs no call of its own.
  void PrefetchEntry(const char* text, size_t size);

  /// At least the length of the longest active name.
  size_t longest_name() const { return std::max(automaton_.longest(), recent_longest_); }

  bool has_active() const { return active_count_ > 0; }

  /// first_bytes()[b] is true when some active name may begin with byte b,
  /// second_bytes()[b] when b may be the second byte of one, or every byte
  /// when a name may be one byte long (one_byte_names()).
  /// first_bytes_version() changes whenever these change.
  const std::array<bool, 256>& first_bytes() const { return first_bytes_; }
  const std::array<bool, 256>& second_bytes() const { return second_bytes_; }
  bool one_byte_names() const { return one_byte_names_; }
  uint64_t first_bytes_version() const { return first_bytes_version_; }

#ifdef MARLOVEN_COUNT_PATHS
  /// How often the automaton was built, and how many lines FindMatches
  /// searched by lookups and by the automaton (in the build for the tests
  /// only).
  long automaton_builds() const { return automaton_builds_; }
  long lines_looked_up() const { return lines_looked_up_; }
  long lines_scanned() const { return lines_scanned_; }
  /// How many lookups of the line searches were taken from PrefetchEntry.
  long lookups_taken_ahead() const { return lookups_taken_ahead_; }
#endif

  /// Memory requests made so far, counting a failed one.
  long allocation_count() const { return allocation_count_; }

 private:
  // A block of memory for entries and texts; the bytes follow the header.
  struct Block {
    Block* next;
  };
  static constexpr size_t kBlockSize = size_t{64} << 10;

  // Returns `size` bytes aligned to `align`, or null after filling
  // *failure.
  void* Allocate(size_t size, size_t align, AllocationFailure* failure);
  // Builds the automaton again when names were added and the bytes read
  // since the last build pay for it; otherwise puts the names added since
  // into the trie of recent ones.
  void RefreshAutomaton();
  // Puts the names added since the last build or the last call into the
  // trie of recent ones.
  void IndexPending();
  // Retires the active entry for `name` (hash `hash`), if there is one;
  // returns the empty slot where the name would go when there is none,
  // else kNoSlot. At least one entry is active.
  size_t RetireDefine(std::string_view name, uint64_t hash);
  static constexpr size_t kNoSlot = ~size_t{0};
  // Notes the bytes and pairs of `name` in the tables; returns the first
  // place after its first byte where a pair of it begins a name, or 0 when
  // none does.
  size_t NoteName(std::string_view name);
  // The first of the places 1 to 6 of a name where a pair begins a name,
  // or 0 (the name has more than eight bytes).
  size_t HeadStart(const unsigned char* bytes) const;
  // Called whenever what InnerStart reads changes: the first bytes, the
  // start pairs or whether a name of one byte is active.
  void NoteStartsChanged();
  void CheckValue(DefineEntry& entry);
  // CheckValue while lines are searched by lookups.
  bool ValueMayFormByLookups(std::string_view value) const;
  // Whether an active name begins at text[p]; `starts` tells whether the
  // two bytes there may begin one (a name longer than one byte).
  [[gnu::noinline]] bool NameStandsAt(std::string_view text, size_t p, bool starts) const;
  // True while lines are searched by lookups of their texts.
  bool LooksUpNames() const {
    return !lengths_.empty() && lengths_.size() <= kFewLengths &&
           lengths_.back().length <= kShortName;
  }
  // FindMatches by lookups, from text[from]; by ScanMatches when they
  // reach their budget of `budget` lookups. With kOneShort, the names have
  // the one length one_short_length_.
  template <bool kOneShort>
  MatchLayout LookUpMatches(std::string_view text, size_t from, size_t budget,
                            std::vector<NameMatch>* found);
  // What a search by lookups found: `layout`, counted.
  MatchLayout LookedUp(MatchLayout layout) {
#ifdef MARLOVEN_COUNT_PATHS
    ++lines_looked_up_;
#endif
    return layout;
  }
  // HashName of a name of eight to sixteen bytes, from its NameWords.
  static uint64_t HashOfWords(uint64_t head, uint64_t tail, size_t n) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    constexpr uint64_t kOther = 0xC2B2AE3D27D4EB4Full;
    const uint64_t hash = ((head ^ n) * kMultiplier) ^ (tail * kOther);
    return (hash ^ (hash >> 29)) * kMultiplier;
  }
  // PrefetchEntry for any lengths of names, and where lines are not
  // searched by lookups.
  void PrefetchEntries(const char* text, size_t size);
  // FindMatches by the automaton and the trie of recent names.
  MatchLayout ScanMatches(std::string_view text, std::vector<NameMatch>* found);
  bool StartsName(unsigned char first, unsigned char second) const {
    const size_t pair = (size_t{first} << 8) | second;
    return (start_pairs_[pair >> 6] >> (pair & 63)) & 1;
  }
  void CountLength(size_t length, bool added);
  // Takes back the hits PlaceMatches counted for the first `count`
  // occurrences in `text` from `from`, found again by the same lookups.
  [[gnu::noinline]] void TakeBackHits(std::string_view text, size_t from, size_t count);
  // The first place, after its first byte, where a name may begin inside
  // the name of `entry`, or its length when there is none: an occurrence
  // of it overlaps no other that begins before that place.
  size_t InnerStart(DefineEntry& entry) const;
  [[gnu::noinline]] void RefindInnerStart(DefineEntry& entry) const;
  // The slot of the active entry named `name` (hash `hash`), or of the
  // empty slot where it would go.
  size_t SlotOf(std::string_view name, uint64_t hash) const;
  // The active entry named by the n bytes at `name`, or null: taken from
  // the lookups made ahead when one of them was of the same name and
  // still holds.
  // With kShort, n is known to be of eight to sixteen bytes.
  template <bool kShort>
  DefineEntry* EntryNamed(const char* name, size_t n) const;
  // The same, looked up in the table, for a name of at most sixteen bytes
  // whose NameWords are `head` and `tail`.
  DefineEntry* ShortEntry(const char* name, size_t n, uint64_t head, uint64_t tail) const;
  // ShortEntry for a name of eight to sixteen bytes.
  DefineEntry* WordsEntry(size_t n, uint64_t head, uint64_t tail) const;
  // The probe of ShortEntry, for the name of hash `hash`, whose slot keeps
  // `kept`.
  DefineEntry* ProbeShort(uint64_t hash, uint64_t kept, uint64_t head, uint64_t tail) const;
  void GrowSlots();

  DefineEntry* head_ = nullptr;
  DefineEntry** tail_ = &head_;
  Block* blocks_ = nullptr;
  char* free_ = nullptr;  // the unused rest of the newest block
  char* free_end_ = nullptr;
  // The active entries by name, open addressing with linear probing; the
  // size is a power of two, at least 4/3 of the number of entries. Each
  // slot holds its entry's hash, with the name's length (255 for longer
  // ones) in its low byte, and the name's bytes as NameWords gives them, so
  // that a lookup of a name of at most sixteen bytes reads nothing but its
  // slot: one cache line.
  struct Slot {
    uint64_t hash = 0;
    DefineEntry* entry = nullptr;
    uint64_t head = 0;
    uint64_t tail = 0;
  };
  // A slot's place when nothing stands in the way.
  size_t HomeOf(uint64_t hash) const { return (hash >> 8) & (slots_.size() - 1); }
  std::vector<Slot> slots_;
  // The lengths of the active names, shortest first, with their counts.
  struct LengthCount {
    size_t length;
    size_t count;
  };
  std::vector<LengthCount> lengths_;
  // The one length of the active names when they have one, of eight to
  // sixteen bytes (the usual case); else 0.
  size_t one_short_length_ = 0;
  static constexpr size_t kFewLengths = 4;
  static constexpr size_t kShortName = 64;
  // Bit (a << 8 | b): some name begins with a, b. Never cleared.
  std::array<uint64_t, 1024> start_pairs_{};
  NameAutomaton automaton_;
  NameIndex recent_;  // names added since the automaton was built
  // The link to the first entry added since the automaton was built that
  // is not in recent_ yet: that entry and every later one.
  DefineEntry** pending_ = &head_;
  bool added_since_build_ = false;
  bool retired_since_build_ = false;
  size_t recent_longest_ = 0;
  uint64_t credit_ = 0;
#ifdef MARLOVEN_COUNT_PATHS
  long automaton_builds_ = 0;
  long lines_looked_up_ = 0;
  long lines_scanned_ = 0;
  mutable long lookups_taken_ahead_ = 0;
#endif
  size_t active_name_bytes_ = 0;
  // Changes whenever a name is added, so that values are checked again.
  uint64_t generation_ = 1;
  // inner_bytes_[a]: a stands in some name after its first byte; bit
  // (a << 8 | b) of inner_pairs_: some name holds a followed by b. Both are
  // cleared only when the automaton is built.
  std::array<bool, 256> inner_bytes_{};
  // Never cleared, so that they change rarely.
  std::array<bool, 256> first_bytes_{};
  std::array<bool, 256> second_bytes_{};
  bool one_byte_names_ = false;
  uint64_t first_bytes_version_ = 1;
  std::array<uint64_t, 1024> inner_pairs_{};
  // The first eight bytes of names longer than that whose pairs and bytes
  // are in inner_pairs_ and inner_bytes_, by a hash of them, with their
  // HeadStart as of starts_version_ `starts_version`; cleared with those.
  struct SeenHead {
    uint64_t head = 0;
    uint64_t starts_version : 56 = 0;
    uint64_t start : 8 = 0;
  };
  static constexpr int kSeenHeadBits = 10;
  static constexpr size_t kSeenHeads = size_t{1} << kSeenHeadBits;
  // Made when the first name of more than eight bytes is noted.
  std::unique_ptr<SeenHead[]> seen_heads_;
  // Changes whenever what InnerStart reads changes; the generation_ when
  // it last did.
  uint64_t starts_version_ = 1;
  uint64_t starts_changed_generation_ = 0;
  std::vector<DefineEntry*> build_entries_;
  // The last two lookups PrefetchEntry made, of names of at most sixteen
  // bytes: the name's length and its words (which tell it from any other
  // name of its length), and the entry found, or null. One holds while no
  // entry was added since (next_order_ is still `order`) and its entry, if
  // any, is still active: a retirement can only make a name's entry
  // inactive. Two are kept, as the line that asks ahead for the next one
  // is searched itself after it asked.
  struct AheadLookup {
    size_t length = 0;  // never a name's: no lookup made yet
    uint64_t head = 0;
    uint64_t tail = 0;
    uint64_t order = 0;
    DefineEntry* entry = nullptr;
  };
  std::array<AheadLookup, 2> ahead_{};
  size_t ahead_newest_ = 0;
  std::vector<NameMatch> recent_matches_;
  // The text PlaceMatches last found to outrun its lookups, which
  // FindMatches then gives to the automaton at once. Only a shortcut: the
  // automaton finds what the lookups would in any text.
  const char* outrun_data_ = nullptr;
  size_t outrun_size_ = 0;
  size_t active_count_ = 0;
  long allocation_count_ = 0;
  uint64_t next_order_ = 1;
};

inline DefineEntry* DefineList::WordsEntry(size_t n, uint64_t head, uint64_t tail) const {
  const uint64_t hash = HashOfWords(head, tail, n);
  // SlotHash, for a length known to fit its byte.
  return ProbeShort(hash, (hash & ~uint64_t{0xFF}) | n, head, tail);
}

inline DefineEntry* DefineList::ProbeShort(uint64_t hash, uint64_t kept, uint64_t head,
                                           uint64_t tail) const {
  const Slot* const table = slots_.data();
  const size_t mask = slots_.size() - 1;
  for (size_t i = HomeOf(hash);; i = (i + 1) & mask) {
    const Slot& slot = table[i];
    if (slot.entry == nullptr || (slot.hash == kept && slot.head == head && slot.tail == tail)) {
      return slot.entry;
    }
  }
}

inline void DefineList::PrefetchEntry(const char* text, size_t size) {
  // The usual case, names of one length of eight to sixteen bytes, without
  // the loop over the lengths.
  const size_t n = one_short_length_;
  if (n == 0) {
    PrefetchEntries(text, size);
    return;
  }
  if (n > size) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  // A pair that begins a name begins with a first byte: neither set is
  // ever cleared.
  if (!StartsName(bytes[0], bytes[1])) return;
  uint64_t head, tail;
  std::memcpy(&head, text, 8);
  std::memcpy(&tail, text + n - 8, 8);
  DefineEntry* entry = WordsEntry(n, head, tail);
  ahead_newest_ ^= 1;
  ahead_[ahead_newest_] = AheadLookup{n, head, tail, next_order_, entry};
  if (entry == nullptr) return;
  __builtin_prefetch(entry);
  __builtin_prefetch(reinterpret_cast<const char*>(entry) + 64);
  __builtin_prefetch(reinterpret_cast<const char*>(entry) + 128);
}

}  // namespace marloven

#endif  // MARLOVEN_DEFINES_DEFINE_LIST_H_
