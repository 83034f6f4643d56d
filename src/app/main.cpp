/*
 * Starts the program: it begins slow preparations early, builds the window and the prompter that
 * asks its questions, opens what the command line names and runs the event loop. The prompter is
 * installed before any document is opened, since a failure there already needs a message box.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <iostream>

#include "app/control_map.h"
#include "app/main_window.h"
#include "app/sample.h"
#include "app/window_prompter.h"
#include "drawing/pdf/ink_space.h"
#include "drawing/text/installed_font.h"

using namespace ovelin;

int main(int argc, char** argv) {
    drawing::prepareScreenColours();                            // While the window comes up.
    std::thread fonts = drawing::readFontConfigurationAside();  // while Qt starts
    GuardedApplication application(argc, argv);
    QApplication::setApplicationName("Ovelin");
    QApplication::setApplicationDisplayName("印前Ovelin");

    QCommandLineParser options;
    options.setApplicationDescription("印前Ovelin：印前工具与它的宿主");
    options.addHelpOption();
    options.addOption({"sample", "打开一份程序生成的样稿"});
    options.addPositionalArgument("files", "要打开的文件（.ovl、.pdf 等）", "[FILE...]");
    options.process(application);

    installChineseTranslations();
    // The fonts must be ready before the window is built, and a std::thread destroyed while still
    // joinable ends the program.
    if (fonts.joinable()) fonts.join();
    MainWindow window;
    WindowPrompter prompter(window);
    installPrompter(&prompter);
    // Most of the screen, so that the palette finds room beside the page.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // At least nine tenths of the free area, but no larger than it. With 1200 by 820 to start
        // from, 1280 by 720 free gives 1200 by 720, and 1920 by 1040 gives 1728 by 936.
        const QSize size = window.size().expandedTo(room.size() * 0.9).boundedTo(room.size());
        window.resize(size);
        window.move(room.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    window.show();
    window.activateWindow();

    try {
        if (options.isSet("sample")) makeSampleJob();
        for (const QString& file : options.positionalArguments()) window.openFile(file.toStdString());
    } catch (const std::exception& error) {
        recoverFromFailure(error);
    }
    window.sync();
    startControlMap();
    const int status = application.exec();
    // The prompter is a local of main, so the pointer to it is withdrawn before it goes.
    installPrompter(nullptr);
    return status;
}
