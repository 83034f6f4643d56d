/*
 * Covers the two lookups by name through which outside callers reach the add-in: classes made by
 * their ProgId and commands run with text arguments. Each test registers its own entry under a
 * "Test." name, then asks for it and for one that was never registered.
 */
#include "addin/entry/factory.h"

#include <gtest/gtest.h>

#include "addin/entry/commands.h"

namespace ovelin {
namespace {

class Echo : public AutomationObject {
public:
    std::optional<std::string> call(std::string_view member,
                                    const std::vector<std::string>& arguments) override {
        if (member != "Say") throw AutomationError("no member");
        return arguments.empty() ? std::string() : arguments.front();
    }
    std::vector<std::string> members() const override { return {"Say"}; }
};

TEST(Factory, MakesRegisteredClassesByProgId) {
    registerClass("Test.Echo", [] { return std::make_unique<Echo>(); });
    auto object = createObject("Test.Echo");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->call("Say", {"你好"}), "你好");
    EXPECT_THROW(object->call("Shout", {}), AutomationError);
    // An unknown class gives null, while an unknown member of a known object throws.
    EXPECT_EQ(createObject("Test.Missing"), nullptr);
}

TEST(Factory, ReadsFlagsAsTheMacrosPassThem) {
    for (const char* yes : {"True", "true", "TRUE", "-1", "1"}) EXPECT_TRUE(automationFlag(yes)) << yes;
    // "2" is false, so the rule is not that of a nonzero number: 1, -1 and the word in any of the
    // three spellings count.
    for (const char* no : {"False", "0", "", "yes", "2"}) EXPECT_FALSE(automationFlag(no)) << no;
}

TEST(Commands, RunByNameWithTheirArguments) {
    std::vector<std::string> seen;
    // The handler writes into seen by reference, so seen is declared first and outlives the
    // registration.
    const CommandRegistration registration("Test.Record",
                                           [&](const CommandArguments& arguments) { seen = arguments; });
    EXPECT_TRUE(hasCommand("Test.Record"));
    EXPECT_TRUE(runCommand("Test.Record", {"13"}));
    EXPECT_EQ(seen, std::vector<std::string>{"13"});
    EXPECT_FALSE(runCommand("Test.Nothing"));
}

}  // namespace
}  // namespace ovelin
