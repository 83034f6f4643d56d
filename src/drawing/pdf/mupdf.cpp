#include "drawing/pdf/mupdf.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "host/error.h"
#include "platform/failure.h"

namespace ovelin::drawing {
namespace {

/// MuPDF holds its locks for a moment only (one allocation, one reference count), but very often: threads
/// that wait for one spin rather than sleep. Measured on the page check of a 251-page manual on a busy
/// machine, a lock that sleeps cost a third more (a system call at each hand-over), and one that yields its
/// processor after spinning a while a tenth more (the machine's other work took the processor meanwhile).
class SpinLock {
public:
    void lock() {
        for (;;) {
            if (!held_.exchange(true, std::memory_order_acquire)) return;
            while (held_.load(std::memory_order_relaxed)) __builtin_ia32_pause();
        }
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    alignas(64) std::atomic<bool> held_ = false;
};

std::array<SpinLock, FZ_LOCK_MAX>& mupdfLocks() {
    static std::array<SpinLock, FZ_LOCK_MAX> locks;
    return locks;
}

const fz_locks_context kLocks = {
    nullptr,
    [](void*, int lock) { mupdfLocks()[static_cast<size_t>(lock)].lock(); },
    [](void*, int lock) { mupdfLocks()[static_cast<size_t>(lock)].unlock(); },
};

struct HomeContext {
    fz_context* context;
    std::thread::id thread;
};

const HomeContext& home() {
    static const HomeContext made = [] {
        fz_context* context = fz_new_context(nullptr, &kLocks, 256 << 20);
        if (!context) throw HostError("无法启动 PDF 引擎");
        fz_register_document_handlers(context);
        // Warnings and errors about damaged files reach the user through the readers, not the terminal.
        fz_set_warning_callback(
            context, [](void*, const char*) {}, nullptr);
        fz_set_error_callback(
            context, [](void*, const char*) {}, nullptr);
        return HomeContext{context, std::this_thread::get_id()};
    }();
    return made;
}

void dropDocument(fz_context* context, pdf_document* document) {
    fz_try(context) { pdf_drop_document(context, document); }
    fz_catch(context) {
        // Only memory is lost.
    }
}

/// A private context's store: pages read one after another keep their fonts, few enough that a thread
/// for each processor costs little memory.
constexpr size_t kPrivateStore = 32 << 20;

using ThreadDocuments = std::vector<std::pair<std::weak_ptr<const void>, pdf_document*>>;

/// What a thread other than the home one holds of MuPDF; let go of when the thread ends, the documents
/// before the context they were opened in.
struct ThreadState {
    fz_context* context = nullptr;  ///< A clone of the home context.
    ThreadDocuments documents;
    /// The thread's private context, made by the first PrivateMupdf; without locks, as one thread uses it.
    fz_context* own = nullptr;
    int privateScopes = 0;
    ThreadDocuments ownDocuments;
    std::vector<void (*)()> atOwnEnd;

    ~ThreadState() {
        if (own) {
            ++privateScopes;
            for (void (*release)() : atOwnEnd) release();
            for (auto& [owner, document] : ownDocuments) dropDocument(own, document);
            fz_drop_context(own);
        }
        if (!context) return;
        for (auto& [owner, document] : documents) dropDocument(context, document);
        fz_drop_context(context);
    }
};

thread_local ThreadState threadState;

}  // namespace

fz_context* mupdfContext() {
    const HomeContext& made = home();
    if (made.thread == std::this_thread::get_id()) return made.context;
    if (threadState.privateScopes > 0) return threadState.own;
    if (!threadState.context) {
        threadState.context = fz_clone_context(made.context);
        if (!threadState.context) throw HostError("无法启动 PDF 引擎");
    }
    return threadState.context;
}

bool isMupdfHomeThread() { return home().thread == std::this_thread::get_id(); }

PrivateMupdf::PrivateMupdf() {
    if (isMupdfHomeThread()) return;
    if (!threadState.own) {
        fz_context* context = fz_new_context(nullptr, nullptr, kPrivateStore);
        if (!context) throw HostError("无法启动 PDF 引擎");
        fz_try(context) { fz_register_document_handlers(context); }
        fz_catch(context) {
            fz_drop_context(context);
            throw HostError("无法启动 PDF 引擎");
        }
        fz_set_warning_callback(
            context, [](void*, const char*) {}, nullptr);
        fz_set_error_callback(
            context, [](void*, const char*) {}, nullptr);
        threadState.own = context;
    }
    ++threadState.privateScopes;
}

PrivateMupdf::~PrivateMupdf() {
    if (!isMupdfHomeThread()) --threadState.privateScopes;
}

fz_context* privateMupdf() {
    fz_context* context = mupdfContext();
    return context == threadState.own ? context : nullptr;
}

void requireMupdfContext(fz_context* own, const char* what) {
    if (!own || own == mupdfContext()) return;
    std::fprintf(stderr, "a %s of a thread's own MuPDF context used outside it\n", what);
    std::abort();
}

void atPrivateMupdfEnd(void (*release)()) { threadState.atOwnEnd.push_back(release); }

void* threadDocument(const std::shared_ptr<const void>& owner,
                     const std::function<void*(fz_context*)>& open) {
    const bool own = threadState.privateScopes > 0;
    auto& documents = own ? threadState.ownDocuments : threadState.documents;
    fz_context* context = mupdfContext();
    for (auto entry = documents.begin(); entry != documents.end();) {
        if (entry->first.lock() == owner) return entry->second;
        if (entry->first.expired()) {
            dropDocument(context, entry->second);
            entry = documents.erase(entry);
        } else {
            ++entry;
        }
    }
    auto* document = static_cast<pdf_document*>(open(context));
    documents.emplace_back(owner, document);
    return document;
}

void callMupdf(const std::string& what, void (*body)(fz_context*, void*), void* data) {
    fz_context* context = mupdfContext();
    const char* failure = nullptr;
    fz_try(context) { body(context, data); }
    fz_catch(context) { failure = fz_caught_message(context); }
    if (!failure) return;
    // MuPDF's own words are of its insides: the operator reads a plain reason, ours pass as they are.
    const std::string reason = readsAsChinese(failure) ? std::string(failure) : plainReason(failure);
    throw HostError(what.empty() ? reason : what + "：" + reason);
}

}  // namespace ovelin::drawing
