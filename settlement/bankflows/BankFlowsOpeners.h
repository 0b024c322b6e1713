#pragma once

// The bank entries and reports, the gateway flows, the dealer reports and the cash-out at the cash desk.
void RegisterBankFlowsOpeners();
