#pragma once

#include <string>

// The one place where MuPDF's errors, which are longjmps, become C++ exceptions. Code that calls MuPDF
// does so inside a function handed to `withMupdf`, and keeps no C++ object with a destructor alive in
// there: what it allocates it holds in plain pointers, which the function's own fz_always releases.

struct fz_context;

namespace ovelin::drawing {

/// The process's MuPDF context. Everything runs on the user-interface thread, so one suffices.
fz_context* mupdfContext();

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
