#include "addin/entry/factory.h"

#include <map>

#include "addin/entry/dur_oror.h"

namespace ovelin {
namespace {

std::map<std::string, ObjectMaker, std::less<>>& classes() {
    static std::map<std::string, ObjectMaker, std::less<>> registered = [] {
        std::map<std::string, ObjectMaker, std::less<>> own;
        own.emplace(std::string(kDurOrorProgId), [] { return std::make_unique<DurOror>(); });
        return own;
    }();
    return registered;
}

}  // namespace

void registerClass(std::string progId, ObjectMaker make) { classes()[std::move(progId)] = std::move(make); }

std::unique_ptr<AutomationObject> createObject(std::string_view progId) {
    const auto found = classes().find(progId);
    return found == classes().end() ? nullptr : found->second();
}

bool automationFlag(std::string_view argument) {
    std::string lower(argument);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower == "true" || lower == "-1" || lower == "1";
}

}  // namespace ovelin
