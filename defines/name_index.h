// SPDX-License-Identifier: MIT
// An index over the names of the active definitions that tells which of
// them occur in a text, at a cost that depends on the text and not on how
// many definitions exist.
#ifndef MARLOVEN_DEFINES_NAME_INDEX_H_
#define MARLOVEN_DEFINES_NAME_INDEX_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace marloven {

struct DefineEntry;

/// An occurrence of a name in a text.
struct NameMatch {
  size_t start;
  DefineEntry* entry;
};

/// A byte trie of the active names. Names are added and removed one at a
/// time in time proportional to their length; nodes are never freed, so the
/// trie holds every name ever added.
class NameIndex {
 public:
  NameIndex();

  /// Makes `entry` the active entry for `name` (replacing any other).
  void Insert(std::string_view name, DefineEntry* entry);

  /// Removes the active entry for `name`, if any.
  void Remove(std::string_view name);

  /// Appends to *found each active entry with a creation number above
  /// `after` whose name occurs in `text` starting at a position in
  /// [from, to); the name may run on past `to`. An entry found more than
  /// once is appended more than once.
  void CollectOccurring(std::string_view text, size_t from, size_t to, uint64_t after,
                        std::vector<DefineEntry*>* found) const;

  /// Appends to *found each occurrence of an active name that starts in
  /// `text` at a position in [from, to), in no particular order.
  void CollectMatches(std::string_view text, size_t from, size_t to,
                      std::vector<NameMatch>* found) const;

  /// At least the length of the longest active name.
  size_t longest_name() const { return longest_; }

  /// True when no name was ever added.
  bool empty() const { return start_bytes_.empty(); }

  /// False when no byte of `text` begins a name.
  bool AnyBegins(std::string_view text) const;

  /// False when no name can occur in a text in a way that overlaps `text`
  /// inserted into it: no byte of it begins a name, and its first byte
  /// stands in no name after the first place.
  bool MayJoin(std::string_view text) const;

 private:
  static constexpr uint32_t kNone = 0;
  // Node::sole_byte when a node has no child, or more than one.
  static constexpr int16_t kNoChild = -1;
  static constexpr int16_t kManyChildren = -2;

  struct Node {
    DefineEntry* terminal = nullptr;  // the active entry whose name ends here
    uint64_t terminal_order = 0;      // its creation number, kept here so
                                      // that a walk reads no entry
    uint32_t sole_child = kNone;      // the child, when there is exactly one
    int16_t sole_byte = kNoChild;     // its byte, or kNoChild / kManyChildren
  };
  // A slot of the child table; key kEmptyKey marks a free slot.
  struct Slot {
    uint64_t key;
    uint32_t child;
  };

  uint32_t Child(uint32_t node, unsigned char byte) const;
  uint32_t TableChild(uint32_t node, unsigned char byte) const;
  uint32_t AddChild(uint32_t node, unsigned char byte);
  void StoreInTable(uint32_t node, unsigned char byte, uint32_t child);
  void GrowTable();
  uint32_t FindNode(std::string_view name) const;
  // Calls sink(start, entry) for each active entry above creation number
  // `after` whose name starts at `start`.
  template <typename Sink>
  void WalkFrom(std::string_view text, size_t start, uint64_t after, Sink&& sink) const;
  template <typename Sink>
  void ScanRange(std::string_view text, size_t from, size_t to, uint64_t after,
                 Sink&& sink) const;

  std::vector<Node> nodes_;  // node 0 is the root
  // Children of the root, looked up directly.
  std::array<uint32_t, 256> root_children_{};
  // Children of nodes with several, in an open-addressing table keyed by
  // (node << 8 | byte).
  std::vector<Slot> slots_;
  size_t used_ = 0;
  // Bit (a << 8 | b) is set when some name begins with the bytes a, b.
  // Bits are never cleared: a stale bit only costs a walk that finds nothing.
  std::vector<uint64_t> pair_bits_;
  // single_[a] is set when some name is the one byte a; starts_[a] when
  // some name begins with a.
  std::array<bool, 256> single_{};
  std::array<bool, 256> starts_{};
  // inner_[a] is set when a stands in some name after its first byte.
  std::array<bool, 256> inner_{};
  // The distinct first bytes of names, while they are few: then the text is
  // searched for each of them instead of tested byte by byte.
  static constexpr size_t kFewStarts = 4;
  std::vector<unsigned char> start_bytes_;
  bool many_starts_ = false;
  size_t longest_ = 0;
};

}  // namespace marloven

#endif  // MARLOVEN_DEFINES_NAME_INDEX_H_
