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
  // Nodes with more children than this look them up in a table of 256.
  static constexpr uint32_t kListedChildren = 8;

  // Sixteen bytes, so that a walk along a name reads few cache lines; the
  // nodes of one name's own tail lie one after the other.
  struct Node {
    uint32_t fail = kRoot;    // the node of the longest proper suffix
    uint32_t output = kRoot;  // this node or the nearest on the fail chain
                              // where a name ends; kRoot for none
    uint32_t edges = 0;       // the only child; or the first child in the
                              // edge lists; or the table
    uint16_t edge_count = 0;
    uint8_t sole_byte = 0;    // the only child's byte
    uint8_t unused = 0;
  };

  uint32_t Child(uint32_t node, unsigned char byte) const {
    const Node& n = nodes_[node];
    if (n.edge_count == 1) return n.sole_byte == byte ? n.edges : kRoot;
    if (n.edge_count > kListedChildren) return tables_[n.edges + byte];
    const unsigned char* bytes = edge_bytes_.data() + n.edges;
    for (uint32_t i = 0; i < n.edge_count; ++i) {
      if (bytes[i] == byte) return edge_targets_[n.edges + i];
    }
    return kRoot;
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
  // For each node: the name ending there, while it is reported, and the
  // length of the text the node stands for.
  std::vector<DefineEntry*> terminals_;
  std::vector<uint32_t> depths_;
  // Scans with kOnce mark the nodes they reported with their stamp.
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
    for (uint32_t out = nodes_[node].output; out != kRoot; out = nodes_[nodes_[out].fail].output) {
      if constexpr (kOnce) {
        // Seen before: so was the rest of its chain, and a later place
        // starts later, so nothing here can be new.
        if (visited_[out] == visit_stamp_) break;
        visited_[out] = visit_stamp_;
      }
      DefineEntry* entry = terminals_[out];
      if (entry == nullptr) continue;
      const size_t start = i + 1 - depths_[out];
      if (start < start_limit && !sink(start, i + 1, entry)) return false;
    }
  }
  return true;
}

}  // namespace marloven

#endif  // MARLOVEN_DEFINES_NAME_AUTOMATON_H_
