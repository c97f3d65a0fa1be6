// SPDX-License-Identifier: MIT

#include "source/line_map.h"

#include <algorithm>

namespace marloven {

uint32_t LineMap::AddFile(std::string shown_path) {
  files_.push_back(std::move(shown_path));
  return static_cast<uint32_t>(files_.size() - 1);
}

void LineMap::PushStep(unsigned long step) {
  // Seven bits a byte, low bits first; the high bit says more follow.
  while (step >= 0x80) {
    steps_.push_back(static_cast<uint8_t>(step | 0x80));
    step >>= 7;
  }
  steps_.push_back(static_cast<uint8_t>(step));
}

void LineMap::RecordSource(uint32_t file, long line) {
  ++lines_;
  if (!runs_.empty()) {
    Run& run = runs_.back();
    if (run.file == file && line > run.last_source_line) {
      PushStep(static_cast<unsigned long>(line - run.last_source_line));
      run.last_source_line = line;
      return;
    }
  }
  runs_.push_back(Run{lines_, line, line, steps_.size(), file});
}

void LineMap::RecordOwn() {
  ++lines_;
  if (!runs_.empty() && runs_.back().file == kOwn) return;
  runs_.push_back(Run{lines_, 0, 0, steps_.size(), kOwn});
}

bool LineMap::Lookup(long output_line, std::string* shown_path, long* line) const {
  if (output_line < 1 || output_line > lines_) return false;
  auto after = std::upper_bound(runs_.begin(), runs_.end(), output_line,
                                [](long wanted, const Run& run) {
                                  return wanted < run.first_output_line;
                                });
  const Run& run = *(after - 1);
  if (run.file == kOwn) return false;
  long source = run.first_source_line;
  size_t at = run.step_offset;
  for (long n = run.first_output_line; n < output_line; ++n) {
    unsigned long step = 0;
    int shift = 0;
    uint8_t byte;
    do {
      byte = steps_[at++];
      step |= static_cast<unsigned long>(byte & 0x7F) << shift;
      shift += 7;
    } while (byte & 0x80);
    source += static_cast<long>(step);
  }
  *shown_path = files_[run.file];
  *line = source;
  return true;
}

size_t LineMap::MemoryUsed() const {
  size_t bytes = steps_.capacity() + runs_.capacity() * sizeof(Run);
  for (const std::string& file : files_) bytes += file.capacity() + sizeof file;
  return bytes;
}

}  // namespace marloven
