/*
 * Lists the files of a folder by type and places the chosen ones on new pages of a document. A
 * file-type entry is split into extensions, listFolder filters the names by them and sorts the
 * rest by number, and the checked names come back in BatchImportOptions. importFiles settles its
 * refusals before it touches the document, then works through two shared steps: bring reads a file
 * onto the active page and place fits an object. Its three branches differ in where pages are
 * inserted, and all report through one BatchImportResult, which importMessage turns into text.
 */
#include "addin/importexport/batch_import.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "addin/shared/command.h"
#include "addin/shared/numbers.h"
#include "addin/shared/progress.h"

namespace ovelin {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// An empty folder gives the bare name, since a separator in front of it would point to the root.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

}  // namespace

// Digits of the extension count too: "a1.mp3" gives 13. The key is a double, so digit runs beyond
// 2^53 may compare equal.
double nameKey(const std::string& name) {
    std::string digits;
    for (char c : name)
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? 0 : leadingNumber(digits);
}

std::vector<std::string> sortByNumber(std::vector<std::string> names) {
    // The sort has to be stable: listFolder puts the names in alphabetical order first and relies
    // on equal keys keeping it.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return nameKey(a) < nameKey(b); });
    return names;
}

std::vector<std::string> entryExtensions(const std::string& entry) {
    std::vector<std::string> extensions;
    size_t start = 0;
    // With "*.jpg|*.bmp" the parts end at 5 and 11, and start then becomes 12, past the size of
    // 11, which ends the loop. An empty entry runs once, finds no dot and gives no extensions.
    while (start <= entry.size()) {
        const size_t end = std::min(entry.find('|', start), entry.size());
        std::string part = entry.substr(start, end - start);
        if (const auto dot = part.rfind('.'); dot != std::string::npos)
            extensions.push_back(lower(part.substr(dot + 1)));
        start = end + 1;
    }
    if (std::find(extensions.begin(), extensions.end(), "cdr") != extensions.end())
        extensions.push_back("ovl");
    return extensions;
}

std::vector<std::string> listFolder(const std::string& folder, const std::vector<std::string>& extensions) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads keep an unreadable folder from throwing; the loop ends at once and
    // the list stays empty. An error from is_regular_file does not end the listing, because the
    // increment that follows sets the code anew.
    for (std::filesystem::directory_iterator it(std::filesystem::path(folder), error), end;
         !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        const std::string extension = lower(it->path().extension().string());
        // A name without an extension gives "" here and one ending in a dot gives ".", so
        // substr(1) below has at least one character to compare.
        if (extension.size() < 2) continue;
        if (std::find(extensions.begin(), extensions.end(), extension.substr(1)) != extensions.end())
            names.push_back(name);
    }
    // Directory order is unspecified, so the names are first put in a fixed order, with the raw
    // spelling deciding between names that differ in case alone. From "b2.jpg", "A2.jpg" and
    // "c1.jpg" this makes A2, b2, c1, and the sort by number then c1, A2, b2.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    return sortByNumber(std::move(names));
}

// Refusals return before the command scope opens. A HostError raised outside bring, for instance
// while inserting a page, is not caught here and reaches the caller.
BatchImportResult importFiles(HostDocument document, const BatchImportOptions& options) {
    BatchImportResult result;
    HostShapeRange selection = document.SelectionRange();
    const int count = static_cast<int>(options.files.size());
    if (count > 1 && options.multiPage && options.interleave) {
        result.refusal = "如果多页的文件选择了“隔页”，就不能选择多个文件！";
        return result;
    }
    if (selection.Count() > 1) {
        result.refusal = "不能选择多个文件！";
        return result;
    }
    if (count < 1) {
        result.refusal = "请选择导入文件！";
        return result;
    }
    const int pages = document.Pages().Count();
    // Each file needs a page of the document to follow, and this check keeps old[j - 1] in range
    // further down. A multi-page file is exempt because its surplus pages go to the end.
    if (options.interleave && !options.multiPage && count > pages) {
        result.refusal = "导入文件数不能大于文件隔页数！";
        return result;
    }
    int base = document.ActivePage().Index();
    if (!options.interleave && options.afterPage) {
        const long long typed = roundHalfEven(leadingNumber(options.pageText));
        if (typed < 1 || typed > pages) {
            result.refusal = "请输入1～" + formatNumber(pages) + "之内的数！";
            return result;
        }
        base = static_cast<int>(typed);
    }

    CommandScope command(document, "导入文件");
    ReferencePointScope topLeft(document, ReferencePoint::TopLeft);
    // What the imported objects are fitted to, read before anything changes.
    double width = 0, height = 0, x = 0, y = 0;
    if (options.fitPage) {
        width = document.ActivePage().Width();
        height = document.ActivePage().Height();
        // The vertical axis points up, so the page's top-left corner is x 0 and y equal to the
        // height.
        y = height;
    }
    HostShape target;
    // The selected object's frame replaces the page's when both options are set. With nothing
    // selected, target stays null and fitObject has no effect.
    if (options.fitObject && selection.Count() == 1) {
        target = selection.Item(1);
        width = selection.Width();
        height = selection.Height();
        const Point at = selection.GetPosition();
        x = at.x;
        y = at.y;
    }
    const bool fitting = options.fitPage || !target.IsNull();
    HostImportOptions importOptions;
    importOptions.CombineLayers = false;

    // Reads one file onto the active page; a file that cannot be read leaves nothing behind.
    const auto bring = [&](const std::string& name) -> std::vector<HostShape> {
        try {
            HostImportFilter filter = document.ActivePage().ActiveLayer().Import(
                joinPath(options.folder, name), FileFormat::Auto, importOptions);
            std::vector<HostShape> placed = filter.Finish().Items();
            ++result.imported;
            return placed;
        } catch (const HostError& error) {
            result.failed.push_back(name + "（" + error.what() + "）");
            return {};
        }
    };
    // Stretches an object that came in to the page or the selected object; the selected object then
    // gives its place to the first one.
    const auto place = [&](HostShape shape) {
        if (!fitting) return;
        shape.SetWidth(width);
        shape.SetHeight(height);
        shape.SetPosition(x, y);
        if (!target.IsNull() && target.Exists()) {
            shape.OrderNextTo(target);
            target.Delete();
        }
    };

    if (options.interleave && options.multiPage) {
        const std::vector<HostShape> filePages = bring(options.files.front());
        int at = 0;
        for (size_t i = 0; i < filePages.size(); ++i) {
            // Between the document's pages while they last, then at the end.
            const int after =
                static_cast<int>(i) < pages ? 2 * static_cast<int>(i) + 1 : document.Pages().Count();
            HostPage page = document.InsertPages(1, false, after);
            HostShape filePage = filePages[i];
            filePage.MoveToLayer(page.ActiveLayer());
            filePage.AlignToPageCenter(Align::Centre);
            at = page.Index();
            showProgress(static_cast<int>(i) + 1, static_cast<int>(filePages.size()));
        }
        if (at > 0) document.Pages().Item(at).Activate();
    } else if (options.interleave) {
        const std::vector<HostPage> old = document.Pages().Items();
        for (int j = 1; j <= count; ++j) {
            // The index is read at each turn and not computed as 2 * j - 1, because the page of a
            // failed file is deleted again and then shifts nothing.
            HostPage page = document.InsertPages(1, false, old[static_cast<size_t>(j - 1)].Index());
            const std::vector<HostShape> placed = bring(options.files[static_cast<size_t>(j - 1)]);
            if (placed.empty()) document.DeletePages(page.Index(), 1);
            for (HostShape shape : placed) place(shape);
            showProgress(j, count);
        }
    } else {
        int after = base;
        if (!options.pagePerFile) document.InsertPages(1, false, after);
        bool anyPlaced = false;
        for (int j = 1; j <= count; ++j) {
            if (options.pagePerFile) document.InsertPages(1, false, after);
            const std::vector<HostShape> placed = bring(options.files[static_cast<size_t>(j - 1)]);
            if (placed.empty()) {
                if (options.pagePerFile) document.DeletePages(after + 1, 1);
                showProgress(j, count);
                continue;
            }
            anyPlaced = true;
            // From here after is the page just filled, and the next insertion follows it. With
            // base 2, a one-page file takes page 3; a file of three objects then takes 4, 5 and 6,
            // leaving after at 6. A failed file leaves after unchanged, so its place is used
            // again.
            if (options.pagePerFile) ++after;
            for (size_t k = 0; k < placed.size(); ++k) {
                HostShape shape = placed[k];
                // The further pages of a document each take a page of their own, after the first.
                if (options.pagePerFile && k > 0) {
                    HostPage page = document.InsertPages(1, false, after++);
                    shape.MoveToLayer(page.ActiveLayer());
                    shape.AlignToPageCenter(Align::Centre);
                }
                place(shape);
            }
            showProgress(j, count);
        }
        // The single shared page was inserted before any file was read, so it goes again when none
        // brought an object.
        if (!options.pagePerFile && !anyPlaced) document.DeletePages(base + 1, 1);
        document.Pages().Last().Activate();
    }
    return result;
}

std::string importMessage(const BatchImportResult& result) {
    if (!result.refusal.empty()) return result.refusal;
    if (result.failed.empty()) return "";
    std::string message = "以下" + formatNumber(static_cast<int>(result.failed.size())) + "个文件未能导入：";
    for (const std::string& file : result.failed) message += "\r" + file;
    return message;
}

}  // namespace ovelin
