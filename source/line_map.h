// SPDX-License-Identifier: MIT
// A compact record of where each output line came from, so that an error
// the interpreter reports in the output can be shown in the user's source.
#ifndef MARLOVEN_SOURCE_LINE_MAP_H_
#define MARLOVEN_SOURCE_LINE_MAP_H_

#include <cstdint>
#include <string>
#include <vector>

namespace marloven {

/// Output lines first_output..last_output came from the lines of one
/// source file that start at first_source, one after another.
struct LineRange {
  long first_output;
  long last_output;
  long first_source;
  uint32_t file;
};

/// Output lines are grouped into runs from one file; within a run, each
/// line costs one byte (the step of its source line number) in most cases.
class LineMap {
 public:
  /// Registers a source file under the path shown for it; returns its number.
  uint32_t AddFile(std::string shown_path);

  /// The next output line came from line `line` of file `file`.
  void RecordSource(uint32_t file, long line) {
    // Most lines follow one of the same file closely: one byte each, a
    // step of 1 to 0x7F.
    const unsigned long step =
        static_cast<unsigned long>(line) - static_cast<unsigned long>(last_source_line_);
    if (file == open_run_file_ && step - 1 < 0x7F) {
      steps_.push_back(static_cast<uint8_t>(step));
      last_source_line_ = line;
      return;
    }
    RecordSourceSlowly(file, line);
  }

  /// The next output line is the tool's own (header or marker), standing
  /// for line `line` of file `file`: the place to show for an error the
  /// interpreter finds at it.
  void RecordOwn(uint32_t file, long line);

  /// Looks up output line `output_line` (from 1). Returns false for the
  /// tool's own lines and for lines not recorded.
  bool Lookup(long output_line, std::string* shown_path, long* line) const;

  /// The same, giving the file's number (as AddFile returned it).
  bool Lookup(long output_line, uint32_t* file, long* line) const;

  /// For one of the tool's own lines, the place it stands for (see
  /// RecordOwn); false for any other line.
  bool LookupOwn(long output_line, uint32_t* file, long* line) const;

  /// Number of output lines recorded.
  long lines() const {
    return counted_lines_ + static_cast<long>(steps_.size() - counted_steps_);
  }

  /// The source lines of the whole output as ranges of consecutive lines,
  /// in output order; the tool's own lines belong to none, or, with
  /// `own_lines`, each is a range of one line at the place it stands for.
  std::vector<LineRange> Ranges(bool own_lines = false) const;

  /// Bytes held, for measurements.
  size_t MemoryUsed() const;

 private:
  static constexpr uint32_t kOwn = UINT32_MAX;
  struct Run {
    long first_output_line;
    long first_source_line;
    size_t step_offset;
    uint32_t file;
  };
  void PushStep(unsigned long step);
  void RecordSourceSlowly(uint32_t file, long line);
  // Counts one more line, not of a one-byte step; returns the new count.
  long CountLine() {
    counted_lines_ = lines() + 1;
    return counted_lines_;
  }
  // The step that starts at steps_[*at]; moves *at past it.
  unsigned long ReadStep(size_t* at) const;

  // One of the tool's own lines and the place it stands for.
  struct OwnPlace {
    long output_line;
    long line;
    uint32_t file;
  };

  std::vector<std::string> files_;
  std::vector<Run> runs_;
  std::vector<OwnPlace> own_places_;  // in output order
  std::vector<uint8_t> steps_;
  // The lines recorded up to the one that left steps_ counted_steps_ bytes
  // long; each byte after those is one more line, of a one-byte step.
  long counted_lines_ = 0;
  size_t counted_steps_ = 0;
  // The file of the last run while it is one of source lines (else
  // kNoOpenRun, which is no file's number), and the source line of its last
  // output line.
  static constexpr uint64_t kNoOpenRun = UINT64_MAX;
  uint64_t open_run_file_ = kNoOpenRun;
  long last_source_line_ = 0;
};

}  // namespace marloven

#endif  // MARLOVEN_SOURCE_LINE_MAP_H_
