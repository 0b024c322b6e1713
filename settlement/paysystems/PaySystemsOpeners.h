#pragma once

// The payment-system registries, the outside payment systems, the partner-program rewards, the charts and the
// municipal DBF export.
void RegisterPaySystemsOpeners();
