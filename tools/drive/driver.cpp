/*
 * Runs a script of text commands against a live main window and writes what happens as JSON, one
 * object to a line. The event loop drives it: run() reads the script whole and starts the loop,
 * step() takes one line, hands its words to execute() and queues the next step. When a command
 * opens a modal dialog and waits in it, a timer lets stepInDialog() go on with the script inside
 * that dialog, so steps can nest; running_ holds the modal window that each unfinished one began
 * under. A command fails by throwing, and step() then prints the error and ends the script with
 * status 1.
 */
#include "driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <istream>
#include <ostream>

#include "addin/entry/factory.h"
#include "app/host_model.h"
#include "app/main_window.h"
#include "app/sample.h"
#include "drawing/pdf/ink_space.h"
#include "host/host.h"
#include "platform/clock.h"
#include "platform/controls/user.h"
#include "platform/processes.h"
#include "platform/settings.h"
#include "presser.h"

namespace ovelin {
namespace {
using json = nlohmann::ordered_json;

/// What a command says when it cannot be done: the message of the error line.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The system's clock moved to another day: its time of day goes on from where a script set it, and its
/// steady count is the system's, so that whatever times itself still does.
class DatedClock final : public Clock {
public:
    // The moment of construction is paired with `start`: built for 12:00:00, the clock says
    // 12:01:30 ninety seconds later. `real` is kept by reference and has to outlive this object.
    DatedClock(WallTime start, Clock& real)
        : start_(start), from_(std::chrono::steady_clock::now()), real_(real) {}
    // Measured on the steady clock, so a change of the system's own time during a script does not
    // shift the scripted one.
    WallTime now() override {
        return start_ +
               std::chrono::duration_cast<WallTime::duration>(std::chrono::steady_clock::now() - from_);
    }
    Milliseconds elapsed() override { return real_.elapsed(); }

private:
    WallTime start_;
    std::chrono::steady_clock::time_point from_;
    Clock& real_;
};

double number(const QString& word) {
    bool ok = false;
    const double value = word.toDouble(&ok);
    if (!ok || !std::isfinite(value)) throw ScriptError("不是数字：" + word.toStdString());
    return value;
}

// Takes decimal integers in the range of int; "3.0" and "3000000000" are refused, not rounded or
// wrapped.
int whole(const QString& word) {
    bool ok = false;
    const int value = word.toInt(&ok);
    if (!ok) throw ScriptError("不是整数：" + word.toStdString());
    return value;
}

// The command's own word is not counted: `new 210 297` has three words and two arguments. Called
// before a branch indexes into `words`, since QStringList does not turn a missing element into an
// exception.
void expect(const QStringList& words, qsizetype least, qsizetype most, const char* usage) {
    const qsizetype given = words.size() - 1;
    if (given < least || given > most) throw ScriptError(std::string("用法：") + usage);
}

/// Runs what a person's click or choice runs. What its handler throws is recovered from as the window
/// would, and shows as its message; the driver's own refusals (an unknown or disabled control) stay errors.
template <class Press>
void asOperator(Press&& press) {
    // ScriptError is itself a std::exception, so its handler has to stand before the general one,
    // or a refusal by the driver would be shown as a message and the line reported as done.
    try {
        press();
    } catch (const ControlError&) {
        throw;
    } catch (const ScriptError&) {
        throw;
    } catch (const std::exception& error) {
        // The exception ends here, so unless the recovery itself throws, step() reports the line
        // as done; a script sees the failure through the message printed.
        recoverFromFailure(error);
    }
}

/// A line's words, quoted as QProcess::splitCommand reads them, except that a pair of quotes with nothing
/// between them is a word of its own: `set Box ""` types an empty box.
QStringList splitWords(const QString& line) {
    // Quotes are counted as they arrive and acted on at the next other character: one switches
    // quoting, two cancel out, three stand for a quote in the word. `"a b" c` gives `a b` and `c`;
    // `a"""b` gives `a"b`.
    QStringList words;
    QString word;
    bool started = false;  // a word has begun, perhaps with quotes alone
    bool quoted = false;
    int quotes = 0;  // consecutive quotes just read; a third is a quote of the word's own
    for (const QChar c : line) {
        if (c == '"') {
            started = true;
            // The count restarts after the third quote, so the literal quote does not switch
            // quoting as well.
            if (++quotes == 3) {
                quotes = 0;
                word += c;
            }
            continue;
        }
        // Two quotes in a row are an opening and a closing one, which leaves `quoted` as it was;
        // `started` alone remembers that a word was there.
        if (quotes == 1) quoted = !quoted;
        quotes = 0;
        if (!quoted && c.isSpace()) {
            // Without this test a run of several spaces would yield empty words between the real
            // ones.
            if (started) words += word;
            word.clear();
            started = false;
        } else {
            word += c;
            started = true;
        }
    }
    // The last word has no space after it to end it. A quote left open is no error: the word then
    // runs to the end of the line.
    if (started) words += word;
    return words;
}

// Relative words count from the working folder. The normalising works on the text alone, so the
// file need not exist yet: `out/../a.pdf` becomes `a.pdf` in the working folder.
std::string path(const QString& word) {
    return std::filesystem::absolute(word.toStdString()).lexically_normal().string();
}

/// Free of float noise, and whole numbers written whole: tools compare whole millimetres, and so do scripts.
json tidy(double value) {
    // Six decimals are kept: 209.9999999 becomes 210, and 0.30000000000000004 becomes 0.3.
    const double rounded = std::round(value * 1e6) / 1e6;
    // The bound keeps the cast well inside 64 bits. The integer form also turns a negative zero,
    // as -0.0000001 rounds to, into a plain 0.
    if (rounded == std::trunc(rounded) && std::abs(rounded) < 1e15) return std::int64_t(rounded);
    return rounded;
}

// Throws instead of returning a null handle, so that commands can chain calls on the result
// without a test of their own.
HostDocument activeDocument() {
    const HostDocument document = HostApplication().ActiveDocument();
    if (document.IsNull()) throw ScriptError("没有打开的文档");
    return document;
}

/// FILL as `rect` takes it: cmyk:C,M,Y,K, rgb:R,G,B, spot:NAME or registration.
HostColor parseFill(const QString& text) {
    const HostApplication host;
    // The count has to match exactly. `cmyk:1,,3,4` has four parts but fails in number() on the
    // empty one; spaces around a part are allowed if the whole word was quoted.
    const auto values = [&](const QString& list, qsizetype count) {
        const QStringList parts = list.split(',');
        if (parts.size() != count) throw ScriptError("颜色写法不对：" + text.toStdString());
        std::vector<double> out;
        for (const QString& part : parts) out.push_back(number(part.trimmed()));
        return out;
    };
    if (text.compare("registration", Qt::CaseInsensitive) == 0) return host.CreateRegistrationColor();
    // Without a colon the index is -1 and both left() and mid() give the whole text, so the
    // branches below also test `colon > 0`. The model is lower-cased but the rest is not: a spot
    // ink keeps the spelling of its name.
    const qsizetype colon = text.indexOf(':');
    const QString model = text.left(colon).toLower(), rest = text.mid(colon + 1);
    if (colon > 0 && model == "cmyk") {
        const auto v = values(rest, 4);
        return host.CreateCMYKColor(v[0], v[1], v[2], v[3]);
    }
    if (colon > 0 && model == "rgb") {
        const auto v = values(rest, 3);
        return host.CreateRGBColor(v[0], v[1], v[2]);
    }
    // A spot ink known only by its name shows as a warm red on screen.
    if (colon > 0 && model == "spot" && !rest.isEmpty())
        return host.CreateSpotColor(rest.toStdString(), {0, 80, 60, 0});
    throw ScriptError("颜色写法不对：" + text.toStdString());
}

// Declared ahead because dumpShapes() and dumpShape() call each other to go down through groups
// and clips.
json dumpShape(const HostShape& shape);

/// The shapes of the active page with these names, in the order given.
std::vector<HostShape> namedShapes(const QStringList& names) {
    // Either finds a shape for every name or throws, so the result is as long as `names`, and
    // callers that passed a name may use front(). A name given twice is looked up and returned
    // twice.
    const HostPage page = activeDocument().ActivePage();
    std::vector<HostShape> shapes;
    for (const QString& name : names) {
        const HostShape shape = page.FindShape(name.toStdString());
        if (shape.IsNull()) throw ScriptError("当前页面上没有名为“" + name.toStdString() + "”的对象");
        shapes.push_back(shape);
    }
    return shapes;
}

// The host counts from 1, hence the bounds of the loop.
json dumpShapes(const HostShapes& shapes) {
    json list = json::array();
    for (int i = 1; i <= shapes.Count(); ++i) list.push_back(dumpShape(shapes.Item(i)));
    return list;
}

// The keys come out in the order written here, as the JSON type is the ordered one. A colour is
// asked for only of a uniform fill, and a text only of a text shape.
json dumpShape(const HostShape& shape) {
    const Box box = shape.GetBoundingBox();
    const HostFill fill = shape.Fill();
    const ShapeType type = shape.Type();
    json object = {
        {"type", int(type)},
        {"name", shape.Name()},
        {"layer", shape.Layer().Name()},
        {"box", {tidy(box.x), tidy(box.y), tidy(box.width), tidy(box.height)}},
        {"angle", tidy(shape.RotationAngle())},
        {"fill", fill.Type() == FillType::Uniform ? fill.UniformColor().ToString() : ""},
        {"overprint", shape.OverprintFill()},
        {"text", type == ShapeType::Text ? shape.Text().Range().Text() : ""},
    };
    // Clips are tested before groups, so a group that is also a clip lists the clip's contents.
    // When those are not looked into, the "shapes" key is left out altogether, which a reader can
    // tell from the empty list of a plain shape.
    if (const HostPowerClip clip = shape.PowerClip(); !clip.IsNull()) {
        if (contentsLookedInto(shape)) object["shapes"] = dumpShapes(clip.Shapes());
    } else if (type == ShapeType::Group) {
        object["shapes"] = dumpShapes(shape.Shapes());
    } else {
        object["shapes"] = json::array();
    }
    return object;
}

}  // namespace

// Walks the whole document, not just the active page, and recurses into nested shapes, so the
// output grows with the number of objects.
json dumpDocument(const HostDocument& document) {
    json pages = json::array();
    const HostPages all = document.Pages();
    for (int i = 1; i <= all.Count(); ++i) {
        const HostPage page = all.Item(i);
        pages.push_back({{"name", page.Name()},
                         {"width", tidy(page.Width())},
                         {"height", tidy(page.Height())},
                         {"shapes", dumpShapes(page.Shapes())}});
    }
    return {{"pages", pages}};
}

Driver::Driver(MainWindow& window, std::ostream& out)
    : window_(window), out_(out), prompter_([this](const Message& message) {
          // What the program would tell a person in a message box becomes a line of output, in
          // sequence with the lines of the commands.
          print({{"message", message.text}, {"title", message.title}});
      }) {
    // The former prompter is kept so that the destructor can put it back.
    previousPrompter_ = installPrompter(&prompter_);
    // Nothing is painted while a script runs unless `paint on` asks for it; `screenshot` and
    // `grab` switch updates on just for their own picture.
    window_.setUpdatesEnabled(false);
}

// The prompter and the dated clock belong to this object, so both are taken out of the program
// before the members go. systemClock_ is set only once a `date` command has run, which clock_
// tells.
Driver::~Driver() {
    installPrompter(previousPrompter_);
    if (clock_) installClock(systemClock_);
}

// The indent of -1 keeps an object on one line. Bytes that are no valid UTF-8 are replaced instead
// of making dump() throw, and the flush lets a reader follow line by line.
void Driver::print(const json& object) {
    out_ << object.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
}

// The script is read to its end before the first command runs, so a script typed or piped in
// starts once its input is closed. Returns the status given to the first finish().
int Driver::run(std::istream& script) {
    for (std::string line; std::getline(script, line);) lines_.push_back(line);
    // Closing the window is the `quit` command's business, not the end of the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    // The pointer is to a local, so it is cleared again before the loop goes out of scope;
    // finish() and step() test it before use.
    loop_ = &loop;
    QTimer dialogs;
    // A modal dialog runs an event loop of its own inside the command that opened it. This timer
    // ticks there too, every 5 ms, and is the way the script gets on while that command has not
    // returned.
    QObject::connect(&dialogs, &QTimer::timeout, [this] { stepInDialog(); });
    dialogs.start(5);
    // Queued and not called directly: quitting a loop that has not started has no effect, so an
    // empty script run at once would leave exec() waiting.
    QTimer::singleShot(0, [this] { step(); });
    loop.exec();
    loop_ = nullptr;
    return status_;
}

void Driver::stepInDialog() {
    // With no line under way, the queued step() goes on by itself. While ownDialogs_ is set, the
    // `press` commands deal with the dialogs they open, and script lines must not get in between.
    if (finished_ || ownDialogs_ || running_.empty()) return;
    QWidget* modal = QApplication::activeModalWidget();
    // Only a dialog opened since the innermost line began lets the next one start. If `click`
    // opens dialog A, running_ holds {null} and A differs, so a line runs; during a `wait` in A
    // the last entry is A, and the line after it has to wait.
    if (modal && modal != running_.back()) step();
}

void Driver::step() {
    if (finished_) return;
    while (next_ < lines_.size()) {
        const QString text = QString::fromStdString(lines_[next_]).trimmed();
        if (!text.isEmpty() && !text.startsWith('#')) break;
        ++next_;
    }
    // Running out of lines ends the script with success, also from inside a dialog, which finish()
    // then closes.
    if (next_ >= lines_.size()) return finish(0);
    // next_ moves on before the command runs, so a step nested in its dialog takes the following
    // line and not this one again. Skipped blank and comment lines are counted, so the number
    // printed is the line's place in the script, from 1.
    const int number = int(++next_);
    const QString text = QString::fromStdString(lines_[number - 1]).trimmed();
    // Taken before the command can open anything; stepInDialog() compares with it.
    running_.push_back(QApplication::activeModalWidget());
    const auto start = std::chrono::steady_clock::now();
    bool failed = false;
    try {
        const QStringList words = splitWords(text);
        if (!words.isEmpty()) execute(words);
        // Lets signals and events that the command left in the queue take effect before the line
        // is reported, and so before the next one relies on them.
        QApplication::processEvents();
        window_.sync();
        // Painting, the canvas's reaction is part of the command's time: it shows the result before the
        // line is done.
        if (painting_) settleCanvas();
    } catch (const std::exception& error) {
        print({{"error", error.what()}, {"line", number}});
        failed = true;
    }
    // Comes before finish(), which quits the loop only if running_ is empty.
    running_.pop_back();
    if (failed) {
        // An outer line that returns because a line inside its dialog failed prints no `done`.
        // After a successful `quit`, finished_ is set as well but the status is 0, so that line is
        // still reported.
        finish(1);
    } else if (!(finished_ && status_ != 0)) {
        // The time of an outer line includes the lines run inside its dialog, whose own `done`
        // lines come first. Rounded to tenths: 12.345 ms is printed as 12.3.
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        print({{"done", text.toStdString()}, {"ms", std::round(ms * 10) / 10}});
    }
    // A line run inside a dialog leaves the next one to the dialog's loop; the outermost goes on.
    if (!running_.empty()) return;
    if (finished_) {
        if (loop_) loop_->quit();
    } else {
        // Queued and not called, so that the stack does not grow with the length of the script and
        // other events get their turn between lines.
        QTimer::singleShot(0, [this] { step(); });
    }
}

void Driver::settleCanvas() {
    Canvas* canvas = window_.activeCanvas();
    if (!canvas) return;
    // The page renders on a thread of its own, which the driver waits for.
    canvas->waitUntilRendered();
    // Printed once for each canvas and message.
    if (!canvas->failure().empty() && (canvas->failure() != shownFailure_ || canvas != failedCanvas_))
        print({{"canvas", canvas->failure()}});
    // Remembered even when empty, so that a failure which goes away and comes back is printed
    // again.
    shownFailure_ = canvas->failure();
    failedCanvas_ = canvas;
}

// Ends the script from whatever depth it is at. Open dialogs have to be closed, as the commands
// waiting in them could not return otherwise.
void Driver::finish(int status) {
    // The first status stands: when a line fails inside a dialog, a later finish(0) cannot turn
    // the result into success.
    if (!finished_) status_ = status;
    finished_ = true;
    // Closing one dialog can uncover another or raise a new question, hence a loop; its bound
    // keeps a dialog that keeps coming back from holding the program for ever.
    for (int guard = 0; guard < 100; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        modal->close();
        // A dialog may refuse to close. Hiding a QDialog also ends its exec(), so the command
        // waiting in it returns.
        if (QApplication::activeModalWidget() == modal) modal->hide();
    }
    // With lines still under way the loop goes on until they have unwound, and the outermost
    // step() quits it.
    if (running_.empty() && loop_) loop_->quit();
}

// Returning means the line is done; any refusal is thrown and printed by step(). The command's
// word may be in either case. The order of the branches matters for `press`, whose three forms go
// from the most particular to the general.
void Driver::execute(const QStringList& words) {
    const QString command = words.front().toLower();
    if (command == "new") {
        expect(words, 2, 3, "new W H [PAGES]");
        window_.newDocument(number(words[1]), number(words[2]), words.size() > 3 ? whole(words[3]) : 1);
    } else if (command == "sample") {
        expect(words, 0, 0, "sample");
        makeSampleJob();
    } else if (command == "open") {
        expect(words, 1, 1, "open PATH");
        window_.openFile(path(words[1]));
    } else if (command == "save") {
        expect(words, 1, 1, "save PATH");
        activeDocument().SaveAs(path(words[1]));
    } else if (command == "publish") {
        expect(words, 1, 1, "publish PATH");
        activeDocument().PublishToPdf(path(words[1]));
    } else if (command == "page") {
        expect(words, 1, 1, "page N");
        activeDocument().Pages().Item(whole(words[1])).Activate();
    } else if (command == "rect") {
        expect(words, 5, 7, "rect NAME X Y W H [FILL] [overprint]");
        // The last word may be "overprint", with or without a FILL before it.
        QStringList rest = words.mid(6);
        // `rect A 0 0 50 20 overprint` leaves one word in `rest`, which is taken off here, and the
        // default fill applies.
        const bool overprint = !rest.isEmpty() && rest.back().compare("overprint", Qt::CaseInsensitive) == 0;
        if (overprint) rest.removeLast();
        // Reached by two words of which the last is not "overprint"; the count in expect() alone
        // lets them through.
        if (rest.size() > 1) throw ScriptError("用法：rect NAME X Y W H [FILL] [overprint]");
        // Parsed before the command group opens, so a wrong colour leaves nothing to roll back.
        // The positions are parsed inside it, where the catch undoes the group.
        const HostColor colour = parseFill(rest.isEmpty() ? QString("cmyk:0,0,0,100") : rest.front());
        HostDocument document = activeDocument();
        document.BeginCommandGroup("矩形");
        try {
            HostShape shape = document.ActiveLayer().CreateRectangle2(number(words[2]), number(words[3]),
                                                                      number(words[4]), number(words[5]));
            shape.SetName(words[1].toStdString());
            shape.Outline().SetNoOutline();
            shape.Fill().ApplyUniformFill(colour);
            if (overprint) shape.SetOverprintFill(true);
        } catch (...) {
            // A group that was begun must be closed on both ways out, here by rolling back and
            // below by ending it. The rethrow carries the error on to step().
            document.RollbackCommandGroup();
            throw;
        }
        document.EndCommandGroup();
    } else if (command == "grid") {
        expect(words, 9, 10, "grid NAME COLUMNS ROWS X Y W H STEPX STEPY [FILL]");
        const int columns = whole(words[2]), rows = whole(words[3]);
        // Multiplied as doubles because the product of two ints can overflow: 100000 by 100000 is
        // 10000000000.
        if (columns < 1 || rows < 1 || double(columns) * rows > 1e6)
            throw ScriptError("grid 的行列数应为 1 到 1000000 个");
        const double x = number(words[4]), y = number(words[5]), w = number(words[6]), h = number(words[7]),
                     stepX = number(words[8]), stepY = number(words[9]);
        const HostColor colour = parseFill(words.size() > 10 ? words[10] : QString("cmyk:0,0,0,100"));
        HostDocument document = activeDocument();
        document.BeginCommandGroup("矩形阵列");
        try {
            HostLayer layer = document.ActiveLayer();
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column) {
                    // Steps go from corner to corner, not from edge to edge: with Y 10 and STEPY
                    // 30, row 2 starts at 70, and the gap is the step less the height. Computed
                    // from the index, so rounding does not add up along a row. The rectangles
                    // share one name.
                    HostShape shape = layer.CreateRectangle2(x + column * stepX, y + row * stepY, w, h);
                    shape.SetName(words[1].toStdString());
                    shape.Outline().SetNoOutline();
                    shape.Fill().ApplyUniformFill(colour);
                }
        } catch (...) {
            document.RollbackCommandGroup();
            throw;
        }
        document.EndCommandGroup();
    } else if (command == "move") {
        expect(words, 2, 2, "move DX DY");
        HostDocument document = activeDocument();
        document.BeginCommandGroup("移动");
        try {
            document.SelectionRange().Move(number(words[1]), number(words[2]));
        } catch (...) {
            document.RollbackCommandGroup();
            throw;
        }
        document.EndCommandGroup();
    } else if (command == "zoom") {
        expect(words, 1, 1, "zoom PERCENT|page");
        Canvas* canvas = window_.activeCanvas();
        if (!canvas) throw ScriptError("没有打开的文档");
        if (words[1] == "page") {
            canvas->fitPage();
        } else {
            // The word "page" was matched exactly above, so "Page" ends up here and is refused as
            // no number.
            const double percent = number(words[1]);
            if (!(percent > 0)) throw ScriptError("缩放比例应大于 0");
            // The canvas takes pixels per millimetre: 50 percent is half of the scale at 100.
            canvas->zoomAroundPage(percent / 100 * kPixelsPerMmAt100);
        }
    } else if (command == "text") {
        expect(words, 5, 5, "text NAME X Y POINTS TEXT");
        HostDocument document = activeDocument();
        document.BeginCommandGroup("文字");
        try {
            // The script gives the size before the text, the call takes them the other way round.
            // A text with spaces has to be quoted to arrive as one word.
            HostShape shape = document.ActiveLayer().CreateArtisticText(
                number(words[2]), number(words[3]), words[5].toStdString(), number(words[4]));
            shape.SetName(words[1].toStdString());
        } catch (...) {
            document.RollbackCommandGroup();
            throw;
        }
        document.EndCommandGroup();
    } else if (command == "select") {
        HostDocument document = activeDocument();
        HostPage page = document.ActivePage();
        // The star counts only as the sole argument; beside other words it is looked up as a
        // shape's name.
        if (words.size() == 2 && words[1] == "*") {
            document.ClearSelection();
            page.SelectAll();
            return;
        }
        // Gathered completely before the selection is touched, so an unknown name leaves the old
        // selection as it was. With no names the list stays empty and the command just clears the
        // selection.
        std::vector<HostShape> shapes;
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (words[i].startsWith('@')) {
                // @X,Y: the shape a click there picks, for shapes that have no name; @@X,Y: the one inside
                // groups and clips.
                const bool deep = words[i].startsWith("@@");
                // `@@10,20` drops two characters and `@10,20` one; both leave `10,20`.
                const QStringList at = words[i].mid(deep ? 2 : 1).split(',');
                if (at.size() != 2) throw ScriptError("用法：select @X,Y 或 @@X,Y");
                HostShape shape = page.ShapeAtPoint(number(at[0]), number(at[1]));
                if (deep) {
                    // A clip comes after what it holds that the point hits: the front-most shape that is no
                    // clip, as a click inside a clip would.
                    const HostShapeRange hits = page.ShapesAtPoint(number(at[0]), number(at[1]), true);
                    // Runs from the last hit, the front-most, towards the first. If each hit is a
                    // clip, `shape` keeps what ShapeAtPoint() found.
                    for (int hit = hits.Count(); hit >= 1; --hit)
                        if (hits.Item(hit).PowerClip().IsNull()) {
                            shape = hits.Item(hit);
                            break;
                        }
                }
                if (shape.IsNull()) throw ScriptError("那一点上没有对象：" + words[i].toStdString());
                shapes.push_back(shape);
                continue;
            }
            const HostShape shape = page.FindShape(words[i].toStdString());
            if (shape.IsNull()) throw ScriptError("当前页面上没有名为“" + words[i].toStdString() + "”的对象");
            shapes.push_back(shape);
        }
        document.ClearSelection();
        document.SelectShapes(shapes);
    } else if (command == "unclip") {
        expect(words, 0, 0, "unclip");
        HostDocument document = activeDocument();
        // Taken before the loop, which deletes members of it, and before the selection is replaced
        // at the end.
        const HostShapeRange selection = document.SelectionRange();
        document.BeginCommandGroup("提取内容");
        try {
            HostShapeRange taken;
            for (HostShape shape : selection.Items()) {
                HostPowerClip clip = shape.PowerClip();
                // Selected shapes that are no clips stay in the document, but drop out of the
                // selection.
                if (clip.IsNull()) continue;
                // The contents have to come out before the frame that holds them is deleted.
                taken.AddRange(clip.ExtractShapes());
                shape.Delete();
            }
            document.ClearSelection();
            document.SelectShapes(taken);
        } catch (...) {
            document.RollbackCommandGroup();
            throw;
        }
        document.EndCommandGroup();
    } else if (command == "lock") {
        expect(words, 1, 1000, "lock NAME...");
        // The names are resolved before the loop starts, so one that is missing means that none is
        // locked.
        for (HostShape shape : namedShapes(words.mid(1))) shape.SetLocked(true);
    } else if (command == "clip") {
        expect(words, 2, 1000, "clip FRAME NAME...");
        HostDocument document = activeDocument();
        const auto shapes = namedShapes(words.mid(1));
        document.BeginCommandGroup("置于框内");
        try {
            // Starts at 1 because the first shape is the frame: `clip F A B` puts A and then B
            // into F.
            for (size_t i = 1; i < shapes.size(); ++i) HostShape(shapes[i]).AddToPowerClip(shapes.front());
        } catch (...) {
            document.RollbackCommandGroup();
            throw;
        }
        document.EndCommandGroup();
    } else if (command == "bitmap") {
        expect(words, 1, 1, "bitmap NAME");
        HostShape shape = namedShapes(words.mid(1)).front();
        HostShape bitmap = shape.ConvertToBitmap({.resolution = 72});
        // The conversion hands back a shape of its own; naming it lets later lines find it by the
        // same word.
        bitmap.SetName(words[1].toStdString());
    } else if (command == "curves") {
        expect(words, 1, 1, "curves NAME");
        namedShapes(words.mid(1)).front().ConvertToCurves();
    } else if (command == "press" && words.size() == 3 && words[1] == "--sweep" && words[2] == "--pages") {
        // This form has to be tested before the general sweep below, which would take "--pages"
        // for the name of a page.
        AutomationObject* addIn = window_.addIn();
        if (!addIn) throw ScriptError("插件没有加载");
        // The palette is opened first, and its pages are asked for after that.
        addIn->call("CToolShow", {});
        print({{"pages", sweptPages()}});
    } else if (command == "press" && words.size() >= 2 && words[1] == "--sweep") {
        AutomationObject* addIn = window_.addIn();
        if (!addIn) throw ScriptError("插件没有加载");
        SweepOptions options;
        // press --sweep [PAGE...] [--memory MB] [--part K/N] [--before LINE...]
        bool before = false;
        // Plain words are pages to sweep until "--before", and lines to run after it. A memory
        // limit is given in MB and kept in bytes: 512 becomes 536870912.
        for (qsizetype i = 2; i < words.size(); ++i) {
            if (words[i] == "--before")
                before = true;
            else if (words[i] == "--memory" && i + 1 < words.size())
                options.memoryLimit = std::size_t(whole(words[++i])) << 20;
            else if (words[i] == "--part" && i + 1 < words.size()) {
                const QStringList part = words[++i].split('/');
                if (part.size() != 2) throw ScriptError("用法：--part K/N");
                // Parts are counted from 1 in the script and from 0 in the options: `2/4` becomes
                // part 1 of 4, and `0/4` or `5/4` is refused.
                options.part = whole(part[0]) - 1;
                options.parts = whole(part[1]);
                if (options.parts < 1 || options.part < 0 || options.part >= options.parts)
                    throw ScriptError("用法：--part K/N");
            } else
                (before ? options.before : options.only).push_back(words[i].toStdString());
        }
        // A line given after "--before" is one quoted word of this command and is split again
        // here. It goes straight to execute(), so it has no `done` line or number of its own.
        options.runLine = [this](const std::string& line) {
            const QStringList lineWords = splitWords(QString::fromStdString(line));
            if (!lineWords.isEmpty()) execute(lineWords);
        };
        // Keeps stepInDialog() from running the script's next lines inside dialogs that the sweep
        // opens.
        ownDialogs_ = true;
        // What tools are told to write lands in the folder 扫描 of the working folder, where it is checked
        // and removed.
        options.folder = (std::filesystem::current_path() / "扫描").string();
        std::filesystem::create_directories(options.folder);
        prompter_.answerInto(options.folder);
        // The sweep reaches the driver through these callbacks alone: one prints its progress as
        // JSON, one calls the add-in, one gives the prompter's shown().
        const auto outcome = sweepControls(
            activeDocument(), options, [this](const nlohmann::ordered_json& line) { print(line); },
            [addIn](const std::string& member, const std::vector<std::string>& arguments) {
                addIn->call(member, arguments);
            },
            [this] { return prompter_.shown(); });
        // The prompter and the flag are put back before the fault is looked at, as that throws.
        prompter_.answerInto({});
        ownDialogs_ = false;
        if (!outcome.fault.empty())
            throw ScriptError("第 " + std::to_string(outcome.pressed) + " 次按下后：" + outcome.fault);
        json table = json::array();
        for (const auto& row : outcome.table) table.push_back(row);
        print({{"texts", sweepTexts()},
               {"boxes", table},
               {"pressed", outcome.pressed},
               {"pdfs", outcome.pdfs}});
    } else if (command == "press") {
        expect(words, 2, 3, "press SEED COUNT [PAGE] | press --sweep");
        AutomationObject* addIn = window_.addIn();
        if (!addIn) throw ScriptError("插件没有加载");
        ownDialogs_ = true;
        // The seed is converted to 32 unsigned bits, so -1 is passed on as 4294967295.
        const auto outcome = pressAtRandom(
            activeDocument(),
            {.seed = std::uint32_t(whole(words[1])),
             .presses = whole(words[2]),
             .page = words.size() > 3 ? words[3].toStdString() : ""},
            [this](const nlohmann::ordered_json& line) { print(line); },
            [addIn](const std::string& member, const std::vector<std::string>& arguments) {
                addIn->call(member, arguments);
            });
        ownDialogs_ = false;
        if (!outcome.fault.empty())
            throw ScriptError("第 " + std::to_string(outcome.pressed) + " 次按下后：" + outcome.fault);
    } else if (command == "setting") {
        expect(words, 2, 2, "setting KEY VALUE");
        writeSetting(words[1].toStdString(), words[2].toStdString());
    } else if (command == "call") {
        expect(words, 1, 1000, "call METHOD [ARG...]");
        AutomationObject* addIn = window_.addIn();
        if (!addIn) throw ScriptError("插件没有加载");
        std::vector<std::string> arguments;
        // Starts at 2, after the command and the method's name. The arguments go over as text; no
        // number is parsed here.
        for (qsizetype i = 2; i < words.size(); ++i) arguments.push_back(words[i].toStdString());
        const auto result = addIn->call(words[1].toStdString(), arguments);
        // A method that gives no result leaves just the `done` line.
        if (result) print({{"result", *result}});
    } else if (command == "set") {
        expect(words, 2, 2, "set CONTROL VALUE");
        QWidget* control = findControl(words[1]);
        bringIntoView(control);
        // Just the choice itself runs as the operator's. Finding the control stands outside, so
        // whatever is thrown there is an error of the script.
        asOperator([&] { setAsUser(control, words[2]); });
    } else if (command == "click") {
        expect(words, 1, 1, "click CONTROL");
        QWidget* control = findControl(words[1]);
        bringIntoView(control);
        // If the click opens a modal dialog, this does not return until the dialog closes; the
        // script's next lines run meanwhile through stepInDialog().
        asOperator([&] { clickAsUser(control); });
    } else if (command == "close") {
        // As the dialog's own close button would.
        expect(words, 1, 1, "close DIALOG");
        QWidget* dialog = findControl(words[1]);
        // A control inside a window also has a name, but only a window of its own that is on
        // screen counts as a dialog to close.
        if (!dialog->isWindow() || !dialog->isVisible())
            throw ScriptError("窗口没有打开：" + words[1].toStdString());
        dialog->close();
    } else if (command == "menu") {
        // A command of the window's menu bar, as a person would choose it: "menu 文件/打开".
        expect(words, 1, 1, "menu MENU/COMMAND");
        const QStringList path = words[1].split('/');
        if (path.size() != 2) throw ScriptError("用法：menu MENU/COMMAND");
        // A caption without its key ("(&O)") and dots.
        const auto plain = [](QString text) {
            // Takes out a key in brackets, a lone ampersand and three dots at the end: `打开(&O)...`
            // becomes `打开`.
            return text.remove(QRegularExpression("\\(&.\\)|&|\\.\\.\\.$")).trimmed();
        };
        // Looks at the direct entries of the bar's menus and not into submenus. The search does
        // not stop at a match, so of two equal captions the last is chosen.
        QAction* chosen = nullptr;
        for (QAction* menu : window_.menuBar()->actions())
            if (menu->menu() && plain(menu->text()) == path[0])
                for (QAction* action : menu->menu()->actions())
                    if (plain(action->text()) == path[1]) chosen = action;
        if (!chosen) throw ScriptError("菜单里没有“" + words[1].toStdString() + "”");
        // A person could not choose a disabled command, so a script is told instead of going on as
        // if it had worked.
        if (!chosen->isEnabled()) throw ScriptError("菜单命令不可用：" + words[1].toStdString());
        asOperator([&] { chosen->trigger(); });
    } else if (command == "quit") {
        // Through the window's own 退出: it asks about each unsaved document, and a Cancel keeps all open.
        expect(words, 0, 0, "quit");
        QAction* quit = nullptr;
        // Matched by how the caption starts, so that a key or dots after the word do not matter.
        for (QAction* action : window_.findChildren<QAction*>())
            if (action->text().startsWith("退出")) quit = action;
        if (!quit) throw ScriptError("窗口没有退出命令");
        quit->trigger();
        QApplication::processEvents();
        // The window's visibility is what tells the outcome: still visible means that the closing
        // was cancelled, and the script goes on with its next line.
        if (!window_.isVisible()) {
            print({{"quit", true}});
            // This line is still in running_, so finish() does not quit the loop here; step() does
            // so after printing `done`.
            finish(0);
        } else {
            print({{"quit", false}});
        }
    } else if (command == "key") {
        // To the named control, or to the one that has the focus.
        expect(words, 1, 2, "key NAME [CONTROL]");
        // "enter" is the main Return key, not Key_Enter of the number pad.
        static const std::pair<const char*, Qt::Key> keys[] = {
            {"insert", Qt::Key_Insert}, {"home", Qt::Key_Home},     {"delete", Qt::Key_Delete},
            {"enter", Qt::Key_Return},  {"escape", Qt::Key_Escape}, {"tab", Qt::Key_Tab},
        };
        const auto known = std::find_if(std::begin(keys), std::end(keys), [&](const auto& entry) {
            return words[1].compare(entry.first, Qt::CaseInsensitive) == 0;
        });
        if (known == std::end(keys))
            throw ScriptError("不认识的键：" + words[1].toStdString() +
                              "（可用 Insert、Home、Delete、Enter、Escape、Tab）");
        // Qt has no focus widget when none of the program's windows is active, so a script that
        // does not name the control may be refused here.
        QWidget* control = words.size() > 2 ? findControl(words[2]) : QApplication::focusWidget();
        if (!control) throw ScriptError("没有控件有焦点");
        bringIntoView(control);
        asOperator([&] { pressKeyAsUser(control, known->second); });
    } else if (command == "leave") {
        expect(words, 1, 1, "leave CONTROL");
        QWidget* control = findControl(words[1]);
        bringIntoView(control);
        asOperator([&] { leaveAsUser(control); });
    } else if (command == "header") {
        expect(words, 2, 2, "header CONTROL COLUMN");
        QWidget* control = findControl(words[1]);
        bringIntoView(control);
        // The column is parsed inside the wrapped call; asOperator() passes the ScriptError of a
        // bad number on, so it still ends the script.
        asOperator([&] { clickHeaderAsUser(control, whole(words[2])); });
    } else if (command == "clipboard") {
        // The system's clipboard holds this text, as another program would have left it.
        expect(words, 1, 1, "clipboard TEXT");
        QGuiApplication::clipboard()->setText(words[1]);
    } else if (command == "copy") {
        // The host's own copy of what is selected, as 编辑 → 复制 makes it.
        expect(words, 0, 0, "copy");
        // Tested first, so that a copy of nothing is an error and not a line reported as done.
        if (activeDocument().SelectionRange().Count() == 0) throw ScriptError("没有选中的对象");
        QAction* copy = nullptr;
        for (QAction* action : window_.findChildren<QAction*>())
            if (action->text().startsWith("复制")) copy = action;
        if (!copy) throw ScriptError("窗口没有复制命令");
        copy->trigger();
    } else if (command == "paste") {
        expect(words, 1, 1, "paste CONTROL");
        QWidget* control = findControl(words[1]);
        bringIntoView(control);
        asOperator([&] { pasteAsUser(control); });
    } else if (command == "date") {
        // The program's clock stands at this local date and time from now on, for labels that carry it.
        expect(words, 1, 2, "date YYYY-MM-DD [HH:MM]");
        // Without a time the clock starts at noon. A day that does not exist, such as 2023-02-30,
        // gives an invalid value and is refused below.
        const QDateTime at(QDate::fromString(words[1], "yyyy-MM-dd"),
                           words.size() > 2 ? QTime::fromString(words[2], "HH:mm") : QTime(12, 0));
        if (!at.isValid()) throw ScriptError("日期写法不对：" + words.mid(1).join(' ').toStdString());
        // Taken at the first `date` only: at a second one, clock() would give the dated clock that
        // is about to be replaced, and the new one would refer to a destroyed object.
        if (!clock_) systemClock_ = &clock();
        auto dated = std::make_unique<DatedClock>(WallTime(std::chrono::milliseconds(at.toMSecsSinceEpoch())),
                                                  *systemClock_);
        // Installed before clock_ is assigned, because the assignment destroys the clock of an
        // earlier `date`, which must no longer be in use by then.
        installClock(dated.get());
        clock_ = std::move(dated);
    } else if (command == "answer") {
        expect(words, 1, 1, "answer VALUE");
        // The answer waits in the prompter, so this line belongs before the one that raises the
        // question.
        prompter_.queue(words[1].toStdString());
    } else if (command == "undo") {
        expect(words, 0, 0, "undo");
        activeDocument().Undo();
    } else if (command == "rows") {
        // The texts of a list's rows, as `set` chooses them.
        expect(words, 1, 1, "rows CONTROL");
        QWidget* control = findControl(words[1]);
        auto* view = qobject_cast<QAbstractItemView*>(control);
        auto* combo = qobject_cast<QComboBox*>(control);
        // Views and combo boxes are both read through their model, and of that the first column. A
        // list without rows prints an empty array; a control of another kind has no model and is
        // refused.
        const QAbstractItemModel* model = view ? view->model() : combo ? combo->model() : nullptr;
        if (!model) throw ScriptError("不是列表：" + words[1].toStdString());
        json rows = json::array();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back(model->data(model->index(row, 0)).toString().toStdString());
        print({{"rows", rows}});
    } else if (command == "resize") {
        // The main window made this many pixels wide and high, as its frame's corner dragged would.
        expect(words, 2, 2, "resize W H");
        window_.resize(whole(words[1]), whole(words[2]));
        QApplication::processEvents();
    } else if (command == "where") {
        // Where a control stands in the main window, in pixels: x, y, width, height.
        expect(words, 1, 1, "where CONTROL");
        const QWidget* control = findControl(words[1]);
        // Measured from the window that holds the control: for one in a dialog, that is the
        // dialog's corner.
        const QPoint at = control->mapTo(control->window(), QPoint(0, 0));
        print({{"where", {at.x(), at.y(), control->width(), control->height()}}});
    } else if (command == "tab") {
        // A click on the window's tab of the Nth open document.
        expect(words, 1, 1, "tab N");
        auto* tabs = qobject_cast<QTabWidget*>(window_.centralWidget());
        // `tab 1` is index 0. A central widget that is no tab widget is refused like a number out
        // of range.
        const int index = whole(words[1]) - 1;
        if (!tabs || index < 0 || index >= tabs->count())
            throw ScriptError("没有第 " + words[1].toStdString() + " 个文档");
        tabs->setCurrentIndex(index);
    } else if (command == "value") {
        // What a box or label shows, the row a combo shows, or whether a check box or option is ticked.
        expect(words, 1, 1, "value CONTROL");
        QWidget* control = findControl(words[1]);
        // The first kind that fits decides. A button has a value only if it can be checked,
        // printed as 1 or 0; a plain push button is refused.
        QString shown;
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            shown = edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            shown = combo->currentText();
        else if (auto* label = qobject_cast<QLabel*>(control))
            shown = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable())
            shown = button->isChecked() ? "1" : "0";
        else
            throw ScriptError("控件没有可读的值：" + words[1].toStdString());
        print({{"value", shown.toStdString()}});
    } else if (command == "selection") {
        // The active page and what is selected on it, as `dump` prints shapes.
        expect(words, 0, 0, "selection");
        const HostDocument document = activeDocument();
        json shapes = json::array();
        for (const HostShape& shape : document.SelectionRange().Items()) {
            json one = dumpShape(shape);
            // An addition to what `dump` prints, by which shapes that share a name, as those of
            // `grid` do, can be told apart.
            one["id"] = shape.Id();
            shapes.push_back(std::move(one));
        }
        print({{"page", document.ActivePage().Index()}, {"selection", shapes}});
    } else if (command == "redo") {
        expect(words, 0, 0, "redo");
        activeDocument().Redo();
    } else if (command == "dump") {
        expect(words, 0, 0, "dump");
        print(dumpDocument(activeDocument()));
    } else if (command == "programs") {
        expect(words, 1, 1, "programs start|report");
        if (words[1] != "start" && words[1] != "report") throw ScriptError("programs 后面是 start 或 report");
        // Reported either way; "start" also starts them, so that a script can go through a round trip
        // with a real program.
        const bool start = words[1] == "start";
        // Installing hands back the starter that stood before. The first call drops the one of an
        // earlier `programs` line, so the second yields the real one; otherwise `real` would be
        // that earlier wrapper and a start would be printed twice.
        installProcessStarter({});
        const ProcessStarter real = installProcessStarter({});
        installProcessStarter([this, start, real](const std::vector<std::string>& arguments) {
            // With `report` the function then returns true without calling `real`, so the caller
            // goes on as if the program had started.
            print({{"started", arguments}});
            return !start || real(arguments);
        });
    } else if (command == "wait") {
        expect(words, 1, 1, "wait MS");
        // The timers run meanwhile: the watcher ticks, started programs do their work.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(whole(words[1]));
        // Events are handled for up to 10 ms at a time, with a short sleep between so as not to
        // keep a processor busy. The time given is a minimum: a dialog that a timer opens holds
        // this loop until it closes.
        while (std::chrono::steady_clock::now() < until) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    } else if (command == "paint") {
        expect(words, 1, 1, "paint on|off");
        if (words[1] != "on" && words[1] != "off") throw ScriptError("paint 后面是 on 或 off");
        painting_ = words[1] == "on";
        // Done before updates are switched on, so the colours are ready for the first painting.
        // step() reads painting_ after the command, so this line itself already waits for the
        // canvas.
        if (painting_) drawing::prepareScreenColours();
        window_.setUpdatesEnabled(painting_);
    } else if (command == "screenshot") {
        expect(words, 1, 1, "screenshot PATH");
        // The window is brought up to date first, then painting is allowed and the rendering
        // thread waited for; a picture taken earlier could show the page unfinished.
        window_.sync();
        window_.setUpdatesEnabled(true);
        settleCanvas();
        const QImage shot = window_.screenshot();
        // Back to what `paint` last chose, and before the file is written, so that a failed save
        // does not leave updates on.
        window_.setUpdatesEnabled(painting_);
        // The format is given outright, so the file is a PNG whatever its extension.
        if (!shot.save(QString::fromStdString(path(words[1])), "PNG"))
            throw ScriptError("无法写入截图：" + words[1].toStdString());
    } else if (command == "grab") {
        // The whole of one control, also what its scroll area keeps out of view.
        expect(words, 2, 2, "grab CONTROL PATH");
        QWidget* control = findControl(words[1]);
        bringIntoView(control);
        window_.sync();
        window_.setUpdatesEnabled(true);
        // Taken from the control itself and not cut from a picture of the window, which is how
        // parts scrolled out of view get in. Updates are switched on around it as for
        // `screenshot`.
        const QPixmap shot = control->grab();
        window_.setUpdatesEnabled(painting_);
        if (!shot.save(QString::fromStdString(path(words[2])), "PNG"))
            throw ScriptError("无法写入截图：" + words[2].toStdString());
    } else {
        // Shows the word as the script wrote it, not in lower case.
        throw ScriptError("不认识的命令：" + words.front().toStdString());
    }
}

}  // namespace ovelin
