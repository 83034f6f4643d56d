#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The add-in's creatable classes, made by their ProgID and called by member name with text
// arguments, the way the host's toolbar and its document and quit events reach the add-in.
//
//     auto object = createObject("Pravex7.DurOror");
//     object->call("Bld", {"13"});

namespace ovelin {

/// A call that names no member of the object, or gives a member the wrong arguments.
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AutomationObject {
public:
    virtual ~AutomationObject() = default;

    /// Runs the member `member` with `arguments`. A property is read with no arguments and written with
    /// one; what a member returns comes back as text ("True", "False" for flags). Throws AutomationError.
    virtual std::optional<std::string> call(std::string_view member,
                                            const std::vector<std::string>& arguments) = 0;
    /// The names of the members, in the class's own order.
    virtual std::vector<std::string> members() const = 0;
};

using ObjectMaker = std::function<std::unique_ptr<AutomationObject>()>;

/// Registers a class under its ProgID; a second registration of the same ProgID replaces the first.
void registerClass(std::string progId, ObjectMaker make);

/// A new instance of the class registered under `progId` (the add-in's own classes are always there),
/// or null when no class has that ProgID.
std::unique_ptr<AutomationObject> createObject(std::string_view progId);

/// How a member reads a flag argument: "True", "-1" and "1" are true, in any case; all else is false.
bool automationFlag(std::string_view argument);

}  // namespace ovelin
