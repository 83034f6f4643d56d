#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/main_window.h"
#include "drawing/api/state.h"
#include "drawing/text/installed_font.h"
#include "driver.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/settings.h"

// ovelin-drive SCRIPT: runs the application off screen from a script ("-" reads standard input),
// with empty settings of its own. Programs that tools start are reported, not started.

using namespace ovelin;

namespace {

// When the script is done the process ends, and what is still open goes back to the system with it: the
// window with its palette's lists and the open documents are not taken apart object by object first (for
// a whole book that took longer than checking it). Nothing of theirs outlives the run anyway, as the
// settings are the run's own. Both stay reachable from here, so a leak check does not count them; "used"
// keeps the compiler from dropping the stores to variables that nothing reads.
[[gnu::used]] MainWindow* theWindow = nullptr;
[[gnu::used]] const std::shared_ptr<drawing::api::ApplicationState>* theHost = nullptr;

}  // namespace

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
    std::thread fonts = drawing::readFontConfigurationAside();  // while Qt starts
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setSettingsRoot(temporaryFolder() / "settings");
    GuardedApplication application(argc, argv);
    QApplication::setApplicationName("Ovelin");
    // Off screen, Qt needs no plugin beyond the platform's, which it has loaded by now; the others it
    // would load for nothing. The menu bar reads its overflow icon through the image readers, and asking
    // them which one reads PNG loaded every image-format plugin installed. Screenshots are written by
    // Qt's own PNG writer.
    QCoreApplication::setLibraryPaths({});

    installChineseTranslations();
    if (fonts.joinable()) fonts.join();
    theWindow = new MainWindow;
    MainWindow& window = *theWindow;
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
    theHost = new std::shared_ptr(drawing::api::ApplicationState::instance());
    // The application object is left standing as well: taking it apart only gave back, one by one, what
    // Qt made for each of the palette's controls, a millisecond or two of every run. What the process
    // registered to do at its exit (the private folder's removal among it) still runs.
    std::cout.flush();
    std::exit(status);
}
