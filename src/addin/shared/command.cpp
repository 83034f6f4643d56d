/*
 * Finds the document a command works on and brackets the work in scopes whose destructors undo the
 * temporary host state. CommandScope puts an undo group inside a BatchScope; UndoScope opens the
 * group alone. Both decide between closing and rolling back by comparing the number of exceptions
 * in flight with the number at entry.
 */
#include "addin/shared/command.h"

#include <exception>

namespace ovelin {
namespace {

/// Runs one step of an ending bracket: a step that fails must not keep the next ones from running.
template <class Step>
void quietly(Step&& step) noexcept {
    // Only HostError is swallowed; any other exception would end the program, as the function is
    // noexcept.
    try {
        step();
    } catch (const HostError&) {
    }
}

}  // namespace

bool hasDocumentWindow() {
    try {
        return HostApplication().Windows().Count() > 0;
    } catch (const HostError&) {
        return false;
    }
}

HostDocument activeDocument() {
    if (!hasDocumentWindow()) return {};
    try {
        return HostApplication().ActiveDocument();
    } catch (const HostError&) {
        return {};
    }
}

BatchScope::BatchScope(HostDocument document) : document_(std::move(document)) {
    application_.SetSpeedMode(true);
    application_.SetEventsOn(false);
    try {
        document_.BatchSaveState();
        document_.SetBatchFlag(false);
        application_.Utility().BatchBegin();
    } catch (...) {
        // A constructor that throws gets no destructor call, so events and speed mode are put back
        // here.
        application_.SetEventsOn(true);
        application_.SetSpeedMode(false);
        throw;
    }
}

BatchScope::~BatchScope() {
    quietly([&] { document_.BatchRestoreState(); });
    quietly([&] { application_.SetEventsOn(true); });
    quietly([&] { application_.SetSpeedMode(false); });
    quietly([&] { application_.Refresh(); });
    quietly([&] { document_.ClearSelection(); });
    quietly([&] { application_.Utility().BatchEnd(); });
}

// Members are built in declaration order: batch_ copies the document before document_ takes it by
// move. They are destroyed in reverse, so the group is closed before the batch ends. If
// BeginCommandGroup throws, batch_ still ends the batch.
CommandScope::CommandScope(HostDocument document, const std::string& name)
    : batch_(document), document_(std::move(document)), exceptions_(std::uncaught_exceptions()) {
    document_.BeginCommandGroup(name);
}

CommandScope::~CommandScope() {
    if (!open_) return;
    // Comparing with the count at entry, not with 0, keeps a scope opened during another
    // exception's unwinding from rolling back work that succeeded.
    if (std::uncaught_exceptions() > exceptions_)
        quietly([&] { document_.RollbackCommandGroup(); });
    else
        quietly([&] { document_.EndCommandGroup(); });
}

void CommandScope::rollback() {
    if (!open_) return;
    // Cleared before the host call, so the destructor leaves the group alone even when the
    // rollback fails.
    open_ = false;
    quietly([&] { document_.RollbackCommandGroup(); });
}

UndoScope::UndoScope(HostDocument document, const std::string& name)
    : document_(std::move(document)), exceptions_(std::uncaught_exceptions()) {
    document_.BeginCommandGroup(name);
}

UndoScope::~UndoScope() {
    if (std::uncaught_exceptions() > exceptions_)
        quietly([&] { document_.RollbackCommandGroup(); });
    else
        quietly([&] { document_.EndCommandGroup(); });
}

// saved_ is read through document_, which must therefore stay declared before it.
ReferencePointScope::ReferencePointScope(HostDocument document, ReferencePoint point)
    : document_(std::move(document)), saved_(document_.ReferencePoint()) {
    document_.SetReferencePoint(point);
}

ReferencePointScope::~ReferencePointScope() {
    quietly([&] { document_.SetReferencePoint(saved_); });
}

}  // namespace ovelin
