#pragma once

#include <QDialog>
#include <QLabel>
#include <optional>
#include <string>

#include "platform/controls/controls.h"

// The about box, and the splash that long single commands show while they work.

namespace ovelin {

class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);
    /// Starts the system information tool, or says "此时系统信息不可用".
    static void StartSysInfo();
    /// A value that the machine keeps about its tools: under `root` and `key`, the value `name`.
    static std::optional<std::string> GetKeyValue(const std::string& root, const std::string& key,
                                                  const std::string& name);
};

/// The progress splash: a status line, a content line, an elapsed-time line and a progress bar that the
/// command fills in. One at a time; show() makes it, unload() ends it.
class Sd_Dag : public QWidget {
    Q_OBJECT

public:
    static Sd_Dag& show();
    static Sd_Dag* instance();
    static void unload();

    QLabel* Label1;  ///< The stage, "正在进行中。。。" at first, in green.
    QLabel* Label2;  ///< The elapsed time: "已用 3秒".
    QLabel* Label3;  ///< What is being worked on.
    ProgressBar* XPProgressBar1;

private:
    Sd_Dag();
};

}  // namespace ovelin
