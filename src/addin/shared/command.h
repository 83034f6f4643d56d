#pragma once

#include <string>

#include "host/host.h"

// The bracket around every command that changes a document.

namespace ovelin {

/// Whether the host has a document window; false also when it cannot say.
bool hasDocumentWindow();

/// The active document while the host has a document window; null otherwise, also when the host cannot
/// say. Commands start from it and do nothing on null.
HostDocument activeDocument();

/// The host's fast, silent state: speed mode on, events off, the document's batch state saved and its
/// batch flag off. Ended on every way out of the scope: events back on, speed mode off, the view
/// refreshed, the batch state restored and nothing selected.
class BatchScope {
public:
    explicit BatchScope(HostDocument document);
    ~BatchScope();
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    HostApplication application_;
    HostDocument document_;
};

/// One undo step named after the command, inside the batch. Leaving the scope normally closes the step
/// (a command that changed nothing leaves none); leaving it by an exception, or after rollback(), takes
/// back everything the command did. Either way the batch ends and no group stays open.
class CommandScope {
public:
    CommandScope(HostDocument document, const std::string& name);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

    /// Takes back what the command did so far and closes the step now.
    void rollback();

private:
    BatchScope batch_;
    HostDocument document_;
    int exceptions_;
    bool open_ = true;
};

/// An undo step without the batch, for commands that change a document in a few calls.
class UndoScope {
public:
    UndoScope(HostDocument document, const std::string& name);
    ~UndoScope();
    UndoScope(const UndoScope&) = delete;
    UndoScope& operator=(const UndoScope&) = delete;

private:
    HostDocument document_;
    int exceptions_;
};

/// Holds the document's reference point at one corner while a tool places shapes by it, and puts the
/// person's back on every way out.
class ReferencePointScope {
public:
    ReferencePointScope(HostDocument document, ReferencePoint point);
    ~ReferencePointScope();
    ReferencePointScope(const ReferencePointScope&) = delete;
    ReferencePointScope& operator=(const ReferencePointScope&) = delete;

private:
    HostDocument document_;
    ReferencePoint saved_;
};

}  // namespace ovelin
