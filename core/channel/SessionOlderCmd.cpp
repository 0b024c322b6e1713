/*
 * Hands out the service object's older command object, or throws when absent.
 */
#include "core/channel/SessionOlderCmd.h"

#include "core/service/dmApi.h"

#include <stdexcept>

uCMD_::TCMD& SessionOlderCmd()
{
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    return *dmApi->GetCMD_();
}
