#pragma once

#include <functional>
#include <memory>
#include <string>

// The one place where MuPDF's errors, which are longjmps, become C++ exceptions. Code that calls MuPDF
// does so inside a function handed to `withMupdf`, and keeps no C++ object with a destructor alive in
// there: what it allocates it holds in plain pointers, which the function's own fz_always releases.

struct fz_context;

namespace ovelin::drawing {

/// The calling thread's MuPDF context. The thread that first asks has the process's own; every other
/// thread gets a clone of it, which shares fonts, colours and the store under MuPDF's locks and which
/// the thread drops when it ends; or, under a PrivateMupdf, a context of the thread's own.
fz_context* mupdfContext();

/// While one lives on a thread other than the home one, that thread's MuPDF work is done in a context of
/// its own: its own allocations, store, fonts and colour spaces, and its own copies of the files it reads
/// (see `threadDocument`), so that it never waits for another thread's. What is made in there must stay
/// on the thread: fonts, images and shapes read under the scope are let go of on this thread, before the
/// thread ends. On the home thread it changes nothing. Scopes nest.
class PrivateMupdf {
public:
    PrivateMupdf();
    ~PrivateMupdf();
    PrivateMupdf(const PrivateMupdf&) = delete;
    PrivateMupdf& operator=(const PrivateMupdf&) = delete;
};

/// The calling thread's private context while a PrivateMupdf lives on it, else null: what an object made
/// now belongs to, which only this thread may touch.
fz_context* privateMupdf();

/// Stops the program when an object made in the private context `own` (null for one of the shared
/// contexts) is used or let go of outside it; `what` names the object ("font", "image").
void requireMupdfContext(fz_context* own, const char* what);

/// Has `release` called on this thread before its private context goes, under that context: for caches
/// of what was made in it. Call once a thread, from inside a PrivateMupdf.
void atPrivateMupdfEnd(void (*release)());

/// Whether the calling thread has the process's own context: the thread that may use the documents that
/// PdfSource opens. Other threads open their own (see `threadDocument`).
bool isMupdfHomeThread();

/// A pdf_document* that only the calling thread uses, for a file that `owner` keeps open on the home
/// thread: opened by `open` the first time this thread asks while `owner` lives, dropped when the thread
/// ends. Call inside withMupdf, on a thread other than the home one.
void* threadDocument(const std::shared_ptr<const void>& owner, const std::function<void*(fz_context*)>& open);

/// Runs `body(context, data)` inside fz_try. A MuPDF error thrown out of it comes back as HostError,
/// with `what` (the file or the task) before MuPDF's message.
void callMupdf(const std::string& what, void (*body)(fz_context*, void*), void* data);

/// callMupdf for a lambda. The lambda itself must not create objects with destructors that a MuPDF
/// error could skip; it may capture by reference.
template <typename F>
void withMupdf(const std::string& what, F&& body) {
    callMupdf(
        what, [](fz_context* context, void* data) { (*static_cast<F*>(data))(context); }, &body);
}

}  // namespace ovelin::drawing
