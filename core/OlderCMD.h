#pragma once

#include <QString>

class TdmApi;

namespace uCMD_ {

// Placeholder until the older command path lands.
class TCMD
{
public:
    explicit TCMD(TdmApi* api) : FApi(api) {}
    QString ServerName;

private:
    TdmApi* FApi;
};

} // namespace uCMD_
