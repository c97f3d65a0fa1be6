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

/// A byte trie of the active names. Names are added and removed one at a
/// time in time proportional to their length.
class NameIndex {
 public:
  NameIndex();

  /// Makes `entry` the active entry for `name` (replacing any other).
  void Insert(std::string_view name, DefineEntry* entry);

  /// Removes the active entry for `name`, if any.
  void Remove(std::string_view name);

  /// The active entry with the lowest creation number above `after` whose
  /// name occurs anywhere in `text`, or null.
  DefineEntry* FirstOccurring(std::string_view text, uint64_t after) const;

 private:
  static constexpr uint32_t kNone = 0;

  uint32_t Child(uint32_t node, unsigned char byte) const;
  uint32_t AddChild(uint32_t node, unsigned char byte);
  void GrowTable();
  uint32_t FindNode(std::string_view name) const;

  // terminal_[node]: the active entry whose name ends at node, or null.
  std::vector<DefineEntry*> terminal_;
  // Children of the root, looked up directly.
  std::array<uint32_t, 256> root_children_{};
  // Children of the other nodes, in an open-addressing table keyed by
  // (node << 8 | byte).
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> values_;
  size_t used_ = 0;
  // Bit (a << 8 | b) is set when some name begins with the bytes a, b.
  // Bits are never cleared: a stale bit only costs a walk that finds nothing.
  std::vector<uint64_t> pair_bits_;
  // single_[a] is set when some name is the one byte a.
  std::array<bool, 256> single_{};
};

}  // namespace marloven

#endif  // MARLOVEN_DEFINES_NAME_INDEX_H_
