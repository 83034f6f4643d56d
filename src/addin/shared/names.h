#pragma once

#include <string>
#include <string_view>

// Names of documents and files as tools show and build them.

namespace ovelin {

/// A document's file name with every ".cdr" and ".ovl" taken out, in exactly that case: "卡片.ovl" gives
/// "卡片", "a.cdrx.cdr" gives "ax", and "Job.CDR" stays as it is. Outputs are named after it.
std::string documentBaseName(std::string_view fileName);

/// The folder part of a path up to and including its last "/" or "\": "D:\a\b.cdr" gives "D:\a\",
/// "a.cdr" gives "", and "C:\" stays "C:\".
std::string folderPart(std::string_view path);

/// `text` without blanks at either end.
std::string trimmed(std::string_view text);

}  // namespace ovelin
