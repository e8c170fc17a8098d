/*
 * Maps the update checker's state onto AboutUpdate codes, either for the process-wide checker or
 * for a given one.
 */
#include "uikit/AboutInfo.h"

#include "services/UpdateChecker.h"

namespace orbel
{
AboutUpdate checkerUpdateStatus()
{
    return updateStatusOf(online::updateChecker());
}

AboutUpdate updateStatusOf(const online::UpdateChecker& checker)
{
    // An available update returns code 2 with its latest version, whatever the state says.
    if (checker.isUpdateAvailable())
        return {2, checker.getInfo().latest};

    switch (checker.state.load())
    {
    case online::UpdateChecker::upToDate:
    case online::UpdateChecker::updateAvailableState:
        return {1, {}};
    case online::UpdateChecker::checkFailed:
        return {3, {}};
    default:
        return {0, {}};
    }
}
} // namespace orbel
