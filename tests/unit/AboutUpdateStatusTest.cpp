// The about card's update status as read from an update checker.
#include "uikit/AboutInfo.h"

#include "UpdateTestSupport.h"

namespace orbel
{
namespace
{
using online::UpdateChecker;

// Each test gets a fresh checker, and its state is set directly to each value under test.
class AboutUpdateStatus : public UpdateServerTest
{
  protected:
    UpdateChecker checker;
};
} // namespace

TEST_F(AboutUpdateStatus, StateOfTheCheckerWithoutAKnownUpdate)
{
    struct Case
    {
        int checkerState, status;
    };
    // With no update known, both up to date and the update-available state map to status 1. Not
    // checked maps to 0 and a failed check maps to 3.
    for (const auto c : {Case{UpdateChecker::notChecked, 0}, Case{UpdateChecker::upToDate, 1},
                         Case{UpdateChecker::updateAvailableState, 1}, Case{UpdateChecker::checkFailed, 3}})
    {
        checker.state = c.checkerState;
        const auto status = updateStatusOf(checker);
        EXPECT_EQ(status.state, c.status) << c.checkerState;
        EXPECT_TRUE(status.latest.isEmpty());
    }
}

TEST_F(AboutUpdateStatus, AKnownUpdateWinsOverTheState)
{
    serve(description("1.2.0"));
    // Once a run has found 1.2.0, the status is 2 and carries that version, whatever state is set
    // afterwards.
    ASSERT_TRUE(checker.run(true));
    for (const int state : {UpdateChecker::updateAvailableState, UpdateChecker::checkFailed})
    {
        checker.state = state;
        const auto status = updateStatusOf(checker);
        EXPECT_EQ(status.state, 2);
        EXPECT_EQ(status.latest, "1.2.0");
    }
}

} // namespace orbel
