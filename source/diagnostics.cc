// SPDX-License-Identifier: MIT

#include "source/diagnostics.h"

#include "platform/console.h"

namespace marloven {

// Writes messages to the console and, when the setting asks for it, adds editor lines. Report
// sends the message first, then the line EditorLine builds from the place, the severity and either
// the caller's text or what EditorText cuts from the message, then one note per including place.
// Nothing is kept between calls.
bool ParseDiagnosticsSetting(std::string_view value, Diagnostics* diagnostics) {
  // In any letter case, as the other settings' words.
  bool gnu = value.size() == 3;
  // Setting bit 0x20 folds capitals: 'G' (0x47) becomes 'g' (0x67), and no byte but those two
  // gives 0x67.
  for (size_t i = 0; gnu && i < value.size(); ++i) gnu = (value[i] | 0x20) == "gnu"[i];
  if (value.empty() || gnu) {
    diagnostics->editor_form = !value.empty();
    return true;
  }
  return false;
}

std::string EditorText(std::string_view message) {
  // With no line feed, find gives npos and substr keeps the whole message.
  message = message.substr(0, message.find('\n'));
  for (std::string_view prefix : {"ERROR: ", "ERROR  : ", "WARNING: "}) {
    if (message.starts_with(prefix)) {
      message.remove_prefix(prefix.size());
      // Stops after one prefix, so a second one stays in the text.
      break;
    }
  }
  std::string text;
  for (char c : message) {
    if (c != '\a') text += c;
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

std::string EditorLine(const SourcePlace* place, Severity severity, std::string_view text) {
  std::string line = place == nullptr
                         ? std::string("marloven")
                         : std::string(place->file) + ":" + std::to_string(place->line);
  switch (severity) {
    case Severity::kError: line += ": error: "; break;
    case Severity::kWarning: line += ": warning: "; break;
    case Severity::kNote: line += ": note: "; break;
  }
  line.append(text);
  line += '\n';
  return line;
}

void Report(Console& console, const Diagnostics& diagnostics, const SourcePlace* place,
            std::string_view message, Severity severity,
            const std::vector<SourcePlace>& included_from, std::string_view editor_text) {
  console.Err(message);
  if (!diagnostics.editor_form) return;
  console.Err(EditorLine(place, severity,
                         editor_text.empty() ? EditorText(message) : std::string(editor_text)));
  for (const SourcePlace& site : included_from) {
    console.Err(EditorLine(&site, Severity::kNote, "included from here"));
  }
}

}  // namespace marloven
