#pragma once

class TdmApi;

// Placeholder until the list loaders land.
class TLoadDB
{
public:
    explicit TLoadDB(TdmApi* api) : FApi(api) {}

private:
    TdmApi* FApi;
};
