#include <sys/resource.h>

#include <csignal>

#include "fixture.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

// Files that cannot be written: the call fails with an error, and a file that was already there stays
// whole. A process folder takes no new files, for root neither; a full disk is a file-size limit.

namespace ovelin {
namespace {

/// While it lives, no file of this process grows past `bytes`: writes fail as on a full disk.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

class Unwritable : public HostFixture {
protected:
    Unwritable() {
        HostShape rect = layer.CreateRectangle(0, 0, 100, 100);
        rect.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
        layer.CreateArtisticText(10, 10, "满盘", 24);
        rect.Select();
    }

public:
    /// The ways out of a document, each to `path`.
    void publish(const std::string& path) { document.PublishToPdf(path); }
    void save(const std::string& path) { document.SaveAs(path); }
    void exportTiff(const std::string& path) {
        HostExportOptions options = app.CreateExportOptions();
        options.ResolutionX = options.ResolutionY = 150;
        document.Export(path, FileFormat::Tiff, ExportRange::Page, options).Finish();
    }
    void exportPdf(const std::string& path) {
        document.ExportWithOptions(path, FileFormat::Pdf, ExportRange::Page, app.CreateExportOptions());
    }
};

struct Way {
    const char* name;
    const char* file;
    void (Unwritable::*write)(const std::string&);
};
const Way kWays[] = {{"publish", "out.pdf", &Unwritable::publish},
                     {"save", "job.ovl", &Unwritable::save},
                     {"export TIFF", "page.tif", &Unwritable::exportTiff},
                     {"export PDF", "page.pdf", &Unwritable::exportPdf}};

TEST_F(Unwritable, AFolderThatTakesNoFilesIsAnError) {
    for (const Way& way : kWays) {
        const std::string path = std::string("/proc/self/") + way.file;
        EXPECT_THROW((this->*way.write)(path), HostError) << way.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << way.name;
    }
}

TEST_F(Unwritable, AFullDiskIsAnErrorAndLeavesTheOldFileWhole) {
    for (const Way& way : kWays) {
        const test::ScratchFolder folder;
        const auto path = folder / way.file;
        writeFile(path, "the earlier file");
        {
            const FullDisk full(64);
            EXPECT_THROW((this->*way.write)(path.string()), HostError) << way.name;
        }
        EXPECT_EQ(readFile(path), "the earlier file") << way.name;
        // Nothing half-written is left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << way.name;
    }
}

}  // namespace
}  // namespace ovelin
