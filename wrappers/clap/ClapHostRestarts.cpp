#include "wrappers/clap/ClapHostRestarts.h"

#include <cstring>

namespace solkclap
{
namespace
{
// The name Qtractor gives its CLAP plug-ins' host record.
constexpr const char* kQtractorHostName = "qtractorClapPlugin";
} // namespace

bool restartLosesUsersWork(const clapabi::Host& host)
{
    return host.name != nullptr && std::strcmp(host.name, kQtractorHostName) == 0;
}
} // namespace solkclap
