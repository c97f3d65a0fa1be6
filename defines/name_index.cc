// SPDX-License-Identifier: MIT

#include "defines/name_index.h"

#include <cstring>

#include "defines/define_list.h"

namespace marloven {
namespace {

// Keeps names in a byte trie and reports which of them start at given places in a text. Insertion
// builds the path byte by byte and also records first bytes, first pairs and later bytes in small
// filters. A scan uses those filters to pick start positions, then walks down the trie from each
// one. Removal clears only the end mark of a name, so the filters can admit too much but never
// miss an active name.
constexpr uint64_t kEmptyKey = ~uint64_t{0};

// The mask works as a modulus because the slot count starts at 1024 and only doubles, so it stays
// a power of two.
inline size_t HashKey(uint64_t key, size_t mask) {
  key *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(key >> 32) & mask;
}

// A key fills at most 40 bits, so none can equal kEmptyKey. Node 1 with byte 'b' (0x62) gives
// 0x162.
inline uint64_t MakeKey(uint32_t node, unsigned char byte) {
  return (static_cast<uint64_t>(node) << 8) | byte;
}

}  // namespace

// The root exists from the start as node 0. It is nobody's child, which lets 0 also stand for
// kNone. The 1024 words of pair bits cover all 65536 byte pairs.
NameIndex::NameIndex() : nodes_(1), slots_(1024, Slot{kEmptyKey, kNone}), pair_bits_(1024, 0) {}

uint32_t NameIndex::TableChild(uint32_t node, unsigned char byte) const {
  const uint64_t key = MakeKey(node, byte);
  const size_t mask = slots_.size() - 1;
  // The probe ends because StoreInTable keeps at least half of the slots free.
  for (size_t i = HashKey(key, mask);; i = (i + 1) & mask) {
    if (slots_[i].key == key) return slots_[i].child;
    if (slots_[i].key == kEmptyKey) return kNone;
  }
}

inline uint32_t NameIndex::Child(uint32_t node, unsigned char byte) const {
  if (node == 0) return root_children_[byte];
  const Node& n = nodes_[node];
  // The markers kNoChild and kManyChildren are negative, so they never equal a byte.
  if (n.sole_byte == byte) return n.sole_child;
  if (n.sole_byte != kManyChildren) return kNone;
  return TableChild(node, byte);
}

void NameIndex::GrowTable() {
  std::vector<Slot> old(slots_.size() * 2, Slot{kEmptyKey, kNone});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.key == kEmptyKey) continue;
    // The mask has changed, so each key must be placed anew; used_ stays as it is because the
    // number of keys does.
    size_t i = HashKey(slot.key, mask);
    while (slots_[i].key != kEmptyKey) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

// The key must not be in the table yet, since the probe looks only for a free slot. With 1024
// slots, the 513th child makes the table grow first.
void NameIndex::StoreInTable(uint32_t node, unsigned char byte, uint32_t child) {
  if ((used_ + 1) * 2 > slots_.size()) GrowTable();
  const uint64_t key = MakeKey(node, byte);
  const size_t mask = slots_.size() - 1;
  size_t i = HashKey(key, mask);
  while (slots_[i].key != kEmptyKey) i = (i + 1) & mask;
  slots_[i] = Slot{key, child};
  ++used_;
}

uint32_t NameIndex::AddChild(uint32_t node, unsigned char byte) {
  uint32_t child = Child(node, byte);
  if (child != kNone) return child;
  child = static_cast<uint32_t>(nodes_.size());
  nodes_.emplace_back();
  // Taken only after emplace_back, which may move the nodes and would leave an earlier reference
  // dangling.
  Node& parent = nodes_[node];
  if (node == 0) {
    root_children_[byte] = child;
  } else if (parent.sole_byte == kNoChild) {
    parent.sole_byte = byte;
    parent.sole_child = child;
  } else {
    // A second child: from now on all children of the node are in the table.
    if (parent.sole_byte != kManyChildren) {
      // After "ab", node 1 holds 'b' as its sole child; adding "ac" moves 'b' to the table and
      // then stores 'c' beside it.
      StoreInTable(node, static_cast<unsigned char>(parent.sole_byte), parent.sole_child);
      parent.sole_byte = kManyChildren;
    }
    StoreInTable(node, byte, child);
  }
  return child;
}

uint32_t NameIndex::FindNode(std::string_view name) const {
  uint32_t node = 0;
  for (char c : name) {
    node = Child(node, static_cast<unsigned char>(c));
    if (node == kNone) return kNone;
  }
  return node;
}

// The name must not be empty, as its first byte is read. Inserting a name again follows the
// existing path and overwrites its entry and order.
void NameIndex::Insert(std::string_view name, DefineEntry* entry) {
  uint32_t node = 0;
  for (char c : name) node = AddChild(node, static_cast<unsigned char>(c));
  nodes_[node].terminal = entry;
  nodes_[node].terminal_order = entry->order;
  const auto first = static_cast<unsigned char>(name[0]);
  if (!starts_[first]) {
    starts_[first] = true;
    start_bytes_.push_back(first);
    many_starts_ = start_bytes_.size() > kFewStarts;
  }
  if (name.size() > longest_) longest_ = name.size();
  for (size_t i = 1; i < name.size(); ++i) inner_[static_cast<unsigned char>(name[i])] = true;
  if (name.size() == 1) {
    single_[first] = true;
  } else {
    const size_t pair = (size_t{first} << 8) | static_cast<unsigned char>(name[1]);
    pair_bits_[pair >> 6] |= uint64_t{1} << (pair & 63);
  }
}

void NameIndex::Remove(std::string_view name) {
  uint32_t node = FindNode(name);
  if (node != kNone) nodes_[node].terminal = nullptr;
}

bool NameIndex::MayJoin(std::string_view text) const {
  // A name that overlaps the text but begins before it must cover the text's first byte with one
  // of its own later bytes, so testing that byte is enough. Empty text may bring its two
  // neighbours together, so it always counts.
  if (text.empty() || inner_[static_cast<unsigned char>(text[0])]) return true;
  return AnyBegins(text);
}

bool NameIndex::AnyBegins(std::string_view text) const {
  for (char c : text) {
    if (starts_[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

// Reports the names that start at `start`, whose first byte is known to
// begin some name.
template <typename Sink>
inline void NameIndex::WalkFrom(std::string_view text, size_t start, uint64_t after,
                                Sink&& sink) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  const unsigned char first = bytes[start];
  if (!single_[first]) {
    if (start + 1 >= size) return;
    const size_t pair = (size_t{first} << 8) | bytes[start + 1];
    // For "ab" the pair is 0x6162, which is bit 34 of word 389. The test is skipped when the first
    // byte is itself a name, since that name needs no second byte.
    if (!((pair_bits_[pair >> 6] >> (pair & 63)) & 1)) return;
  }
  uint32_t node = root_children_[first];
  for (size_t i = start + 1;; ++i) {
    const Node& n = nodes_[node];
    // Tested before the end of the text is checked, so a name that ends exactly there is still
    // reported. Shorter names come before longer ones from the same start.
    if (n.terminal != nullptr && n.terminal_order > after) sink(start, n.terminal);
    if (i >= size) return;
    const unsigned char byte = bytes[i];
    if (n.sole_byte == byte) {
      node = n.sole_child;
    } else if (n.sole_byte == kManyChildren) {
      node = TableChild(node, byte);
      if (node == kNone) return;
    } else {
      return;
    }
  }
}

template <typename Sink>
void NameIndex::ScanRange(std::string_view text, size_t from, size_t to, uint64_t after,
                          Sink&& sink) const {
  if (to > text.size()) to = text.size();
  // Besides saving work, this keeps the length passed to memchr below from wrapping around.
  if (from >= to) return;
  if (many_starts_) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t start = from; start < to; ++start) {
      if (starts_[bytes[start]]) WalkFrom(text, start, after, sink);
    }
    return;
  }
  // Few first bytes: a fast search for each finds the places to look at.
  const char* base = text.data();
  // Only the start of a name is bounded by `to`; WalkFrom gets the whole text and may read past
  // it.
  const char* end = base + to;
  // Matches come out grouped by first byte, not by position.
  for (unsigned char first : start_bytes_) {
    const char* p = base + from;
    while ((p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(end - p))))) {
      WalkFrom(text, static_cast<size_t>(p - base), after, sink);
      ++p;
    }
  }
}

void NameIndex::CollectOccurring(std::string_view text, size_t from, size_t to, uint64_t after,
                                 std::vector<DefineEntry*>* found) const {
  ScanRange(text, from, to, after, [found](size_t, DefineEntry* entry) { found->push_back(entry); });
}

void NameIndex::CollectMatches(std::string_view text, size_t from, size_t to,
                               std::vector<NameMatch>* found) const {
  ScanRange(text, from, to, 0,
            [found](size_t start, DefineEntry* entry) { found->push_back({start, entry}); });
}

}  // namespace marloven
