#include <QApplication>
#include <fstream>
#include <iostream>

#include "app/main_window.h"
#include "drawing/pdf/ink_space.h"
#include "driver.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/settings.h"

// ovelin-drive SCRIPT: runs the application off screen from a script ("-" reads standard input),
// with empty settings of its own. Programs that tools start are reported, not started.

using namespace ovelin;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "用法：ovelin-drive SCRIPT（- 读标准输入）\n";
        return 2;
    }
    std::ifstream file;
    if (std::string(argv[1]) != "-") {
        file.open(argv[1]);
        if (!file) {
            std::cerr << "无法读取脚本：" << argv[1] << '\n';
            return 2;
        }
    }
    drawing::prepareScreenColours();  // While the window comes up.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setSettingsRoot(temporaryFolder() / "settings");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Ovelin");

    installChineseTranslations();
    MainWindow window;
    Driver driver(window, std::cout);
    installProcessStarter([](const std::vector<std::string>& arguments) {
        std::cout << nlohmann::json({{"started", arguments}})
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n'
                  << std::flush;
        return true;
    });
    window.show();
    QApplication::processEvents();
    const int status = driver.run(file.is_open() ? static_cast<std::istream&>(file) : std::cin);
    window.hide();
    return status;
}
