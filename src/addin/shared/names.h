#pragma once

#include <string>
#include <string_view>
#include <vector>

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

/// The fields of a stored list, split at every single blank and each trimmed: "3  1" gives "3", "", "1".
std::vector<std::string> splitAtBlanks(std::string_view text);

/// A typed text as a field of such a list: without any blank, and "0" when nothing is left, so that the
/// list reads back field for field.
std::string storedField(std::string_view text);
/// The fields as stored fields joined by single blanks.
std::string joinFields(const std::vector<std::string>& fields);

}  // namespace ovelin
