#include <gmock/gmock.h>

#include <QApplication>

#include "app/main_window.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleMock(&argc, argv);
    // The program's own application: a command's exception that reaches the event loop is recovered from.
    ovelin::GuardedApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
