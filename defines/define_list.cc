// SPDX-License-Identifier: MIT

#include "defines/define_list.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/console.h"

namespace marloven {

DefineList::~DefineList() {
  // Definitions live for the whole run; they are released only when the
  // run's state itself goes away.
  for (DefineEntry* entry = head_; entry != nullptr;) {
    DefineEntry* next = entry->Next;
    std::free(entry->Name);
    std::free(entry->Value);
    entry->~DefineEntry();
    std::free(entry);
    entry = next;
  }
}

void* DefineList::AllocOrDie(size_t size, Console& console) {
  ++allocation_count_;
  void* block = allocation_count_ == fail_allocation_number_ ? nullptr : std::malloc(size);
  if (block == nullptr) {
    console.ErrF("ERROR: malloc() #%ld failed trying to allocate %zu bytes of memory.\a\n",
                 allocation_count_, size);
  }
  return block;
}

bool DefineList::AddDefine(std::string_view name, std::string_view value, Console& console) {
  RetireDefine(name);
  void* block = AllocOrDie(sizeof(DefineEntry), console);
  if (block == nullptr) return false;
  auto* entry = new (block) DefineEntry;
  // The entry is linked before its texts are requested, so that a failure
  // leaves nothing unowned.
  *tail_ = entry;
  tail_ = &entry->Next;
  entry->Name = static_cast<char*>(AllocOrDie(name.size() + 1, console));
  if (entry->Name == nullptr) return false;
  entry->Value = static_cast<char*>(AllocOrDie(value.size() + 1, console));
  if (entry->Value == nullptr) return false;
  std::memcpy(entry->Name, name.data(), name.size());
  entry->Name[name.size()] = '\0';
  std::memcpy(entry->Value, value.data(), value.size());
  entry->Value[value.size()] = '\0';
  entry->name_length = name.size();
  entry->value_length = value.size();
  entry->order = next_order_++;
  entry->Active = true;
  active_.emplace(entry->name(), entry);
  index_.Insert(entry->name(), entry);
  ++active_count_;
  return true;
}

void DefineList::RetireDefine(std::string_view name) {
  auto found = active_.find(name);
  if (found == active_.end()) return;
  DefineEntry* entry = found->second;
  active_.erase(found);
  index_.Remove(entry->name());
  entry->Active = false;
  --active_count_;
}

DefineEntry* DefineList::FindActive(std::string_view name) const {
  auto found = active_.find(name);
  return found == active_.end() ? nullptr : found->second;
}

}  // namespace marloven
