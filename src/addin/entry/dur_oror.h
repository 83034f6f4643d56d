#pragma once

#include <string_view>

#include "addin/entry/factory.h"

// The add-in's entry class: the host's toolbar and its document and quit events create it by its ProgID
// and call its members by name. It guards on the host's state, shows or unloads the add-in's windows and
// hands the single tools on to their subsystems (commands.h); it holds no tool's logic.

namespace ovelin {

inline constexpr std::string_view kDurOrorProgId = "Pravex7.DurOror";

class DurOror : public AutomationObject {
public:
    std::optional<std::string> call(std::string_view member,
                                    const std::vector<std::string>& arguments) override;
    std::vector<std::string> members() const override;

    bool FormDisplayed() const { return formDisplayed_; }
    void SetFormDisplayed(bool value) { formDisplayed_ = value; }

    void CToolShow();
    void Doc_cl();
    void Doc_Op();
    void Form_Ul(bool close);
    void App_Qt(bool quitting);
    void Bld(int index);
    void eSepShow();
    void PchShow();

private:
    bool formDisplayed_ = false;
};

}  // namespace ovelin
