/*
 * Stands in for a person at the program's prompts by consuming one shared queue of answers, front
 * first. Answers carry no mark of which question they belong to, so they must be queued in the
 * order the questions come up. Inputs, file and folder choices and picks go through one helper
 * that pops an answer and recognises cancelling, while message boxes read the queue themselves
 * because their cancel depends on the buttons shown.
 */
#include "scripted_prompter.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace ovelin {
namespace {

// Works on the text of the path, so the file need not exist; if the current folder can't be read,
// the path comes back unchanged.
std::string absolute(const std::string& path) {
    std::error_code error;
    const auto full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

}  // namespace

std::optional<std::string> ScriptedPrompter::take() {
    if (answers_.empty()) return std::nullopt;
    std::string answer = std::move(answers_.front());
    answers_.pop_front();
    // Only this copy is trimmed and lowercased: " Cancel " cancels, but other answers keep their
    // spaces and case. A cancelling word is used up too.
    const QString word = QString::fromStdString(answer).trimmed().toLower();
    if (word == "cancel" || word == "取消") return std::nullopt;
    return answer;
}

MessageAnswer ScriptedPrompter::show(const Message& message) {
    ++shown_;
    report_(message);
    // Returns before the queue is touched, so a plain notice never eats the answer meant for the
    // next question.
    if (message.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    const bool yesNo = message.buttons != MessageButtons::OkCancel;
    const MessageAnswer agree = yesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    if (answers_.empty()) return agree;
    const QString word = QString::fromStdString(answers_.front()).trimmed().toLower();
    answers_.pop_front();
    // A refusal is mapped to a button the box has: "no" on OK/Cancel gives Cancel, and "cancel" on
    // Yes/No gives No. Any other word agrees.
    if (word == "no" || word == "否" || word == "false" || word == "0")
        return message.buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel : MessageAnswer::No;
    if (word == "cancel" || word == "取消")
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
    return agree;
}

std::optional<std::string> ScriptedPrompter::input(const std::string&, const std::string&,
                                                   const std::string&) {
    return take();
}

std::vector<std::string> ScriptedPrompter::chooseFiles(const FileQuestion& question) {
    if (answers_.empty() && !folder_.empty() && question.saving) {
        // "PDF 文件 (*.pdf)" gives ".pdf".
        QString extension;
        if (!question.filters.empty()) {
            const QString filter = QString::fromStdString(question.filters.front());
            // For "*.pdf)" the text after the star is ".pdf)", cut at the first space, semicolon
            // or bracket to ".pdf".
            const qsizetype star = filter.indexOf("*.");
            if (star >= 0) extension = filter.mid(star + 1).section(QRegularExpression("[ ;)]"), 0, 0);
        }
        return {(std::filesystem::path(folder_) / ("扫描" + extension.toStdString())).string()};
    }
    const auto answer = take();
    if (!answer) return {};
    // Several files are given joined by "|".
    std::vector<std::string> paths;
    // Empty parts are dropped, so "a||b" gives two paths and an empty answer gives none, the same
    // result as cancelling.
    for (const QString& part : QString::fromStdString(*answer).split('|', Qt::SkipEmptyParts)) {
        paths.push_back(absolute(part.trimmed().toStdString()));
        if (!question.many) break;
    }
    return paths;
}

std::optional<std::string> ScriptedPrompter::chooseFolder(const std::string&, const std::string&) {
    if (answers_.empty() && !folder_.empty()) {
        const auto folder = std::filesystem::path(folder_) / "扫描目录";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        return folder.string();
    }
    const auto answer = take();
    if (!answer) return std::nullopt;
    return absolute(*answer);
}

std::optional<Pick> ScriptedPrompter::pick(const std::string&, bool area) {
    const auto answer = take();
    if (!answer) return std::nullopt;
    auto picked = parsePick(*answer);
    // For a point, "10,20,30,40" keeps 10,20 and loses its size.
    if (picked && !area) picked->width = picked->height = 0;
    return picked;
}

std::optional<Pick> parsePick(const std::string& text) {
    // Empty parts are kept here, so "1,,3,4" counts four and then fails as a number instead of
    // shifting the values. "10,20" leaves width and height at 0.
    const QStringList parts = QString::fromStdString(text).split(',');
    if (parts.size() != 2 && parts.size() != 4) return std::nullopt;
    double values[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    return Pick{values[0], values[1], values[2], values[3]};
}

}  // namespace ovelin
