// SPDX-License-Identifier: MIT

#include "driver/run_summary.h"

#include <charconv>
#include <cstring>
#include <string>

#include "defines/define_list.h"
#include "platform/console.h"

namespace marloven {

std::string GroupThousands(std::string_view digits) {
  std::string out;
  size_t remaining = digits.size();
  for (char c : digits) {
    out += c;
    --remaining;
    if (remaining != 0 && remaining % 3 == 0) out += ',';
  }
  return out;
}

namespace {

// Appends the line of one definition, as printf's
// "%4" PRId64 " x %-25.25s --> %.40s\n" writes it.
void AppendChange(std::string* out, const DefineEntry& entry) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, entry.Hits);
  const auto length = static_cast<size_t>(end - digits);
  if (length < 4) out->append(4 - length, ' ');
  out->append(digits, length);
  out->append(" x ");
  const size_t name = strnlen(entry.Name, 25);
  out->append(entry.Name, name);
  out->append(25 - name, ' ');
  out->append(" --> ");
  out->append(entry.Value, strnlen(entry.Value, 40));
  out->push_back('\n');
}

}  // namespace

void PrintRunSummary(Console& console, const DefineList& defines, long total_lines) {
  int64_t changes = 0;
  // The lines go out in blocks: a run with many definitions lists them all.
  constexpr size_t kBlock = 1 << 16;
  std::string block;
  bool heading = false;
  for (const DefineEntry* entry = defines.head(); entry != nullptr; entry = entry->Next) {
    if (entry->Hits == 0) continue;
    if (!heading) {
      block = "CHANGES\n~~~~~~~\n";
      heading = true;
    }
    AppendChange(&block, *entry);
    changes += entry->Hits;
    if (block.size() >= kBlock) {
      console.Out(block);
      block.clear();
    }
  }
  if (heading) {
    block += "\n";
    console.Out(block);
  }
  const std::string lines = GroupThousands(std::to_string(total_lines));
  if (changes == 0) {
    console.OutF("\n%s lines processed.\n\n", lines.c_str());
  } else {
    console.OutF("%s #define changes made in the %s lines processed.\n\n",
                 GroupThousands(std::to_string(changes)).c_str(), lines.c_str());
  }
}

}  // namespace marloven
