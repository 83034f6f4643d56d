#pragma once

#include <QToolBar>

namespace ovelin {

class MainWindow;

/// The add-in's toolbar: each button calls one member of the add-in's entry class by name.
QToolBar* makeAddInToolBar(MainWindow* window);

}  // namespace ovelin
