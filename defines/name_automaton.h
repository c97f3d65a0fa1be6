// SPDX-License-Identifier: MIT
//
// An Aho-Corasick automaton over a set of definition names: one pass over
// a text finds every occurrence of every name, in time linear in the text
// whatever prefixes and suffixes the names share.
#ifndef MARLOVEN_DEFINES_NAME_AUTOMATON_H_
#define MARLOVEN_DEFINES_NAME_AUTOMATON_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace marloven {

struct DefineEntry;

/// Built at once from a set of names; a name can then be taken out (its
/// occurrences are no longer reported), but none added.
class NameAutomaton {
 public:
  /// Replaces the automaton by one over the names of `entries`, which are
  /// distinct and not empty.
  void Build(const std::vector<DefineEntry*>& entries);

  /// Stops reporting the name `name`, if the automaton holds it.
  void Remove(std::string_view name);

  bool empty() const { return nodes_.size() <= 1; }

  /// The length of the longest name built in.
  size_t longest() const { return longest_; }

  /// Calls sink(start, end, entry) for each occurrence of a name that lies
  /// wholly in text[from, end) and starts before `start_limit`, in the
  /// order of the occurrences' ends (names ending at one place: longest
  /// first), until the sink returns false. Returns false when it did.
  /// With kOnce, each name is reported at most once (at its first
  /// occurrence), which keeps the scan linear however many names end at one
  /// place.
  template <bool kOnce = false, typename Sink>
  bool Scan(const char* text, size_t from, size_t end, size_t start_limit, Sink&& sink) const;

  /// Scans `text` on its own: *holds_name tells whether a name occurs in
  /// it, *open_end whether some suffix of it begins a name.
  void Probe(std::string_view text, bool* holds_name, bool* open_end) const;

 private:
  static constexpr uint32_t kRoot = 0;
  // Terminal number 0 stands for none.
  static constexpr uint32_t kNoTerminal = 0;
  // Nodes with more children than this, or whose children's bytes lie close
  // together, look them up in a table from their lowest byte to their
  // highest.
  static constexpr uint32_t kListedChildren = 8;

  enum Kind : uint8_t { kLeaf, kSole, kListed, kTable };

  // Sixteen bytes, so that a walk along a name reads few cache lines; the
  // nodes of one name's own tail lie one after the other.
  struct Node {
    uint32_t fail = kRoot;           // the node of the longest proper suffix
    uint32_t output = kNoTerminal;   // the terminal of this node or of the
                                     // nearest on the fail chain
    uint32_t edges = 0;              // the only child; or the first child in
                                     // the edge lists; or the table
    Kind kind = kLeaf;
    uint8_t low = 0;                 // the only child's byte; the table's
                                     // first byte
    uint8_t count = 0;               // listed children less one; the table's
                                     // last byte less its first
    uint8_t unused = 0;
  };

  // What a hit needs, one for each node where a name ends, in a table of
  // their own that stays small enough to be cached.
  struct Terminal {
    DefineEntry* entry = nullptr;  // null once the name was taken out
    uint32_t depth = 0;            // the name's length
    uint32_t next = kNoTerminal;   // the next terminal on the fail chain
  };

  uint32_t Child(uint32_t node, unsigned char byte) const {
    const Node& n = nodes_[node];
    switch (n.kind) {
      case kSole:
        return n.low == byte ? n.edges : kRoot;
      case kTable: {
        const unsigned offset = static_cast<unsigned>(byte) - n.low;
        return offset <= n.count ? tables_[n.edges + offset] : kRoot;
      }
      case kListed: {
        const unsigned char* bytes = edge_bytes_.data() + n.edges;
        for (uint32_t i = 0; i <= n.count; ++i) {
          if (bytes[i] == byte) return edge_targets_[n.edges + i];
        }
        return kRoot;
      }
      default:
        return kRoot;
    }
  }

  // The node reached from `node` by `byte`.
  uint32_t Step(uint32_t node, unsigned char byte) const {
    for (;;) {
      if (node == kRoot) return root_[byte];
      uint32_t child = Child(node, byte);
      if (child != kRoot) return child;
      node = nodes_[node].fail;
    }
  }

  std::vector<Node> nodes_;
  std::vector<Terminal> terminals_;
  // Scans with kOnce mark the terminals they reported with their stamp.
  mutable std::vector<uint32_t> visited_;
  mutable uint32_t visit_stamp_ = 0;
  std::vector<unsigned char> edge_bytes_;
  std::vector<uint32_t> edge_targets_;
  std::vector<uint32_t> tables_;
  std::array<uint32_t, 256> root_{};
  // single_[a]: some name is the byte a; bit (a << 8 | b) of pairs_: some
  // name begins with a, b.
  std::array<bool, 256> single_{};
  std::array<uint64_t, 1024> pairs_{};
  size_t longest_ = 0;
  // When every name begins with one byte, the text is searched for it.
  int sole_first_ = -1;
};

template <bool kOnce, typename Sink>
bool NameAutomaton::Scan(const char* text, size_t from, size_t end, size_t start_limit,
                         Sink&& sink) const {
  if (empty()) return true;
  if constexpr (kOnce) {
    if (++visit_stamp_ == 0) {
      std::fill(visited_.begin(), visited_.end(), 0);
      visit_stamp_ = 1;
    }
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  uint32_t node = kRoot;
  for (size_t i = from; i < end; ++i) {
    if (node == kRoot) {
      // Bytes that begin no name are passed over quickly, and so are those
      // that begin one only with another next byte: the automaton would
      // come back to the root at the next byte.
      for (;; ++i) {
        if (i == end) return true;
        if (sole_first_ >= 0) {
          const void* next = std::memchr(bytes + i, sole_first_, end - i);
          if (next == nullptr) return true;
          i = static_cast<size_t>(static_cast<const unsigned char*>(next) - bytes);
        } else {
          while (root_[bytes[i]] == kRoot) {
            if (++i == end) return true;
          }
        }
        if (single_[bytes[i]]) break;
        if (i + 1 == end) return true;
        const size_t pair = (size_t{bytes[i]} << 8) | bytes[i + 1];
        if ((pairs_[pair >> 6] >> (pair & 63)) & 1) break;
      }
      node = root_[bytes[i]];
    } else {
      node = Step(node, bytes[i]);
    }
    for (uint32_t out = nodes_[node].output; out != kNoTerminal; out = terminals_[out].next) {
      if constexpr (kOnce) {
        // Seen before: so was the rest of its chain, and a later place
        // starts later, so nothing here can be new.
        if (visited_[out] == visit_stamp_) break;
        visited_[out] = visit_stamp_;
      }
      const Terminal& terminal = terminals_[out];
      if (terminal.entry == nullptr) continue;
      const size_t start = i + 1 - terminal.depth;
      if (start < start_limit && !sink(start, i + 1, terminal.entry)) return false;
    }
  }
  return true;
}

}  // namespace marloven

#endif  // MARLOVEN_DEFINES_NAME_AUTOMATON_H_
