// SPDX-License-Identifier: MIT

#include "driver/run_summary.h"

#include <cinttypes>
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

void PrintRunSummary(Console& console, const DefineList& defines, long total_lines) {
  bool heading = false;
  int64_t changes = 0;
  for (const DefineEntry* entry = defines.head(); entry != nullptr; entry = entry->Next) {
    if (entry->Hits == 0) continue;
    if (!heading) {
      console.Out("CHANGES\n~~~~~~~\n");
      heading = true;
    }
    console.OutF("%4" PRId64 " x %-25.25s --> %.40s\n", entry->Hits, entry->Name, entry->Value);
    changes += entry->Hits;
  }
  if (heading) console.Out("\n");
  const std::string lines = GroupThousands(std::to_string(total_lines));
  if (changes == 0) {
    console.OutF("\n%s lines processed.\n\n", lines.c_str());
  } else {
    console.OutF("%s #define changes made in the %s lines processed.\n\n",
                 GroupThousands(std::to_string(changes)).c_str(), lines.c_str());
  }
}

}  // namespace marloven
