#include "defines/name_index.h"

#include "defines/define_list.h"

namespace marloven {
namespace {

constexpr uint64_t kEmptyKey = ~uint64_t{0};

inline size_t HashKey(uint64_t key, size_t mask) {
  key *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(key >> 32) & mask;
}

inline uint64_t MakeKey(uint32_t node, unsigned char byte) {
  return (static_cast<uint64_t>(node) << 8) | byte;
}

}  // namespace

NameIndex::NameIndex()
    : terminal_(1, nullptr), keys_(1024, kEmptyKey), values_(1024, kNone), pair_bits_(1024, 0) {}

uint32_t NameIndex::Child(uint32_t node, unsigned char byte) const {
  if (node == 0) return root_children_[byte];
  const uint64_t key = MakeKey(node, byte);
  const size_t mask = keys_.size() - 1;
  for (size_t slot = HashKey(key, mask);; slot = (slot + 1) & mask) {
    if (keys_[slot] == key) return values_[slot];
    if (keys_[slot] == kEmptyKey) return kNone;
  }
}

void NameIndex::GrowTable() {
  std::vector<uint64_t> old_keys(keys_.size() * 2, kEmptyKey);
  std::vector<uint32_t> old_values(values_.size() * 2, kNone);
  old_keys.swap(keys_);
  old_values.swap(values_);
  const size_t mask = keys_.size() - 1;
  for (size_t i = 0; i < old_keys.size(); ++i) {
    if (old_keys[i] == kEmptyKey) continue;
    size_t slot = HashKey(old_keys[i], mask);
    while (keys_[slot] != kEmptyKey) slot = (slot + 1) & mask;
    keys_[slot] = old_keys[i];
    values_[slot] = old_values[i];
  }
}

uint32_t NameIndex::AddChild(uint32_t node, unsigned char byte) {
  uint32_t child = Child(node, byte);
  if (child != kNone) return child;
  child = static_cast<uint32_t>(terminal_.size());
  terminal_.push_back(nullptr);
  if (node == 0) {
    root_children_[byte] = child;
    return child;
  }
  if ((used_ + 1) * 2 > keys_.size()) GrowTable();
  const uint64_t key = MakeKey(node, byte);
  const size_t mask = keys_.size() - 1;
  size_t slot = HashKey(key, mask);
  while (keys_[slot] != kEmptyKey) slot = (slot + 1) & mask;
  keys_[slot] = key;
  values_[slot] = child;
  ++used_;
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

void NameIndex::Insert(std::string_view name, DefineEntry* entry) {
  uint32_t node = 0;
  for (char c : name) node = AddChild(node, static_cast<unsigned char>(c));
  terminal_[node] = entry;
  const auto first = static_cast<unsigned char>(name[0]);
  if (name.size() == 1) {
    single_[first] = true;
  } else {
    const size_t pair = (size_t{first} << 8) | static_cast<unsigned char>(name[1]);
    pair_bits_[pair >> 6] |= uint64_t{1} << (pair & 63);
  }
}

void NameIndex::Remove(std::string_view name) {
  uint32_t node = FindNode(name);
  if (node != kNone) terminal_[node] = nullptr;
}

DefineEntry* NameIndex::FirstOccurring(std::string_view text, uint64_t after) const {
  DefineEntry* best = nullptr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t start = 0; start < size; ++start) {
    const unsigned char first = bytes[start];
    bool may_match = single_[first];
    if (!may_match && start + 1 < size) {
      const size_t pair = (size_t{first} << 8) | bytes[start + 1];
      may_match = (pair_bits_[pair >> 6] >> (pair & 63)) & 1;
    }
    if (!may_match) continue;
    uint32_t node = 0;
    for (size_t i = start; i < size; ++i) {
      node = Child(node, bytes[i]);
      if (node == kNone) break;
      DefineEntry* entry = terminal_[node];
      if (entry != nullptr && entry->order > after && (best == nullptr || entry->order < best->order)) {
        best = entry;
      }
    }
  }
  return best;
}

}  // namespace marloven
