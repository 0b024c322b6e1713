#pragma once

// Registers the report screens (the financial-monitoring book, refused payments, the municipal payments
// registry) with the shell's opener registry.
void RegisterReportsOpeners();
