// SPDX-License-Identifier: MIT
// The ordered list of every definition made during a run.
#ifndef MARLOVEN_DEFINES_DEFINE_LIST_H_
#define MARLOVEN_DEFINES_DEFINE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "defines/name_index.h"

namespace marloven {

class Console;

/// One definition. Entries are never removed: a retired entry stays in the
/// list, inactive, so that its count can still be reported.
struct DefineEntry {
  DefineEntry* Next = nullptr;
  char* Name = nullptr;   // owned copy, never empty
  char* Value = nullptr;  // owned copy, never empty
  int64_t Hits = 0;
  bool Active = false;
  size_t name_length = 0;
  size_t value_length = 0;
  uint64_t order = 0;  // creation number, from 1

  std::string_view name() const { return {Name, name_length}; }
  std::string_view value() const { return {Value, value_length}; }
};

/// The definitions in creation order, with an index from name to the active
/// entry and an index that finds which active names occur in a text.
class DefineList {
 public:
  DefineList() = default;
  DefineList(const DefineList&) = delete;
  DefineList& operator=(const DefineList&) = delete;
  ~DefineList();

  /// Retires any active entry for `name`, then appends a new active entry.
  /// Both texts are non-empty. Returns false when a memory request failed;
  /// the message has then been written to `console`.
  bool AddDefine(std::string_view name, std::string_view value, Console& console);

  /// Retires the active entry for `name`, if there is one.
  void RetireDefine(std::string_view name);

  /// The first entry in creation order, or null.
  DefineEntry* head() const { return head_; }

  /// The active entry named `name`, or null.
  DefineEntry* FindActive(std::string_view name) const;

  /// Appends to *found each active entry above creation number `after`
  /// whose name starts in `text` at a position in [from, to).
  void CollectOccurring(std::string_view text, size_t from, size_t to, uint64_t after,
                        std::vector<DefineEntry*>* found) const {
    index_.CollectOccurring(text, from, to, after, found);
  }

  /// False when no active name can overlap `text` inserted into a line.
  bool MayJoin(std::string_view text) const { return index_.MayJoin(text); }

  /// At least the length of the longest active name.
  size_t longest_name() const { return index_.longest_name(); }

  bool has_active() const { return active_count_ > 0; }

  /// Memory requests made so far, counting a failed one.
  long allocation_count() const { return allocation_count_; }

  /// Makes memory request number `request` fail (0: never), to test the
  /// handling of memory exhaustion.
  void FailAllocationNumber(long request) { fail_allocation_number_ = request; }

 private:
  // Returns `size` bytes, or null after writing the failure message.
  void* AllocOrDie(size_t size, Console& console);

  DefineEntry* head_ = nullptr;
  DefineEntry** tail_ = &head_;
  std::unordered_map<std::string_view, DefineEntry*> active_;
  NameIndex index_;
  size_t active_count_ = 0;
  long allocation_count_ = 0;
  long fail_allocation_number_ = 0;
  uint64_t next_order_ = 1;
};

}  // namespace marloven

#endif  // MARLOVEN_DEFINES_DEFINE_LIST_H_
