// SPDX-License-Identifier: MIT
// The summary printed at the end of a run.
#ifndef MARLOVEN_DRIVER_RUN_SUMMARY_H_
#define MARLOVEN_DRIVER_RUN_SUMMARY_H_

#include <string>
#include <string_view>

namespace marloven {

class Console;
class DefineList;

/// Lists every definition of `defines` that replaced something, with its
/// count, then the totals of changes and lines read.
void PrintRunSummary(Console& console, const DefineList& defines, long total_lines);

/// `digits` with a comma between groups of three digits from the right.
std::string GroupThousands(std::string_view digits);

}  // namespace marloven

#endif  // MARLOVEN_DRIVER_RUN_SUMMARY_H_
