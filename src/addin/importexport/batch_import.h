#pragma once

#include <string>
#include <vector>

#include "host/host.h"

// Batch import: the files of a folder placed on pages of the active document, in list order, on new
// pages after a page, between the document's pages, or as the pages of one multi-page file between
// them; each stretched to the page or put in place of the selected object on request.

namespace ovelin {

/// The number that all decimal digits of a name make, read in order across everything else: "a1b2.jpg"
/// gives 12, "p2.10.jpg" 210, and a name without digits 0.
double nameKey(const std::string& name);

/// The names sorted by their keys, ascending; equal keys keep their order.
std::vector<std::string> sortByNumber(std::vector<std::string> names);

/// The extensions ("jpg", lower case) of a file-type entry such as "*.psd|*.tif|*.png". The entry
/// "*.cdr" also lists our own documents.
std::vector<std::string> entryExtensions(const std::string& entry);

/// The files of `folder` whose extension, in any case, is one of `extensions`, sorted by number; names
/// equal in number keep the order of their names ignoring case. Empty when the folder cannot be read.
std::vector<std::string> listFolder(const std::string& folder, const std::vector<std::string>& extensions);

struct BatchImportOptions {
    std::string folder;
    std::vector<std::string> files;  ///< The checked names, in list order.
    bool fitPage = false;     ///< "适合页面": stretched to the page, its top-left corner on the page's.
    bool fitObject = false;   ///< "适合对象": in place of the selected object, at its size.
    bool interleave = false;  ///< "隔页": one file after each of the document's pages.
    bool pagePerFile = true;  ///< "分页": one new page per file, else one for all.
    bool multiPage = false;  ///< "文件多页": with "隔页", the pages of one file between the document's.
    bool afterPage = false;  ///< "在      之后": after the page typed, else after the active page.
    std::string pageText;    ///< The page typed.
};

struct BatchImportResult {
    std::string refusal;              ///< Why nothing was imported; empty when the import ran.
    std::vector<std::string> failed;  ///< Files that could not be read, each with its reason.
    int imported = 0;
};

/// Imports the files as one undo step "导入文件". A file that cannot be read is skipped and named; the
/// selected object of "适合对象" is given up only for a file that came in.
BatchImportResult importFiles(HostDocument document, const BatchImportOptions& options);

/// The one message of a run: the refusal, or the files that did not come in; empty when all did.
std::string importMessage(const BatchImportResult& result);

}  // namespace ovelin
