// SPDX-License-Identifier: MIT

#include "source/line_map.h"

#include <algorithm>

namespace marloven {

// Maps each output line back to the file and line it came from, or to the place noted for an own
// line. Recording appends to runs_, steps_ and own_places_ in output order, which the binary
// searches rely on. A run holds its first output and source line, and steps_ holds the distance
// from each of its lines to the next. Lookup and Ranges replay those steps; the index AddFile
// returns names the file throughout.
uint32_t LineMap::AddFile(std::string shown_path) {
  files_.push_back(std::move(shown_path));
  return static_cast<uint32_t>(files_.size() - 1);
}

// A step below 128 takes one byte; 300 becomes 0xAC, 0x02.
void LineMap::PushStep(unsigned long step) {
  // Seven bits a byte, low bits first; the high bit says more follow.
  while (step >= 0x80) {
    steps_.push_back(static_cast<uint8_t>(step | 0x80));
    step >>= 7;
  }
  steps_.push_back(static_cast<uint8_t>(step));
}

// Leaves *at on the byte after the step, so repeated calls walk a run. Nothing here checks for the
// end of steps_: callers must ask for no more steps than the run has.
unsigned long LineMap::ReadStep(size_t* at) const {
  unsigned long step = 0;
  int shift = 0;
  uint8_t byte;
  do {
    byte = steps_[(*at)++];
    step |= static_cast<unsigned long>(byte & 0x7F) << shift;
    shift += 7;
  } while (byte & 0x80);
  return step;
}

void LineMap::RecordSourceSlowly(uint32_t file, long line) {
  const long lines = CountLine();
  // Steps only go forward: a repeated or earlier line, like another file, needs a new run.
  if (open_run_file_ == file && line > last_source_line_) {
    PushStep(static_cast<unsigned long>(line - last_source_line_));
    counted_steps_ = steps_.size();
    last_source_line_ = line;
    return;
  }
  counted_steps_ = steps_.size();
  // The first line is held in the run itself, so its steps begin with the second line.
  runs_.push_back(Run{lines, line, steps_.size(), file});
  open_run_file_ = file;
  last_source_line_ = line;
}

void LineMap::RecordOwn(uint32_t file, long line) {
  const long lines = CountLine();
  counted_steps_ = steps_.size();
  own_places_.push_back(OwnPlace{lines, line, file});
  // Own lines store no step, so the next source line must open a run even in the same file.
  open_run_file_ = kNoOpenRun;
  // Neighbouring own lines share one run, while own_places_ still gets an entry for each.
  if (!runs_.empty() && runs_.back().file == kOwn) return;
  runs_.push_back(Run{lines, 0, steps_.size(), kOwn});
}

bool LineMap::Lookup(long output_line, std::string* shown_path, long* line) const {
  uint32_t file;
  if (!Lookup(output_line, &file, line)) return false;
  *shown_path = files_[file];
  return true;
}

bool LineMap::Lookup(long output_line, uint32_t* file, long* line) const {
  if (output_line < 1 || output_line > lines()) return false;
  auto after = std::upper_bound(runs_.begin(), runs_.end(), output_line,
                                [](long wanted, const Run& run) {
                                  return wanted < run.first_output_line;
                                });
  // The last run that begins at or before output_line is the one that covers it.
  const Run& run = *(after - 1);
  if (run.file == kOwn) return false;
  long source = run.first_source_line;
  size_t at = run.step_offset;
  // With a run from output 5, source 10 and steps 1, 3, output 7 gives source 14.
  for (long n = run.first_output_line; n < output_line; ++n) {
    source += static_cast<long>(ReadStep(&at));
  }
  *file = run.file;
  *line = source;
  return true;
}

bool LineMap::LookupOwn(long output_line, uint32_t* file, long* line) const {
  auto at = std::lower_bound(own_places_.begin(), own_places_.end(), output_line,
                             [](const OwnPlace& place, long wanted) {
                               return place.output_line < wanted;
                             });
  if (at == own_places_.end() || at->output_line != output_line) return false;
  *file = at->file;
  *line = at->line;
  return true;
}

// Joins lines that advance together: a run from output 5, source 10 with steps 1, 1, 3 gives
// outputs 5 to 7 from source 10, then output 8 from source 15.
std::vector<LineRange> LineMap::Ranges(bool own_lines) const {
  std::vector<LineRange> ranges;
  const long last_line = lines();
  auto own = own_places_.begin();
  for (size_t r = 0; r < runs_.size(); ++r) {
    const Run& run = runs_[r];
    if (run.file == kOwn) {
      const long end_output = r + 1 < runs_.size() ? runs_[r + 1].first_output_line - 1 : last_line;
      // `own` carries on from run to run, since both lists are in output order.
      for (; own_lines && own != own_places_.end() && own->output_line <= end_output; ++own) {
        // A place in a file not registered (none is, before the main file
        // is) is left out.
        if (own->file < files_.size()) {
          ranges.push_back(LineRange{own->output_line, own->output_line, own->line, own->file});
        }
      }
      continue;
    }
    const long end_output = r + 1 < runs_.size() ? runs_[r + 1].first_output_line - 1 : last_line;
    LineRange range{run.first_output_line, run.first_output_line, run.first_source_line, run.file};
    long source = run.first_source_line;
    size_t at = run.step_offset;
    for (long n = run.first_output_line + 1; n <= end_output; ++n) {
      const unsigned long step = ReadStep(&at);
      source += static_cast<long>(step);
      if (step != 1) {
        ranges.push_back(range);
        range = LineRange{n, n, source, run.file};
      } else {
        range.last_output = n;
      }
    }
    // The loop adds a range only when the next one starts, so the last is still pending.
    ranges.push_back(range);
  }
  return ranges;
}

size_t LineMap::MemoryUsed() const {
  size_t bytes = steps_.capacity() + runs_.capacity() * sizeof(Run) +
                 own_places_.capacity() * sizeof(OwnPlace);
  for (const std::string& file : files_) bytes += file.capacity() + sizeof file;
  return bytes;
}

}  // namespace marloven
