// SPDX-License-Identifier: MIT
// Replacing a whole file at once, so that a reader sees either the old
// content or the new, never a part.
#ifndef MARLOVEN_PLATFORM_ATOMIC_FILE_H_
#define MARLOVEN_PLATFORM_ATOMIC_FILE_H_

#include <string>
#include <string_view>

namespace marloven {

/// Writes `content` to a new temporary file in the directory of `path`,
/// flushes it to the disk and renames it to `path`, replacing any file of
/// that name. The new file gets the permissions a newly created file gets
/// (0666 less the umask). On failure the temporary file is removed, `path`
/// is left as it was, and *error holds the platform's text of the reason.
///
/// When `path` is a symbolic link (or a chain of them), the file it leads
/// to is replaced so, or created when missing, and the link is kept. A
/// device or a FIFO cannot be replaced without harm to whoever uses it: it
/// is opened and written instead, never renamed over. A FIFO that no
/// process reads is an error at once, never a wait.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error);

}  // namespace marloven

#endif  // MARLOVEN_PLATFORM_ATOMIC_FILE_H_
