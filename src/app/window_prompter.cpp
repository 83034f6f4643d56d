#include "app/window_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <filesystem>

#include "app/main_window.h"

namespace ovelin {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

/// A message or question as a box shows it: the tools break their lines with a carriage return, alone or
/// before a line feed, which a label would run together on one line.
QString shownLines(const std::string& text) {
    QString shown = qs(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QWidget* dialogParent(MainWindow& window) {
    QWidget* active = QApplication::activeWindow();
    return active ? active : &window;
}

/// As wide as a dialog's title must be, which the window's frame would cut otherwise: the frame also
/// holds its buttons, and adds the program's name where the title lacks it.
int widthForTitle(const QWidget& dialog) {
    QString shown = dialog.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.contains(program)) shown += " — " + program;
    QFont font = dialog.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(shown) + 120;
}

}  // namespace

MessageAnswer WindowPrompter::show(const Message& message) {
    QMessageBox box(dialogParent(window_));
    box.setWindowTitle(qs(message.title));
    box.setText(shownLines(message.text));
    switch (message.icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        const char* caption;
        MessageAnswer answer;
    };
    std::vector<Choice> choices;
    switch (message.buttons) {
    case MessageButtons::Ok: choices = {{QMessageBox::Ok, "确定", MessageAnswer::Ok}}; break;
    case MessageButtons::OkCancel:
        choices = {{QMessageBox::Ok, "确定", MessageAnswer::Ok},
                   {QMessageBox::Cancel, "取消", MessageAnswer::Cancel}};
        break;
    case MessageButtons::YesNo:
        choices = {{QMessageBox::Yes, "是(&Y)", MessageAnswer::Yes},
                   {QMessageBox::No, "否(&N)", MessageAnswer::No}};
        break;
    case MessageButtons::YesNoCancel:
        choices = {{QMessageBox::Yes, "是(&Y)", MessageAnswer::Yes},
                   {QMessageBox::No, "否(&N)", MessageAnswer::No},
                   {QMessageBox::Cancel, "取消", MessageAnswer::Cancel}};
        break;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(widthForTitle(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    QMessageBox::StandardButtons buttons;
    for (const Choice& choice : choices) buttons |= choice.button;
    box.setStandardButtons(buttons);
    for (const Choice& choice : choices) box.button(choice.button)->setText(choice.caption);
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const Choice& choice : choices)
        if (choice.button == pressed) return choice.answer;
    // Closed without a button: the safe answer.
    return message.buttons == MessageButtons::YesNo ? MessageAnswer::No
           : message.buttons == MessageButtons::Ok  ? MessageAnswer::Ok
                                                    : MessageAnswer::Cancel;
}

std::optional<std::string> WindowPrompter::input(const std::string& prompt, const std::string& title,
                                                 const std::string& proposal) {
    QInputDialog dialog(dialogParent(window_));
    dialog.setWindowTitle(qs(title));
    dialog.setLabelText(shownLines(prompt));
    dialog.setTextValue(qs(proposal));
    dialog.setOkButtonText("确定");
    dialog.setCancelButtonText("取消");
    // The dialog's own layout keeps it to its contents' size: widen the box the answer is typed into.
    if (auto* box = dialog.findChild<QLineEdit*>()) {
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
        box->setMinimumWidth(widthForTitle(dialog) - margins.left() - margins.right());
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

std::vector<std::string> WindowPrompter::chooseFiles(const FileQuestion& question) {
    const std::string folder = question.folder.empty() ? lastFolder_ : question.folder;
    QFileDialog dialog(dialogParent(window_), qs(question.title), qs(folder));
    QStringList filters;
    for (const std::string& filter : question.filters) filters << qs(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.setAcceptMode(question.saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(question.saving ? QFileDialog::AnyFile
                       : question.many ? QFileDialog::ExistingFiles
                                       : QFileDialog::ExistingFile);
    if (!question.fileName.empty()) dialog.selectFile(qs(question.fileName));
    if (question.saving) {
        // A name typed without its extension gets the first filter's, so that the question whether to
        // replace a file asks about the file that would be written. We ask it ourselves, in a box as wide
        // as its title.
        const QRegularExpressionMatch suffix = QRegularExpression(R"(\(\*\.(\w+))").match(filters.value(0));
        if (suffix.hasMatch()) dialog.setDefaultSuffix(suffix.captured(1));
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    while (dialog.exec() == QDialog::Accepted) {
        std::vector<std::string> chosen;
        for (const QString& file : dialog.selectedFiles()) chosen.push_back(file.toStdString());
        if (chosen.empty()) return {};
        const std::filesystem::path first(chosen.front());
        std::error_code ignored;
        if (question.saving && std::filesystem::exists(first, ignored) &&
            show({first.filename().string() + " 已存在，要替换它吗？", question.title, MessageIcon::Warning,
                  MessageButtons::YesNo}) != MessageAnswer::Yes)
            continue;  // back to the dialog, as it was
        lastFolder_ = first.parent_path().string();
        return chosen;
    }
    return {};
}

std::optional<std::string> WindowPrompter::chooseFolder(const std::string& title, const std::string& folder) {
    const QString chosen = QFileDialog::getExistingDirectory(dialogParent(window_), qs(title),
                                                             qs(folder.empty() ? lastFolder_ : folder));
    if (chosen.isEmpty()) return std::nullopt;
    lastFolder_ = chosen.toStdString();
    return lastFolder_;
}

std::optional<Pick> WindowPrompter::pick(const std::string& hint, bool area) {
    Canvas* canvas = window_.activeCanvas();
    if (!canvas) return std::nullopt;
    window_.activateWindow();
    return canvas->pick(qs(hint), area);
}

}  // namespace ovelin
