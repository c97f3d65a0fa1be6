// SPDX-License-Identifier: MIT

#include "defines/define_list.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace marloven {
namespace {

class MallocAllocator : public BlockAllocator {
 public:
  void* Allocate(size_t size) override { return std::malloc(size); }
  void Release(void* block) override { std::free(block); }
};

}  // namespace

BlockAllocator& HeapAllocator() {
  static MallocAllocator heap;
  return heap;
}

DefineList::~DefineList() {
  // Definitions live for the whole run; they are released only when the
  // run's state itself goes away.
  for (DefineEntry* entry = head_; entry != nullptr;) {
    DefineEntry* next = entry->Next;
    allocator_.Release(entry->Name);
    allocator_.Release(entry->Value);
    entry->~DefineEntry();
    allocator_.Release(entry);
    entry = next;
  }
}

void* DefineList::Allocate(size_t size, AllocationFailure* failure) {
  ++allocation_count_;
  void* block = allocator_.Allocate(size);
  if (block == nullptr) *failure = AllocationFailure{allocation_count_, size};
  return block;
}

std::optional<AllocationFailure> DefineList::AddDefine(std::string_view name,
                                                       std::string_view value) {
  RetireDefine(name);
  AllocationFailure failure;
  void* block = Allocate(sizeof(DefineEntry), &failure);
  if (block == nullptr) return failure;
  auto* entry = new (block) DefineEntry;
  // The entry is linked before its texts are requested, so that a failure
  // leaves nothing unowned.
  *tail_ = entry;
  tail_ = &entry->Next;
  entry->Name = static_cast<char*>(Allocate(name.size() + 1, &failure));
  if (entry->Name == nullptr) return failure;
  entry->Value = static_cast<char*>(Allocate(value.size() + 1, &failure));
  if (entry->Value == nullptr) return failure;
  std::memcpy(entry->Name, name.data(), name.size());
  entry->Name[name.size()] = '\0';
  std::memcpy(entry->Value, value.data(), value.size());
  entry->Value[value.size()] = '\0';
  entry->name_length = name.size();
  entry->value_length = value.size();
  entry->order = next_order_++;
  entry->Active = true;
  active_.emplace(entry->name(), entry);
  recent_.Insert(entry->name(), entry);
  NoteName(entry->name());
  ++active_count_;
  active_name_bytes_ += name.size();
  credit_ += name.size() + value.size();
  ++generation_;
  return std::nullopt;
}

void DefineList::RetireDefine(std::string_view name) {
  auto found = active_.find(name);
  if (found == active_.end()) return;
  DefineEntry* entry = found->second;
  active_.erase(found);
  automaton_.Remove(entry->name());
  recent_.Remove(entry->name());
  entry->Active = false;
  --active_count_;
  active_name_bytes_ -= entry->name_length;
}

void DefineList::NoteName(std::string_view name) {
  const auto first = static_cast<unsigned char>(name[0]);
  if (!first_bytes_[first]) {
    first_bytes_[first] = true;
    ++first_bytes_version_;
  }
  if (name.size() == 1) {
    if (!one_byte_names_) ++first_bytes_version_;
    one_byte_names_ = true;
  } else if (const auto second = static_cast<unsigned char>(name[1]); !second_bytes_[second]) {
    second_bytes_[second] = true;
    ++first_bytes_version_;
  }
  for (size_t i = 1; i < name.size(); ++i) {
    const auto before = static_cast<unsigned char>(name[i - 1]);
    const auto byte = static_cast<unsigned char>(name[i]);
    inner_bytes_[byte] = true;
    const size_t pair = (size_t{before} << 8) | byte;
    inner_pairs_[pair >> 6] |= uint64_t{1} << (pair & 63);
  }
}

void DefineList::RefreshAutomaton() {
  if (recent_.empty() || credit_ < active_name_bytes_ + active_count_) return;
  build_entries_.clear();
  inner_bytes_.fill(false);
  inner_pairs_.fill(0);
  for (const auto& [name, entry] : active_) {
    build_entries_.push_back(entry);
    NoteName(name);
  }
  automaton_.Build(build_entries_);
  ++automaton_builds_;
  recent_ = NameIndex();
  credit_ = 0;
  ++generation_;
}

void DefineList::CheckValue(DefineEntry& entry) {
  bool holds_name, open_end;
  automaton_.Probe(entry.value(), &holds_name, &open_end);
  entry.value_may_form = holds_name || open_end || recent_.AnyBegins(entry.value());
  entry.checked_generation = generation_;
}

void DefineList::CollectOccurring(std::string_view text, size_t from, size_t to, uint64_t after,
                                  std::vector<DefineEntry*>* found) const {
  if (to > text.size()) to = text.size();
  if (from >= to) return;
  const size_t end = std::min(text.size(), to + std::max<size_t>(automaton_.longest(), 1) - 1);
  automaton_.Scan<true>(text.data(), from, end, to, [after, found](size_t, size_t, DefineEntry* entry) {
    if (entry->order > after) found->push_back(entry);
    return true;
  });
  recent_.CollectOccurring(text, from, to, after, found);
}

MatchLayout DefineList::FindMatches(std::string_view text, std::vector<NameMatch>* found) {
  credit_ += text.size();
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
  auto found = active_.find(name);
  return found == active_.end() ? nullptr : found->second;
}

}  // namespace marloven
